#include "nComandoConsole_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonRemoteConnection_U.h"
#include "nParvilonTexto_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QFile>
#include <QThread>

namespace {

const os::Text CTituloJanela = u"AnyDesk";

bool AnyDeskAberto() { return os::findWindowByTitle(CTituloJanela) != 0; }

} // namespace

void TnParvilonAnyDesk::Conectar(const QString&)
{
    const QString pasta = PegarPastaAplicativo();
    if (pasta.isEmpty())
        return;
    QString log;
    const QString arquivoEndereco = TnParvilonUtils::PegarCriarPastaTemp() + QStringLiteral("a.txt");
    const QString executavel = pasta + PegarExeObrigatorio();

    if (!AnyDeskAberto()) {
        os::startProgramMinimized(nTextoOs::ParaOs(executavel));
        log += QStringLiteral("abrindo: ") + executavel + QStringLiteral("\r\n");
        for (int pausas = 0; !AnyDeskAberto() && pausas < 10; ++pausas)
            QThread::msleep(100);
    }
    if (!AnyDeskAberto())
        throw EParvilonError(QStringLiteral("Não foi possível iniciar o Any Desk."));

    // The path is quoted for the interpreter: the program's folder may hold blanks and more. But
    // cmd.exe expands %NAME% even between quotes, so a path holding "%" cannot be the target of
    // the redirection: the output is then read from the pipe and put into the address file here.
    const bool redirecionar = !arquivoEndereco.contains(u'%');
    QString comando = PegarExeObrigatorio() + QStringLiteral(" ") + QStringLiteral(" --get-id ");
    if (redirecionar)
        comando += QStringLiteral(" > ") + TnParvilonUtils::CitarParaComando(arquivoEndereco);
    log += comando + QStringLiteral("\r\n");
    // An address left by an earlier request must not pass for this one's.
    QFile::remove(arquivoEndereco);
    bool tempoEsgotado = false;
    const QString saida = TnParvilonUtils::GetDosOutput(comando, pasta, &tempoEsgotado);
    if (!redirecionar) {
        // What the program printed, as a redirection would have stored it.
        const QString impresso = tempoEsgotado ? saida.chopped(TnParvilonUtils::AvisoTempoEsgotado().size()) : saida;
        try {
            TnParvilonUtils::GravarArquivo(impresso, arquivoEndereco, false);
        } catch (const EParvilonError&) {
            // No address file then, as when the redirection fails: the log says so below.
        }
    }
    QThread::msleep(500);

    QString endereco;
    if (os::fileExists(nTextoOs::ParaOs(arquivoEndereco)))
        endereco = nParvilonTexto::TrimBrancos(TnParvilonUtils::PegarConteudoArquivo(arquivoEndereco));
    if (endereco.isEmpty()) {
        log += QStringLiteral("ERRO - NAO PODE OBTER ENDERECO\r\n");
        // Ended by the time limit: the output, notice included, says so.
        if (tempoEsgotado)
            log += saida;
    } else {
        log += saida + QStringLiteral("\r\n") + QStringLiteral("Endereço anydesk cliente: ") + endereco;
        Notificar(QStringLiteral("Cliente solicitou conexão remota via AnyDesk. Endereço: ") + endereco);
    }
    try {
        TnParvilonUtils::GravarArquivo(log, TnParvilonUtils::PegarPastaDados() + QStringLiteral("loganydesk.txt"),
                                       false);
    } catch (const EParvilonError&) {
        // The log only records the latest attempt; the address has been handed over already.
    }
}

void TnParvilonAnyDesk::Desconectar(const QString&) { }
