// Desktop helpers: default browser, single instance by window title, placement, message dialog.

#include "nParvilonDesktop_U.h"

#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"
#include "nSessaoGrafica_U.h"

#include "nCaixaTextoExterno_U.h"

#include "nTextoOs_U.h"
#include "os.h"
#include "window_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <array>
#include <memory>

namespace {

struct TBotaoPadrao {
    TnParvilonUtils::TMsgDlgBtn Botao;
    QMessageBox::StandardButton Qt;
    int Resultado;
};

// The standard order in which the dialog creates its buttons, with the modal result of each.
constexpr std::array<TBotaoPadrao, 12> CBotoesNaOrdem{{
    {TnParvilonUtils::mbYes, QMessageBox::Yes, TnParvilonUtils::mrYes},
    {TnParvilonUtils::mbNo, QMessageBox::No, TnParvilonUtils::mrNo},
    {TnParvilonUtils::mbOK, QMessageBox::Ok, TnParvilonUtils::mrOk},
    {TnParvilonUtils::mbCancel, QMessageBox::Cancel, TnParvilonUtils::mrCancel},
    {TnParvilonUtils::mbAbort, QMessageBox::Abort, TnParvilonUtils::mrAbort},
    {TnParvilonUtils::mbRetry, QMessageBox::Retry, TnParvilonUtils::mrRetry},
    {TnParvilonUtils::mbIgnore, QMessageBox::Ignore, TnParvilonUtils::mrIgnore},
    {TnParvilonUtils::mbAll, QMessageBox::YesToAll, TnParvilonUtils::mrAll},
    {TnParvilonUtils::mbNoToAll, QMessageBox::NoToAll, TnParvilonUtils::mrNoToAll},
    {TnParvilonUtils::mbYesToAll, QMessageBox::YesToAll, TnParvilonUtils::mrYesToAll},
    {TnParvilonUtils::mbHelp, QMessageBox::Help, TnParvilonUtils::mrHelp},
    {TnParvilonUtils::mbClose, QMessageBox::Close, TnParvilonUtils::mrClose},
}};

// The window's frame, creating its native window if need be. Qt knows it once the window is
// shown (and on Windows from the start); before that, the system says what it will draw.
QMargins MolduraDaJanela(QWidget* AForm)
{
    const WId nativa = AForm->winId();
    const QMargins qt = AForm->windowHandle()->frameMargins();
    if (!qt.isNull())
        return qt;
    const os::FrameExtents moldura = os::windowFrame(nativa);
    const qreal escala = AForm->devicePixelRatioF();
    return QMargins(qRound(moldura.left / escala), qRound(moldura.top / escala), qRound(moldura.right / escala),
                    qRound(moldura.bottom / escala));
}

QSize Espessura(const QMargins& AMoldura)
{
    return QSize(AMoldura.left() + AMoldura.right(), AMoldura.top() + AMoldura.bottom());
}

// The layout's minimum, kept on the window the first time it is turned into a client minimum.
constexpr const char* CMinimoExterno = "parvilonMinimoExterno";

QMessageBox::Icon IconeDoTipo(TnParvilonUtils::TMsgDlgType ATipo)
{
    switch (ATipo) {
    case TnParvilonUtils::mtWarning: return QMessageBox::Warning;
    case TnParvilonUtils::mtError: return QMessageBox::Critical;
    case TnParvilonUtils::mtInformation: return QMessageBox::Information;
    case TnParvilonUtils::mtConfirmation: return QMessageBox::Question;
    case TnParvilonUtils::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void TnParvilonUtils::AbrirUrlNoBrowser(const QString& AUrl)
{
    LogarAcoesParvilon(QStringLiteral("AbrirUrlNoBrowser ") + AUrl);
    os::openWithDesktop(nTextoOs::ParaOs(AUrl));
}

namespace {

// The local socket of the window of this title, in the user's own runtime folder (closed to
// other users); titles compare ignoring letter case, as the window lookup does.
QString CanalDaJanela(const QString& ANomeWindow)
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (pasta.isEmpty())
        return {};
    return pasta + QStringLiteral("/parvilon-")
        + QString::fromLatin1(QCryptographicHash::hash(ANomeWindow.toCaseFolded().toUtf8(), QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(24));
}

constexpr int CEsperaCanalMs = 3000;

} // namespace

bool TnParvilonUtils::AchouProcessoJaExistente(const wchar_t* ANomeWindow)
{
    if (ANomeWindow == nullptr || *ANomeWindow == L'\0')
        return false;
    const QString titulo = QString::fromWCharArray(ANomeWindow);
    const os::WindowId janela = os::findWindowByTitle(nTextoOs::ParaOs(titulo));
    if (janela != 0) {
        os::restoreAndBringToFront(janela);
        return true;
    }
    const QString canal = TnSessaoGrafica::EhClienteWaylandNativo() ? CanalDaJanela(titulo) : QString();
    if (canal.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(canal);
    if (!socket.waitForConnected(CEsperaCanalMs))
        return false;
    // The window comes to the front once it has read the request.
    socket.write("1");
    socket.waitForBytesWritten(CEsperaCanalMs);
    socket.waitForReadyRead(CEsperaCanalMs);
    return true;
}

void TnParvilonUtils::AnunciarJanela(QWidget* Form, const wchar_t* ANomeWindow)
{
    if (!Form || !ANomeWindow || !TnSessaoGrafica::EhClienteWaylandNativo())
        return;
    const QString canal = CanalDaJanela(QString::fromWCharArray(ANomeWindow));
    if (canal.isEmpty())
        return;
    auto* servidor = new QLocalServer(Form);
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    // The lookup before found no one there: what is left is a crashed run's socket.
    QLocalServer::removeServer(canal);
    if (!servidor->listen(canal)) {
        delete servidor;
        return;
    }
    QObject::connect(servidor, &QLocalServer::newConnection, Form, [servidor, Form] {
        while (QLocalSocket* pedido = servidor->nextPendingConnection()) {
            QObject::connect(pedido, &QLocalSocket::disconnected, pedido, &QObject::deleteLater);
            QObject::connect(pedido, &QLocalSocket::readyRead, Form, [pedido, Form] {
                pedido->readAll();
                Form->showNormal();
                Form->raise();
                Form->activateWindow();
                // The compositor decides about the focus; it shows the request at least.
                QApplication::alert(Form);
                pedido->write("1");
                pedido->disconnectFromServer();
            });
        }
    });
}

void TnParvilonUtils::MoveFormToTopOfRightmostMonitor(QWidget* Form)
{
    const QList<QScreen*> monitores = QGuiApplication::screens();
    if (Form == nullptr || monitores.isEmpty())
        return;
    // Placed as if the first monitor sat at the desktop origin; its own position is not added.
    const QRect limites = monitores.first()->geometry();
    const QMargins moldura = MolduraDaJanela(Form);
    const QSize externo = Form->size() + Espessura(moldura);
    const QPoint canto(limites.width() - externo.width(), limites.height() - externo.height() - 50);
    // The client area's place: the frame around it may not be known to Qt yet.
    Form->setGeometry(QRect(canto + QPoint(moldura.left(), moldura.top()), Form->size()));
}

void TnParvilonUtils::SetarTamanhoExterno(QWidget* Form, int Width, int Height)
{
    const QSize moldura = Espessura(MolduraDaJanela(Form));
    if (!Form->property(CMinimoExterno).isValid())
        Form->setProperty(CMinimoExterno, Form->minimumSize());
    const QSize minimo = Form->property(CMinimoExterno).toSize();
    if (!minimo.isNull())
        Form->setMinimumSize((minimo - moldura).expandedTo(QSize(0, 0)));
    Form->resize(QSize(Width, Height) - moldura);
}

int TnParvilonUtils::MyMessageDlg(const QString& Msg, TMsgDlgType DlgTypt, const TMsgDlgButtons& button,
                                  const QStringList& Caption, const QString& dlgcaption)
{
    auto dialogo = CriarCaixaTextoExterno(IconeDoTipo(DlgTypt), dlgcaption, Msg);

    QList<QAbstractButton*> criados;
    QMap<TMsgDlgBtn, QAbstractButton*> porBotao;
    QMap<QAbstractButton*, int> resultados;
    for (const TBotaoPadrao& padrao : CBotoesNaOrdem) {
        if (!button.contains(padrao.Botao))
            continue;
        // Qt has one "yes to all" kind for both; All gets a button of its own.
        QAbstractButton* criado = padrao.Botao == mbAll
            ? dialogo->addButton(QStringLiteral("All"), QMessageBox::YesRole)
            : dialogo->addButton(padrao.Qt);
        criados << criado;
        porBotao.insert(padrao.Botao, criado);
        resultados.insert(criado, padrao.Resultado);
    }
    for (qsizetype i = 0; i < criados.size() && i < Caption.size(); ++i)
        criados[i]->setText(Caption[i]);

    // Return takes OK, else Yes, else Retry; Escape takes Cancel, else No, else OK.
    for (TMsgDlgBtn padrao : {mbOK, mbYes, mbRetry})
        if (porBotao.contains(padrao)) {
            dialogo->setDefaultButton(qobject_cast<QPushButton*>(porBotao.value(padrao)));
            break;
        }
    for (TMsgDlgBtn fuga : {mbCancel, mbNo, mbOK})
        if (porBotao.contains(fuga)) {
            dialogo->setEscapeButton(porBotao.value(fuga));
            break;
        }

    dialogo->exec();
    // Closed without a button (no Escape button in the set): the toolkit's Cancel.
    return resultados.value(dialogo->clickedButton(), mrCancel);
}
