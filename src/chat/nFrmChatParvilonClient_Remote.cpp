// The chat window's remote-assistance notifications, the user's consent and the bar that shows
// a running session; the work is done in remote/.

#include "nFrmChatParvilonClient_U.h"

#include "cef_chromium.h"
#include "nAssistenciaRemota_U.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>

namespace {

const QString CTextoBarra = QStringLiteral("Acesso remoto ativo");
const QString CRotuloEncerrar = QStringLiteral("Encerrar");
const QString CRotuloPermitir = QStringLiteral("&Permitir");
const QString CRotuloRecusar = QStringLiteral("&Recusar");
constexpr int CIntervaloVigiaMs = 1000;

bool EhLoopback(const QString& AHost)
{
    if (AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString endereco = AHost;
    if (endereco.startsWith(u'[') && endereco.endsWith(u']'))
        endereco = endereco.mid(1, endereco.size() - 2);
    const QHostAddress ip(endereco);
    return !ip.isNull() && ip.isLoopback();
}

} // namespace

void TnFrmChatParvilonClient::ConectarAtendenteVNC(const QStringList& ACampos)
{
    const QString tipo = TnAssistenciaRemota::ConectarAtendente(
        ACampos, [this](const QString& AScript) { TnParvilonUtils::ExecCommandJS(FChromiumWindow, AScript); },
        [this](const QString& APergunta) { return PerguntarPermissao(APergunta); });
    if (tipo.isEmpty())
        return;
    FTipoServidorRemoto = tipo;
    SetarBarraAcessoRemoto(true);
    FMarcaServidorRemoto = TnAssistenciaRemota::MarcaDoServidor(ACampos);
    if (!FMarcaServidorRemoto.isEmpty() && os::canSeeProcesses())
        FVigiaServidorRemoto->start();
}

void TnFrmChatParvilonClient::DesconectarAtendenteVNC()
{
    TnAssistenciaRemota::DesconectarAtendente();
    FTipoServidorRemoto.clear();
    SetarBarraAcessoRemoto(false);
}

void TnFrmChatParvilonClient::VerificarServidorRemoto()
{
    if (FTipoServidorRemoto.isEmpty() || !os::processRunningWith(nTextoOs::ParaOs(FMarcaServidorRemoto))) {
        FTipoServidorRemoto.clear();
        SetarBarraAcessoRemoto(false);
    }
}

void TnFrmChatParvilonClient::EncerrarServidorRemoto()
{
    if (FTipoServidorRemoto.isEmpty())
        return;
    const QString tipo = FTipoServidorRemoto;
    FTipoServidorRemoto.clear();
    SetarBarraAcessoRemoto(false);
    TnAssistenciaRemota::EncerrarServidor(tipo);
}

bool TnFrmChatParvilonClient::PerguntarPermissao(const QString& APergunta)
{
    QMessageBox caixa(QMessageBox::Question, QGuiApplication::applicationDisplayName(), QString(),
                      QMessageBox::NoButton, this);
    caixa.setTextFormat(Qt::PlainText);
    caixa.setText(APergunta);
    QPushButton* permitir = caixa.addButton(CRotuloPermitir, QMessageBox::AcceptRole);
    QPushButton* recusar = caixa.addButton(CRotuloRecusar, QMessageBox::RejectRole);
    caixa.setDefaultButton(recusar);
    caixa.setEscapeButton(recusar);
    caixa.exec();
    return caixa.clickedButton() == permitir;
}

bool TnFrmChatParvilonClient::PaginaEmHttpDeOutroComputador() const
{
    TCefBrowser* browser = FChromiumWindow ? FChromiumWindow->ChromiumBrowser()->Browser() : nullptr;
    if (!browser)
        return false;
    // The bridge serves only documents of the top document's origin, so this is the asker's.
    const QUrl pagina(browser->GetMainFrame()->GetUrl());
    return pagina.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !EhLoopback(pagina.host());
}

void TnFrmChatParvilonClient::CriarBarraAcessoRemoto()
{
    FBarraAcessoRemoto = new QWidget(this);
    FBarraAcessoRemoto->setObjectName(QStringLiteral("barraAcessoRemoto"));
    FBarraAcessoRemoto->setAutoFillBackground(true);
    QPalette cores = FBarraAcessoRemoto->palette();
    cores.setColor(QPalette::Window, QColor(0xFF, 0xE0, 0x82));
    cores.setColor(QPalette::WindowText, Qt::black);
    FBarraAcessoRemoto->setPalette(cores);
    auto* linha = new QHBoxLayout(FBarraAcessoRemoto);
    linha->setContentsMargins(8, 3, 4, 3);
    auto* texto = new QLabel(CTextoBarra, FBarraAcessoRemoto);
    texto->setObjectName(QStringLiteral("lblAcessoRemoto"));
    texto->setTextFormat(Qt::PlainText);
    QFont negrito = texto->font();
    negrito.setBold(true);
    texto->setFont(negrito);
    auto* encerrar = new QPushButton(CRotuloEncerrar, FBarraAcessoRemoto);
    encerrar->setObjectName(QStringLiteral("btnEncerrarAcessoRemoto"));
    linha->addWidget(texto, 1);
    linha->addWidget(encerrar);
    // As the attendant's "CloseVNCConnection" does.
    connect(encerrar, &QPushButton::clicked, this, [this] {
        if (!FFechando)
            DesconectarAtendenteVNC();
    });
    FBarraAcessoRemoto->hide();

    FVigiaServidorRemoto = new QTimer(this);
    FVigiaServidorRemoto->setInterval(CIntervaloVigiaMs);
    connect(FVigiaServidorRemoto, &QTimer::timeout, this, [this] { VerificarServidorRemoto(); });
}

void TnFrmChatParvilonClient::SetarBarraAcessoRemoto(bool AVisivel)
{
    if (!AVisivel && FVigiaServidorRemoto)
        FVigiaServidorRemoto->stop();
    if (!FBarraAcessoRemoto)
        return;
    FBarraAcessoRemoto->setVisible(AVisivel);
    PosicionarBarraAcessoRemoto();
}

// Above the page, which gives up the bar's height while it shows.
void TnFrmChatParvilonClient::PosicionarBarraAcessoRemoto()
{
    if (!FBarraAcessoRemoto)
        return;
    const bool visivel = !FBarraAcessoRemoto->isHidden();
    const int altura = visivel ? FBarraAcessoRemoto->sizeHint().height() : 0;
    FBarraAcessoRemoto->setGeometry(0, 0, width(), altura);
    FBarraAcessoRemoto->raise();
    if (FChromiumWindow)
        FChromiumWindow->setGeometry(rect().adjusted(0, altura, 0, 0));
}

void TnFrmChatParvilonClient::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    PosicionarBarraAcessoRemoto();
}
