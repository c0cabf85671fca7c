// Screenshots of a Wayland desktop: only the compositor can read its screen, and it hands a
// picture out through the desktop portal's Screenshot interface on the session bus.

#include "nAnexos_U.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace {

const QString CServicoPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString CObjetoPortal = QStringLiteral("/org/freedesktop/portal/desktop");
const QString CInterfaceScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString CInterfaceRequest = QStringLiteral("org.freedesktop.portal.Request");

[[noreturn]] void Falhar(const QString& AMotivo)
{
    throw EParvilonErroCaptura(QStringLiteral("Não foi possível capturar a tela: ") + AMotivo);
}

} // namespace

// The portal answers a request with a Response signal on a request object of its own.
class TnRespostaPortal : public QObject {
    Q_OBJECT
public:
    bool Chegou = false;
    uint Codigo = 2;
    QVariantMap Resultados;

signals:
    void Recebida();

public slots:
    void Response(uint ACodigo, const QVariantMap& AResultados)
    {
        Chegou = true;
        Codigo = ACodigo;
        Resultados = AResultados;
        emit Recebida();
    }
};

QImage TnAnexos::CapturarTelaPeloPortal(int ALimiteMs)
{
    QDBusConnection barramento = QDBusConnection::sessionBus();
    if (!barramento.isConnected())
        Falhar(QStringLiteral("esta sessão Wayland não tem barramento de sessão (D-Bus) para pedir a "
                              "captura ao portal da área de trabalho."));

    // The request object's path is known before the call, so the answer cannot come unheard.
    const QString token = QStringLiteral("parvilon%1").arg(QRandomGenerator::global()->generate());
    const QString remetente = barramento.baseService().mid(1).replace(u'.', u'_');
    QString caminho = QStringLiteral("/org/freedesktop/portal/desktop/request/") + remetente + u'/' + token;
    TnRespostaPortal resposta;
    const auto ouvir = [&](const QString& ACaminho) {
        return barramento.connect(CServicoPortal, ACaminho, CInterfaceRequest, QStringLiteral("Response"), &resposta,
                                  SLOT(Response(uint, QVariantMap)));
    };
    ouvir(caminho);
    const auto deixarDeOuvir = [&] {
        barramento.disconnect(CServicoPortal, caminho, CInterfaceRequest, QStringLiteral("Response"), &resposta,
                              SLOT(Response(uint, QVariantMap)));
    };

    QDBusMessage chamada = QDBusMessage::createMethodCall(CServicoPortal, CObjetoPortal, CInterfaceScreenshot,
                                                          QStringLiteral("Screenshot"));
    chamada << QString()
            << QVariantMap{{QStringLiteral("handle_token"), token},
                           {QStringLiteral("interactive"), false},
                           {QStringLiteral("modal"), false}};

    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    QObject::connect(&resposta, &TnRespostaPortal::Recebida, &laco, &QEventLoop::quit);
    QString erroChamada;
    bool chamadaRespondida = false;
    QDBusPendingCallWatcher observador(barramento.asyncCall(chamada, ALimiteMs));
    QObject::connect(&observador, &QDBusPendingCallWatcher::finished, &laco, [&] {
        chamadaRespondida = true;
        const QDBusPendingReply<QDBusObjectPath> retorno = observador;
        if (retorno.isError()) {
            erroChamada = retorno.error().name();
            laco.quit();
            return;
        }
        // Portals older than the handle token choose the path themselves.
        const QString dado = retorno.value().path();
        if (!dado.isEmpty() && dado != caminho) {
            deixarDeOuvir();
            caminho = dado;
            ouvir(caminho);
        }
    });
    limite.start(ALimiteMs);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    deixarDeOuvir();

    if (!erroChamada.isEmpty()) {
        if (erroChamada == u"org.freedesktop.DBus.Error.ServiceUnknown"
            || erroChamada == u"org.freedesktop.DBus.Error.UnknownInterface"
            || erroChamada == u"org.freedesktop.DBus.Error.UnknownMethod"
            || erroChamada == u"org.freedesktop.DBus.Error.UnknownObject")
            Falhar(QStringLiteral("nesta sessão Wayland nenhum portal da área de trabalho oferece capturas de "
                                  "tela (org.freedesktop.portal.Screenshot)."));
        Falhar(QStringLiteral("o portal da área de trabalho recusou o pedido (%1).").arg(erroChamada));
    }
    if (!resposta.Chegou) {
        if (chamadaRespondida)
            barramento.asyncCall(
                QDBusMessage::createMethodCall(CServicoPortal, caminho, CInterfaceRequest, QStringLiteral("Close")));
        Falhar(QStringLiteral("o portal da área de trabalho não respondeu em %1 segundos.").arg(ALimiteMs / 1000));
    }
    if (resposta.Codigo == 1)
        Falhar(QStringLiteral("a captura foi cancelada no portal da área de trabalho."));
    if (resposta.Codigo != 0)
        Falhar(QStringLiteral("o portal da área de trabalho não fez a captura."));

    const QUrl endereco(resposta.Resultados.value(QStringLiteral("uri")).toString());
    const QString arquivo = endereco.isLocalFile() ? endereco.toLocalFile() : QString();
    QImage imagem;
    if (!arquivo.isEmpty())
        imagem.load(arquivo);
    // The portal's own copy would outlive the chat's screenshots folder.
    const QFileInfo info(arquivo);
    if (!arquivo.isEmpty() && info.isFile() && !info.isSymLink())
        QFile::remove(arquivo);
    if (imagem.isNull())
        Falhar(QStringLiteral("a imagem entregue pelo portal da área de trabalho não pôde ser lida."));
    return imagem;
}

#include "nCapturaPortal_U.moc"
