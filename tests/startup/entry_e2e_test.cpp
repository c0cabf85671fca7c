// The real executable: with a missing, empty or damaged engine_chrome/, the runtime's own
// message box answered like a person would, then a clean exit with code 0 and no other window;
// an error that escapes the dispatch: its box, then exit code 1.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString RealEngine = QStringLiteral(PARVILON_ENGINE_DIR);

QStringList Xdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(10000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList WindowsNamed(const QString& pattern)
{
    return Xdotool({QStringLiteral("search"), QStringLiteral("--name"), pattern});
}

// A program folder of its own: a copy of the executable and the engine files linked beside it.
bool PrepareProgramFolder(const QString& folder, bool withEngine)
{
    if (!QFile::copy(QStringLiteral(PARVILON_APP), folder + QStringLiteral("/PParvilonApp")))
        return false;
    if (!withEngine)
        return true;
    const QString engine = folder + QStringLiteral("/engine_chrome");
    if (!QDir().mkpath(engine + QStringLiteral("/locales")))
        return false;
    for (const QString& sub : {QString(), QStringLiteral("/locales")}) {
        const QDir source(RealEngine + sub);
        for (const QFileInfo& file : source.entryInfoList(QDir::Files))
            if (!QFile::link(file.canonicalFilePath(), engine + sub + QLatin1Char('/') + file.fileName()))
                return false;
    }
    return true;
}

} // namespace

class EntryE2ETest : public QObject {
    Q_OBJECT

private slots:
    void testBrokenEngineFolder_data();
    void testBrokenEngineFolder();
    void testErrorEscapingDispatch();
};

void EntryE2ETest::testBrokenEngineFolder_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("no engine folder") << "no folder";
    QTest::newRow("empty engine folder") << "empty";
    QTest::newRow("damaged resource pack") << "pack";
    QTest::newRow("helper process missing") << "helper";
}

void EntryE2ETest::testBrokenEngineFolder()
{
    QFETCH(QString, damage);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(PrepareProgramFolder(folder.path(), damage != QLatin1String("no folder")));
    const QString engine = folder.path() + QStringLiteral("/engine_chrome");
    if (damage == QLatin1String("empty"))
        QVERIFY(QDir(engine).removeRecursively() && QDir().mkpath(engine));
    if (damage == QLatin1String("pack")) {
        const QString pack = engine + QStringLiteral("/qtwebengine_resources.pak");
        QVERIFY(QFile::remove(pack));
        QFile damaged(pack);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("this is no resource pack");
    }
    if (damage == QLatin1String("helper"))
        QVERIFY(QFile::remove(engine + QStringLiteral("/QtWebEngineProcess")));

    QProcess app;
    app.setWorkingDirectory(folder.path());
    app.start(folder.path() + QStringLiteral("/PParvilonApp"),
              {QStringLiteral("-Url"), QStringLiteral("127.0.0.1:9"), QStringLiteral("-IDAplicativo"),
               QStringLiteral("1"), QStringLiteral("-Name"), QStringLiteral("Ana"), QStringLiteral("-Email"),
               QStringLiteral("ana@example.com"), QStringLiteral("-OrganizationCodeReference"), QStringLiteral("7")});
    QVERIFY(app.waitForStarted());
    const auto stop = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    });

    QStringList box;
    QVERIFY2(QTest::qWaitFor([&] { return !(box = WindowsNamed(QStringLiteral("^Chromium$"))).isEmpty(); }, 30000),
             "the runtime's message box did not show");
    QCOMPARE(app.state(), QProcess::Running);
    QVERIFY(WindowsNamed(QStringLiteral("^Parvilon - Atendimento$")).isEmpty());

    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box.first()});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(app.waitForFinished(30000), "the program did not end after the message");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(engine + QStringLiteral("/cache")));
}

void EntryE2ETest::testErrorEscapingDispatch()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(PrepareProgramFolder(folder.path(), true));

    // A service launch without its required keys: the kind's notice, then "Operação inválida"
    // leaves the dispatch.
    QProcess app;
    app.setWorkingDirectory(folder.path());
    app.start(folder.path() + QStringLiteral("/PParvilonApp"),
              {QStringLiteral("-servico_tipo"), QStringLiteral("novo"), QStringLiteral("-Url"),
               QStringLiteral("127.0.0.1:9")});
    QVERIFY(app.waitForStarted());
    const auto stop = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    });

    QStringList answered;
    for (int box = 0; box < 2; ++box) {
        QStringList shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral("^PParvilonApp$")});
                         for (const QString& id : answered)
                             shown.removeAll(id);
                         return !shown.isEmpty();
                     },
                     30000),
                 "a message box did not show");
        answered << shown.first();
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shown.first()});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
    QVERIFY2(app.waitForFinished(30000), "the program did not end after the error box");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 1);
}

QTEST_GUILESS_MAIN(EntryE2ETest)
#include "entry_e2e_test.moc"
