// The program entry: the Windows version gate, the browser runtime's settings and start, then
// the request dispatch. The engine inside the runtime starts with the first browser: the chat
// window asks for it once its waiting picture is on the screen.

#include "cef_application.h"
#include "nCaixaTextoExterno_U.h"
#include "nDonoPastaEngine_U.h"
#include "nEncerramento_U.h"
#include "nFrmChatParvilonClient_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"
#include "nRequestHandlers_U.h"
#include "nTraducoes_U.h"
#include "nSessaoGrafica_U.h"
#include "nVersaoWindows_U.h"
#include "environment.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>

#if defined(Q_OS_LINUX)
#include <fontconfig/fontconfig.h>
#endif

namespace {

using TCallbackInicializacao = std::shared_ptr<std::function<void()>>;

constexpr std::chrono::seconds CEsperaEncerramentoEngine{5};

// The runtime's folder in a folder that ends with the separator, itself ending with one.
QString PastaEngine(const QString& APasta)
{
    return APasta + QStringLiteral("engine_chrome") + QChar(os::nativeSeparator());
}

// Program-wide for the whole run; released at finalization.
TCallbackInicializacao FCallbackInicializacao;
QString FDirEngine;
// The first attempt at the engine folder's lock, made while the toolkit started; null when no
// thread could be made for it.
std::unique_ptr<QLockFile> FTentativaTrava;

struct TFinalizacao {
    ~TFinalizacao()
    {
        FDirEngine.clear();
        FCallbackInicializacao.reset();
    }
};

// Everything once the start-up callback exists: the Windows version gate, the hand-off to a
// launcher already running on the same engine folder, the browser runtime configured, its files
// checked and the runtime readied, the request dispatch, the cookies written once the last
// window has closed, and the runtime's global reference cleared (the runtime itself is never
// shut down).
void IniciarAplicativo()
{
    std::unique_ptr<QLockFile> tentativaTrava = std::move(FTentativaTrava);
    if (!ValidarVersaoWindows())
        return;

    // The engine's stores take one process only: a later launch on the same folder is handed to
    // the process that owns it, before this one opens anything of the engine.
    const QString dirDadosEngine = PastaEngine(TnParvilonUtils::PegarPastaDados());
    auto* dono = new TnDonoPastaEngine(dirDadosEngine, qApp);
    const QStringList argumentos = TnParserParameters::Argumentos();
    if (tentativaTrava ? dono->EntregarAoDono(argumentos, std::move(tentativaTrava)) : dono->EntregarAoDono(argumentos))
        return;
    dono->AoReceberLancamento = [](const QStringList& AArgumentos) {
        TnRequestHandler::LancamentoRecebido(AArgumentos);
    };

    GlobalCEFApp = new TCefApplication();
    GlobalCEFApp->OnWebKitInitialized = FCallbackInicializacao;
    FDirEngine = PastaEngine(nTextoOs::DeOs(os::executableDir()));
    // The runtime's own files are read where they were installed; what it stores goes to the
    // launcher's data folder, which is the program's folder whenever that can be written.
    GlobalCEFApp->FrameworkDirPath = FDirEngine;
    GlobalCEFApp->ResourcesDirPath = FDirEngine;
    GlobalCEFApp->LocalesDirPath = FDirEngine + QStringLiteral("locales");
    GlobalCEFApp->EnableGPU = true;
    GlobalCEFApp->Cache = dirDadosEngine + QStringLiteral("cache");
    GlobalCEFApp->Cookies = dirDadosEngine + QStringLiteral("cookies");
    GlobalCEFApp->UserDataPath = dirDadosEngine + QStringLiteral("User Data");
    GlobalCEFApp->SingleProcess = true;

    if (GlobalCEFApp->StartMainProcess()) {
        TnRequestHandler::Iniciar();
        dono->DeixarDeServir();
        TnRequestHandler::AtenderRestantes();
        GlobalCEFApp->FlushCookies();
    }

    // The runtime object is never destroyed: the process ends without the runtime's shutdown.
    GlobalCEFApp = nullptr;
}

// Runs the program; its exit code.
int Executar()
{
    TFinalizacao finalizacao;

    FCallbackInicializacao = std::make_shared<std::function<void()>>([] { RegistrarExtensaoNotificar(); });

    // The last-chance handler: the error's message under the program's name, exit code 1.
    try {
        IniciarAplicativo();
    } catch (const std::exception& e) {
        CriarCaixaTextoExterno(QMessageBox::Critical, QApplication::applicationName(),
                               TnParvilonUtils::MensagemDaExcecao(e), QMessageBox::Ok)
            ->exec();
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt must never see the host's arguments: it would act on some of them (-name, -style,
    // -platformpluginpath, ...).
    nEncerramento::VigiarSinais();
    TnParserParameters::SetarLinhaDeComando(nTextoOs::DeOs(os::commandLineText(argc, argv)));
    // Our own switch, the only one Qt reads: in a Wayland session the platform chosen there
    // (XWayland's X server when it runs), unless QT_QPA_PLATFORM names one.
    QByteArray plataforma = TnSessaoGrafica::PlataformaQt(TnSessaoGrafica::AmbienteAtual());
    char opcaoPlataforma[] = "-platform";
    int argcQt = 1;
    char* argvQt[] = {argv[0], nullptr, nullptr, nullptr};
    if (!plataforma.isEmpty()) {
        argvQt[argcQt++] = opcaoPlataforma;
        argvQt[argcQt++] = plataforma.data();
    }
    // The place of the launcher's files is chosen once, now, for the whole run. The toolkit's and
    // the engine's own per-user files (settings such as the file dialog's history, caches, the
    // engine's preferences) go with them, before the toolkit reads where to put them.
    const QString dadosEngine = PastaEngine(TnParvilonUtils::PegarPastaDados());
    const QString dadosToolkit = dadosEngine + QStringLiteral("toolkit") + QChar(os::nativeSeparator());
    // Made now: some libraries (Mesa's shader cache) make only the last level themselves.
    for (const char* pasta : {"config", "cache", "data"})
        QDir().mkpath(dadosToolkit + QLatin1String(pasta));
    os::keepUserFoldersIn(nTextoOs::ParaOs(dadosToolkit + QStringLiteral("config")),
                          nTextoOs::ParaOs(dadosToolkit + QStringLiteral("cache")),
                          nTextoOs::ParaOs(dadosToolkit + QStringLiteral("data")));
#if defined(Q_OS_LINUX)
    // The fonts' configuration, which the chat window's layout reads on its way to the waiting
    // picture, is read meanwhile on a thread of its own (after the user folders are set, so from
    // the same caches). When no thread can be made, it is read where it is first needed.
    std::thread configuracaoFontes;
    try {
        configuracaoFontes = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
#endif
    // The engine folder's lock is tried meanwhile as well: its file goes to the disk, which can
    // take a while. Whether this launch owns the folder is still decided where it was.
    std::thread tentativaTrava;
    try {
        tentativaTrava = std::thread([dadosEngine] { FTentativaTrava = TentarTrava(dadosEngine); });
    } catch (const std::system_error&) {
    }
    QApplication app(argcQt, argvQt);
#if defined(Q_OS_LINUX)
    if (configuracaoFontes.joinable())
        configuracaoFontes.join();
#endif
    if (tentativaTrava.joinable())
        tentativaTrava.join();
    nTraducoes::Carregar(QLocale::system());
    nEncerramento::Instalar();
    int codigo = Executar();
    // Ended on the system's request: the windows closed as usual, the code still says why.
    if (nEncerramento::CodigoDeSaida() != 0)
        codigo = nEncerramento::CodigoDeSaida();
    // QApplication's destructor shuts the browser engine down, which writes the stores it still
    // holds (the cookies are already written). In one process that shutdown also waits for the
    // page's thread, which never comes back when the page was in a synchronous request: past a
    // bounded wait the process ends anyway, with the same code.
    std::fflush(nullptr);
    std::thread([codigo] {
        std::this_thread::sleep_for(CEsperaEncerramentoEngine);
        std::fflush(nullptr);
        std::_Exit(codigo);
    }).detach();
    return codigo;
}
