// The page bridge with real Chromium against a local chat service: what the page sees, what
// reaches the window, the order of notifications and the effect of each action.

#include "chat_test_case.h"
#include "gui_test_main.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUrl>

using namespace chat_test;

class ChatBridgeTest : public ChatTestCase {
    Q_OBJECT

private slots:
    void pageSeesNotificarReturningUndefined();
    void onlyAStringIsSent();
    void nameMustMatchExactly_data();
    void nameMustMatchExactly();
    void receiverTakesTheMessageNameWithoutBlanksAround_data();
    void receiverTakesTheMessageNameWithoutBlanksAround();
    void nextNotificationWaitsForTheQuestion();
    void onOpenCallOffersRemoteAndMakesCloseAsk();
    void closeChatWindow_data();
    void closeChatWindow();
    void nothingQueuedRunsAfterTheClose();
    void closeChatWindowWithQuery_data();
    void closeChatWindowWithQuery();
    void queryClose_data();
    void queryClose();
    void quotedFieldKeepsItsBar();
    void redirectOpensBrowserAndClosesWithoutAsking();
    void errorInActionShowsPlainBoxAndNextRuns_data();
    void errorInActionShowsPlainBoxAndNextRuns();
    void pageTextIsShownAsPlainText_data();
    void pageTextIsShownAsPlainText();
    void hugePageTextGivesABoxThatFitsTheScreen();
    void linkedScreenshotsFolderIsRefused();
    void otherOriginCannotDriveTheWindow_data();
    void otherOriginCannotDriveTheWindow();
};

void ChatBridgeTest::pageSeesNotificarReturningUndefined()
{
    ChatWindow& chat = OpenLoadedChat();
    QCOMPARE(
        chat.Evaluate(QStringLiteral("typeof external.Notificar + ' ' + typeof external.Notificar('Nada')")).toString(),
        QStringLiteral("function undefined"));
    QTRY_COMPARE_WITH_TIMEOUT(*chat.Received, QStringList{QStringLiteral("Nada")}, kTimeoutMs);
}

void ChatBridgeTest::onlyAStringIsSent()
{
    ChatWindow& chat = OpenLoadedChat();
    const QVariant tipos = chat.Evaluate(
        QStringLiteral("[external.Notificar(42), external.Notificar({toString: function () { return 'OnOpenCall'; }}),"
                       " external.Notificar(null), external.Notificar(), external.Notificar(undefined),"
                       " external.Notificar('Fim', 'ignorado')].map(function (r) { return typeof r; }).join(',')"));
    QCOMPARE(tipos.toString(), QStringLiteral("undefined,undefined,undefined,undefined,undefined,undefined"));
    QTRY_COMPARE_WITH_TIMEOUT(*chat.Received, QStringList{QStringLiteral("Fim")}, kTimeoutMs);
    QVERIFY(!chat.Window->ConfirmarSair());
}

void ChatBridgeTest::nameMustMatchExactly_data()
{
    QTest::addColumn<QString>("texto");
    QTest::newRow("other letter case") << "onopencall";
    QTest::newRow("leading blank") << " OnOpenCall";
    QTest::newRow("trailing blank") << "OnOpenCall ";
    QTest::newRow("unknown name") << "OpenCall";
    QTest::newRow("empty text") << "";
}

void ChatBridgeTest::nameMustMatchExactly()
{
    QFETCH(QString, texto);
    ChatWindow& chat = OpenLoadedChat();
    chat.Notify(texto);
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery"));
    // closeChat() comes from the second notification, so the first has been handled by then.
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("closeChat()")}, kTimeoutMs);
    QCOMPARE(*chat.Received, (QStringList{texto, QStringLiteral("CloseChatWindowWithQuery")}));
    QVERIFY(!chat.Window->ConfirmarSair());
}

void ChatBridgeTest::nextNotificationWaitsForTheQuestion()
{
    ChatWindow& chat = OpenLoadedChat();
    auto recebidas = chat.Received;
    QStringList registrosDuranteDialogo;
    ChatService* servidor = FService.get();
    // Answer only once the second notification has reached the window.
    auto visto = AnswerDialog(QStringLiteral("Yes"), [recebidas, servidor, &registrosDuranteDialogo] {
        if (recebidas->size() < 2)
            return false;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        registrosDuranteDialogo = servidor->Records();
        return true;
    });
    chat.RunScript(QStringLiteral("external.Notificar('QueryClose|Primeira?|notifyEvent(\"primeira\", false)');"
                                  "external.Notificar('CloseChatWindowWithQuery');"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records().size(), 2, kTimeoutMs);
    QVERIFY(visto->Seen);
    QCOMPARE(visto->Text, QStringLiteral("Primeira?"));
    QCOMPARE(registrosDuranteDialogo, QStringList());
    QCOMPARE(FService->Records(),
             (QStringList{QStringLiteral(R"(notifyEvent("primeira", false))"), QStringLiteral("closeChat()")}));
}

void ChatBridgeTest::receiverTakesTheMessageNameWithoutBlanksAround_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("tratada");
    QTest::newRow("blanks and a tab around the name") << " Notificar\t" << true;
    QTest::newRow("other letter case") << "notificar" << false;
    QTest::newRow("another name") << "Notificar2" << false;
}

void ChatBridgeTest::receiverTakesTheMessageNameWithoutBlanksAround()
{
    QFETCH(QString, nome);
    QFETCH(bool, tratada);
    ChatWindow& chat = OpenLoadedChat();
    TChromium* chromium = chat.Window->FChromiumWindow->ChromiumBrowser();
    auto receber = [&](const QString& ANome, const QString& ATexto) {
        ICefProcessMessage mensagem = TCefProcessMessage::New(ANome);
        mensagem->SetString(0, ATexto);
        bool resultado = false;
        chromium->OnProcessMessageReceived(chromium, chromium->Browser(), TCefProcessId::PID_BROWSER, mensagem,
                                           resultado);
        return resultado;
    };
    QCOMPARE(receber(nome, QStringLiteral("OnOpenCall")), tratada);
    // A marker of the exact name comes after it: once the marker's script has run, the first
    // message's page call would have run too.
    auto sim = AnswerDialog(QStringLiteral("Yes"));
    QVERIFY(receber(QStringLiteral("Notificar"), QStringLiteral("QueryClose|Marca?|record('marca')")));
    QTRY_VERIFY_WITH_TIMEOUT(FService->Records().contains(QStringLiteral("marca")), kTimeoutMs);
    QCOMPARE(FService->Records(),
             tratada ? QStringList({kBuildRemoteCall, QStringLiteral("marca")}) : QStringList{QStringLiteral("marca")});
}

void ChatBridgeTest::onOpenCallOffersRemoteAndMakesCloseAsk()
{
    ChatWindow& chat = OpenLoadedChat();
    CreateScreenshotFile();
    chat.Notify(QStringLiteral("OnOpenCall"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{kBuildRemoteCall}, kTimeoutMs);
    QVERIFY(chat.Window->ConfirmarSair());

    auto nao = AnswerDialog(QStringLiteral("No"));
    QVERIFY(!chat.Window->close());
    QVERIFY(nao->Seen);
    QCOMPARE(nao->Text, kLeaveQuestion);
    QCOMPARE(nao->Icon, QMessageBox::Warning);
    QCOMPARE(nao->Buttons.size(), 2);
    QVERIFY(chat.Window->isVisible());
    QVERIFY(chat.Window->FChromiumWindow->Initialized());
    QVERIFY(QFile::exists(ScreenshotsFolder() + QStringLiteral("/captura.jpg")));

    auto sim = AnswerDialog(QStringLiteral("Yes"));
    QVERIFY(chat.Window->close());
    QVERIFY(sim->Seen);
    QVERIFY(!chat.Window->isVisible());
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
}

void ChatBridgeTest::closeChatWindow_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aviso");
    QTest::addColumn<bool>("chamadoAberto");
    QTest::newRow("three fields: silent") << "CloseChatWindow|Aviso|Fim" << false << false;
    QTest::newRow("three fields while a call is open: no question") << "CloseChatWindow|Aviso|Fim" << false << true;
    QTest::newRow("name alone: silent") << "CloseChatWindow" << false << false;
    QTest::newRow("four fields, last empty: notice first") << "CloseChatWindow|Aviso|Fim|" << true << true;
}

void ChatBridgeTest::closeChatWindow()
{
    QFETCH(QString, texto);
    QFETCH(bool, aviso);
    QFETCH(bool, chamadoAberto);
    ChatWindow& chat = OpenLoadedChat();
    chat.Window->SetConfirmarSair(chamadoAberto);
    std::shared_ptr<SeenDialog> visto;
    bool abertaDuranteAviso = false;
    TnFrmChatParvilonClient* janela = chat.Window.get();
    if (aviso)
        visto = AnswerDialog(QStringLiteral("OK"), [janela, &abertaDuranteAviso] {
            abertaDuranteAviso = janela->isVisible();
            return true;
        });
    chat.Notify(texto);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->isVisible(), kTimeoutMs);
    if (aviso) {
        QVERIFY(visto->Seen);
        QCOMPARE(visto->Title, QStringLiteral("Aviso"));
        QCOMPARE(visto->Text, QStringLiteral("Fim"));
        QCOMPARE(visto->Icon, QMessageBox::Information);
        QCOMPARE(visto->Buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(abertaDuranteAviso);
    }
}

void ChatBridgeTest::nothingQueuedRunsAfterTheClose()
{
    ChatWindow& chat = OpenLoadedChat();
    // A screenshot hides the window and shows it again.
    struct CountShows : QObject {
        int Shows = 0;
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            Shows += AEvent->type() == QEvent::Show;
            return false;
        }
    } shows;
    chat.Window->installEventFilter(&shows);
    // The screenshot request waits behind the closing notice.
    auto recebidas = chat.Received;
    auto aviso = AnswerDialog(QStringLiteral("OK"), [recebidas] { return recebidas->size() == 2; });
    chat.RunScript(
        QStringLiteral("external.Notificar('CloseChatWindow|Aviso|Fim|'); external.Notificar('PrintScreenClient');"));
    QTRY_VERIFY_WITH_TIMEOUT(aviso->Seen && !QApplication::activeModalWidget(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->FChromiumWindow->ChromiumBrowser()->Browser(), kTimeoutMs);
    // Had the screenshot been run, it would have been before this.
    bool marca = false;
    QMetaObject::invokeMethod(
        chat.Window.get(), [&marca] { marca = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(marca, kTimeoutMs);
    QVERIFY(!chat.Window->isVisible());
    QCOMPARE(shows.Shows, 0);
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
    chat.Window->removeEventFilter(&shows);
}

void ChatBridgeTest::closeChatWindowWithQuery_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<int>("fechamentos");
    QTest::newRow("no question: at once") << "CloseChatWindowWithQuery"
                                          << "" << 1;
    QTest::newRow("question answered Yes") << "CloseChatWindowWithQuery|Encerrar?"
                                           << "Yes" << 1;
    QTest::newRow("question answered No") << "CloseChatWindowWithQuery|Encerrar?"
                                          << "No" << 0;
}

void ChatBridgeTest::closeChatWindowWithQuery()
{
    QFETCH(QString, texto);
    QFETCH(QString, resposta);
    QFETCH(int, fechamentos);
    ChatWindow& chat = OpenLoadedChat();
    std::shared_ptr<SeenDialog> visto;
    if (!resposta.isEmpty())
        visto = AnswerDialog(resposta);
    chat.Notify(texto);
    chat.Notify(QStringLiteral("QueryClose|Marca?|notifyEvent(\"marca\", false)"));
    // Answers the second box only: without the wait, its timer could take the first box too.
    auto marca = AnswerDialog(QStringLiteral("Yes"), [visto] { return !visto || visto->Seen; });
    QTRY_VERIFY_WITH_TIMEOUT(FService->Records().contains(QStringLiteral(R"(notifyEvent("marca", false))")),
                             kTimeoutMs);
    QCOMPARE(FService->Records().count(QStringLiteral("closeChat()")), fechamentos);
    if (visto) {
        QCOMPARE(visto->Text, QStringLiteral("Encerrar?"));
        QCOMPARE(visto->Icon, QMessageBox::Question);
    }
    QVERIFY(chat.Window->isVisible());
}

void ChatBridgeTest::queryClose_data()
{
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QStringList>("registros");
    QTest::newRow("Yes runs the script unchanged")
        << "Yes" << QStringList{R"(notifyEvent("sim", true))", "closeChat()"};
    QTest::newRow("No runs nothing") << "No" << QStringList{"closeChat()"};
}

void ChatBridgeTest::queryClose()
{
    QFETCH(QString, resposta);
    QFETCH(QStringList, registros);
    ChatWindow& chat = OpenLoadedChat();
    auto visto = AnswerDialog(resposta);
    chat.Notify(QStringLiteral("QueryClose|Deseja sair?|notifyEvent(\"sim\", true)"));
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_VERIFY_WITH_TIMEOUT(FService->Records().contains(QStringLiteral("closeChat()")), kTimeoutMs);
    QCOMPARE(FService->Records(), registros);
    QCOMPARE(visto->Text, QStringLiteral("Deseja sair?"));
    QCOMPARE(visto->Icon, QMessageBox::Warning);
    QVERIFY(chat.Window->isVisible());
}

void ChatBridgeTest::quotedFieldKeepsItsBar()
{
    ChatWindow& chat = OpenLoadedChat();
    auto visto = AnswerDialog(QStringLiteral("Yes"));
    chat.Notify(QStringLiteral("QueryClose|\"Sair | agora?\"|closeChat()"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("closeChat()")}, kTimeoutMs);
    QCOMPARE(visto->Text, QStringLiteral("Sair | agora?"));
}

void ChatBridgeTest::redirectOpensBrowserAndClosesWithoutAsking()
{
    ChatWindow& chat = OpenLoadedChat();
    chat.Window->SetConfirmarSair(true);
    chat.Notify(QStringLiteral("RedirectToBrowserAndClose"));
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Window->isVisible(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(FDefaultBrowser->Opened(), QStringList{TnFrmChatParvilonClient::MontarUrl(false)},
                              kTimeoutMs);
    QVERIFY(!chat.Window->ConfirmarSair());
}

void ChatBridgeTest::errorInActionShowsPlainBoxAndNextRuns_data()
{
    QTest::addColumn<QString>("notificacao");
    QTest::addColumn<bool>("bloquearLog");
    QTest::addColumn<QString>("arquivo");
    // A file where the screenshots folder belongs: the screenshot cannot be stored.
    QTest::newRow("screenshot") << "PrintScreenClient" << false << ScreenshotsFolder() + "/ScreenShot_";
    // The action log is on and a file stands where its folder belongs: the hand-off to the
    // browser stops at its log entry.
    QTest::newRow("hand-off to the browser") << "RedirectToBrowserAndClose" << true << "temp/ParvilonLog.txt";
}

// The action's error is shown as it is, in the plain box; the page is told nothing and the
// next notification runs.
void ChatBridgeTest::errorInActionShowsPlainBoxAndNextRuns()
{
    QFETCH(QString, notificacao);
    QFETCH(bool, bloquearLog);
    QFETCH(QString, arquivo);
    ChatWindow& chat = OpenLoadedChat();
    QDir().mkpath(QFileInfo(ScreenshotsFolder()).path());
    QTemporaryDir atual;
    QVERIFY(atual.isValid());
    const QString anterior = QDir::currentPath();
    const QString chave = QCoreApplication::applicationDirPath() + QStringLiteral("/logar_Parvilon");
    const auto desfazer = qScopeGuard([&] {
        QFile::remove(ScreenshotsFolder());
        QFile::remove(chave);
        QDir::setCurrent(anterior);
    });
    const QString bloqueado = bloquearLog ? atual.filePath(QStringLiteral("temp")) : ScreenshotsFolder();
    QFile bloqueio(bloqueado);
    QVERIFY(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    if (bloquearLog) {
        QFile ligado(chave);
        QVERIFY(ligado.open(QIODevice::WriteOnly));
        QVERIFY(QDir::setCurrent(atual.path()));
    }

    auto visto = AnswerDialog(QStringLiteral("OK"));
    chat.Notify(notificacao);
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("closeChat()")}, kTimeoutMs);
    QVERIFY(visto->Seen);
    QCOMPARE(visto->Icon, QMessageBox::NoIcon);
    QCOMPARE(visto->Buttons, QStringList{QStringLiteral("OK")});
    // The write's own message: the file it could not write, then the system's reason.
    QVERIFY2(visto->Text.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"")), qPrintable(visto->Text));
    QVERIFY2(QDir::cleanPath(visto->Text.section(u'"', 1, 1)).startsWith(arquivo), qPrintable(visto->Text));
    QVERIFY2(visto->Text.section(u'"', 2).startsWith(QStringLiteral(": ")), qPrintable(visto->Text));
    QCOMPARE(FDefaultBrowser->Opened(), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(chat.Window->isVisible(), kTimeoutMs);
}

void ChatBridgeTest::pageTextIsShownAsPlainText_data()
{
    const QString marcacao = QStringLiteral("<b>Atenção</b> <a href=\"file:///etc/passwd\">abrir</a>");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("resposta");
    QTest::newRow("notice") << "CloseChatWindow|Aviso|" + marcacao + "|"
                            << "OK";
    QTest::newRow("question of QueryClose") << "QueryClose|" + marcacao + "|closeChat()"
                                            << "No";
    QTest::newRow("question of CloseChatWindowWithQuery") << "CloseChatWindowWithQuery|" + marcacao << "No";
}

void ChatBridgeTest::pageTextIsShownAsPlainText()
{
    QFETCH(QString, texto);
    QFETCH(QString, resposta);
    ChatWindow& chat = OpenLoadedChat();
    auto visto = AnswerDialog(resposta);
    chat.Notify(texto);
    QTRY_VERIFY_WITH_TIMEOUT(visto->Seen, kTimeoutMs);
    QVERIFY(Qt::mightBeRichText(visto->Text));
    QVERIFY(visto->Text.contains(QStringLiteral("<a href=\"file:///etc/passwd\">abrir</a>")));
    QCOMPARE(visto->Format, Qt::PlainText);
}

// 1 MiB of text from the page: the box comes, cut, and no taller than the screen.
void ChatBridgeTest::hugePageTextGivesABoxThatFitsTheScreen()
{
    ChatWindow& chat = OpenLoadedChat();
    auto visto = AnswerDialog(QStringLiteral("No"));
    chat.RunScript(QStringLiteral("external.Notificar('QueryClose|' + 'linha\\n'.repeat(174763) + '|closeChat()');"));
    QTRY_VERIFY_WITH_TIMEOUT(visto->Seen, kTimeoutMs);
    QVERIFY(visto->Text.startsWith(QStringLiteral("linha\nlinha\n")));
    QVERIFY(visto->Text.endsWith(QStringLiteral("…")));
    QVERIFY(visto->Text.size() <= 2001);
    QVERIFY2(visto->Frame.height() <= visto->Screen.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(visto->Frame.height()).arg(visto->Screen.height())));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kTimeoutMs);
}

// A link where the screenshots folder belongs: the usual error box, and nothing is written
// where the link points.
void ChatBridgeTest::linkedScreenshotsFolderIsRefused()
{
    ChatWindow& chat = OpenLoadedChat();
    QTemporaryDir alheia;
    QVERIFY(alheia.isValid());
    QDir(ScreenshotsFolder()).removeRecursively();
    QDir().mkpath(QFileInfo(ScreenshotsFolder()).path());
    QVERIFY(QFile::link(alheia.path(), ScreenshotsFolder()));
    const auto remover = qScopeGuard([] { QFile::remove(ScreenshotsFolder()); });

    auto visto = AnswerDialog(QStringLiteral("OK"));
    chat.Notify(QStringLiteral("PrintScreenClient"));
    QTRY_VERIFY_WITH_TIMEOUT(visto->Seen, kTimeoutMs);
    QVERIFY2(visto->Text.startsWith(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(visto->Text));
    QVERIFY2(visto->Text.endsWith(nTextoOs::DeOs(os::symbolicLinkRefusal())), qPrintable(visto->Text));
    QCOMPARE(QDir(alheia.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(chat.Window->isVisible(), kTimeoutMs);
}

void ChatBridgeTest::otherOriginCannotDriveTheWindow_data()
{
    QTest::addColumn<bool>("comoSubQuadro");
    QTest::newRow("top document reached by navigation") << false;
    QTest::newRow("sub-frame of the chat page") << true;
}

// The other origin is the same kind of server on another port; its page sends what would close
// the window, reach the attendant's host and write a screenshot, then records that it did.
void ChatBridgeTest::otherOriginCannotDriveTheWindow()
{
    QFETCH(bool, comoSubQuadro);
    ChatService outra(QStringLiteral(R"HTML(<!doctype html><html><body><script>
external.Notificar('RedirectToBrowserAndClose');
external.Notificar('ConnectRemoteAttendantListening|127.0.0.1:5500|real');
external.Notificar('PrintScreenClient');
var x = new XMLHttpRequest(); x.open('POST', '/record', false); x.send('feito');
</script></body></html>)HTML"));
    const QString paginaOutra = outra.Url() + QStringLiteral("/ChatWidget/Login/outra");
    ChatWindow& chat = OpenLoadedChat();
    QSignalSpy cargas(chat.WebPage(), &QWebEnginePage::loadFinished);
    if (comoSubQuadro) {
        chat.RunScript(QStringLiteral("var f = document.createElement('iframe'); f.src = '%1';"
                                      " document.body.appendChild(f);")
                           .arg(paginaOutra));
        QTRY_COMPARE_WITH_TIMEOUT(outra.Records(), QStringList{QStringLiteral("feito")}, kTimeoutMs);
    } else {
        chat.RunScript(QStringLiteral("location.href = '%1';").arg(paginaOutra));
        QTRY_COMPARE_WITH_TIMEOUT(outra.Records(), QStringList{QStringLiteral("feito")}, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(cargas.size(), 1, kTimeoutMs);
        // Back on the service, whose page drives the window again.
        chat.RunScript(QStringLiteral("location.href = '%1';").arg(TnFrmChatParvilonClient::MontarUrl(true)));
        QTRY_COMPARE_WITH_TIMEOUT(cargas.size(), 2, kTimeoutMs);
    }
    chat.Notify(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_COMPARE_WITH_TIMEOUT(FService->Records(), QStringList{QStringLiteral("closeChat()")}, kTimeoutMs);

    QCOMPARE(*chat.Received, QStringList{QStringLiteral("CloseChatWindowWithQuery")});
    QVERIFY(chat.Window->isVisible());
    QVERIFY(chat.Window->FChromiumWindow->Initialized());
    QCOMPARE(FDefaultBrowser->Opened(), QStringList());
    QVERIFY(!QDir(ScreenshotsFolder()).exists());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

PARVILON_GUI_TEST_MAIN(ChatBridgeTest)

#include "chat_bridge_test.moc"
