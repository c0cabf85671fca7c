// The launcher's data folder: the program's folder where it can be written, else the user's
// own data folder; and the message of a write that fails because of its folder.

#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <system_error>

namespace {

QString WithSeparator(const QString& AFolder) { return QDir::toNativeSeparators(AFolder) + QDir::separator(); }

void MakeFile(const QString& APath)
{
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

QString Reason(std::errc ACode) { return QString::fromLocal8Bit(std::make_error_code(ACode).message()); }

} // namespace

class TestPastaDados : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pastaDadosUsuario_data();
    void pastaDadosUsuario();
    void writableProgramFolderIsKept();
    void unwritableProgramFolderGivesTheUserFolderCreated();
    void choiceIsMadeOnceForTheRun();
    void mensagemFalhaGravacao_data();
    void mensagemFalhaGravacao();
    void failedWriteNamesTheFolder();

private:
    QTemporaryDir* FRoot = nullptr;
    QByteArray FHomeBefore, FXdgBefore;
};

void TestPastaDados::init()
{
    FRoot = new QTemporaryDir();
    QVERIFY(FRoot->isValid());
    FHomeBefore = qgetenv("HOME");
    FXdgBefore = qgetenv("XDG_DATA_HOME");
    QVERIFY(QDir().mkpath(FRoot->filePath(QStringLiteral("home"))));
    qputenv("HOME", QFile::encodeName(FRoot->filePath(QStringLiteral("home"))));
    qunsetenv("XDG_DATA_HOME");
}

void TestPastaDados::cleanup()
{
    qputenv("HOME", FHomeBefore);
    if (FXdgBefore.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", FXdgBefore);
    delete FRoot;
    FRoot = nullptr;
}

void TestPastaDados::pastaDadosUsuario_data()
{
    QTest::addColumn<QString>("xdg"); // "-" leaves it unset; "<raiz>" stands for the test's folder
    QTest::addColumn<QString>("expected"); // relative to the test's folder
    QTest::newRow("unset") << "-"
                           << "home/.local/share/Parvilon";
    QTest::newRow("empty") << ""
                           << "home/.local/share/Parvilon";
    QTest::newRow("relative, ignored") << "dados"
                                       << "home/.local/share/Parvilon";
    QTest::newRow("absolute") << "<raiz>/xdg"
                              << "xdg/Parvilon";
    QTest::newRow("absolute with a slash at the end") << "<raiz>/xdg/"
                                                      << "xdg/Parvilon";
}

void TestPastaDados::pastaDadosUsuario()
{
#ifdef _WIN32
    QSKIP("Windows takes LOCALAPPDATA");
#endif
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    if (xdg != u"-")
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.replace(QStringLiteral("<raiz>"), FRoot->path())));
    QCOMPARE(TnParvilonUtils::PegarPastaDadosUsuario(), WithSeparator(FRoot->filePath(expected)));
    // Only named: nothing is made until the choice falls on it.
    QVERIFY(!QFileInfo::exists(FRoot->filePath(expected)));
}

void TestPastaDados::writableProgramFolderIsKept()
{
    const QString programFolder = FRoot->filePath(QStringLiteral("programa"));
    QVERIFY(QDir().mkpath(programFolder));
    QCOMPARE(TnParvilonUtils::EscolherPastaDados(programFolder), WithSeparator(programFolder));
    QCOMPARE(TnParvilonUtils::EscolherPastaDados(WithSeparator(programFolder)), WithSeparator(programFolder));
    // The test of the folder leaves nothing behind, and the user's folder is not made.
    QCOMPARE(QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(FRoot->filePath(QStringLiteral("home/.local/share/Parvilon"))));
}

void TestPastaDados::unwritableProgramFolderGivesTheUserFolderCreated()
{
    // A folder below a plain file: no one can write there, not even the system's administrator.
    MakeFile(FRoot->filePath(QStringLiteral("arquivo")));
    const QString programFolder = FRoot->filePath(QStringLiteral("arquivo/bin"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(FRoot->filePath(QStringLiteral("xdg/fundo"))));
    const QString chosen = TnParvilonUtils::EscolherPastaDados(programFolder);
    QCOMPARE(chosen, WithSeparator(FRoot->filePath(QStringLiteral("xdg/fundo/Parvilon"))));
    QVERIFY(QFileInfo(chosen).isDir());
    // The working folders follow it.
    TnParvilonUtils::GravarArquivo(QStringLiteral("x"), chosen + QStringLiteral("pathvnc.txt"), false);
    QCOMPARE(QFileInfo(chosen + QStringLiteral("pathvnc.txt")).size(), 3);
}

void TestPastaDados::choiceIsMadeOnceForTheRun()
{
    const QString programFolder = nTextoOs::DeOs(os::executableDir());
    QCOMPARE(TnParvilonUtils::PegarPastaDados(), programFolder);
    QCOMPARE(TnParvilonUtils::PegarCriarPastaTemp(), programFolder + QStringLiteral("temp") + QDir::separator());
    // A later change of the environment does not move the files in the middle of a run.
    qputenv("XDG_DATA_HOME", QFile::encodeName(FRoot->filePath(QStringLiteral("outra"))));
    QCOMPARE(TnParvilonUtils::PegarPastaDados(), programFolder);
    QDir(programFolder + QStringLiteral("temp")).removeRecursively();
}

void TestPastaDados::mensagemFalhaGravacao_data()
{
    QTest::addColumn<QString>("file"); // relative to the test's folder
    QTest::addColumn<QString>("folder"); // the folder named, empty when none
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder below a plain file") << "arquivo/bin/temp/a.jpg"
                                               << "arquivo/bin/temp" << Reason(std::errc::not_a_directory);
    QTest::newRow("folder is a plain file") << "arquivo/a.jpg"
                                            << "arquivo" << Reason(std::errc::not_a_directory);
    QTest::newRow("missing folder") << "falta/temp/a.jpg"
                                    << "falta/temp" << Reason(std::errc::no_such_file_or_directory);
    QTest::newRow("writable folder: the file's own reason") << "a.jpg"
                                                            << ""
                                                            << "motivo do arquivo";
}

void TestPastaDados::mensagemFalhaGravacao()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    MakeFile(FRoot->filePath(QStringLiteral("arquivo")));
    const QString path = QDir::toNativeSeparators(FRoot->filePath(file));
    const QString message = TnParvilonUtils::MensagemFalhaGravacao(path, QStringLiteral("motivo do arquivo"));
    if (folder.isEmpty())
        QCOMPARE(message, QStringLiteral("Não foi possível gravar o arquivo \"%1\": motivo do arquivo").arg(path));
    else
        QCOMPARE(message,
                 QStringLiteral("Não foi possível gravar o arquivo \"%1\": não é possível gravar na pasta "
                                "\"%2\": %3")
                     .arg(path, QDir::toNativeSeparators(FRoot->filePath(folder)), reason));
    // Judging the folder makes nothing.
    QVERIFY(!QFileInfo::exists(FRoot->filePath(QStringLiteral("falta"))));
}

void TestPastaDados::failedWriteNamesTheFolder()
{
    MakeFile(FRoot->filePath(QStringLiteral("arquivo")));
    const QString folder = QDir::toNativeSeparators(FRoot->filePath(QStringLiteral("arquivo/temp")));
    const QString path = folder + QDir::separator() + QStringLiteral("logvnc.txt");
    try {
        TnParvilonUtils::GravarArquivo(QStringLiteral("x"), path, false);
        QFAIL("the write did not fail");
    } catch (const EParvilonError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("não é possível gravar na pasta \"%1\"").arg(folder)),
                 qPrintable(e.Message()));
    }
}

QTEST_GUILESS_MAIN(TestPastaDados)
#include "nPastaDados_test.moc"
