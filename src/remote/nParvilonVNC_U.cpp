#include "nComandoConsole_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonRemoteConnection_U.h"
#include "nParametrosVNC_U.h"

#include "nCaixaTextoExterno_U.h"
#include "os.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

QString PastaDoLauncher() { return TnParvilonUtils::PegarPastaDados(); }

// A host the parameters give for the connect step: the value that fills "{ip}" in a command
// list, or the "ip" value the RealVNC step reads. A pair the reader cannot use ("ip=a=b")
// gives none.
bool TemHost(const TnParametrosVNC& _AParametros, bool _AMarcador)
{
    const QString host = _AMarcador ? _AParametros.SubstituirParametros(QStringLiteral("{ip}"))
                                    : _AParametros.Valor(QStringLiteral("ip"));
    return !host.trimmed().isEmpty() && host != QStringLiteral("{ip}");
}

} // namespace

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

void TnParvilonVNC::Conectar(const QString& _AParameters)
{
    if (RecusarSemServidor())
        return;
    FParameters = _AParameters;
    if (!FProgramas.ConectaSemHost()) {
        const std::optional<TnParametrosVNC> parametros = TnParametrosVNC::Ler(FParameters);
        if (!parametros || !TemHost(*parametros, true))
            return;
    }
    ExecutarComandos(PegarComandosConectar());
}

void TnParvilonVNC::Desconectar(const QString& _AParameters)
{
    // Nothing can have connected, and nothing is to be located for it.
    if (!FProgramas.SemServidorVNC().Vazio())
        return;
    FParameters = _AParameters;
    ExecutarComandos(PegarComandosDesconectar());
}

void TnParvilonVNC::ExecutarComandos(const QStringList& _AComandos)
{
    FPathPastaVNC = PegarPastaAplicativo();
    if (FPathPastaVNC.isEmpty())
        return;
    ExecutarComandosNaPasta(_AComandos);
}

void TnParvilonVNC::ExecutarComandosNaPasta(const QStringList& _AComandos)
{
    const std::optional<TnParametrosVNC> parametros = TnParametrosVNC::Ler(FParameters);
    if (!parametros)
        return;
    QStringList preenchidos;
    for (const QString& comando : _AComandos)
        preenchidos << parametros->SubstituirParametros(comando);
    FExecutouComandos = true;
    for (const QString& comando : preenchidos)
        TnParvilonUtils::GetDosOutput(comando, FPathPastaVNC);
}

// RealVNC

QStringList TnParvilonVNCRealVNC::PegarComandosConectar()
{
    const std::optional<TnParametrosVNC> parametros = TnParametrosVNC::Ler(FParameters);
    return {FProgramas.ComandoListaConectarRealVNC(parametros ? parametros->Valor(QStringLiteral("ip")) : QString())};
}

QStringList TnParvilonVNCRealVNC::PegarComandosDesconectar()
{
    return FProgramas.ComandosDesconectarRealVNC();
}

void TnParvilonVNCRealVNC::Conectar(const QString& _AParameters)
{
    if (RecusarSemServidor())
        return;
    const std::optional<TnParametrosVNC> parametros = TnParametrosVNC::Ler(_AParameters);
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
    log += QStringLiteral("\r\n") + TnParvilonUtils::GetDosOutput(comando, pasta);
    Notificar(QStringLiteral("Cliente tentando conectar via VNC..."));
    try {
        TnParvilonUtils::GravarArquivo(log, PastaDoLauncher() + QStringLiteral("logvnc.txt"), false);
    } catch (const EParvilonError& e) {
        CriarCaixaTextoExterno(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), e.Message(),
                               QMessageBox::Ok)
            ->exec();
    }
}
