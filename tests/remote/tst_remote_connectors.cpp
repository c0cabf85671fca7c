// The program locator, the VNC connectors, the connector model and the chat's requests, run
// against fake helper programs with real commands and real files, with the programs of both
// systems (the Windows servers and x11vnc).

#include "nAssistenciaRemota_U.h"
#include "nParametrosVNC_U.h"
#include "nParvilonRemoteConnection_U.h"
#include "nProgramasRemotos_U.h"
#include "nTextoOs_U.h"
#include "process.h"
#include "remote_fixture.h"

#include <QJSEngine>
#include <QTest>

using namespace remote_test;

namespace {

const QString kRealBox =
    QStringLiteral("box: Será necessário informar a localização do aplicativo \"Real VNC\" em seu computador.");
const QString kRealDialog = QStringLiteral("dialog: Selecione o executável do software \"Real VNC\"");
const QString kX11vncBox =
    QStringLiteral("box: Será necessário informar a localização do aplicativo \"x11vnc\" em seu computador.");
const QString kX11vncDialog = QStringLiteral("dialog: Selecione o executável do software \"x11vnc\"");
const QString kX11vncStop = QStringLiteral("-norc -R stop");

// The files the connectors keep beside the launcher, removed before and after every case.
const QStringList kLauncherFiles = {QStringLiteral("pathvnc.txt"), QStringLiteral("logx11vnc.txt"),
                                    QStringLiteral("pathtightvnc.txt"), QStringLiteral("pathanydesk.txt"),
                                    QStringLiteral("logvnc.txt")};

[[nodiscard]] bool cacheFolder(const QString& cacheName, const QString& folder)
{
    return writeAll(launcherDir() + cacheName, folder.toUtf8() + "\r\n");
}

const TnProgramasDoSistema& programs(const QString& system)
{
    return system == u"windows" ? TnProgramasDoSistema::Windows() : TnProgramasDoSistema::Linux();
}

QString serverExe(const QString& system, const QString& kind)
{
    if (system == u"linux")
        return QStringLiteral("x11vnc");
    return kind == u"real" ? QStringLiteral("vncserver.exe") : QStringLiteral("tvnserver.exe");
}

std::unique_ptr<TnParvilonVNC> vncConnector(const QString& system, const QString& kind)
{
    if (kind == u"real")
        return std::make_unique<TnParvilonVNCRealVNC>(programs(system));
    return std::make_unique<TnParvilonVNCTightVNC>(programs(system));
}

// Records the texts a connector reports.
struct Notifications {
    QStringList texts;
    TnNotificacaoCallback callback()
    {
        return std::make_shared<std::function<void(const QString&)>>([this](const QString& t) { texts << t; });
    }
};

// x11vnc for the chat's two kinds of server, each found through its own cache file, and nothing
// on PATH.
struct X11vncOfBothKinds {
    FakeHelper Real{QStringLiteral("x11vnc")};
    FakeHelper Tight{QStringLiteral("x11vnc")};
    QTemporaryDir Nothing;
    ScopedPath Path{Nothing.path(), ScopedPath::Only};

    [[nodiscard]] bool Prepare() const
    {
        return Real.ok() && Tight.ok() && cacheFolder(QStringLiteral("pathvnc.txt"), Real.folder())
            && cacheFolder(QStringLiteral("pathtightvnc.txt"), Tight.folder());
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
    void locatorCutsTheCachedPath_data();
    void locatorCutsTheCachedPath();
    void locatorPromptsWhenNothingMatches_data();
    void locatorPromptsWhenNothingMatches();
    void locatorCacheKeepsAnyFolderName_data();
    void locatorCacheKeepsAnyFolderName();
    void locatorPassesCacheErrorsOn_data();
    void locatorPassesCacheErrorsOn();
    void linuxProgramsAreLookedForOnPathFirst();

    void parametersAreCheckedAsTheyAreUsed_data();
    void parametersAreCheckedAsTheyAreUsed();
    void colonRule_data();
    void colonRule();

    void factoryKnowsOnlyTheExactKinds_data();
    void factoryKnowsOnlyTheExactKinds();
    void entryPointsDestroyTheConnectorAndPassErrorsOn();

    void realVncConnects_data();
    void realVncConnects();
    void realVncLogWriteFailureIsShown();
    void realVncDisconnects_data();
    void realVncDisconnects();
    void disconnectPromptsWhenServerIsUnknown_data();
    void disconnectPromptsWhenServerIsUnknown();

    void tightVncRunsItsCommandsInOrder_data();
    void tightVncRunsItsCommandsInOrder();

    void hostileValuesRunNothing_data();
    void hostileValuesRunNothing();

    void noHostOnLinuxRunsNothing_data();
    void noHostOnLinuxRunsNothing();

    void anyDeskDisconnectDoesNothing();

    void chatRequestsReachTheRightConnector_data();
    void chatRequestsReachTheRightConnector();
    void chatEndsTheServerOfItsKind_data();
    void chatEndsTheServerOfItsKind();
    void chatDisconnectAlwaysAddressesRealVnc();
    void scriptStringSurvivesAnyText_data();
    void scriptStringSurvivesAnyText();
};

void TestRemoteConnectors::locatorTriesCandidatesThenCache_data()
{
    QTest::addColumn<QList<int>>("candidates"); // folders: 0 and 1 hold the program, 2 does not, -1 missing
    QTest::addColumn<int>("cached"); // -1: no cache file
    QTest::addColumn<int>("expected");

    QTest::newRow("the earlier of two matching candidates wins") << QList<int>{-1, 1, 0} << -1 << 1;
    QTest::newRow("a folder without the program is skipped") << QList<int>{2, 0} << -1 << 0;
    QTest::newRow("the cached folder loses to every candidate") << QList<int>{-1, 1} << 0 << 1;
    QTest::newRow("the cached folder is tried last") << QList<int>{-1, 2} << 0 << 0;
}

void TestRemoteConnectors::locatorTriesCandidatesThenCache()
{
    QFETCH(QList<int>, candidates);
    QFETCH(int, cached);
    QFETCH(int, expected);
    FakeHelper a(QStringLiteral("vncserver.exe")), b(QStringLiteral("vncserver.exe")),
        empty(QStringLiteral("other.exe"));
    QVERIFY(a.ok() && b.ok() && empty.ok());
    const QStringList folders = {a.folder(), b.folder(), empty.folder()};
    QTemporaryDir missing;
    QStringList paths;
    for (int i : candidates)
        paths << (i < 0 ? missing.path() + QStringLiteral("/gone/") : folders.at(i));
    QTemporaryDir cacheDir;
    const QString cache = cacheDir.path() + QStringLiteral("/pathvnc.txt");
    if (cached >= 0)
        QVERIFY(writeAll(cache, folders.at(cached).toUtf8() + "vncserver.exe\r\n"));

    DialogAnswerer answerer;
    QCOMPARE(TnParvilonUtils::PegarPathPasta(paths, cache, QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe")),
             folders.at(expected));
    QCOMPARE(answerer.shown, QStringList());
}

void TestRemoteConnectors::locatorCutsTheCachedPath_data()
{
    QTest::addColumn<QString>("folder"); // created in a temporary folder, holding the program
    QTest::addColumn<QByteArray>("tail"); // written after it in the cache file
    QTest::addColumn<bool>("found");

    // A backslash and a drive colon are folder names' ends on Windows; here they are plain
    // characters of a folder's name, which shows where the cut is made.
    QTest::newRow("cut after the last backslash")
        << QStringLiteral("prog\\") << QByteArray("vncserver.exe\r\n") << true;
    // A folder ending in that colon cannot go first on PATH here, so it is refused and the user asked.
    QTest::newRow("cut after a drive colon") << QStringLiteral("d:") << QByteArray("vncserver.exe\r\n") << false;
    QTest::newRow("cut after the last slash") << QStringLiteral("prog/") << QByteArray("stale name") << true;
    QTest::newRow("the line break alone is dropped") << QStringLiteral("prog/") << QByteArray("\r\n") << true;
}

void TestRemoteConnectors::locatorCutsTheCachedPath()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, tail);
    QFETCH(bool, found);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(folder));
    const QString expected = root.path() + u'/' + folder;
    QVERIFY(writeProgram(expected + QStringLiteral("/vncserver.exe"), "#!/bin/sh\n"));
    const QString cache = root.path() + QStringLiteral("/pathvnc.txt");
    QVERIFY(writeAll(cache, expected.toUtf8() + tail));

    DialogAnswerer answerer(found ? QList<DialogAnswerer::Action>{}
                                  : QList<DialogAnswerer::Action>{DialogAnswerer::pressOk(), DialogAnswerer::cancel()});
    QCOMPARE(TnParvilonUtils::PegarPathPasta({}, cache, QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe")),
             found ? expected : QString());
    QCOMPARE(answerer.shown.size(), found ? 0 : 2);
}

void TestRemoteConnectors::locatorPromptsWhenNothingMatches_data()
{
    QTest::addColumn<QString>("choice"); // "server", "viewer", "elsewhere" or "cancel"
    QTest::addColumn<QByteArray>("cached"); // the cache file's content; empty: no file
    QTest::addColumn<bool>("accepted");

    QTest::newRow("stale cache, the program chosen: cache rewritten")
        << "server" << QByteArray("/removed/\r\n") << true;
    QTest::newRow("another program beside the required one is accepted") << "viewer" << QByteArray() << true;
    QTest::newRow("a cache without any separator never matches") << "server" << QByteArray("vncserver.exe\r\n") << true;
    QTest::newRow("a folder without the program: empty, cache kept")
        << "elsewhere" << QByteArray("/removed/\r\n") << false;
    QTest::newRow("cancelled: empty, cache kept") << "cancel" << QByteArray("/removed/\r\n") << false;
}

void TestRemoteConnectors::locatorPromptsWhenNothingMatches()
{
    QFETCH(QString, choice);
    QFETCH(QByteArray, cached);
    QFETCH(bool, accepted);
    FakeHelper server(QStringLiteral("vncserver.exe"));
    QVERIFY(server.ok());
    QVERIFY(writeAll(server.folder() + QStringLiteral("vncviewer.exe"), "viewer"));
    FakeHelper elsewhere(QStringLiteral("vncviewer.exe"));
    QVERIFY(elsewhere.ok());
    QTemporaryDir cacheDir;
    const QString cache = cacheDir.path() + QStringLiteral("/pathvnc.txt");
    if (!cached.isEmpty())
        QVERIFY(writeAll(cache, cached));

    DialogAnswerer::Action pick = choice == u"server" ? DialogAnswerer::chooseFile(server.exePath())
        : choice == u"viewer"    ? DialogAnswerer::chooseFile(server.folder() + QStringLiteral("vncviewer.exe"))
        : choice == u"elsewhere" ? DialogAnswerer::chooseFile(elsewhere.exePath())
                                 : DialogAnswerer::cancel();
    DialogAnswerer answerer({DialogAnswerer::pressOk(), pick});
    const QString result =
        TnParvilonUtils::PegarPathPasta({QStringLiteral(R"(c:\Program Files\RealVNC\VNC Server\)")}, cache,
                                        QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe"));

    QCOMPARE(answerer.shown, (QStringList{kRealBox, kRealDialog}));
    QCOMPARE(result, accepted ? server.folder() : QString());
    if (accepted)
        QCOMPARE(readAll(cache), server.folder().toUtf8() + "\r\n");
    else
        QCOMPARE(readAll(cache), cached);
}

void TestRemoteConnectors::locatorCacheKeepsAnyFolderName_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QByteArray>("mark"); // empty: the ANSI code page

    QTest::newRow("a name the ANSI code page holds stays ANSI") << QStringLiteral("ajuda ção") << QByteArray();
    QTest::newRow("a name outside it is kept in UTF-8") << QStringLiteral("ajuda 日本 Ω") << QByteArray("\xEF\xBB\xBF");
}

void TestRemoteConnectors::locatorCacheKeepsAnyFolderName()
{
    QFETCH(QString, subfolder);
    QFETCH(QByteArray, mark);
    FakeHelper server(QStringLiteral("vncserver.exe"), QString(), subfolder);
    QVERIFY(server.ok());
    QTemporaryDir cacheDir;
    const QString cache = cacheDir.path() + QStringLiteral("/pathvnc.txt");
    const auto locate = [&] {
        return TnParvilonUtils::PegarPathPasta({}, cache, QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe"));
    };
    {
        DialogAnswerer answerer({DialogAnswerer::pressOk(), DialogAnswerer::chooseFile(server.exePath())});
        QCOMPARE(locate(), server.folder());
    }
    const QString folder = server.folder();
    const QByteArray text = mark.isEmpty() ? QByteArray(os::toAnsi(nTextoOs::ParaOs(folder)).c_str()) : folder.toUtf8();
    QCOMPARE(readAll(cache), mark + text + "\r\n");
    // The next request finds the folder through the cache, without asking again.
    DialogAnswerer answerer;
    QCOMPARE(locate(), server.folder());
    QCOMPARE(answerer.shown, QStringList());
}

void TestRemoteConnectors::locatorPassesCacheErrorsOn_data()
{
    QTest::addColumn<QString>("cache");
    QTest::addColumn<bool>("choose"); // whether the prompt is reached and a valid program chosen

    // The kernel refuses to read this file from its start: a read error on any machine, root or not.
    QTest::newRow("the cache file cannot be read") << QStringLiteral("/proc/self/mem") << false;
    QTest::newRow("the cache file cannot be written") << QStringLiteral("missing folder/pathvnc.txt") << true;
}

void TestRemoteConnectors::locatorPassesCacheErrorsOn()
{
    QFETCH(QString, cache);
    QFETCH(bool, choose);
    FakeHelper server(QStringLiteral("vncserver.exe"));
    QVERIFY(server.ok());
    QTemporaryDir dir;
    const QString path = QDir::isAbsolutePath(cache) ? cache : dir.filePath(cache);
    QList<DialogAnswerer::Action> actions;
    if (choose)
        actions = {DialogAnswerer::pressOk(), DialogAnswerer::chooseFile(server.exePath())};
    DialogAnswerer answerer(actions);
    QVERIFY_THROWS_EXCEPTION(
        EParvilonError,
        TnParvilonUtils::PegarPathPasta({}, path, QStringLiteral("Real VNC"), QStringLiteral("vncserver.exe")));
    QCOMPARE(answerer.shown, (choose ? QStringList{kRealBox, kRealDialog} : QStringList()));
}

void TestRemoteConnectors::linuxProgramsAreLookedForOnPathFirst()
{
    FakeHelper onPath(QStringLiteral("x11vnc")), cached(QStringLiteral("x11vnc"));
    QVERIFY(onPath.ok() && cached.ok());
    QVERIFY(cacheFolder(QStringLiteral("pathvnc.txt"), cached.folder()));
    QTemporaryDir nothing;
    {
        // Relative entries, the current folder among them, never count.
        ScopedPath path(nothing.path() + QStringLiteral(":.:relative:") + onPath.folder(), ScopedPath::Only);
        TnParvilonVNCRealVNC(TnProgramasDoSistema::Linux()).Desconectar(QString());
    }
    QCOMPARE(onPath.calls(), QStringList{onPath.call(kX11vncStop)});
    QCOMPARE(cached.calls(), QStringList());
    {
        ScopedPath path(nothing.path(), ScopedPath::Only);
        TnParvilonVNCRealVNC(TnProgramasDoSistema::Linux()).Desconectar(QString());
    }
    QCOMPARE(cached.calls(), QStringList{cached.call(kX11vncStop)});
}

void TestRemoteConnectors::parametersAreCheckedAsTheyAreUsed_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("safe");
    QTest::addColumn<QString>("ip"); // the value looked up
    QTest::addColumn<QString>("filled"); // "-connect {ip} {x}" filled

    QTest::newRow("a host and port") << "ip=10.1.2.3:5500" << true << "10.1.2.3:5500"
                                     << "-connect 10.1.2.3:5500 {x}";
    QTest::newRow("a bracketed IPv6 address") << "ip=[::1]:5500" << true << "[::1]:5500"
                                              << "-connect [::1]:5500 {x}";
    QTest::newRow("looked up trimmed and in any case, filled by the exact key") << " IP =h1;x=h2" << true << "h1"
                                                                                << "-connect {ip} h2";
    QTest::newRow("a pair with two '=' counts for nothing") << "ip=a=&b" << true << ""
                                                            << "-connect {ip} {x}";
    QTest::newRow("a quoted piece is one pair, its semicolon in the value") << "\"ip=h;x\"" << false << ""
                                                                            << "";
    QTest::newRow("a hostile value under another key") << "ip=h;x=$(id)" << false << ""
                                                       << "";
    QTest::newRow("a hostile value in a later pair of the same key") << "ip=h;ip=h&id" << false << ""
                                                                     << "";
    QTest::newRow("an empty text") << "" << true << ""
                                   << "-connect {ip} {x}";
    QTest::newRow("a quoted piece ends at its quote, the rest is a piece of its own")
        << "\"ip=b\"=c;ip=[fe80::1]" << true << "b"
        << "-connect b {x}";
}

void TestRemoteConnectors::parametersAreCheckedAsTheyAreUsed()
{
    QFETCH(QString, parameters);
    QFETCH(bool, safe);
    QFETCH(QString, ip);
    QFETCH(QString, filled);
    const std::optional<TnParametrosVNC> read = TnParametrosVNC::Ler(parameters);
    QCOMPARE(read.has_value(), safe);
    if (!read)
        return;
    QCOMPARE(read->Valor(QStringLiteral("ip")), ip);
    QCOMPARE(read->Valor(QStringLiteral("ip")), TnParvilonUtils::GetValorParametro(QStringLiteral("ip"), parameters));
    QCOMPARE(read->SubstituirParametros(QStringLiteral("-connect {ip} {x}")), filled);
}

void TestRemoteConnectors::colonRule_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("forVnc");

    QTest::newRow("host and port") << "10.1.2.3:5500"
                                   << "10.1.2.3::5500";
    QTest::newRow("host alone") << "10.1.2.3"
                                << "10.1.2.3";
    QTest::newRow("unbracketed: only the first colon") << "host::5500"
                                                       << "host:::5500";
    QTest::newRow("unbracketed IPv6 keeps the rule") << "fe80::1"
                                                     << "fe80:::1";
    QTest::newRow("bracketed IPv6 with a port") << "[::1]:5500"
                                                << "[::1]::5500";
    QTest::newRow("bracketed IPv6 mapping IPv4") << "[::ffff:10.0.0.1]:5900"
                                                 << "[::ffff:10.0.0.1]::5900";
    QTest::newRow("bracketed IPv6 alone is whole") << "[fe80::1]"
                                                   << "[fe80::1]";
    QTest::newRow("an unclosed bracket keeps the rule") << "[::1"
                                                        << "[:::1";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRemoteConnectors::colonRule()
{
    QFETCH(QString, address);
    QFETCH(QString, forVnc);
    QCOMPARE(TnParametrosVNC::EnderecoComPortaVNC(address), forVnc);
}

void TestRemoteConnectors::factoryKnowsOnlyTheExactKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type"); // empty: no connector

    QTest::newRow("tight") << "tight"
                           << "TightVNC";
    QTest::newRow("real") << "real"
                          << "RealVNC";
    QTest::newRow("anydesk") << "anydesk"
                             << "AnyDesk";
    QTest::newRow("capital R") << "Real"
                               << "";
    QTest::newRow("upper case") << "REAL"
                                << "";
    QTest::newRow("leading blank") << " real"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("AnyDesk as written by its maker") << "AnyDesk"
                                                     << "";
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
    FakeHelper helper(QStringLiteral("x11vnc"));
    QVERIFY(helper.ok());
    ScopedPath path(helper.folder(), ScopedPath::First);
    Notifications seen;
    TnNotificacaoCallback callback = seen.callback();
    QCOMPARE(TnParvilonUtils::ConectarRemoto(QStringLiteral("real"), QStringLiteral("ip=10.0.0.1"), callback),
             QString());
    QCOMPARE(seen.texts, QStringList{QStringLiteral("Cliente tentando conectar via VNC...")});
    QCOMPARE(callback.use_count(), 1L);

    // An error raised inside the connector leaves it destroyed and reaches the caller.
    auto raising = std::make_shared<std::function<void(const QString&)>>(
        [](const QString&) { throw EParvilonError(QStringLiteral("falhou")); });
    QVERIFY_THROWS_EXCEPTION(
        EParvilonError,
        TnParvilonUtils::ConectarRemoto(QStringLiteral("real"), QStringLiteral("ip=10.0.0.1"), raising));
    QCOMPARE(raising.use_count(), 1L);

    // Unknown kinds do nothing at all.
    QCOMPARE(TnParvilonUtils::ConectarRemoto(QStringLiteral("vnc"), QStringLiteral("ip=10.0.0.1"), callback),
             QString());
    TnParvilonUtils::ConectarVNC(QStringLiteral("Real"), QStringLiteral("ip=10.0.0.1"));
    TnParvilonUtils::DesconectarVNC(QStringLiteral("vnc"), QString());
    QCOMPARE(helper.calls().size(), 2);
}

void TestRemoteConnectors::realVncConnects_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("arguments");

    QTest::newRow("windows: host and port, the colon is doubled") << "windows"
                                                                  << "ip=10.1.2.3:5500"
                                                                  << "-iconnect 10.1.2.3::5500";
    QTest::newRow("windows: host alone is kept") << "windows"
                                                 << "ip=10.1.2.3"
                                                 << "-iconnect 10.1.2.3";
    QTest::newRow("windows: only the first colon is doubled") << "windows"
                                                              << "ip=host::5500"
                                                              << "-iconnect host:::5500";
    QTest::newRow("windows: no ip pair, the command ends with the blank") << "windows"
                                                                          << "x=1"
                                                                          << "-iconnect ";
    QTest::newRow("windows: key found trimmed and in any case") << "windows"
                                                                << "a=b; IP =srv.example.com:1"
                                                                << "-iconnect srv.example.com::1";
    QTest::newRow("windows: bracketed IPv6 with a port") << "windows"
                                                         << "ip=[::1]:5500"
                                                         << "-iconnect [::1]::5500";
    QTest::newRow("windows: bracketed IPv6 alone") << "windows"
                                                   << "ip=[fe80::1]"
                                                   << "-iconnect [fe80::1]";
    QTest::newRow("windows: unbracketed IPv6 keeps the rule") << "windows"
                                                              << "ip=fe80::1"
                                                              << "-iconnect fe80:::1";
    QTest::newRow("linux: host and port as x11vnc reads them") << "linux"
                                                               << "ip=10.1.2.3:5500" << X11vncCall("10.1.2.3:5500");
    QTest::newRow("linux: bracketed IPv6 with a port") << "linux"
                                                       << "ip=[::1]:5500" << X11vncCall("[::1]:5500");
}

void TestRemoteConnectors::realVncConnects()
{
    QFETCH(QString, system);
    QFETCH(QString, parameters);
    QFETCH(QString, arguments);
    const QString exe = serverExe(system, QStringLiteral("real"));
    FakeHelper helper(exe);
    QVERIFY(helper.ok());
    QVERIFY(cacheFolder(QStringLiteral("pathvnc.txt"), helper.folder()));
    QTemporaryDir nothing;
    ScopedPath path(nothing.path(), ScopedPath::Only);
    TnParvilonVNCRealVNC connector(programs(system));
    QStringList callsWhenNotified;
    connector.SetDoNotificacao(std::make_shared<std::function<void(const QString&)>>(
        [&](const QString& text) { callsWhenNotified << helper.calls() << text; }));

    connector.Conectar(parameters);

    // The fake records its arguments as the shell passed them, so a trailing blank is gone.
    const QString recorded = arguments.trimmed();
    QCOMPARE(helper.calls(), QStringList{helper.call(recorded)});
    // The page hears of it only after the command has ended.
    QCOMPARE(callsWhenNotified,
             (QStringList{helper.call(recorded), QStringLiteral("Cliente tentando conectar via VNC...")}));
    // x11vnc's log path is quoted in the command line, and what x11vnc wrote there follows the
    // command's output.
    const QString logPath = launcherDir() + QStringLiteral("logx11vnc.txt");
    QString command = arguments;
    QByteArray serverLog;
    if (system == u"linux") {
        command.replace(QStringLiteral(" -o ") + logPath,
                        QStringLiteral(" -o ")
                            + nTextoOs::DeOs(os::quoteForCommandInterpreter(nTextoOs::ParaOs(logPath))));
        serverLog = "screen setup finished\r\nclient progressed=1 in 0/1\r\n";
    }
    QCOMPARE(readAll(launcherDir() + QStringLiteral("logvnc.txt")),
             "\r\n" + (exe + u' ' + command).toUtf8() + "\r\nfake " + exe.toUtf8() + " output\r\n" + serverLog);
}

void TestRemoteConnectors::realVncLogWriteFailureIsShown()
{
    FakeHelper helper(QStringLiteral("x11vnc"));
    QVERIFY(helper.ok());
    ScopedPath path(helper.folder(), ScopedPath::First);
    QVERIFY(QDir(launcherDir()).mkdir(QStringLiteral("logvnc.txt")));
    Notifications seen;
    TnParvilonVNCRealVNC connector;
    connector.SetDoNotificacao(seen.callback());
    DialogAnswerer answerer({DialogAnswerer::pressOk()});

    connector.Conectar(QStringLiteral("ip=10.1.2.3"));

    QCOMPARE(answerer.shown.size(), 1);
    QVERIFY2(answerer.shown.first().contains(QStringLiteral("logvnc.txt")), qPrintable(answerer.shown.first()));
    QCOMPARE(seen.texts, QStringList{QStringLiteral("Cliente tentando conectar via VNC...")});
    QCOMPARE(helper.calls().size(), 1);
}

void TestRemoteConnectors::realVncDisconnects_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("arguments");

    QTest::newRow("windows") << "windows"
                             << "-disconnect";
    QTest::newRow("linux: the x11vnc of this display is stopped") << "linux" << kX11vncStop;
}

void TestRemoteConnectors::realVncDisconnects()
{
    QFETCH(QString, system);
    QFETCH(QString, arguments);
    FakeHelper helper(serverExe(system, QStringLiteral("real")));
    QVERIFY(helper.ok());
    ScopedPath path(helper.folder(), ScopedPath::First);
    QVERIFY(cacheFolder(QStringLiteral("pathvnc.txt"), helper.folder()));
    Notifications seen;
    TnParvilonVNCRealVNC connector(programs(system));
    connector.SetDoNotificacao(seen.callback());
    connector.Desconectar(QString());
    QCOMPARE(helper.calls(), QStringList{helper.call(arguments)});
    QCOMPARE(seen.texts, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("logvnc.txt")));
}

void TestRemoteConnectors::disconnectPromptsWhenServerIsUnknown_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("windows") << "windows" << QStringList{kRealBox, kRealDialog};
    QTest::newRow("linux: x11vnc neither on PATH nor cached") << "linux" << QStringList{kX11vncBox, kX11vncDialog};
}

void TestRemoteConnectors::disconnectPromptsWhenServerIsUnknown()
{
    QFETCH(QString, system);
    QFETCH(QStringList, shown);
    QTemporaryDir nothing;
    ScopedPath path(nothing.path(), ScopedPath::Only);
    DialogAnswerer answerer({DialogAnswerer::pressOk(), DialogAnswerer::cancel()});
    if (system == u"linux")
        TnParvilonUtils::DesconectarVNC(QStringLiteral("real"), QString());
    else
        TnParvilonVNCRealVNC(programs(system)).Desconectar(QString());
    QCOMPARE(answerer.shown, shown);
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("pathvnc.txt")));
}

void TestRemoteConnectors::tightVncRunsItsCommandsInOrder_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<QStringList>("arguments");

    const QString reinstall = QStringLiteral("-reinstall -silent"), start = QStringLiteral("-start -silent");
    QTest::newRow("windows: connect, the first command failing")
        << "windows"
        << "ip=10.0.0.5:5500" << true << QStringList{reinstall, start, "-controlservice -connect 10.0.0.5:5500"};
    QTest::newRow("windows: the placeholder wants exactly the key ip")
        << "windows"
        << "IP=10.0.0.5" << true << QStringList{reinstall, start, "-controlservice -connect {ip}"};
    QTest::newRow("windows: a pair with two '=' is ignored")
        << "windows"
        << "ip=a=b" << true << QStringList{reinstall, start, "-controlservice -connect {ip}"};
    QTest::newRow("windows: the first matching pair fills the placeholder")
        << "windows"
        << "x=1;ip=h1;ip=h2" << true << QStringList{reinstall, start, "-controlservice -connect h1"};
    QTest::newRow("windows: bracketed IPv6 reaches the server unchanged")
        << "windows"
        << "ip=[::1]:5500" << true << QStringList{reinstall, start, "-controlservice -connect [::1]:5500"};
    QTest::newRow("windows: disconnect") << "windows"
                                         << "" << false << QStringList{"-controlservice -disconnectall -silent"};
    QTest::newRow("linux: connect") << "linux"
                                    << "ip=[::1]:5500" << true << QStringList{X11vncCall("[::1]:5500")};
    QTest::newRow("linux: disconnect") << "linux"
                                       << "" << false << QStringList{kX11vncStop};
}

void TestRemoteConnectors::tightVncRunsItsCommandsInOrder()
{
    QFETCH(QString, system);
    QFETCH(QString, parameters);
    QFETCH(bool, connect);
    QFETCH(QStringList, arguments);
    FakeHelper helper(serverExe(system, QStringLiteral("tight")), QStringLiteral("-reinstall"));
    QVERIFY(helper.ok());
    ScopedPath path(helper.folder(), ScopedPath::First);
    QVERIFY(cacheFolder(QStringLiteral("pathtightvnc.txt"), helper.folder()));
    Notifications seen;
    TnParvilonVNCTightVNC connector(programs(system));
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
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parameters");

    QList<QPair<const char*, QString>> values = {
        {"semicolon inside a quoted pair", QStringLiteral("\"ip=10.0.0.1;touch pwned\"")},
        {"pipe", QStringLiteral("ip=10.0.0.1|touch pwned")},
        {"double quote", QStringLiteral("ip=10.0.0.1\"touch pwned\"")},
        {"hostile value under another key", QStringLiteral("ip=10.0.0.1;x=$(touch pwned)")},
    };
    for (const auto& [what, address] : hostileAddresses())
        values.append({what, QStringLiteral("ip=") + address});
    for (const char* system : {"windows", "linux"})
        for (const char* kind : {"real", "tight"})
            for (const auto& [what, parameters] : values)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2: %3").arg(system, kind, what)))
                    << system << kind << parameters;
}

void TestRemoteConnectors::hostileValuesRunNothing()
{
    QFETCH(QString, system);
    QFETCH(QString, kind);
    QFETCH(QString, parameters);
    FakeHelper helper(serverExe(system, kind));
    QVERIFY(helper.ok());
    ScopedPath path(helper.folder(), ScopedPath::First);
    QVERIFY(cacheFolder(kind == u"real" ? QStringLiteral("pathvnc.txt") : QStringLiteral("pathtightvnc.txt"),
                        helper.folder()));
    Notifications seen;
    std::unique_ptr<TnParvilonVNC> connector = vncConnector(system, kind);
    connector->SetDoNotificacao(seen.callback());

    connector->Conectar(parameters);

    QCOMPARE(helper.calls(), QStringList());
    QCOMPARE(helper.strayFiles(), QStringList());
    QCOMPARE(seen.texts, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("logvnc.txt")));
    QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
}

void TestRemoteConnectors::noHostOnLinuxRunsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parameters");
    for (const char* kind : {"real", "tight"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1: no parameters").arg(kind))) << kind << "";
        QTest::newRow(qPrintable(QStringLiteral("%1: another key only").arg(kind))) << kind << "a=b";
        QTest::newRow(qPrintable(QStringLiteral("%1: a pair with two '='").arg(kind))) << kind << "ip=pre=x";
        QTest::newRow(qPrintable(QStringLiteral("%1: an empty value").arg(kind))) << kind << "ip=";
    }
}

void TestRemoteConnectors::noHostOnLinuxRunsNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, parameters);
    // x11vnc is on PATH: a connect that went on would run it, one that looked for it elsewhere
    // would prompt.
    FakeHelper helper(QStringLiteral("x11vnc"));
    QVERIFY(helper.ok());
    ScopedPath path(helper.folder(), ScopedPath::Only);
    DialogAnswerer answerer;
    Notifications seen;
    std::unique_ptr<TnParvilonVNC> connector = vncConnector(QStringLiteral("linux"), kind);
    connector->SetDoNotificacao(seen.callback());

    connector->Conectar(parameters);

    QCOMPARE(helper.calls(), QStringList());
    QCOMPARE(answerer.shown, QStringList());
    QCOMPARE(seen.texts, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("logvnc.txt")));
    // The same connector with a host does run it: the case above is not a connector that runs
    // nothing at all.
    connector->Conectar(QStringLiteral("ip=127.0.0.1:9"));
    QCOMPARE(helper.calls().size(), 1);
    QFile::remove(launcherDir() + QStringLiteral("logvnc.txt"));
}

void TestRemoteConnectors::anyDeskDisconnectDoesNothing()
{
    // AnyDesk is nowhere: looking for it would prompt, and the prompt is modal, so it would have
    // been seen by the time the calls return.
    QTemporaryDir nothing;
    ScopedPath path(nothing.path(), ScopedPath::Only);
    DialogAnswerer answerer;
    TnParvilonAnyDesk connector;
    connector.Desconectar(QStringLiteral("ip=10.0.0.1"));
    TnParvilonUtils::DesconectarVNC(QStringLiteral("anydesk"), QString());
    QCOMPARE(answerer.shown, QStringList());
    QVERIFY(!QFile::exists(launcherDir() + QStringLiteral("pathanydesk.txt")));
}

void TestRemoteConnectors::chatRequestsReachTheRightConnector_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("allows"); // the user's answer, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("realCalls");
    QTest::addColumn<QStringList>("tightCalls");
    QTest::addColumn<QStringList>("scripts");
    QTest::addColumn<QString>("started");

    const QString notify =
        QStringLiteral("notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false);");
    const QString told = QStringLiteral("sendInteractionToAttendant(\"Cliente tentando conectar via VNC...\")");
    const QString refused = QStringLiteral("sendInteractionToAttendant(\"O cliente recusou o acesso remoto.\")");
    const QString name = QStringLiteral("ConnectRemoteAttendantListening");
    QTest::newRow("two fields: RealVNC, nothing told")
        << QStringList{name, "10.1.2.3:5500"} << true << true << QStringList{X11vncCall("10.1.2.3:5500")}
        << QStringList() << QStringList() << "real";
    QTest::newRow("two fields, refused: nothing runs, the page is told")
        << QStringList{name, "10.1.2.3:5500"} << false << true << QStringList() << QStringList() << QStringList{refused}
        << "";
    QTest::newRow("kind real: RealVNC, then the page is told")
        << QStringList{name, "10.1.2.3:5500", "real"} << true << true << QStringList{X11vncCall("10.1.2.3:5500")}
        << QStringList() << QStringList{notify, told} << "real";
    QTest::newRow("kind real, refused") << QStringList{name, "10.1.2.3:5500", "real"} << false << true << QStringList()
                                        << QStringList() << QStringList{refused} << "";
    QTest::newRow("kind real, bracketed IPv6")
        << QStringList{name, "[::1]:5500", "real"} << true << true << QStringList{X11vncCall("[::1]:5500")}
        << QStringList() << QStringList{notify, told} << "real";
    QTest::newRow("kind tight: TightVNC, nothing told")
        << QStringList{name, "10.0.0.5", "tight", "extra"} << true << true << QStringList()
        << QStringList{X11vncCall("10.0.0.5")} << QStringList() << "tight";
    QTest::newRow("kind tight, refused") << QStringList{name, "10.0.0.5", "tight"} << false << true << QStringList()
                                         << QStringList() << QStringList{refused} << "";
    QTest::newRow("kind Real names no connector, nothing asked")
        << QStringList{name, "10.0.0.5", "Real"} << true << false << QStringList() << QStringList() << QStringList()
        << "";
    QTest::newRow("name alone does nothing")
        << QStringList{name} << true << false << QStringList() << QStringList() << QStringList() << "";
    for (const auto& [what, address] : hostileAddresses())
        QTest::newRow(qPrintable(QStringLiteral("hostile, %1: refused before asking").arg(what)))
            << QStringList{name, address, "real"} << true << false << QStringList() << QStringList() << QStringList()
            << "";
}

void TestRemoteConnectors::chatRequestsReachTheRightConnector()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, allows);
    QFETCH(bool, asked);
    QFETCH(QStringList, realCalls);
    QFETCH(QStringList, tightCalls);
    QFETCH(QStringList, scripts);
    QFETCH(QString, started);
    // Both kinds run x11vnc here; each is found through its own cache file.
    X11vncOfBothKinds x11vnc;
    QVERIFY(x11vnc.Prepare());
    const FakeHelper& real = x11vnc.Real;
    const FakeHelper& tight = x11vnc.Tight;
    QStringList ran;
    QStringList questions;

    const QString kind = TnAssistenciaRemota::ConectarAtendente(
        fields, [&](const QString& script) { ran << script; },
        [&](const QString& question) {
            // Asked before anything runs.
            if (!real.calls().isEmpty() || !tight.calls().isEmpty())
                questions << QStringLiteral("asked too late");
            questions << question;
            return allows;
        });

    QStringList expectedReal, expectedTight;
    for (const QString& a : realCalls)
        expectedReal << real.call(a);
    for (const QString& a : tightCalls)
        expectedTight << tight.call(a);
    QCOMPARE(questions, asked ? QStringList{TnAssistenciaRemota::CPerguntaAcessoRemoto} : QStringList());
    QCOMPARE(real.calls(), expectedReal);
    QCOMPARE(tight.calls(), expectedTight);
    QCOMPARE(real.strayFiles(), QStringList());
    QCOMPARE(ran, scripts);
    QCOMPARE(kind, started);
}

void TestRemoteConnectors::chatEndsTheServerOfItsKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("real") << "real";
    QTest::newRow("tight") << "tight";
}

void TestRemoteConnectors::chatEndsTheServerOfItsKind()
{
    QFETCH(QString, kind);
    X11vncOfBothKinds x11vnc;
    QVERIFY(x11vnc.Prepare());
    const FakeHelper& real = x11vnc.Real;
    const FakeHelper& tight = x11vnc.Tight;
    TnAssistenciaRemota::EncerrarServidor(kind);
    QCOMPARE(real.calls(), kind == u"real" ? QStringList{real.call(kX11vncStop)} : QStringList());
    QCOMPARE(tight.calls(), kind == u"tight" ? QStringList{tight.call(kX11vncStop)} : QStringList());
}

void TestRemoteConnectors::chatDisconnectAlwaysAddressesRealVnc()
{
    X11vncOfBothKinds x11vnc;
    QVERIFY(x11vnc.Prepare());
    const FakeHelper& real = x11vnc.Real;
    const FakeHelper& tight = x11vnc.Tight;
    TnAssistenciaRemota::DesconectarAtendente();
    QCOMPARE(real.calls(), QStringList{real.call(kX11vncStop)});
    QCOMPARE(tight.calls(), QStringList());
}

void TestRemoteConnectors::scriptStringSurvivesAnyText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("accented text") << QStringLiteral(
        "Cliente solicitou conexão remota via AnyDesk. Endereço: 123 456 789");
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
