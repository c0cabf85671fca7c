// The program locator, the VNC connectors, the connector model and the chat's requests, run
// against fake helper programs with real commands and real files.

#include "nAssistenciaRemota_U.h"
#include "nParvilonRemoteConnection_U.h"
#include "remote_fixture.h"

#include <QJSEngine>
#include <QTest>

using namespace remote_test;

namespace {

const QString kRealBox = QStringLiteral("box: Será necessário informar a localização do aplicativo \"Real VNC\" em seu computador.");
const QString kRealDialog = QStringLiteral("dialog: Selecione o executável do software \"Real VNC\"");

// The files the connectors keep beside the launcher, removed before and after every case.
const QStringList kLauncherFiles = {QStringLiteral("pathvnc.txt"), QStringLiteral("pathtightvnc.txt"),
                                    QStringLiteral("pathanydesk.txt"), QStringLiteral("logvnc.txt")};

void cacheFolder(const QString& cacheName, const QString& folder)
{
    writeAll(launcherDir() + cacheName, folder.toUtf8() + "\r\n");
}

// Records the texts a connector reports.
struct Notifications {
    QStringList texts;
    TnNotificacaoCallback callback()
    {
        return std::make_shared<std::function<void(const QString&)>>([this](const QString& t) { texts << t; });
    }
};

} // namespace

class TestRemoteConnectors : public QObject {
    Q_OBJECT

private slots:
    void init() { cleanup(); }
    void cleanup()
    {
        for (const QString& name : kLauncherFiles) {
            QFile::remove(launcherDir() + name);
            QDir(launcherDir() + name).removeRecursively();
        }
    }

    void locatorTriesCandidatesThenCache_data();
    void locatorTriesCandidatesThenCache();
    void locatorPromptsWhenNothingMatches_data();
    void locatorPromptsWhenNothingMatches();

    void factoryKnowsOnlyTheExactKinds_data();
    void factoryKnowsOnlyTheExactKinds();
    void entryPointsDestroyTheConnectorAndPassErrorsOn();

    void realVncConnects_data();
    void realVncConnects();
    void realVncLogWriteFailureIsShown();
    void realVncDisconnects();
    void disconnectPromptsWhenServerIsUnknown();

    void tightVncRunsItsCommandsInOrder_data();
    void tightVncRunsItsCommandsInOrder();

    void hostileValuesRunNothing_data();
    void hostileValuesRunNothing();

    void anyDeskDisconnectDoesNothing();

    void chatRequestsReachTheRightConnector_data();
    void chatRequestsReachTheRightConnector();
    void chatDisconnectAlwaysAddressesRealVnc();
    void scriptStringSurvivesAnyText_data();
    void scriptStringSurvivesAnyText();
};

void TestRemoteConnectors::locatorTriesCandidatesThenCache_data()
{
    QTest::addColumn<QList<int>>("candidates"); // folders: 0 and 1 hold the program, 2 does not, -1 missing
    QTest::addColumn<int>("cached");            // -1: no cache file
    QTest::addColumn<int>("expected");

    QTest::newRow("the earlier of two matching candidates wins") << QList<int> {-1, 1, 0} << -1 << 1;
    QTest::newRow("a folder without the program is skipped") << QList<int> {2, 0} << -1 << 0;
    QTest::newRow("the cached folder loses to every candidate") << QList<int> {-1, 1} << 0 << 1;
    QTest::newRow("the cached folder is tried last") << QList<int> {-1, 2} << 0 << 0;
}

void TestRemoteConnectors::locatorTriesCandidatesThenCache()
{
    QFETCH(QList<int>, candidates);
    QFETCH(int, cached);
    QFETCH(int, expected);
    FakeHelper a(QStringLiteral("vncserver.exe")), b(QStringLiteral("vncserver.exe")), empty(QStringLiteral("other.exe"));
    const QStringList folders = {a.folder(), b.folder(), empty.folder()};
    QTemporaryDir missing;
    QStringList paths;
    for (int i : candidates)
        paths << (i < 0 ? missing.path() + QStringLiteral("/gone/") : folders.at(i));
    const QStringList given = paths;
    QTemporaryDir cacheDir;
    const QString cache = cacheDir.path() + QStringLiteral("/pathvnc.txt");
    if (cached >= 0)
        // Anything after the folder's last separator is dropped when the cache is read.
        writeAll(cache, folders.at(cached).toUtf8() + "vncserver.exe\r\n");

    DialogAnswerer answerer;
    QCOMPARE(TnParvilonUtils::PegarPathPasta(paths, cache, QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe")),
             folders.at(expected));
    QCOMPARE(answerer.shown, QStringList());
    QCOMPARE(paths, given);
}

void TestRemoteConnectors::locatorPromptsWhenNothingMatches_data()
{
    QTest::addColumn<QString>("choice"); // "server", "viewer", "elsewhere" or "cancel"
    QTest::addColumn<bool>("staleCache");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("stale cache, the program chosen: cache rewritten") << "server" << true << true;
    QTest::newRow("another program beside the required one is accepted") << "viewer" << false << true;
    QTest::newRow("a folder without the program: empty, cache kept") << "elsewhere" << true << false;
    QTest::newRow("cancelled: empty, cache kept") << "cancel" << true << false;
}

void TestRemoteConnectors::locatorPromptsWhenNothingMatches()
{
    QFETCH(QString, choice);
    QFETCH(bool, staleCache);
    QFETCH(bool, accepted);
    FakeHelper server(QStringLiteral("vncserver.exe"));
    writeAll(server.folder() + QStringLiteral("vncviewer.exe"), "viewer");
    FakeHelper elsewhere(QStringLiteral("vncviewer.exe"));
    QTemporaryDir cacheDir;
    const QString cache = cacheDir.path() + QStringLiteral("/pathvnc.txt");
    const QByteArray staleContent = cacheDir.path().toUtf8() + "/removed/\r\n";
    if (staleCache)
        writeAll(cache, staleContent);

    DialogAnswerer::Action pick = choice == u"server" ? DialogAnswerer::chooseFile(server.exePath())
        : choice == u"viewer"                         ? DialogAnswerer::chooseFile(server.folder() + QStringLiteral("vncviewer.exe"))
        : choice == u"elsewhere"                      ? DialogAnswerer::chooseFile(elsewhere.exePath())
                                                      : DialogAnswerer::cancel();
    DialogAnswerer answerer({DialogAnswerer::pressOk(), pick});
    const QString result = TnParvilonUtils::PegarPathPasta({QStringLiteral(R"(c:\Program Files\RealVNC\VNC Server\)")}, cache,
                                                           QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe"));

    QCOMPARE(answerer.shown, (QStringList {kRealBox, kRealDialog}));
    QCOMPARE(result, accepted ? server.folder() : QString());
    if (accepted)
        QCOMPARE(readAll(cache), server.folder().toUtf8() + "\r\n");
    else
        QCOMPARE(readAll(cache), staleCache ? staleContent : QByteArray());
}

void TestRemoteConnectors::factoryKnowsOnlyTheExactKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type"); // empty: no connector

    QTest::newRow("tight") << "tight" << "TightVNC";
    QTest::newRow("real") << "real" << "RealVNC";
    QTest::newRow("anydesk") << "anydesk" << "AnyDesk";
    QTest::newRow("capital R") << "Real" << "";
    QTest::newRow("upper case") << "REAL" << "";
    QTest::newRow("leading blank") << " real" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("AnyDesk as written by its maker") << "AnyDesk" << "";
}

void TestRemoteConnectors::factoryKnowsOnlyTheExactKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, type);
    auto connector = TnParvilonUtils::CriarObjVNC(kind);
    QString got;
    if (auto* tight = dynamic_cast<TnParvilonVNCTightVNC*>(connector.get()))
        got = tight->EhTightVNC() ? QStringLiteral("TightVNC") : QStringLiteral("?");
    else if (auto* real = dynamic_cast<TnParvilonVNCRealVNC*>(connector.get()))
        got = real->EhTightVNC() ? QStringLiteral("?") : QStringLiteral("RealVNC");
    else if (dynamic_cast<TnParvilonAnyDesk*>(connector.get()))
        got = QStringLiteral("AnyDesk");
    QCOMPARE(got, type);
}

void TestRemoteConnectors::entryPointsDestroyTheConnectorAndPassErrorsOn()
{
    // The callback's only other holder is the connector: after the call it must be ours alone.
    FakeHelper helper(QStringLiteral("vncserver.exe"));
    cacheFolder(QStringLiteral("pathvnc.txt"), helper.folder());
    Notifications seen;
    TnNotificacaoCallback callback = seen.callback();
    QCOMPARE(TnParvilonUtils::ConectarRemoto(QStringLiteral("real"), QStringLiteral("ip=10.0.0.1"), callback), QString());
    QCOMPARE(seen.texts, QStringList {QStringLiteral("Cliente tentando conectar via VNC...")});
    QCOMPARE(callback.use_count(), 1L);

    // An error raised inside the connector leaves it destroyed and reaches the caller.
    auto raising = std::make_shared<std::function<void(const QString&)>>(
        [](const QString&) { throw EParvilonError(QStringLiteral("falhou")); });
    QVERIFY_THROWS_EXCEPTION(EParvilonError, TnParvilonUtils::ConectarRemoto(QStringLiteral("real"), QStringLiteral("ip=10.0.0.1"), raising));
    QCOMPARE(raising.use_count(), 1L);

    // Unknown kinds do nothing at all.
    QCOMPARE(TnParvilonUtils::ConectarRemoto(QStringLiteral("vnc"), QStringLiteral("ip=10.0.0.1"), callback), QString());
    TnParvilonUtils::ConectarVNC(QStringLiteral("Real"), QStringLiteral("ip=10.0.0.1"));
    TnParvilonUtils::DesconectarVNC(QStringLiteral("vnc"), QString());
    QCOMPARE(helper.calls().size(), 2);
}

void TestRemoteConnectors::realVncConnects_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("command");

    QTest::newRow("host and port: the colon is doubled") << "ip=10.1.2.3:5500" << "vncserver.exe -iconnect 10.1.2.3::5500";
    QTest::newRow("host alone is kept") << "ip=10.1.2.3" << "vncserver.exe -iconnect 10.1.2.3";
    QTest::newRow("only the first colon is doubled") << "ip=host::5500" << "vncserver.exe -iconnect host:::5500";
    QTest::newRow("no ip pair: the command ends with the blank") << "x=1" << "vncserver.exe -iconnect ";
    QTest::newRow("key found trimmed and in any case") << "a=b; IP =srv.example.com:1" << "vncserver.exe -iconnect srv.example.com::1";
    QTest::newRow("a bracketed IPv6 address") << "ip=[fe80::1]" << "vncserver.exe -iconnect [fe80:::1]";
}

void TestRemoteConnectors::realVncConnects()
{
    QFETCH(QString, parameters);
    QFETCH(QString, command);
    FakeHelper helper(QStringLiteral("vncserver.exe"));
    cacheFolder(QStringLiteral("pathvnc.txt"), helper.folder());
    TnParvilonVNCRealVNC connector;
    QStringList callsWhenNotified;
    connector.SetDoNotificacao(std::make_shared<std::function<void(const QString&)>>([&](const QString& text) {
        callsWhenNotified << helper.calls() << text;
    }));

    connector.Conectar(parameters);

    const QString arguments = command.mid(QStringLiteral("vncserver.exe ").size()).trimmed();
    QCOMPARE(helper.calls(), QStringList {helper.call(arguments)});
    // The page hears of it only after the command has ended.
    QCOMPARE(callsWhenNotified, (QStringList {helper.call(arguments), QStringLiteral("Cliente tentando conectar via VNC...")}));
    QCOMPARE(readAll(launcherDir() + QStringLiteral("logvnc.txt")),
             "\r\n" + command.toUtf8() + "\r\nfake vncserver.exe output\r\n");
}

void TestRemoteConnectors::realVncLogWriteFailureIsShown()
{
    FakeHelper helper(QStringLiteral("vncserver.exe"));
    cacheFolder(QStringLiteral("pathvnc.txt"), helper.folder());
    QVERIFY(QDir(launcherDir()).mkdir(QStringLiteral("logvnc.txt")));
    Notifications seen;
    TnParvilonVNCRealVNC connector;
    connector.SetDoNotificacao(seen.callback());
    DialogAnswerer answerer({DialogAnswerer::pressOk()});

    connector.Conectar(QStringLiteral("ip=10.1.2.3"));

    QCOMPARE(answerer.shown.size(), 1);
    QVERIFY2(answerer.shown.first().contains(QStringLiteral("logvnc.txt")), qPrintable(answerer.shown.first()));
    QCOMPARE(seen.texts, QStringList {QStringLiteral("Cliente tentando conectar via VNC...")});
    QCOMPARE(helper.calls().size(), 1);
}

void TestRemoteConnectors::realVncDisconnects()
{
    FakeHelper helper(QStringLiteral("vncserver.exe"));
    cacheFolder(QStringLiteral("pathvnc.txt"), helper.folder());
    Notifications seen;
    TnParvilonVNCRealVNC connector;
    connector.SetDoNotificacao(seen.callback());
    connector.Desconectar(QString());
    QCOMPARE(helper.calls(), QStringList {helper.call(QStringLiteral("-disconnect"))});
    QCOMPARE(seen.texts, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("logvnc.txt")));
}

void TestRemoteConnectors::disconnectPromptsWhenServerIsUnknown()
{
    DialogAnswerer answerer({DialogAnswerer::pressOk(), DialogAnswerer::cancel()});
    TnParvilonUtils::DesconectarVNC(QStringLiteral("real"), QString());
    QCOMPARE(answerer.shown, (QStringList {kRealBox, kRealDialog}));
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("pathvnc.txt")));
}

void TestRemoteConnectors::tightVncRunsItsCommandsInOrder_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<QStringList>("arguments");

    const QString reinstall = QStringLiteral("-reinstall -silent"), start = QStringLiteral("-start -silent");
    QTest::newRow("connect, the first command failing") << "ip=10.0.0.5:5500" << true
                                                         << QStringList {reinstall, start, "-controlservice -connect 10.0.0.5:5500"};
    QTest::newRow("the placeholder wants exactly the key ip") << "IP=10.0.0.5" << true
                                                               << QStringList {reinstall, start, "-controlservice -connect {ip}"};
    QTest::newRow("a pair with two '=' is ignored") << "ip=a=b" << true
                                                    << QStringList {reinstall, start, "-controlservice -connect {ip}"};
    QTest::newRow("the first matching pair fills the placeholder") << "x=1;ip=h1;ip=h2" << true
                                                                   << QStringList {reinstall, start, "-controlservice -connect h1"};
    QTest::newRow("disconnect") << "" << false << QStringList {"-controlservice -disconnectall -silent"};
}

void TestRemoteConnectors::tightVncRunsItsCommandsInOrder()
{
    QFETCH(QString, parameters);
    QFETCH(bool, connect);
    QFETCH(QStringList, arguments);
    FakeHelper helper(QStringLiteral("tvnserver.exe"), QStringLiteral("-reinstall"));
    cacheFolder(QStringLiteral("pathtightvnc.txt"), helper.folder());
    Notifications seen;
    TnParvilonVNCTightVNC connector;
    connector.SetDoNotificacao(seen.callback());

    if (connect)
        connector.Conectar(parameters);
    else
        connector.Desconectar(parameters);

    QStringList expected;
    for (const QString& a : arguments)
        expected << helper.call(a);
    QCOMPARE(helper.calls(), expected);
    QCOMPARE(seen.texts, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("logvnc.txt")));
}

void TestRemoteConnectors::hostileValuesRunNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parameters");

    const QList<QPair<const char*, QString>> values = {
        {"semicolon inside a quoted pair", QStringLiteral("\"ip=10.0.0.1;touch pwned\"")},
        {"ampersand", QStringLiteral("ip=10.0.0.1&touch pwned")},
        {"pipe", QStringLiteral("ip=10.0.0.1|touch pwned")},
        {"command substitution", QStringLiteral("ip=$(touch pwned)")},
        {"backticks", QStringLiteral("ip=`touch pwned`")},
        {"single quote", QStringLiteral("ip=10.0.0.1'touch pwned'")},
        {"double quote", QStringLiteral("ip=10.0.0.1\"touch pwned\"")},
        {"blank", QStringLiteral("ip=10.0.0.1 -x")},
        {"cmd variable", QStringLiteral("ip=%COMSPEC%")},
        {"caret", QStringLiteral("ip=10.0.0.1^&touch")},
        {"redirection", QStringLiteral("ip=10.0.0.1>pwned")},
        {"line break", QStringLiteral("ip=10.0.0.1\ntouch pwned")},
        {"very long", QStringLiteral("ip=") + QString(300, u'a')},
        {"non-ASCII letter", QStringLiteral("ip=h\u00f3st")},
        {"an option instead of an address", QStringLiteral("ip=-disconnect")},
        {"hostile value under another key", QStringLiteral("ip=10.0.0.1;x=$(touch pwned)")},
    };
    for (const char* kind : {"real", "tight"})
        for (const auto& [what, parameters] : values)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(kind, what))) << kind << parameters;
}

void TestRemoteConnectors::hostileValuesRunNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, parameters);
    const bool real = kind == u"real";
    FakeHelper helper(real ? QStringLiteral("vncserver.exe") : QStringLiteral("tvnserver.exe"));
    cacheFolder(real ? QStringLiteral("pathvnc.txt") : QStringLiteral("pathtightvnc.txt"), helper.folder());
    Notifications seen;

    TnParvilonUtils::ConectarRemoto(kind, parameters, seen.callback());

    QCOMPARE(helper.calls(), QStringList());
    QCOMPARE(helper.strayFiles(), QStringList());
    QCOMPARE(seen.texts, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("logvnc.txt")));
    QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
}

void TestRemoteConnectors::anyDeskDisconnectDoesNothing()
{
    DialogAnswerer answerer;
    TnParvilonAnyDesk connector;
    connector.Desconectar(QStringLiteral("ip=10.0.0.1"));
    TnParvilonUtils::DesconectarVNC(QStringLiteral("anydesk"), QString());
    QTest::qWait(50); // lets a stray dialog, if any, be seen by the answerer
    QCOMPARE(answerer.shown, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("pathanydesk.txt")));
}

void TestRemoteConnectors::chatRequestsReachTheRightConnector_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("realCalls");
    QTest::addColumn<QStringList>("tightCalls");
    QTest::addColumn<QStringList>("scripts");

    const QString notify = QStringLiteral("notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false);");
    const QString name = QStringLiteral("ConnectRemoteAttendantListening");
    QTest::newRow("two fields: RealVNC, nothing told") << QStringList {name, "10.1.2.3:5500"}
                                                       << QStringList {"-iconnect 10.1.2.3::5500"} << QStringList() << QStringList();
    QTest::newRow("kind real: RealVNC, then the page is told")
        << QStringList {name, "10.1.2.3:5500", "real"} << QStringList {"-iconnect 10.1.2.3::5500"} << QStringList()
        << QStringList {notify, "sendInteractionToAttendant(\"Cliente tentando conectar via VNC...\")"};
    QTest::newRow("kind tight: TightVNC, nothing told")
        << QStringList {name, "10.0.0.5", "tight", "extra"} << QStringList()
        << QStringList {"-reinstall -silent", "-start -silent", "-controlservice -connect 10.0.0.5"} << QStringList();
    QTest::newRow("kind Real names no connector") << QStringList {name, "10.0.0.5", "Real"} << QStringList() << QStringList() << QStringList();
    QTest::newRow("name alone does nothing") << QStringList {name} << QStringList() << QStringList() << QStringList();
    QTest::newRow("a hostile address runs nothing")
        << QStringList {name, "10.0.0.5;x=$(touch pwned)", "real"} << QStringList() << QStringList() << QStringList();
}

void TestRemoteConnectors::chatRequestsReachTheRightConnector()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, realCalls);
    QFETCH(QStringList, tightCalls);
    QFETCH(QStringList, scripts);
    FakeHelper real(QStringLiteral("vncserver.exe")), tight(QStringLiteral("tvnserver.exe"));
    cacheFolder(QStringLiteral("pathvnc.txt"), real.folder());
    cacheFolder(QStringLiteral("pathtightvnc.txt"), tight.folder());
    QStringList ran;

    TnAssistenciaRemota::ConectarAtendente(fields, [&](const QString& script) { ran << script; });

    QStringList expectedReal, expectedTight;
    for (const QString& a : realCalls)
        expectedReal << real.call(a);
    for (const QString& a : tightCalls)
        expectedTight << tight.call(a);
    QCOMPARE(real.calls(), expectedReal);
    QCOMPARE(tight.calls(), expectedTight);
    QCOMPARE(ran, scripts);
}

void TestRemoteConnectors::chatDisconnectAlwaysAddressesRealVnc()
{
    FakeHelper real(QStringLiteral("vncserver.exe")), tight(QStringLiteral("tvnserver.exe"));
    cacheFolder(QStringLiteral("pathvnc.txt"), real.folder());
    cacheFolder(QStringLiteral("pathtightvnc.txt"), tight.folder());
    TnAssistenciaRemota::DesconectarAtendente();
    QCOMPARE(real.calls(), QStringList {real.call(QStringLiteral("-disconnect"))});
    QCOMPARE(tight.calls(), QStringList());
}

void TestRemoteConnectors::scriptStringSurvivesAnyText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("accented text") << QStringLiteral("Cliente solicitou conexão remota via AnyDesk. Endereço: 123 456 789");
    QTest::newRow("backslash and double quote") << QStringLiteral(R"(C:\temp\ "quoted" \")");
    QTest::newRow("line breaks and tab") << QStringLiteral("a\r\nb\nc\rd\te");
    QTest::newRow("script line terminators") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("end of the script block") << QStringLiteral("</script><script>alert(1)</script><!--");
    QTest::newRow("an attempt to close the call") << QStringLiteral("\"); closeChat(); (\"");
    QTest::newRow("control characters") << QString::fromUtf16(u"a\u0000b\u0001c\u001fd\u007fe", 9);
}

void TestRemoteConnectors::scriptStringSurvivesAnyText()
{
    QFETCH(QString, text);
    const QString escaped = TnAssistenciaRemota::EscaparStringScript(text);
    for (const QString& unsafe : {QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\u2028"),
                                  QStringLiteral("\u2029"), QStringLiteral("<"), QStringLiteral(">")})
        QVERIFY(!escaped.contains(unsafe));
    // A script engine reads the string back as the very text.
    QJSEngine engine;
    QJSValue value = engine.evaluate(u'"' + escaped + u'"');
    QVERIFY2(!value.isError(), qPrintable(value.toString()));
    QCOMPARE(value.toString(), text);
}

QTEST_MAIN(TestRemoteConnectors)
#include "tst_remote_connectors.moc"
