// The engine folder check that runs before Qt WebEngine sees the files, and the cookie store's
// link into the cookies folder.

#include "cef_engine_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

const QString RealEngine = QStringLiteral(PARVILON_ENGINE_DIR);

bool CopyFile(const QString& from, const QString& to) { return QFile::copy(QFileInfo(from).canonicalFilePath(), to); }

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class EngineFilesTest : public QObject {
    Q_OBJECT

private slots:
    void testCheck_data();
    void testCheck();
    void testCookieStoreLink();
    void testExistingCookieStoreStays();
};

void EngineFilesTest::testCheck_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("needsIcuData");
    QTest::addColumn<QString>("problem");

    QTest::newRow("complete folder") << "" << false << "";
    QTest::newRow("empty folder") << "everything" << false << "QtWebEngineProcess";
    QTest::newRow("helper missing") << "helper" << false << "QtWebEngineProcess";
    QTest::newRow("helper not executable") << "helper mode" << false << "QtWebEngineProcess";
    QTest::newRow("resource pack missing") << "pack" << false << "ausente";
    QTest::newRow("resource pack empty") << "pack empty" << false << "danificado";
    QTest::newRow("resource pack of another format") << "pack header" << false << "danificado";
    QTest::newRow("locale pack missing") << "locale" << false << "en-US.pak";
    QTest::newRow("locale pack damaged") << "locale header" << false << "danificado";
    // An engine on its own ICU needs its data file; one on the system's ICU has none.
    QTest::newRow("ICU data present") << "icu data" << true << "";
    QTest::newRow("ICU data missing") << "" << true << "ausente: ";
    QTest::newRow("ICU data empty") << "icu empty" << true << "danificado: ";
    QTest::newRow("ICU data a folder") << "icu folder" << true << "ausente: ";
    QTest::newRow("ICU data not needed") << "" << false << "";
}

void EngineFilesTest::testCheck()
{
    QFETCH(QString, damage);
    QFETCH(bool, needsIcuData);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString engine = dir.path() + QStringLiteral("/engine_chrome/");
    QVERIFY(QDir().mkpath(engine + QStringLiteral("locales")));
    const QString helper = engine + QStringLiteral("QtWebEngineProcess");
    const QString pack = engine + QStringLiteral("qtwebengine_resources.pak");
    const QString locale = engine + QStringLiteral("locales/en-US.pak");
    const QString icuData = engine + QStringLiteral("icudtl.dat");
    if (damage != QLatin1String("everything")) {
        QVERIFY(CopyFile(RealEngine + QStringLiteral("/QtWebEngineProcess"), helper));
        QVERIFY(CopyFile(RealEngine + QStringLiteral("/qtwebengine_resources.pak"), pack));
        QVERIFY(CopyFile(RealEngine + QStringLiteral("/locales/en-US.pak"), locale));
    }
    if (damage == QLatin1String("helper"))
        QVERIFY(QFile::remove(helper));
    if (damage == QLatin1String("helper mode"))
        QVERIFY(QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner));
    if (damage == QLatin1String("pack"))
        QVERIFY(QFile::remove(pack));
    if (damage == QLatin1String("pack empty"))
        QVERIFY(WriteFile(pack, QByteArray()));
    if (damage == QLatin1String("pack header"))
        QVERIFY(WriteFile(pack, QByteArray("\x04\x00\x00\x00 old format", 15)));
    if (damage == QLatin1String("locale"))
        QVERIFY(QFile::remove(locale));
    if (damage == QLatin1String("locale header"))
        QVERIFY(WriteFile(locale, QByteArray("garbage")));
    if (damage == QLatin1String("icu data"))
        QVERIFY(WriteFile(icuData, QByteArray(64, '\x7f')));
    if (damage == QLatin1String("icu empty"))
        QVERIFY(WriteFile(icuData, QByteArray()));
    if (damage == QLatin1String("icu folder"))
        QVERIFY(QDir().mkpath(icuData));

    const TCefEngineFiles files = CheckEngineFiles(engine, engine, engine + QStringLiteral("locales"), needsIcuData);
    if (problem.isEmpty()) {
        QVERIFY2(files.Problem.isEmpty(), qPrintable(files.Problem));
        QCOMPARE(QFileInfo(files.HelperPath).absoluteFilePath(), QFileInfo(helper).absoluteFilePath());
    } else {
        QVERIFY2(files.Problem.contains(problem), qPrintable(files.Problem));
        if (damage.startsWith(QLatin1String("icu")) || damage.isEmpty())
            QVERIFY2(files.Problem.contains(QLatin1String("icudtl.dat")), qPrintable(files.Problem));
    }
}

void EngineFilesTest::testCookieStoreLink()
{
    QTemporaryDir dir;
    const QString userData = dir.filePath(QStringLiteral("User Data"));
    const QString cookies = dir.filePath(QStringLiteral("cookies"));
    QVERIFY(QDir().mkpath(userData));
    QVERIFY(QDir().mkpath(cookies));

    LinkCookieStore(userData, cookies);
    const QFileInfo store(userData + QStringLiteral("/Cookies"));
    QVERIFY(store.isSymLink());
    // Relative, so that the program folder may move.
    QCOMPARE(QFile::symLinkTarget(store.filePath()),
             QFileInfo(cookies + QStringLiteral("/Cookies")).absoluteFilePath());
    QVERIFY(std::filesystem::read_symlink(store.filePath().toStdString()).is_relative());

    // Written through the link, the file lands in the cookies folder.
    QVERIFY(WriteFile(store.filePath(), "sqlite"));
    QVERIFY(QFileInfo(cookies + QStringLiteral("/Cookies")).isFile());

    const QString moved = dir.filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(moved));
    QVERIFY(QDir().rename(userData, moved + QStringLiteral("/User Data")));
    QVERIFY(QDir().rename(cookies, moved + QStringLiteral("/cookies")));
    QFile movedStore(moved + QStringLiteral("/User Data/Cookies"));
    QVERIFY(movedStore.open(QIODevice::ReadOnly));
    QCOMPARE(movedStore.readAll(), QByteArray("sqlite"));
}

void EngineFilesTest::testExistingCookieStoreStays()
{
    QTemporaryDir dir;
    const QString userData = dir.filePath(QStringLiteral("User Data"));
    QVERIFY(QDir().mkpath(userData));
    QVERIFY(WriteFile(userData + QStringLiteral("/Cookies"), "earlier cookies"));

    LinkCookieStore(userData, dir.filePath(QStringLiteral("cookies")));
    QFile store(userData + QStringLiteral("/Cookies"));
    QVERIFY(!QFileInfo(store.fileName()).isSymLink());
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll(), QByteArray("earlier cookies"));
}

QTEST_GUILESS_MAIN(EngineFilesTest)
#include "engine_files_test.moc"
