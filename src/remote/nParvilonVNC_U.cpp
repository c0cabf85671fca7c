#include "nComandoConsole_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonRemoteConnection_U.h"
#include "nParametrosVNC_U.h"

#include "nCaixaTextoExterno_U.h"
#include "os.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>

const QString TnParvilonVNC::CServidorNaoIniciadoUsuario =
    QStringLiteral("Não foi possível iniciar o acesso remoto: o servidor VNC não conseguiu se conectar ao atendente.");
const QString TnParvilonVNC::CServidorNaoIniciadoAtendente = QStringLiteral(
    "Cliente não conseguiu iniciar o acesso remoto via VNC: o servidor VNC não se conectou ao visualizador do "
    "atendente.");

namespace {

QString PastaDoLauncher() { return TnParvilonUtils::PegarPastaDados(); }

// A host the parameters give for the connect step: the value that fills "{ip}" in a command
// list, or the "ip" value the RealVNC step reads. A pair the reader cannot use ("ip=a=b")
// gives none.
bool TemHost(const TnParametrosVNC& AParametros, bool AMarcador)
{
    const QString host =
        AMarcador ? AParametros.SubstituirParametros(QStringLiteral("{ip}")) : AParametros.Valor(QStringLiteral("ip"));
    return !host.trimmed().isEmpty() && host != QStringLiteral("{ip}");
}

enum class TnInicio { Iniciado, NaoIniciado, SemResposta };

// What the server's log says of its start so far. The reverse connection's "OK" is only the
// TCP connection: what answers may not be a VNC viewer at all, so the server counts as started
// once the viewer has taken part in the protocol's greeting. The server waits only a few
// milliseconds for that before it logs "client progressed=0" and goes on waiting: a viewer on a
// busy machine answers later, so only the peer's refusal or its leaving ends the start.
TnInicio LerInicio(const QByteArray& ASaida)
{
    static const QRegularExpression saudado(QStringLiteral("client progressed=[1-9]|Client Protocol Version \\d"));
    static const QRegularExpression falhou(
        QStringLiteral("reverse_connect: \\S+ failed$|exiting under -connect_or_exit|not a valid RFB client"
                       "|client_count: 0\\b"),
        QRegularExpression::MultilineOption);
    const QString saida = QString::fromLocal8Bit(ASaida);
    if (saudado.match(saida).hasMatch())
        return TnInicio::Iniciado;
    if (falhou.match(saida).hasMatch())
        return TnInicio::NaoIniciado;
    // The server goes into the background only once its screen is set up; a log without that
    // line, read after the command has ended, is from a server that gave up before.
    if (!saida.contains(QLatin1String("screen setup finished")))
        return TnInicio::NaoIniciado;
    return TnInicio::SemResposta;
}

} // namespace

void TnParvilonVNC::PrepararSaidaServidor()
{
    const QString arquivo = FProgramas.ArquivoSaidaServidorVNC();
    if (!arquivo.isEmpty())
        QFile::remove(arquivo);
    FPrazoInicio = QDeadlineTimer(os::commandTimeLimitMs());
}

bool TnParvilonVNC::AguardarInicioServidor(QString* ASaida)
{
    const QString arquivo = FProgramas.ArquivoSaidaServidorVNC();
    if (arquivo.isEmpty())
        return true;
    QByteArray saida;
    TnInicio inicio = TnInicio::SemResposta;
    // Within the command's own time limit: a viewer that refuses answers at once, an unreachable
    // one when the connection attempt times out.
    for (;;) {
        QFile log(arquivo);
        saida = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        inicio = LerInicio(saida);
        if (inicio != TnInicio::SemResposta || FPrazoInicio.hasExpired())
            break;
        QThread::msleep(20);
    }
    if (ASaida)
        *ASaida += QString::fromLocal8Bit(saida);
    if (inicio == TnInicio::Iniciado)
        return true;
    // A server in the background that has not ended (still trying when the time ran out, or
    // waiting for another viewer after a peer that was none) must not connect later behind the
    // user's back.
    const QString texto = QString::fromLocal8Bit(saida);
    if (texto.contains(QLatin1String("screen setup finished"))
        && !texto.contains(QLatin1String("exiting under -connect_or_exit")))
        for (const QString& comando : PegarComandosDesconectar())
            TnParvilonUtils::GetDosOutput(comando, FPathPastaVNC);
    CriarCaixaTextoExterno(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), CServidorNaoIniciadoUsuario,
                           QMessageBox::Ok)
        ->exec();
    return false;
}

bool TnParvilonVNC::RecusarSemServidor()
{
    const TnProgramasDoSistema::TnSemServidorVNC sem = FProgramas.SemServidorVNC();
    if (sem.Vazio())
        return false;
    CriarCaixaTextoExterno(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), sem.ParaUsuario,
                           QMessageBox::Ok)
        ->exec();
    Notificar(sem.ParaAtendente);
    return true;
}

void TnParvilonVNC::Conectar(const QString& AParameters)
{
    if (RecusarSemServidor())
        return;
    FConectando = true;
    FParameters = AParameters;
    if (!FProgramas.ConectaSemHost()) {
        const std::optional<TnParametrosVNC> parametros = TnParametrosVNC::Ler(FParameters);
        if (!parametros || !TemHost(*parametros, true))
            return;
    }
    ExecutarComandos(PegarComandosConectar());
}

void TnParvilonVNC::Desconectar(const QString& AParameters)
{
    // Nothing can have connected, and nothing is to be located for it.
    if (!FProgramas.SemServidorVNC().Vazio())
        return;
    FParameters = AParameters;
    ExecutarComandos(PegarComandosDesconectar());
}

void TnParvilonVNC::ExecutarComandos(const QStringList& AComandos)
{
    FPathPastaVNC = PegarPastaAplicativo();
    if (FPathPastaVNC.isEmpty())
        return;
    ExecutarComandosNaPasta(AComandos);
}

void TnParvilonVNC::ExecutarComandosNaPasta(const QStringList& AComandos)
{
    const std::optional<TnParametrosVNC> parametros = TnParametrosVNC::Ler(FParameters);
    if (!parametros)
        return;
    QStringList preenchidos;
    for (const QString& comando : AComandos)
        preenchidos << parametros->SubstituirParametros(comando);
    FExecutouComandos = true;
    if (FConectando)
        PrepararSaidaServidor();
    for (const QString& comando : preenchidos)
        TnParvilonUtils::GetDosOutput(comando, FPathPastaVNC);
    if (FConectando)
        FServidorIniciado = AguardarInicioServidor(nullptr);
}

// RealVNC

QStringList TnParvilonVNCRealVNC::PegarComandosConectar()
{
    const std::optional<TnParametrosVNC> parametros = TnParametrosVNC::Ler(FParameters);
    return {FProgramas.ComandoListaConectarRealVNC(parametros ? parametros->Valor(QStringLiteral("ip")) : QString())};
}

QStringList TnParvilonVNCRealVNC::PegarComandosDesconectar() { return FProgramas.ComandosDesconectarRealVNC(); }

void TnParvilonVNCRealVNC::Conectar(const QString& AParameters)
{
    if (RecusarSemServidor())
        return;
    const std::optional<TnParametrosVNC> parametros = TnParametrosVNC::Ler(AParameters);
    // Nothing to connect to: no program is looked for and nothing runs.
    if (parametros && !FProgramas.ConectaSemHost() && !TemHost(*parametros, false))
        return;
    const QString pasta = PegarPastaAplicativo();
    if (pasta.isEmpty())
        return;
    if (!parametros)
        return;
    const QString comando = FProgramas.ComandoConectarRealVNC(parametros->Valor(QStringLiteral("ip")));
    QString log = QStringLiteral("\r\n") + comando;
    FExecutouComandos = true;
    FPathPastaVNC = pasta;
    PrepararSaidaServidor();
    log += QStringLiteral("\r\n") + TnParvilonUtils::GetDosOutput(comando, pasta);
    // The server's own log joins the command's output; the attendant hears of the attempt only
    // from a server that really started.
    FServidorIniciado = AguardarInicioServidor(&log);
    if (FServidorIniciado)
        Notificar(QStringLiteral("Cliente tentando conectar via VNC..."));
    GravarLogConexao(log);
}

void TnParvilonVNCRealVNC::GravarLogConexao(const QString& ALog)
{
    try {
        TnParvilonUtils::GravarArquivo(ALog, PastaDoLauncher() + QStringLiteral("logvnc.txt"), false);
    } catch (const EParvilonError& e) {
        CriarCaixaTextoExterno(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), e.Message(),
                               QMessageBox::Ok)
            ->exec();
    }
}
