// The real executable: with a missing, empty or damaged engine_chrome/, the runtime's own
// message box answered like a person would, then a clean exit with code 0 and no other window;
// an error that escapes the dispatch: its box, then exit code 1.

#include "launcher_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using launcher::Launcher;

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

    Launcher app;
    const QString engine = app.EngineFolder();
    if (damage == QLatin1String("no folder"))
        QVERIFY(QDir(engine).removeRecursively());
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

    app.Start({QStringLiteral("-Url"), QStringLiteral("127.0.0.1:9"), QStringLiteral("-IDAplicativo"),
               QStringLiteral("1"), QStringLiteral("-Name"), QStringLiteral("Ana"), QStringLiteral("-Email"),
               QStringLiteral("ana@example.com"), QStringLiteral("-OrganizationCodeReference"), QStringLiteral("7")});

    const QString box = app.WaitForWindow(QStringLiteral("Chromium"));
    QVERIFY2(!box.isEmpty(), "the runtime's message box did not show");
    QVERIFY(app.Running());
    QVERIFY(launcher::AnyWindowsTitled(QStringLiteral("Parvilon - Atendimento")).isEmpty());

    launcher::PressKey(box, QStringLiteral("Return"));
    QCOMPARE(app.WaitForExit(30000), 0);
    QVERIFY(!QFileInfo::exists(engine + QStringLiteral("/cache")));
}

void EntryE2ETest::testErrorEscapingDispatch()
{
    // A service launch without its required keys: the kind's notice, then "Operação inválida"
    // leaves the dispatch.
    Launcher app;
    app.Start({QStringLiteral("-servico_tipo"), QStringLiteral("novo"), QStringLiteral("-Url"),
               QStringLiteral("127.0.0.1:9")});

    QStringList answered;
    for (int i = 0; i < 2; ++i) {
        const QString box = app.WaitForWindow(QStringLiteral("PParvilonApp"), answered);
        QVERIFY2(!box.isEmpty(), "a message box did not show");
        answered << box;
        launcher::PressKey(box, QStringLiteral("Return"));
    }
    QCOMPARE(app.WaitForExit(30000), 1);
}

QTEST_GUILESS_MAIN(EntryE2ETest)
#include "entry_e2e_test.moc"
