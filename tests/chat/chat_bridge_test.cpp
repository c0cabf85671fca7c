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

class ChatBridgeTest : public TesteChat {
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
    JanelaChat& chat = AbrirChatCarregado();
    QCOMPARE(
        chat.Avaliar(QStringLiteral("typeof external.Notificar + ' ' + typeof external.Notificar('Nada')")).toString(),
        QStringLiteral("function undefined"));
    QTRY_COMPARE_WITH_TIMEOUT(*chat.Recebidas, QStringList{QStringLiteral("Nada")}, PRAZO_MS);
}

void ChatBridgeTest::onlyAStringIsSent()
{
    JanelaChat& chat = AbrirChatCarregado();
    const QVariant tipos = chat.Avaliar(
        QStringLiteral("[external.Notificar(42), external.Notificar({toString: function () { return 'OnOpenCall'; }}),"
                       " external.Notificar(null), external.Notificar(), external.Notificar(undefined),"
                       " external.Notificar('Fim', 'ignorado')].map(function (r) { return typeof r; }).join(',')"));
    QCOMPARE(tipos.toString(), QStringLiteral("undefined,undefined,undefined,undefined,undefined,undefined"));
    QTRY_COMPARE_WITH_TIMEOUT(*chat.Recebidas, QStringList{QStringLiteral("Fim")}, PRAZO_MS);
    QVERIFY(!chat.Janela->ConfirmarSair());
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
    JanelaChat& chat = AbrirChatCarregado();
    chat.Notificar(texto);
    chat.Notificar(QStringLiteral("CloseChatWindowWithQuery"));
    // closeChat() comes from the second notification, so the first has been handled by then.
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Registros(), QStringList{QStringLiteral("closeChat()")}, PRAZO_MS);
    QCOMPARE(*chat.Recebidas, (QStringList{texto, QStringLiteral("CloseChatWindowWithQuery")}));
    QVERIFY(!chat.Janela->ConfirmarSair());
}

void ChatBridgeTest::nextNotificationWaitsForTheQuestion()
{
    JanelaChat& chat = AbrirChatCarregado();
    auto recebidas = chat.Recebidas;
    QStringList registrosDuranteDialogo;
    ServidorChat* servidor = FServidor.get();
    // Answer only once the second notification has reached the window.
    auto visto = ResponderDialogo(QStringLiteral("Yes"), [recebidas, servidor, &registrosDuranteDialogo] {
        if (recebidas->size() < 2)
            return false;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        registrosDuranteDialogo = servidor->Registros();
        return true;
    });
    chat.Executar(QStringLiteral("external.Notificar('QueryClose|Primeira?|notifyEvent(\"primeira\", false)');"
                                 "external.Notificar('CloseChatWindowWithQuery');"));
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Registros().size(), 2, PRAZO_MS);
    QVERIFY(visto->Visto);
    QCOMPARE(visto->Texto, QStringLiteral("Primeira?"));
    QCOMPARE(registrosDuranteDialogo, QStringList());
    QCOMPARE(FServidor->Registros(),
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
    JanelaChat& chat = AbrirChatCarregado();
    TChromium* chromium = chat.Janela->FChromiumWindow->ChromiumBrowser();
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
    auto sim = ResponderDialogo(QStringLiteral("Yes"));
    QVERIFY(receber(QStringLiteral("Notificar"), QStringLiteral("QueryClose|Marca?|registrar('marca')")));
    QTRY_VERIFY_WITH_TIMEOUT(FServidor->Registros().contains(QStringLiteral("marca")), PRAZO_MS);
    QCOMPARE(FServidor->Registros(),
             tratada ? QStringList({BUILD_REMOTE, QStringLiteral("marca")}) : QStringList{QStringLiteral("marca")});
}

void ChatBridgeTest::onOpenCallOffersRemoteAndMakesCloseAsk()
{
    JanelaChat& chat = AbrirChatCarregado();
    CriarArquivoScreenshot();
    chat.Notificar(QStringLiteral("OnOpenCall"));
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Registros(), QStringList{BUILD_REMOTE}, PRAZO_MS);
    QVERIFY(chat.Janela->ConfirmarSair());

    auto nao = ResponderDialogo(QStringLiteral("No"));
    QVERIFY(!chat.Janela->close());
    QVERIFY(nao->Visto);
    QCOMPARE(nao->Texto, PERGUNTA_SAIR);
    QCOMPARE(nao->Icone, QMessageBox::Warning);
    QCOMPARE(nao->Botoes.size(), 2);
    QVERIFY(chat.Janela->isVisible());
    QVERIFY(chat.Janela->FChromiumWindow->Initialized());
    QVERIFY(QFile::exists(PastaScreenshots() + QStringLiteral("/captura.jpg")));

    auto sim = ResponderDialogo(QStringLiteral("Yes"));
    QVERIFY(chat.Janela->close());
    QVERIFY(sim->Visto);
    QVERIFY(!chat.Janela->isVisible());
    QVERIFY(!QDir(PastaScreenshots()).exists());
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
    JanelaChat& chat = AbrirChatCarregado();
    chat.Janela->SetConfirmarSair(chamadoAberto);
    std::shared_ptr<DialogoVisto> visto;
    bool abertaDuranteAviso = false;
    TnFrmChatParvilonClient* janela = chat.Janela.get();
    if (aviso)
        visto = ResponderDialogo(QStringLiteral("OK"), [janela, &abertaDuranteAviso] {
            abertaDuranteAviso = janela->isVisible();
            return true;
        });
    chat.Notificar(texto);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Janela->isVisible(), PRAZO_MS);
    if (aviso) {
        QVERIFY(visto->Visto);
        QCOMPARE(visto->Titulo, QStringLiteral("Aviso"));
        QCOMPARE(visto->Texto, QStringLiteral("Fim"));
        QCOMPARE(visto->Icone, QMessageBox::Information);
        QCOMPARE(visto->Botoes, QStringList{QStringLiteral("OK")});
        QVERIFY(abertaDuranteAviso);
    }
}

void ChatBridgeTest::nothingQueuedRunsAfterTheClose()
{
    JanelaChat& chat = AbrirChatCarregado();
    // A screenshot hides the window and shows it again.
    struct ContarExibicoes : QObject {
        int Exibicoes = 0;
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            Exibicoes += AEvent->type() == QEvent::Show;
            return false;
        }
    } contagem;
    chat.Janela->installEventFilter(&contagem);
    // The screenshot request waits behind the closing notice.
    auto recebidas = chat.Recebidas;
    auto aviso = ResponderDialogo(QStringLiteral("OK"), [recebidas] { return recebidas->size() == 2; });
    chat.Executar(
        QStringLiteral("external.Notificar('CloseChatWindow|Aviso|Fim|'); external.Notificar('PrintScreenClient');"));
    QTRY_VERIFY_WITH_TIMEOUT(aviso->Visto && !QApplication::activeModalWidget(), PRAZO_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Janela->FChromiumWindow->ChromiumBrowser()->Browser(), PRAZO_MS);
    // Had the screenshot been run, it would have been before this.
    bool marca = false;
    QMetaObject::invokeMethod(
        chat.Janela.get(), [&marca] { marca = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(marca, PRAZO_MS);
    QVERIFY(!chat.Janela->isVisible());
    QCOMPARE(contagem.Exibicoes, 0);
    QVERIFY(!QDir(PastaScreenshots()).exists());
    chat.Janela->removeEventFilter(&contagem);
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
    JanelaChat& chat = AbrirChatCarregado();
    std::shared_ptr<DialogoVisto> visto;
    if (!resposta.isEmpty())
        visto = ResponderDialogo(resposta);
    chat.Notificar(texto);
    chat.Notificar(QStringLiteral("QueryClose|Marca?|notifyEvent(\"marca\", false)"));
    auto marca = ResponderDialogo(QStringLiteral("Yes"));
    QTRY_VERIFY_WITH_TIMEOUT(FServidor->Registros().contains(QStringLiteral(R"(notifyEvent("marca", false))")),
                             PRAZO_MS);
    QCOMPARE(FServidor->Registros().count(QStringLiteral("closeChat()")), fechamentos);
    if (visto) {
        QCOMPARE(visto->Texto, QStringLiteral("Encerrar?"));
        QCOMPARE(visto->Icone, QMessageBox::Question);
    }
    QVERIFY(chat.Janela->isVisible());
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
    JanelaChat& chat = AbrirChatCarregado();
    auto visto = ResponderDialogo(resposta);
    chat.Notificar(QStringLiteral("QueryClose|Deseja sair?|notifyEvent(\"sim\", true)"));
    chat.Notificar(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_VERIFY_WITH_TIMEOUT(FServidor->Registros().contains(QStringLiteral("closeChat()")), PRAZO_MS);
    QCOMPARE(FServidor->Registros(), registros);
    QCOMPARE(visto->Texto, QStringLiteral("Deseja sair?"));
    QCOMPARE(visto->Icone, QMessageBox::Warning);
    QVERIFY(chat.Janela->isVisible());
}

void ChatBridgeTest::quotedFieldKeepsItsBar()
{
    JanelaChat& chat = AbrirChatCarregado();
    auto visto = ResponderDialogo(QStringLiteral("Yes"));
    chat.Notificar(QStringLiteral("QueryClose|\"Sair | agora?\"|closeChat()"));
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Registros(), QStringList{QStringLiteral("closeChat()")}, PRAZO_MS);
    QCOMPARE(visto->Texto, QStringLiteral("Sair | agora?"));
}

void ChatBridgeTest::redirectOpensBrowserAndClosesWithoutAsking()
{
    JanelaChat& chat = AbrirChatCarregado();
    chat.Janela->SetConfirmarSair(true);
    chat.Notificar(QStringLiteral("RedirectToBrowserAndClose"));
    QTRY_VERIFY_WITH_TIMEOUT(!chat.Janela->isVisible(), PRAZO_MS);
    QTRY_COMPARE_WITH_TIMEOUT(FNavegador->Opened(), QStringList{TnFrmChatParvilonClient::MontarUrl(false)}, PRAZO_MS);
    QVERIFY(!chat.Janela->ConfirmarSair());
}

void ChatBridgeTest::errorInActionShowsPlainBoxAndNextRuns_data()
{
    QTest::addColumn<QString>("notificacao");
    QTest::addColumn<bool>("bloquearLog");
    QTest::addColumn<QString>("arquivo");
    // A file where the screenshots folder belongs: the screenshot cannot be stored.
    QTest::newRow("screenshot") << "PrintScreenClient" << false << PastaScreenshots() + "/ScreenShot_";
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
    JanelaChat& chat = AbrirChatCarregado();
    QDir().mkpath(QFileInfo(PastaScreenshots()).path());
    QTemporaryDir atual;
    QVERIFY(atual.isValid());
    const QString anterior = QDir::currentPath();
    const QString chave = QCoreApplication::applicationDirPath() + QStringLiteral("/logar_Parvilon");
    const auto desfazer = qScopeGuard([&] {
        QFile::remove(PastaScreenshots());
        QFile::remove(chave);
        QDir::setCurrent(anterior);
    });
    const QString bloqueado = bloquearLog ? atual.filePath(QStringLiteral("temp")) : PastaScreenshots();
    QFile bloqueio(bloqueado);
    QVERIFY(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    if (bloquearLog) {
        QFile ligado(chave);
        QVERIFY(ligado.open(QIODevice::WriteOnly));
        QVERIFY(QDir::setCurrent(atual.path()));
    }

    auto visto = ResponderDialogo(QStringLiteral("OK"));
    chat.Notificar(notificacao);
    chat.Notificar(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Registros(), QStringList{QStringLiteral("closeChat()")}, PRAZO_MS);
    QVERIFY(visto->Visto);
    QCOMPARE(visto->Icone, QMessageBox::NoIcon);
    QCOMPARE(visto->Botoes, QStringList{QStringLiteral("OK")});
    // The write's own message: the file it could not write, then the system's reason.
    QVERIFY2(visto->Texto.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"")), qPrintable(visto->Texto));
    QVERIFY2(QDir::cleanPath(visto->Texto.section(u'"', 1, 1)).startsWith(arquivo), qPrintable(visto->Texto));
    QVERIFY2(visto->Texto.section(u'"', 2).startsWith(QStringLiteral(": ")), qPrintable(visto->Texto));
    QCOMPARE(FNavegador->Opened(), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(chat.Janela->isVisible(), PRAZO_MS);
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
    JanelaChat& chat = AbrirChatCarregado();
    auto visto = ResponderDialogo(resposta);
    chat.Notificar(texto);
    QTRY_VERIFY_WITH_TIMEOUT(visto->Visto, PRAZO_MS);
    QVERIFY(Qt::mightBeRichText(visto->Texto));
    QVERIFY(visto->Texto.contains(QStringLiteral("<a href=\"file:///etc/passwd\">abrir</a>")));
    QCOMPARE(visto->Formato, Qt::PlainText);
}

// 1 MiB of text from the page: the box comes, cut, and no taller than the screen.
void ChatBridgeTest::hugePageTextGivesABoxThatFitsTheScreen()
{
    JanelaChat& chat = AbrirChatCarregado();
    auto visto = ResponderDialogo(QStringLiteral("No"));
    chat.Executar(QStringLiteral("external.Notificar('QueryClose|' + 'linha\\n'.repeat(174763) + '|closeChat()');"));
    QTRY_VERIFY_WITH_TIMEOUT(visto->Visto, PRAZO_MS);
    QVERIFY(visto->Texto.startsWith(QStringLiteral("linha\nlinha\n")));
    QVERIFY(visto->Texto.endsWith(QStringLiteral("…")));
    QVERIFY(visto->Texto.size() <= 2001);
    QVERIFY2(visto->Quadro.height() <= visto->Tela.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(visto->Quadro.height()).arg(visto->Tela.height())));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), PRAZO_MS);
}

// A link where the screenshots folder belongs: the usual error box, and nothing is written
// where the link points.
void ChatBridgeTest::linkedScreenshotsFolderIsRefused()
{
    JanelaChat& chat = AbrirChatCarregado();
    QTemporaryDir alheia;
    QVERIFY(alheia.isValid());
    QDir(PastaScreenshots()).removeRecursively();
    QDir().mkpath(QFileInfo(PastaScreenshots()).path());
    QVERIFY(QFile::link(alheia.path(), PastaScreenshots()));
    const auto remover = qScopeGuard([] { QFile::remove(PastaScreenshots()); });

    auto visto = ResponderDialogo(QStringLiteral("OK"));
    chat.Notificar(QStringLiteral("PrintScreenClient"));
    QTRY_VERIFY_WITH_TIMEOUT(visto->Visto, PRAZO_MS);
    QVERIFY2(visto->Texto.startsWith(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(visto->Texto));
    QVERIFY2(visto->Texto.endsWith(nTextoOs::DeOs(os::symbolicLinkRefusal())), qPrintable(visto->Texto));
    QCOMPARE(QDir(alheia.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(chat.Janela->isVisible(), PRAZO_MS);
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
    ServidorChat outra(QStringLiteral(R"HTML(<!doctype html><html><body><script>
external.Notificar('RedirectToBrowserAndClose');
external.Notificar('ConnectRemoteAttendantListening|127.0.0.1:5500|real');
external.Notificar('PrintScreenClient');
var x = new XMLHttpRequest(); x.open('POST', '/registro', false); x.send('feito');
</script></body></html>)HTML"));
    const QString paginaOutra = outra.Url() + QStringLiteral("/ChatWidget/Login/outra");
    JanelaChat& chat = AbrirChatCarregado();
    QSignalSpy cargas(chat.PaginaWeb(), &QWebEnginePage::loadFinished);
    if (comoSubQuadro) {
        chat.Executar(QStringLiteral("var f = document.createElement('iframe'); f.src = '%1';"
                                     " document.body.appendChild(f);")
                          .arg(paginaOutra));
        QTRY_COMPARE_WITH_TIMEOUT(outra.Registros(), QStringList{QStringLiteral("feito")}, PRAZO_MS);
    } else {
        chat.Executar(QStringLiteral("location.href = '%1';").arg(paginaOutra));
        QTRY_COMPARE_WITH_TIMEOUT(outra.Registros(), QStringList{QStringLiteral("feito")}, PRAZO_MS);
        QTRY_COMPARE_WITH_TIMEOUT(cargas.size(), 1, PRAZO_MS);
        // Back on the service, whose page drives the window again.
        chat.Executar(QStringLiteral("location.href = '%1';").arg(TnFrmChatParvilonClient::MontarUrl(true)));
        QTRY_COMPARE_WITH_TIMEOUT(cargas.size(), 2, PRAZO_MS);
    }
    chat.Notificar(QStringLiteral("CloseChatWindowWithQuery"));
    QTRY_COMPARE_WITH_TIMEOUT(FServidor->Registros(), QStringList{QStringLiteral("closeChat()")}, PRAZO_MS);

    QCOMPARE(*chat.Recebidas, QStringList{QStringLiteral("CloseChatWindowWithQuery")});
    QVERIFY(chat.Janela->isVisible());
    QVERIFY(chat.Janela->FChromiumWindow->Initialized());
    QCOMPARE(FNavegador->Opened(), QStringList());
    QVERIFY(!QDir(PastaScreenshots()).exists());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

PARVILON_GUI_TEST_MAIN(ChatBridgeTest)

#include "chat_bridge_test.moc"
