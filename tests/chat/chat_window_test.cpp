// The chat window with real Chromium against a local chat service: layout and modes, the
// service root, the load events and the ways the window closes.

#include "browser_creation.h"
#include "chat_test_case.h"
#include "gui_test_main.h"
#include "nRequestHandlers_U.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QUrl>

using namespace chat_test;

class ChatWindowTest : public TesteChat {
    Q_OBJECT

private slots:
    void layoutAndModes();
    void browserCreatedOnTheFirstPassThenRetriedUntilTheRuntimeIsReady_data();
    void browserCreatedOnTheFirstPassThenRetriedUntilTheRuntimeIsReady();
    void urlRootGetsHttpsWhenSchemeMissing_data();
    void urlRootGetsHttpsWhenSchemeMissing();
    void tokenizers_data();
    void tokenizers();

    void refreshArmsLoadErrorQuestionWithoutReloading();

    void loadErrorWhileWaiting_data();
    void loadErrorWhileWaiting();
    void loadErrorHandOffWhoseLogFailsSaysSoAndCloses();
    void failedParameterCheckSendsNothingToTheService();
    void everyLoadErrorInARowAsks();
    void loginPageThatNeverAnswersIsALoadError();
    void laterLoadsOfTheLoadedPageAreNotCutShort();
    void httpErrorStatusStillSwitchesToChat();
    void pageHasTheKeyboardOnceItShows();
    void closeBeforeBrowserExistsDeletesScreenshots();
    void closeRunsRatingConfirm();
    void closeRemovesALinkedScreenshotsFolderNotWhatItPointsTo();
    void closeDuringTheRatingWaitRunsNothingQueued();

private:
    // Shortens the limit of a load for one case; the shipped one comes back at its end.
    struct LimiteCurto {
        explicit LimiteCurto(int AMs) { TChromium::SetLoadTimeLimitMsForTests(AMs); }
        ~LimiteCurto() { TChromium::SetLoadTimeLimitMsForTests(30000); }
    };
};

namespace {

// An address that takes the connection and never answers.
struct ServidorMudo {
    QTcpServer Servidor;
    ServidorMudo() { Servidor.listen(QHostAddress::LocalHost); }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(Servidor.serverPort()); }
};

// Returns once a timer started now has fired as often as given: a timer of the window with that
// interval, had it kept running, would have fired by then too.
void AguardarTiques(int AIntervaloMs, int AVezes)
{
    QTimer timer;
    QSignalSpy tiques(&timer, &QTimer::timeout);
    timer.start(AIntervaloMs);
    QTRY_VERIFY_WITH_TIMEOUT(tiques.size() >= AVezes, PRAZO_MS);
}

} // namespace

void ChatWindowTest::layoutAndModes()
{
    FChat = std::make_unique<JanelaChat>(FServidor->Url());
    TnFrmChatParvilonClient& w = *FChat->Janela;
    w.resize(200, 100);
    QCOMPARE(w.size(), QSize(380, 450));
    w.resize(415, 450);
    QVERIFY(w.isVisible());
    QVERIFY(FChat->EmModoLoading());
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.windowIcon().availableSizes(), (QList<QSize>{{64, 64}, {32, 32}, {24, 24}, {16, 16}}));
    auto* img2 = w.findChild<QLabel*>(QStringLiteral("img2"));
    QCOMPARE(img2->pixmap().size(), QSize(376, 439));
    QVERIFY(img2->hasScaledContents());
    QCOMPARE(img2->size(), FChat->Pagina("ts2")->size());
    auto* img1 = w.findChild<QLabel*>(QStringLiteral("img1"));
    QCOMPARE(img1->pixmap().size(), QSize(13, 13));
    QCOMPARE(img1->toolTip(), QStringLiteral("Abrir o atendimento no navegador padrão"));
    QVERIFY(FChat->Pagina("nPanelBar")->isHidden());

    QTRY_VERIFY_WITH_TIMEOUT(FChat->EmModoChat(), PRAZO_MS);
    QVERIFY(w.isVisible());
    QVERIFY(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(FChat->Janela->FChromiumWindow->geometry(), w.rect());
    QCOMPARE(FServidor->Carregamentos().size(), 1);
    QCOMPARE(FServidor->Carregamentos().first(),
             QStringLiteral("/ChatWidget/Login/app7?Name=Ana&Email=ana@example.com&OrganizationCodeReference=org9"
                            "&StayConnected=false&EmptySubject=false&StartChat=false"));
}

void ChatWindowTest::browserCreatedOnTheFirstPassThenRetriedUntilTheRuntimeIsReady_data()
{
    test_support::LinhasCriacaoDoBrowser();
}

void ChatWindowTest::browserCreatedOnTheFirstPassThenRetriedUntilTheRuntimeIsReady()
{
    QFETCH(int, ticksSemRuntime);
    // Created, started and shown as the request handler does, before any event-loop pass.
    FChat = std::make_unique<JanelaChat>(FServidor->Url());
    TnFrmChatParvilonClient& w = *FChat->Janela;
    test_support::VerificarCriacaoDoBrowser(w, *w.FChromiumWindow, ticksSemRuntime);
    // The waiting picture stays until the page has loaded.
    QVERIFY(FChat->EmModoLoading());
}

void ChatWindowTest::urlRootGetsHttpsWhenSchemeMissing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("raiz");
    QTest::newRow("no scheme") << "chat.example.com/base"
                               << "https://chat.example.com/base";
    QTest::newRow("capital HTTP with blanks around, case and slash kept") << " \tHTTP://Chat.Example.com/ "
                                                                          << "HTTP://Chat.Example.com/";
    QTest::newRow("https unchanged") << "https://chat.example.com"
                                     << "https://chat.example.com";
    QTest::newRow("empty") << ""
                           << "https://";
}

void ChatWindowTest::urlRootGetsHttpsWhenSchemeMissing()
{
    QFETCH(QString, url);
    QFETCH(QString, raiz);
    TnParserParameters::SetarLinhaDeComando(QStringLiteral("\"PParvilonApp\" -Url \"%1\"").arg(url));
    TnFrmChatParvilonClient w;
    QCOMPARE(w.GetUrlRoot(), raiz);
}

void ChatWindowTest::tokenizers_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("three tokens") << "a|b|c"
                                  << "|" << QStringList{"a", "b", "c"};
    QTest::newRow("no separator: whole text") << "abc"
                                              << "|" << QStringList{"abc"};
    QTest::newRow("empty tokens between separators") << "|x||"
                                                     << "|" << QStringList{"", "x", ""};
    QTest::newRow("separator of two characters") << "a<>bb"
                                                 << "<>" << QStringList{"a", "bb"};
    QTest::newRow("empty separator: whole text") << "a|b"
                                                 << "" << QStringList{"a|b"};
}

void ChatWindowTest::tokenizers()
{
    QFETCH(QString, texto);
    QFETCH(QString, sep);
    QFETCH(QStringList, tokens);
    QCOMPARE(TnFrmChatParvilonClient::PegarProximoTokenSomente(texto, sep), tokens.first());
    QStringList lidos;
    QString resto = texto;
    do
        lidos << TnFrmChatParvilonClient::PegarProximoToken(resto, sep);
    while (!resto.isEmpty());
    QCOMPARE(lidos, tokens);

    int pos = 1;
    QCOMPARE(TnFrmChatParvilonClient::PegarProximoToken(texto, pos, sep), tokens.first());
    QCOMPARE(pos, int(tokens.first().size() + sep.size() + 1));
}

void ChatWindowTest::refreshArmsLoadErrorQuestionWithoutReloading()
{
    JanelaChat& chat = AbrirChatCarregado();
    const QString semServidor = UrlSemServidor();
    auto visto = ResponderDialogo(QStringLiteral("Não"));

    // In chat mode a load error is ignored.
    QSignalSpy cargas(chat.PaginaWeb(), &QWebEnginePage::loadFinished);
    chat.Executar(QStringLiteral("location.href = '%1/primeira';").arg(semServidor));
    QTRY_COMPARE_WITH_TIMEOUT(cargas.size(), 1, PRAZO_MS);
    QCOMPARE(cargas.first().first().toBool(), false);
    chat.PaginaWeb()->setUrl(QUrl(TnFrmChatParvilonClient::MontarUrl(true)));
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Carregamentos().size(), 2, PRAZO_MS);
    QTRY_COMPARE_WITH_TIMEOUT(cargas.size(), 2, PRAZO_MS);
    QVERIFY(!visto->Visto);

    // "Refresh" arms the question without loading the page again.
    chat.Notificar(QStringLiteral("Refresh"));
    QTRY_COMPARE_WITH_TIMEOUT(chat.Recebidas->size(), 1, PRAZO_MS);
    QCoreApplication::processEvents();
    QVERIFY(chat.Janela->isVisible());
    chat.Executar(QStringLiteral("location.href = '%1/segunda';").arg(semServidor));
    QTRY_VERIFY_WITH_TIMEOUT(visto->Visto, PRAZO_MS);
    QCOMPARE(visto->Texto, PERGUNTA_ERRO);
    QCOMPARE(FServidor->Carregamentos().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Janela->isVisible(), PRAZO_MS);
    QVERIFY(FNavegador->Opened().isEmpty());
}

void ChatWindowTest::loadErrorWhileWaiting_data()
{
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<bool>("abreNavegador");
    QTest::newRow("Sim: default browser, closed without asking") << "Sim" << true;
    QTest::newRow("Não: closed, no browser") << "Não" << false;
}

void ChatWindowTest::loadErrorWhileWaiting()
{
    QFETCH(QString, resposta);
    QFETCH(bool, abreNavegador);
    CriarArquivoScreenshot();
    auto visto = ResponderDialogo(resposta);
    FChat = std::make_unique<JanelaChat>(UrlSemServidor());
    FChat->Janela->SetConfirmarSair(abreNavegador);
    QTRY_VERIFY_WITH_TIMEOUT(visto->Visto, PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!FChat->Janela->isVisible(), PRAZO_MS);
    QCOMPARE(visto->Titulo, QStringLiteral("Brenhal Parvilon"));
    QCOMPARE(visto->Texto, PERGUNTA_ERRO);
    QCOMPARE(visto->Icone, QMessageBox::Critical);
    QCOMPARE(visto->Botoes, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
    QVERIFY(!QDir(PastaScreenshots()).exists());
    if (abreNavegador)
        QTRY_COMPARE_WITH_TIMEOUT(FNavegador->Opened(), QStringList{TnFrmChatParvilonClient::MontarUrl(false)},
                                  PRAZO_MS);
    else
        QVERIFY(FNavegador->Opened().isEmpty());
}

void ChatWindowTest::loadErrorHandOffWhoseLogFailsSaysSoAndCloses()
{
    // The action log is switched on, but no "temp" folder stands under the current folder.
    const QString chave = QCoreApplication::applicationDirPath() + QStringLiteral("/logar_Parvilon");
    QVERIFY(QFile(chave).open(QIODevice::WriteOnly));
    QTemporaryDir atual;
    const QString anterior = QDir::currentPath();
    QVERIFY(QDir::setCurrent(atual.path()));
    struct Restaurar {
        QString Chave, Atual;
        ~Restaurar()
        {
            QFile::remove(Chave);
            QDir::setCurrent(Atual);
        }
    } restaurar{chave, anterior};

    // The error box opens inside the question's answer, so both answers are set up first.
    auto pergunta = ResponderDialogo(QStringLiteral("Sim"));
    DialogoVisto erro;
    QTimer respostaErro;
    connect(&respostaErro, &QTimer::timeout, this, [&erro] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->text() == PERGUNTA_ERRO || erro.Visto)
            return;
        erro.Visto = true;
        erro.Texto = box->text();
        erro.Icone = box->icon();
        for (QAbstractButton* b : box->buttons())
            erro.Botoes << SemAtalho(b->text());
        box->buttons().first()->click();
    });
    respostaErro.start(10);
    FChat = std::make_unique<JanelaChat>(UrlSemServidor());
    // Closing after the error asks nothing, as the hand-off would have closed.
    FChat->Janela->SetConfirmarSair(true);
    QTRY_VERIFY_WITH_TIMEOUT(!FChat->Janela->isVisible(), PRAZO_MS);
    QCOMPARE(pergunta->Texto, PERGUNTA_ERRO);
    QVERIFY(erro.Visto);
    QCOMPARE(erro.Icone, QMessageBox::Critical);
    QVERIFY2(erro.Texto.contains(QStringLiteral("ParvilonLog.txt")), qPrintable(erro.Texto));
    QCOMPARE(erro.Botoes, QStringList{QStringLiteral("OK")});
    // The log could not say it, so the address was not handed over.
    QVERIFY(FNavegador->Opened().isEmpty());
    QVERIFY(QDir(atual.path()).isEmpty());
}

void ChatWindowTest::failedParameterCheckSendsNothingToTheService()
{
    TnParserParameters::SetarLinhaDeComando(
        QStringLiteral("\"PParvilonApp\" -Url %1 -Name Maria").arg(FServidor->Url()));
    // Answered only once the hidden window's timer has had its first tick inside the box.
    bool browserCriado = true;
    auto visto = ResponderDialogo(QStringLiteral("OK"), [&browserCriado] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chat = qobject_cast<TnFrmChatParvilonClient*>(w)) {
                if (chat->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive())
                    return false;
                browserCriado = chat->FChromiumWindow->ChromiumBrowser()->Browser() != nullptr;
                return true;
            }
        return false;
    });
    TnChatRequestHandler().Exec();
    QVERIFY(visto->Visto);
    QCOMPARE(visto->Texto, QStringLiteral("Operação inválida"));
    QVERIFY(!browserCriado);
    QVERIFY(FServidor->Carregamentos().isEmpty());
}

void ChatWindowTest::everyLoadErrorInARowAsks()
{
    // While the first question is open a second load fails; its own question shows over it.
    QSet<QMessageBox*> vistas;
    QTimer respostas;
    connect(&respostas, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!vistas.contains(box)) {
            vistas << box;
            QCOMPARE(box->text(), PERGUNTA_ERRO);
            if (vistas.size() == 1) {
                FChat->PaginaWeb()->setUrl(QUrl(UrlSemServidor()));
                return;
            }
        }
        if (vistas.size() < 2)
            return;
        for (QAbstractButton* b : box->buttons())
            if (SemAtalho(b->text()) == QStringLiteral("Não"))
                b->click();
    });
    respostas.start(10);
    FChat = std::make_unique<JanelaChat>(UrlSemServidor());
    QTRY_COMPARE_WITH_TIMEOUT(vistas.size(), 2, PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, PRAZO_MS);
    QVERIFY(!FChat->Janela->isVisible());
    QVERIFY(FNavegador->Opened().isEmpty());
}

void ChatWindowTest::loginPageThatNeverAnswersIsALoadError()
{
    LimiteCurto limite(1000);
    ServidorMudo mudo;
    auto visto = ResponderDialogo(QStringLiteral("Não"));
    FChat = std::make_unique<JanelaChat>(mudo.Url());
    QTRY_VERIFY_WITH_TIMEOUT(visto->Visto, PRAZO_MS);
    QCOMPARE(visto->Texto, PERGUNTA_ERRO);
    QCOMPARE(visto->Titulo, QStringLiteral("Brenhal Parvilon"));
    QTRY_VERIFY_WITH_TIMEOUT(!FChat->Janela->isVisible(), PRAZO_MS);
    QVERIFY(FNavegador->Opened().isEmpty());
}

void ChatWindowTest::laterLoadsOfTheLoadedPageAreNotCutShort()
{
    JanelaChat& chat = AbrirChatCarregado();
    LimiteCurto limite(500);
    ServidorMudo mudo;
    chat.Executar(QStringLiteral("location.href = '%1/lenta';").arg(mudo.Url()));
    QTRY_VERIFY_WITH_TIMEOUT(chat.PaginaWeb()->isLoading(), PRAZO_MS);
    AguardarTiques(500, 3);
    QVERIFY(chat.PaginaWeb()->isLoading());
    QVERIFY(chat.EmModoChat());
}

void ChatWindowTest::httpErrorStatusStillSwitchesToChat()
{
    FChat = std::make_unique<JanelaChat>(FServidor->Url() + QStringLiteral("/erro500"));
    QTRY_VERIFY_WITH_TIMEOUT(FChat->EmModoChat(), PRAZO_MS);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    FChat->Notificar(QStringLiteral("OnOpenCall"));
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Registros(), QStringList{BUILD_REMOTE}, PRAZO_MS);
}

void ChatWindowTest::pageHasTheKeyboardOnceItShows()
{
    // Activated while only the waiting picture shows, as a window usually is.
    FChat = std::make_unique<JanelaChat>(FServidor->Url() + QStringLiteral("/"));
    FChat->Janela->activateWindow();
    QVERIFY(FChat->EmModoLoading());
    QTRY_VERIFY_WITH_TIMEOUT(FChat->EmModoChat(), PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(FChat->Janela->FChromiumWindow->hasFocus(), PRAZO_MS);
}

void ChatWindowTest::closeBeforeBrowserExistsDeletesScreenshots()
{
    CriarArquivoScreenshot();
    FChat = std::make_unique<JanelaChat>(FServidor->Url());
    QVERIFY(!FChat->Janela->FChromiumWindow->Initialized());
    QVERIFY(FChat->Janela->close());
    QVERIFY(!FChat->Janela->isVisible());
    QVERIFY(!QDir(PastaScreenshots()).exists());
    // Long enough for the window's timer to have tried again with the runtime ready.
    QTRY_VERIFY_WITH_TIMEOUT(GlobalCEFApp->GlobalContextInitialized(), PRAZO_MS);
    AguardarTiques(500, 2);
    QVERIFY(!FChat->Janela->FChromiumWindow->ChromiumBrowser()->Browser());
    QVERIFY(FServidor->Carregamentos().isEmpty());
}

void ChatWindowTest::closeRunsRatingConfirm()
{
    JanelaChat& chat = AbrirChatCarregado();
    QVERIFY(chat.Janela->close());
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Registros(), QStringList{QStringLiteral("rating-confirm")}, PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Janela->FChromiumWindow->Initialized(), PRAZO_MS);
}

void ChatWindowTest::closeRemovesALinkedScreenshotsFolderNotWhatItPointsTo()
{
    QTemporaryDir alvo;
    QVERIFY(alvo.isValid());
    const QString guardado = alvo.filePath(QStringLiteral("guardado.jpg"));
    QFile arquivo(guardado);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    QDir().mkpath(QFileInfo(PastaScreenshots()).path());
    QVERIFY(QFile::link(alvo.path(), PastaScreenshots()));

    FChat = std::make_unique<JanelaChat>(FServidor->Url());
    QVERIFY(FChat->Janela->close());
    QVERIFY(!QFileInfo(PastaScreenshots()).isSymLink());
    QVERIFY(!QFileInfo::exists(PastaScreenshots()));
    QVERIFY(QFileInfo::exists(guardado));
}

void ChatWindowTest::closeDuringTheRatingWaitRunsNothingQueued()
{
    // The rating-confirm button asks for a screenshot and a file, then the page is held in a
    // synchronous request, so both requests reach the window while it waits for the click.
    QString pagina = QString::fromUtf8(PaginaChat());
    pagina.replace(QStringLiteral("onclick=\"registrar('rating-confirm')\""),
                   QStringLiteral("onclick=\"external.Notificar('PrintScreenClient'); "
                                  "external.Notificar('FileUploadClient|txt'); registrar('lento'); "
                                  "registrar('rating-confirm')\""));
    ServidorChat servidor(pagina);
    FChat = std::make_unique<JanelaChat>(servidor.Url());
    QTRY_VERIFY_WITH_TIMEOUT(FChat->EmModoChat(), PRAZO_MS);
    TnFrmChatParvilonClient& janela = *FChat->Janela;
    // Any dialog shown from now on is counted and sent away.
    int dialogos = 0;
    QTimer vigia;
    connect(&vigia, &QTimer::timeout, this, [&dialogos] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogos;
            d->reject();
        }
    });
    vigia.start(10);
    QVERIFY(janela.close());
    QCOMPARE(*FChat->Recebidas,
             (QStringList{QStringLiteral("PrintScreenClient"), QStringLiteral("FileUploadClient|txt")}));
    QCOMPARE(servidor.Registros(), (QStringList{QStringLiteral("lento"), QStringLiteral("rating-confirm")}));
    // Had they been queued, they would have run before this.
    bool marca = false;
    QMetaObject::invokeMethod(
        &janela, [&marca] { marca = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(marca, PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!janela.FChromiumWindow->ChromiumBrowser()->Browser(), PRAZO_MS);
    QVERIFY(!janela.isVisible());
    QCOMPARE(dialogos, 0);
    QVERIFY(!QDir(PastaScreenshots()).exists());
}

PARVILON_GUI_TEST_MAIN(ChatWindowTest)

#include "chat_window_test.moc"
