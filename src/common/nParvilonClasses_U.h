#pragma once

// TnParvilonUtils groups the system's shared static operations. Each folder defines the members
// of its own subsystem in its own source files; this header only declares them.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

class QIcon;
class QLocale;
class QWidget;
class TChromiumWindow;
class TnWebBrowser;
class TnCacheInternet;
class TnParvilonRemoteConnection;

// The one error type of the system: a message text, shown where the error is caught.
class EParvilonError : public std::runtime_error {
public:
    explicit EParvilonError(const QString& msg);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// Shown for an error of no known type, which carries no message of its own.
inline const QString CMensagemErroDesconhecido = QStringLiteral("Erro desconhecido.");

using TnNotificacaoCallback = std::shared_ptr<std::function<void(const QString&)>>;

class TnParserParameters {
public:
    TnParserParameters() = delete;

    static QString GetValue(const QString& _ANome, const QString& _ADefault = QString());
    static int GetValueInteger(const QString& _ANome, int _ADefault);
    static bool TemValores(const QString& _ANomes);

    // The launch command line is cut into arguments once at start (tests set their own); reads
    // from any thread then see the same arguments. Argumentos() starts with argument 0, the program.
    static void SetarLinhaDeComando(const QString& _ALinha);
    static QStringList Argumentos();
};

class TnParvilonUtils {
public:
    TnParvilonUtils() = delete;

    static QStringList StrToStrArray(const QString& AStr, QChar _ASep);

    // Launch parameters (common/)
    static QString GetValorParametro(const QString& _AChave, const QString& _ADic);

    // Service addresses and access token (common/)
    static QString AjustarUrlHttp(const QString& _AUrl);
    static QString MontarUrlChat(bool _AEhBrenhal);
    // The addresses whose origins are the chat service's: the start address (`Url`) and, when
    // that is http, the same host over https.
    static QList<QUrl> OrigensDoServico();
    static QString ValidarMontarUrlParvilonServico(const QString& _AServico);
    static QString ResolverToken();
    static QString ParvilonEncode(const QString& _AText);
    static QString PreencherAEsquerda(const QString& _AText, int _ATamanho, const QString& _APad);
    static QString FormatarDataToken(const QDateTime& _AData);
    // The same with a given moment and short date format instead of the clock and the system's
    // locale. A format that does not give three fields split by "/" falls back to dd/MM/yyyy.
    static QString ResolverToken(const QDateTime& _AAgora, const QString& _AFormatoData);
    static QString ParvilonEncode(const QString& _AText, const QDateTime& _AAgora, const QString& _AFormatoData);
    static QString FormatarDataToken(const QDateTime& _AData, const QString& _AFormatoData);

    // Working folders, files and action log (common/)
    // The folder of the launcher's own files (working folders, located-program caches,
    // connection logs, the engine's stored data), ending with a separator: the program's folder
    // where it can be written, else the user's data folder. Chosen on the first call, which the
    // entry makes at start, and kept for the whole run.
    static QString PegarPastaDados();
    // The choice itself, for a given program folder; created on the way when it is the user's.
    static QString EscolherPastaDados(const QString& _APastaPrograma);
    // The user's own data folder for the launcher, ending with a separator: $XDG_DATA_HOME/Parvilon,
    // else ~/.local/share/Parvilon; %LOCALAPPDATA%\Parvilon on Windows.
    static QString PegarPastaDadosUsuario();
    // The message of a file that could not be written: names the folder and why it cannot be
    // written there when that is the cause, else the file and the system's reason.
    static QString MensagemFalhaGravacao(const QString& _APath, const QString& _AMotivo);
    static QString PegarDirTemp();
    static QString PegarCriarPastaTemp();
    static QString PegarCriarDiretorio(const QString& _ADir);
    static void GravarArquivo(const QString& _AConteudo, const QString& _APath, bool _AAppend);
    // Replaces the file with the text: in the ANSI code page when that holds every character of
    // it, else in UTF-8 with its mark, so that nothing turns into "?".
    static void GravarArquivoSemPerda(const QString& _AConteudo, const QString& _APath);
    static QString PegarConteudoArquivo(const QString& _ANomeArquivo);
    static void DeleteFolder(const QString& FolderName, quintptr _AHandle = 0);
    static void LogarAcoesParvilon(const QString& _AMsg);
    static void LogarAcoesParvilon(const QString& _AMsg, const QDateTime& _AAgora, const QLocale& _ALocal);

    // Desktop helpers (common/nParvilonDesktop_U.cpp)
    enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
    // The dialog lays its buttons out in this order; labels are given by that position.
    enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
                      mbYesToAll, mbHelp, mbClose };
    using TMsgDlgButtons = QList<TMsgDlgBtn>;
    enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                        mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13,
                        mrYesToAll = 14 };
    static void AbrirUrlNoBrowser(const QString& _AUrl);
    static bool AchouProcessoJaExistente(const wchar_t* _ANomeWindow);
    static void MoveFormToTopOfRightmostMonitor(QWidget* Form);
    // Window sizes here are outer sizes, frame included, as are the minimum sizes of the window
    // layouts; Qt's are those of the client area. This sets the outer size and turns the
    // layout's minimum into the client minimum of this frame.
    static void SetarTamanhoExterno(QWidget* Form, int Width, int Height);
    static int MyMessageDlg(const QString& Msg, TMsgDlgType DlgTypt, const TMsgDlgButtons& button,
                            const QStringList& Caption, const QString& dlgcaption);
    // The launcher's own icon, for its windows (common/nIconeLauncher_U.cpp).
    static QIcon IconeLauncher();

    // Page scripts of the chat browser (chat/)
    static void ExecCommandJS(TChromiumWindow* _AChrome, const QString& _AJSCommand);

    // Screenshots, file choice and uploads (attachments/)
    static QByteArray CapturaTelaJpg(QWidget* _AWinControl);
    static QString SendPostData(const QString& _AUrl, const QString& _APath);
    // _ADono owns the dialog, so that it stays above that window.
    static QString PromptOpenFile(const QStringList& _AExtensoesPermitidas, QWidget* _ADono);
    static qint64 GetFileSize(const QString& _AFileName);
    static qint64 ConvertMbToBytes(qint32 _AMb);
    static bool FileSizeGreaterThanMbSize(const QString& _AFileName, qint32 _AMbLimit);
    static bool InArrayIgnoreCase(const QString& _AText, const QStringList& _AArray);
    static QString PadronizarString(const QString& _AText);
    static QString PegarTextoEntre(const QString& _AText, const QString& _AInicio, const QString& _AFim);

    // Remote assistance: command runner, program locator, connectors (remote/)
    // The output of a command line, ending with AvisoTempoEsgotado() when the time limit ended it.
    static QString GetDosOutput(const QString& CommandLine, const QString& Work, bool* _ATempoEsgotado = nullptr);
    static QString AvisoTempoEsgotado();
    static QString PegarPathPasta(const QStringList& _APathsPossiveis, const QString& _APathArqCache,
                                  const QString& _ANome, const QString& _AExeObrigatorio);
    static std::unique_ptr<TnParvilonRemoteConnection> CriarObjVNC(const QString& _ATipo);
    static void ConectarVNC(const QString& _ATipo, const QString& _AParameters);
    static void DesconectarVNC(const QString& _ATipo, const QString& _AParameters);
    static QString ConectarRemoto(const QString& _ATipo, const QString& _AStringConexao,
                                  TnNotificacaoCallback _ADoNotificacao);

    // Internet Explorer gate, older web-browser control and internet cache (legacy_ie/)
    static QString GetIEVersion();
    // The version text from the two registry values: "svcVersion", else "Version", trimmed; "0"
    // when both are blank.
    static QString EscolherVersaoIE(const QString& _ASvcVersion, const QString& _AVersion);
    static int GetIEVersionPrincipal();
    static int GetIEVersionPrincipal(const QString& _AVersao);
    static int GetVersaoIEMinima();
    static bool EhNavegadorInternetExplorerVersaoInferior();
    static int PromptIEVersaoInferior();
    static QString MontarMensagemIEVersaoInferior(int _AMinima, int _APrincipal, const QString& _AVersao);
    static void DeleteIECache();
    static void DeleteIECache(TnCacheInternet& _ACache);
    static void SetHtmlWebBrowser(TnWebBrowser* _AWebBrowser, const QString& _AHtml);
    static void ExecCommandJS(TnWebBrowser* _AWebBrowser, const QString& _AJSCommand);
};
