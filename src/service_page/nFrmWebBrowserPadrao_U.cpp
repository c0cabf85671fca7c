#include "nFrmWebBrowserPadrao_U.h"
#include "ui_nFrmWebBrowserPadrao_U.h"

#include "cef_chromium.h"
#include "nJanelaNavegador_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"
#include "nParvilonEnderecos_U.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <exception>

TnFrmWebBrowserPadrao::TnFrmWebBrowserPadrao(QWidget* AParent)
    : QWidget(AParent)
    , FUi(std::make_unique<Ui::nFrmWebBrowserPadrao>())
{
    FUi->setupUi(this);
    setWindowIcon(TnParvilonUtils::IconeLauncher());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TnFrmWebBrowserPadrao::Timer1Timer);
    Timer1->start(0);
    FormCreate();
}

TnFrmWebBrowserPadrao::~TnFrmWebBrowserPadrao() = default;

void TnFrmWebBrowserPadrao::FormCreate()
{
    FChromiumWindow = new TChromiumWindow(this);
    FChromiumWindow->AlignClient();
}

QString TnFrmWebBrowserPadrao::PaginaInicial(const QString& AUrl)
{
    return QStringLiteral("data:text/html;charset=utf-8,<head><meta http-equiv=\"refresh\" content=\"0; url=") + AUrl
        + QStringLiteral("/\"/>") + QStringLiteral("</head><body><strong>Aguarde...</strong></body><!---->");
}

QString TnFrmWebBrowserPadrao::UrlParaNavegador(const QString& AUrl)
{
    QString url = AUrl;
    const qsizetype pos = url.indexOf(CFlagEhBrenhal);
    if (pos >= 0)
        url.remove(pos, CFlagEhBrenhal.size());
    return url;
}

void TnFrmWebBrowserPadrao::Abrir(const QString& AUrl)
{
    FUrl = AUrl;
    FChromiumWindow->PrepareWindow();
    Timer1->start(0);
    TChromium* browser = FChromiumWindow->ChromiumBrowser();
    browser->DefaultUrl = PaginaInicial(AUrl);
    browser->LimitLoadTime = true;
    browser->ServiceOrigins = TnParvilonUtils::OrigensDoServico();
    // A link of the service's page that asks for a new window opens in the default browser.
    browser->OnBeforePopup = [](TChromium*, TCefBrowser*, TCefFrame*, const QString& AEndereco, bool) {
        try {
            TnParvilonUtils::AbrirUrlNoBrowser(AEndereco);
        } catch (const std::exception& e) {
            MostrarErro(TnParvilonUtils::MensagemDaExcecao(e));
        }
    };
    browser->OnLoadError = [this](TChromium*, TCefBrowser*, TCefFrame*, int, const QString&, const QString&) {
        OnLoadError();
    };
    // Once the service page itself has loaded, its own later loads take as long as they take.
    browser->OnLoadEnd = [browser](TChromium*, TCefBrowser*, TCefFrame* AFrame, int) {
        if (!AFrame->GetUrl().startsWith(QLatin1String("data:")))
            browser->LimitLoadTime = false;
    };
}

void TnFrmWebBrowserPadrao::Timer1Timer()
{
    Timer1->stop();
    if (!FChromiumWindow->CreateBrowser() && !FChromiumWindow->Initialized())
        Timer1->start(CIntervaloRetentativaMs);
}

void TnFrmWebBrowserPadrao::OnLoadError() { QCoreApplication::postEvent(this, new QEvent(CMensagemLoadError)); }

bool TnFrmWebBrowserPadrao::event(QEvent* AEvent)
{
    if (AEvent->type() == CMensagemLoadError) {
        DoLoadError();
        return true;
    }
    return QWidget::event(AEvent);
}

void TnFrmWebBrowserPadrao::DoLoadError()
{
    try {
        if (TnParvilonUtils::MyMessageDlg(
                QStringLiteral("Não foi possível conectar ao Parvilon. Deseja abrir o endereço pelo seu navegador ? "),
                TnParvilonUtils::mtError, {TnParvilonUtils::mbYes, TnParvilonUtils::mbNo},
                {QStringLiteral("Sim"), QStringLiteral("Não")}, QStringLiteral("Parvilon"))
            == TnParvilonUtils::mrYes)
            TnParvilonUtils::AbrirUrlNoBrowser(UrlParaNavegador(FUrl));
    } catch (const std::exception& e) {
        // The action log could not be written: say why, then close as after any answer.
        MostrarErro(TnParvilonUtils::MensagemDaExcecao(e));
    } catch (...) {
        MostrarErro(CMensagemErroDesconhecido);
    }
    close();
}
