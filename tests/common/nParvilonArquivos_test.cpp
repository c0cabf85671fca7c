// Working folders, whole-file text reading and writing, folder deletion and the action log,
// byte for byte. The test runs from a program folder of its own (see CMakeLists.txt).

#include "nArquivoTexto_U.h"
#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/mount.h>

namespace {

QString ProgramFolder() { return nTextoOs::DeOs(os::executableDir()); }

QByteArray ReadBytes(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void WriteBytes(const QString& APath, const QByteArray& ABytes)
{
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(ABytes), ABytes.size());
}

QByteArray Utf16(const QString& AText, bool ABigEndian)
{
    QByteArray b;
    for (QChar c : AText) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        b += ABigEndian ? high : low;
        b += ABigEndian ? low : high;
    }
    return b;
}

const QByteArray Bom8("\xEF\xBB\xBF");
const QByteArray BomLE("\xFF\xFE");
const QByteArray BomBE("\xFE\xFF");
const QByteArray Absent; // a null array: no file before the call

} // namespace

class TestArquivos : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pegarDirTemp();
    void pegarCriarPastaTemp();
    void pegarCriarDiretorio_data();
    void pegarCriarDiretorio();
    void gravarArquivo_data();
    void gravarArquivo();
    void writeThenAppendGivesSixBytes();
    void appendAddsOnlyTheLineToAFileInItsOwnForm_data();
    void appendAddsOnlyTheLineToAFileInItsOwnForm();
    void fullDiskSaysSoAndKeepsTheFile_data();
    void fullDiskSaysSoAndKeepsTheFile();
    void rewriteReplacesTheOldFileWhole();
    void gravarArquivoErrors_data();
    void gravarArquivoErrors();
    void unreadableFileRaisesAndStays_data();
    void unreadableFileRaisesAndStays();
    void readOnlyFileIsNotReplaced_data();
    void readOnlyFileIsNotReplaced();
    void pegarConteudoArquivo_data();
    void pegarConteudoArquivo();
    void pegarConteudoArquivoMissingFileRaises();
    void deleteFolder();
    void logSwitchedOff();
    void logLines_data();
    void logLines();
    void logSwitchIsTestedOnEveryCall();
    void logWithoutTempFolderRaises();
    void logIsNeverWrittenThroughALink_data();
    void logIsNeverWrittenThroughALink();
    void logIsCreatedForTheUserOnly_data();
    void logIsCreatedForTheUserOnly();
    void screenshotFolderAndFileAreTheUsersAndNeverLinked_data();
    void screenshotFolderAndFileAreTheUsersAndNeverLinked();
    void emptyAddressHandOffIsStillLogged();
    void logMasksAccessTokens_data();
    void logMasksAccessTokens();

private:
    QTemporaryDir FFolder;
    QString FPreviousFolder;
    QString PathOf(const QString& AName) const { return FFolder.filePath(AName); }
    void ClearProgramFolder();
};

void TestArquivos::ClearProgramFolder()
{
    const QString folder = ProgramFolder();
    for (const char* name : {"temp", "logar_Parvilon", "t_dirs", "a"}) {
        QFileInfo info(folder + name);
        // A link goes as the link, never what it points to.
        if (info.isSymLink())
            QFile::remove(info.filePath());
        else if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else if (info.exists())
            QFile::remove(info.filePath());
    }
}

void TestArquivos::init()
{
    ClearProgramFolder();
    TnParserParameters::SetarLinhaDeComando("p");
    FPreviousFolder = QDir::currentPath();
    QVERIFY(FFolder.isValid());
}

void TestArquivos::cleanup()
{
    QDir::setCurrent(FPreviousFolder);
    ClearProgramFolder();
    QDir(FFolder.path()).removeRecursively();
    QDir().mkpath(FFolder.path());
}

void TestArquivos::pegarDirTemp()
{
    QVERIFY(QDir::setCurrent(FFolder.path()));
    QCOMPARE(TnParvilonUtils::PegarDirTemp(), QString("temp"));
    QVERIFY(QDir(FFolder.path()).isEmpty());
    QVERIFY(!QFileInfo::exists(ProgramFolder() + "temp"));
}

void TestArquivos::pegarCriarPastaTemp()
{
    const QString expected = ProgramFolder() + "temp/";
    QCOMPARE(TnParvilonUtils::PegarCriarPastaTemp(), expected);
    QVERIFY(QFileInfo(expected).isDir());
    QCOMPARE(TnParvilonUtils::PegarCriarPastaTemp(), expected);
}

void TestArquivos::pegarCriarDiretorio_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("folders");

    QTest::newRow("screenshots folder created level by level")
        << R"(temp\Parvilon_screenshots\)"
        << "/temp/Parvilon_screenshots/" << QStringList{"temp", "temp/Parvilon_screenshots"};
    QTest::newRow("empty text creates nothing") << ""
                                                << "/" << QStringList{};
    QTest::newRow("blanks-only segment skipped, blank-padded one kept as given")
        << "t_dirs\\  \\ x \\"
        << "/t_dirs/ x /" << QStringList{"t_dirs", "t_dirs/ x "};
    QTest::newRow("leading, doubled and trailing separators add nothing")
        << R"(\t_dirs\\b\)"
        << "/t_dirs/b/" << QStringList{"t_dirs", "t_dirs/b"};
    QTest::newRow("forward slashes separate too") << "t_dirs/c"
                                                  << "/t_dirs/c/" << QStringList{"t_dirs", "t_dirs/c"};
}

void TestArquivos::pegarCriarDiretorio()
{
    QFETCH(QString, dir);
    QFETCH(QString, suffix);
    QFETCH(QStringList, folders);
    const QStringList before = QDir(ProgramFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(TnParvilonUtils::PegarCriarDiretorio(dir), ProgramFolder() + suffix);
    for (const QString& folder : folders)
        QVERIFY2(QFileInfo(ProgramFolder() + folder).isDir(), qPrintable(folder));
    if (folders.isEmpty())
        QCOMPARE(QDir(ProgramFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestArquivos::gravarArquivo_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("empty text writes zero bytes") << Absent << "" << false << QByteArray("");
    QTest::newRow("LF becomes CR LF") << Absent << "a\nb" << false << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR and a final break") << Absent << "a\rb\r\n" << false << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty lines kept") << Absent << "\n\na" << false << QByteArray("\r\n\r\na\r\n");
    QTest::newRow("new file in the ANSI code page, '?' for what it cannot hold")
        << Absent << QString("é€Ł") << false << QByteArray("\xE9\x80?\r\n");
    QTest::newRow("append on a missing file is a plain write") << Absent << "x\ny" << true << QByteArray("x\r\ny\r\n");
    QTest::newRow("append an empty line") << QByteArray("a\r\n") << "" << true << QByteArray("a\r\n\r\n");
    QTest::newRow("appended line keeps its inner breaks")
        << QByteArray("a\r\n") << "x\ny" << true << QByteArray("a\r\nx\ny\r\n");
    QTest::newRow("append to LF lines rewrites them with CR LF")
        << QByteArray("a\nb") << "c" << true << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("append to an empty file") << QByteArray("") << "c" << true << QByteArray("c\r\n");
    QTest::newRow("write over an existing file replaces it")
        << QByteArray("old\r\nlines\r\n") << "new" << false << QByteArray("new\r\n");
    QTest::newRow("write over a UTF-8 file gives ANSI without mark") << Bom8 + "x\r\n"
                                                                     << QString("é") << false << QByteArray("\xE9\r\n");
    QTest::newRow("UTF-8 mark kept on append")
        << Bom8 + QString("á\r\n").toUtf8() << QString("é") << true << Bom8 + QString("á\r\né\r\n").toUtf8();
    QTest::newRow("UTF-8 mark kept when lines are rewritten")
        << Bom8 + QString("á\n").toUtf8() << QString("Ł") << true << Bom8 + QString("á\r\nŁ\r\n").toUtf8();
    QTest::newRow("UTF-8 mark alone") << Bom8 << "x" << true << Bom8 + "x\r\n";
    QTest::newRow("a mark inside UTF-8 text kept") << Bom8 + Bom8 + "a"
                                                   << "x" << true << Bom8 + Bom8 + "a\r\nx\r\n";
    QTest::newRow("UTF-16 LE mark kept") << BomLE + Utf16("a\r\n", false) << QString("ç") << true
                                         << BomLE + Utf16("a\r\nç\r\n", false);
    QTest::newRow("UTF-16 BE mark kept, lone LF rewritten")
        << BomBE + Utf16("a\nb", true) << QString("Ω") << true << BomBE + Utf16("a\r\nb\r\nΩ\r\n", true);
}

void TestArquivos::gravarArquivo()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, content);
    QFETCH(bool, append);
    QFETCH(QByteArray, after);
    const QString path = PathOf("f.txt");
    if (!before.isNull())
        WriteBytes(path, before);
    TnParvilonUtils::GravarArquivo(content, path, append);
    QCOMPARE(ReadBytes(path), after);
    QCOMPARE(QDir(FFolder.path()).entryList(QDir::Files), QStringList{"f.txt"});
}

void TestArquivos::writeThenAppendGivesSixBytes()
{
    const QString path = PathOf("g.txt");
    TnParvilonUtils::GravarArquivo("a", path, false);
    TnParvilonUtils::GravarArquivo("b", path, true);
    QCOMPARE(ReadBytes(path), QByteArray("a\r\nb\r\n"));
}

void TestArquivos::appendAddsOnlyTheLineToAFileInItsOwnForm_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("appendOnly");

    QTest::newRow("ANSI lines with CR LF") << QByteArray("a\r\n\xE9\r\n") << true;
    QTest::newRow("empty file") << QByteArray("") << true;
    QTest::newRow("UTF-8 with mark") << Bom8 + QString("á\r\n").toUtf8() << true;
    QTest::newRow("UTF-16 LE with mark") << BomLE + Utf16("a\r\n", false) << true;
    QTest::newRow("last line without break") << QByteArray("a\r\nb") << false;
    QTest::newRow("a lone LF") << QByteArray("a\nb\r\n") << false;
    QTest::newRow("a lone CR") << QByteArray("a\rb\r\n") << false;
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\n") << false;
    const QByteArray longLines =
        QByteArray("15/02/2023 14:03:07 - AbrirUrlNoBrowser http://h/\xE7\xE3o\r\n").repeated(5);
    QTest::newRow("long ANSI lines with accents") << longLines << true;
    QTest::newRow("a lone LF far into the file") << longLines + "x\n" + longLines << false;
    QTest::newRow("a lone CR far into the file") << longLines + "x\ry\r\n" + longLines << false;
    QTest::newRow("bytes the code page leaves undefined, far into the file")
        << longLines + "\x81\x8D\x8F\x90\x9D\r\n" + longLines << true;
    QTest::newRow("a lone LF among accented letters") << longLines + "\xE7\xE3\n\xE9\r\n" + longLines << false;
    QTest::newRow("invalid UTF-8 after its mark") << Bom8 + QByteArray("\xC3(\r\n") << false;
    QTest::newRow("odd byte count in UTF-16") << BomLE + QByteArray("a\0\r\0\n\0b", 7) << false;
    QTest::newRow("LF lines in UTF-16 BE") << BomBE + Utf16("a\nbb\nccc\n", true) << false;
    QTest::newRow("LF lines in UTF-16 LE with a pair")
        << BomLE + Utf16(QString::fromUtf8("a\n\xF0\x9F\x98\x80\nb"), false) << false;
    QTest::newRow("LF lines in UTF-8 with accents") << Bom8 + QString("ação\né\n\nfim\n").toUtf8() << false;
    QTest::newRow("CR LF split by nothing but LF ends") << QByteArray("a\r\nb\nc\r\nd\re\n") << false;
    QTest::newRow("one long line without any break") << QByteArray(300, 'x') << false;
}

// Both ways must leave the very bytes the full rewrite gives; a second link to the file shows
// which way was taken (an append is seen through it, a replaced file is not).
void TestArquivos::appendAddsOnlyTheLineToAFileInItsOwnForm()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, appendOnly);
    const QString path = PathOf("log.txt");
    const QString hardLink = PathOf("vista.txt");
    WriteBytes(path, before);
    std::filesystem::create_hard_link(path.toStdString(), hardLink.toStdString());

    TnTextoLido decoded = TnArquivoTexto::Decodificar(before);
    decoded.Linhas.append(QString("linha nova ç"));
    const QByteArray rewritten = TnArquivoTexto::Codificar(decoded.Linhas, decoded.Codificacao);

    QCOMPARE(TnArquivoTexto::EhCanonico(before), appendOnly);
    TnParvilonUtils::GravarArquivo("linha nova ç", path, true);
    QCOMPARE(ReadBytes(path), rewritten);
    QCOMPARE(ReadBytes(hardLink), appendOnly ? rewritten : before);
    // Rewritten once into the form that later lines are only appended to.
    QVERIFY(TnArquivoTexto::EhCanonico(ReadBytes(path)));

    // A big file is rewritten piece by piece: pieces of any size give the same bytes.
    for (const qsizetype chunk : {1, 2, 3, 7, 64}) {
        TnArquivoTexto::SetTamanhoParteParaTestes(chunk);
        QVERIFY(QFile::remove(path));
        WriteBytes(path, before);
        TnParvilonUtils::GravarArquivo("linha nova ç", path, true);
        TnArquivoTexto::SetTamanhoParteParaTestes(1 << 20);
        QVERIFY2(ReadBytes(path) == rewritten, qPrintable(QString("pieces of %1 bytes").arg(chunk)));
    }
}

void TestArquivos::fullDiskSaysSoAndKeepsTheFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("append");
    QTest::newRow("new content") << QByteArray("antigo\r\n") << false;
    QTest::newRow("a line appended to a log in its own form") << QByteArray("antigo\r\n") << true;
    QTest::newRow("a log in another form rewritten") << QByteArray("antigo\nlinha\n") << true;
}

// On a small file system of its own, filled up: the system's own text, and the file as it was.
void TestArquivos::fullDiskSaysSoAndKeepsTheFile()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, append);
    const QString disk = PathOf("disco");
    QVERIFY(QDir().mkpath(disk));
    if (::mount("tmpfs", disk.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("a tmpfs cannot be mounted here");
    const auto unmount = qScopeGuard([&] { ::umount2(disk.toLocal8Bit().constData(), MNT_DETACH); });
    const QString path = disk + "/log.txt";
    WriteBytes(path, before);
    QFile filler(disk + "/cheio");
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(4096, 'z')) == 4096) { }
    filler.close();

    const QString line = QString(append ? 40000 : 200000, u'x');
    try {
        TnParvilonUtils::GravarArquivo(line, path, append);
        QFAIL("no error raised");
    } catch (const EParvilonError& error) {
        const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
        QVERIFY2(error.Message().contains(noSpace), qPrintable(error.Message()));
        QVERIFY2(error.Message().contains(path), qPrintable(error.Message()));
    }
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(QDir(disk).entryList(QDir::Files), (QStringList{"cheio", "log.txt"}));
}

void TestArquivos::rewriteReplacesTheOldFileWhole()
{
    const QString path = PathOf("cache.txt");
    WriteBytes(path, "C:\\old\\path\r\n");
    const QString hardLink = PathOf("vista.txt");
    std::filesystem::create_hard_link(path.toStdString(), hardLink.toStdString());
    TnParvilonUtils::GravarArquivo("C:\\new\\path", path, false);
    QCOMPARE(ReadBytes(path), QByteArray("C:\\new\\path\r\n"));
    // The old file was never truncated: the new content went to a file of its own.
    QCOMPARE(ReadBytes(hardLink), QByteArray("C:\\old\\path\r\n"));
    QCOMPARE(QDir(FFolder.path()).entryList(QDir::Files), (QStringList{"cache.txt", "vista.txt"}));
}

void TestArquivos::gravarArquivoErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("append");

    QTest::newRow("missing folder") << "missing/f.txt" << false;
    QTest::newRow("missing folder, appending") << "missing/f.txt" << true;
    QTest::newRow("a folder in the file's place") << "pasta" << false;
    QTest::newRow("a folder in the file's place, appending") << "pasta" << true;
}

void TestArquivos::gravarArquivoErrors()
{
    QFETCH(QString, name);
    QFETCH(bool, append);
    QVERIFY(QDir(FFolder.path()).mkdir("pasta"));
    const QString path = PathOf(name);
    try {
        TnParvilonUtils::GravarArquivo("x", path, append);
        QFAIL("no error raised");
    } catch (const EParvilonError& error) {
        QVERIFY2(error.Message().contains(path), qPrintable(error.Message()));
    }
    QVERIFY(QFileInfo(PathOf("pasta")).isDir());
}

void TestArquivos::unreadableFileRaisesAndStays_data()
{
    QTest::addColumn<bool>("append"); // else read with PegarConteudoArquivo

    QTest::newRow("appending") << true;
    QTest::newRow("reading") << false;
}

void TestArquivos::unreadableFileRaisesAndStays()
{
    // A file that exists and that the system refuses to read, even to root: the memory of a
    // process reads as an input/output error at its start.
    QFETCH(bool, append);
    const QString path = PathOf("ilegivel.txt");
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    QVERIFY(os::fileExists(nTextoOs::ParaOs(path)));
    try {
        if (append)
            TnParvilonUtils::GravarArquivo("b", path, true);
        else
            TnParvilonUtils::PegarConteudoArquivo(path);
        QFAIL("no error raised");
    } catch (const EParvilonError& error) {
        QVERIFY2(error.Message().startsWith(QStringLiteral("Não foi possível ler o arquivo \"%1\": ").arg(path)),
                 qPrintable(error.Message()));
    }
    QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/proc/self/mem"));
}

void TestArquivos::readOnlyFileIsNotReplaced_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("append");
    QTest::newRow("write") << QByteArray("a\r\n") << false;
    QTest::newRow("append in place") << QByteArray("a\r\n") << true;
    QTest::newRow("append by rewriting") << QByteArray("a\n") << true;
}

void TestArquivos::readOnlyFileIsNotReplaced()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, append);
    if (os::runningAsRoot())
        QSKIP("root may write any file");
    const QString path = PathOf("ro.txt");
    WriteBytes(path, before);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    QVERIFY_THROWS_EXCEPTION(EParvilonError, TnParvilonUtils::GravarArquivo("b", path, append));
    QCOMPARE(ReadBytes(path), before);
}

void TestArquivos::pegarConteudoArquivo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("LF lines and no final break") << QByteArray("a\nb") << "a\r\nb\r\n";
    QTest::newRow("empty file") << QByteArray("") << "";
    QTest::newRow("CR, CR LF and LF all end a line") << QByteArray("a\rb\r\nc\n\n") << "a\r\nb\r\nc\r\n\r\n";
    QTest::newRow("ANSI code page") << QByteArray("\xE9\x80") << QString("é€\r\n");
    QTest::newRow("UTF-8 mark") << Bom8 + QString("é\r\n").toUtf8() << QString("é\r\n");
    QTest::newRow("a second UTF-8 mark is text") << Bom8 + Bom8 + "a" << QChar(0xFEFF) + QString("a\r\n");
    QTest::newRow("UTF-8 bytes without a mark are ANSI") << QString("é").toUtf8() << QString("Ã©\r\n");
    QTest::newRow("UTF-16 LE mark") << BomLE + Utf16("Ωa\n", false) << QString("Ωa\r\n");
    QTest::newRow("UTF-16 BE mark") << BomBE + Utf16("Ωa", true) << QString("Ωa\r\n");
}

void TestArquivos::pegarConteudoArquivo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = PathOf("r.txt");
    WriteBytes(path, bytes);
    QCOMPARE(TnParvilonUtils::PegarConteudoArquivo(path), text);
}

void TestArquivos::pegarConteudoArquivoMissingFileRaises()
{
    const QString path = PathOf("nada.txt");
    try {
        TnParvilonUtils::PegarConteudoArquivo(path);
        QFAIL("no error raised");
    } catch (const EParvilonError& error) {
        QVERIFY2(error.Message().contains(path), qPrintable(error.Message()));
    }
}

void TestArquivos::deleteFolder()
{
    TnParvilonUtils::DeleteFolder(PathOf("nao_existe/"));
    QVERIFY(!QFileInfo::exists(PathOf("nao_existe")));

    const QString tree = TnParvilonUtils::PegarCriarDiretorio(R"(temp\Parvilon_screenshots\)");
    QVERIFY(QDir().mkpath(tree + "sub"));
    WriteBytes(tree + "sub/ScreenShot_1.jpg", "jpg");
    WriteBytes(tree + "ro.txt", "x");
    QVERIFY(QFile::setPermissions(tree + "ro.txt", QFileDevice::ReadOwner | QFileDevice::ReadUser));
    TnParvilonUtils::DeleteFolder(tree);
    QVERIFY(!QFileInfo::exists(ProgramFolder() + "temp/Parvilon_screenshots"));
    QVERIFY(QFileInfo(ProgramFolder() + "temp").isDir());
}

void TestArquivos::logSwitchedOff()
{
    // No switch file and no "temp" here: nothing is touched and nothing is raised.
    QVERIFY(QDir::setCurrent(FFolder.path()));
    TnParvilonUtils::LogarAcoesParvilon("AbrirUrlNoBrowser http://x");
    QVERIFY(QDir(FFolder.path()).isEmpty());

    // A folder of the switch's name does not count.
    QVERIFY(QDir(ProgramFolder()).mkdir("logar_Parvilon"));
    QVERIFY(QDir(FFolder.path()).mkdir("temp"));
    TnParvilonUtils::LogarAcoesParvilon("AbrirUrlNoBrowser http://x");
    QVERIFY(QDir(PathOf("temp")).isEmpty());
}

void TestArquivos::logLines_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QByteArray>("prefix");

    QTest::newRow("Brazilian settings") << "pt_BR" << QByteArray("05/03/2023 09:04:07 - ");
    QTest::newRow("dot as date separator") << "de_DE" << QByteArray("05.03.2023 09:04:07 - ");
    QTest::newRow("dot as time separator too") << "fi_FI" << QByteArray("05.03.2023 09.04.07 - ");
    QTest::newRow("a format without separator mark keeps / and :") << "C" << QByteArray("05/03/2023 09:04:07 - ");
}

void TestArquivos::logLines()
{
    QFETCH(QString, local);
    QFETCH(QByteArray, prefix);
    WriteBytes(ProgramFolder() + "logar_Parvilon", "");
    QVERIFY(QDir(FFolder.path()).mkdir("temp"));
    QVERIFY(QDir::setCurrent(FFolder.path()));
    const QDateTime moment(QDate(2023, 3, 5), QTime(9, 4, 7));
    TnParvilonUtils::LogarAcoesParvilon("AbrirUrlNoBrowser http://h/á", moment, QLocale(local));
    TnParvilonUtils::LogarAcoesParvilon("", moment, QLocale(local));
    QCOMPARE(ReadBytes(PathOf("temp/ParvilonLog.txt")),
             prefix + "AbrirUrlNoBrowser http://h/\xE1\r\n" + prefix + "\r\n");
}

void TestArquivos::logSwitchIsTestedOnEveryCall()
{
    QVERIFY(QDir(FFolder.path()).mkdir("temp"));
    QVERIFY(QDir::setCurrent(FFolder.path()));
    const QString log = PathOf("temp/ParvilonLog.txt");
    TnParvilonUtils::LogarAcoesParvilon("um");
    QVERIFY(!QFileInfo::exists(log));
    WriteBytes(ProgramFolder() + "logar_Parvilon", "");
    TnParvilonUtils::LogarAcoesParvilon("dois");
    TnParvilonUtils::LogarAcoesParvilon("tres");
    QVERIFY(QFile::remove(ProgramFolder() + "logar_Parvilon"));
    TnParvilonUtils::LogarAcoesParvilon("quatro");
    const QList<QByteArray> lines = ReadBytes(log).split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith(" - dois\r"));
    QVERIFY(lines[1].endsWith(" - tres\r"));
    QCOMPARE(lines[2], QByteArray());
    QVERIFY(QRegularExpression(R"(^\d\d\D\d\d\D\d{4} \d\d\D\d\d\D\d\d - dois\r$)").match(QString(lines[0])).hasMatch());
}

void TestArquivos::logWithoutTempFolderRaises()
{
    WriteBytes(ProgramFolder() + "logar_Parvilon", "");
    QVERIFY(QDir::setCurrent(FFolder.path()));
    try {
        TnParvilonUtils::LogarAcoesParvilon("AbrirUrlNoBrowser http://x");
        QFAIL("no error raised");
    } catch (const EParvilonError& error) {
        QVERIFY2(error.Message().contains("ParvilonLog.txt"), qPrintable(error.Message()));
    }
    // The log never creates its folder.
    QVERIFY(QDir(FFolder.path()).isEmpty());
}

void TestArquivos::logIsNeverWrittenThroughALink_data()
{
    QTest::addColumn<QString>("linked"); // what is a link: "log", "dangling log" or "temp"
    QTest::newRow("the log is a link to another file") << "log";
    QTest::newRow("the log is a link to nothing yet") << "dangling log";
    QTest::newRow("the temp folder is a link") << "temp";
}

void TestArquivos::logIsNeverWrittenThroughALink()
{
    QFETCH(QString, linked);
    WriteBytes(ProgramFolder() + "logar_Parvilon", "");
    // Another user's file, already in the form an append only adds to.
    QVERIFY(QDir(FFolder.path()).mkdir("alheia"));
    const QString foreign = PathOf("alheia/ParvilonLog.txt");
    WriteBytes(foreign, "alheio\r\n");
    if (linked == u"temp") {
        QVERIFY(QFile::link(PathOf("alheia"), PathOf("temp")));
    } else {
        QVERIFY(QDir(FFolder.path()).mkdir("temp"));
        QVERIFY(QFile::link(linked == u"log" ? foreign : PathOf("alheia/novo.txt"), PathOf("temp/ParvilonLog.txt")));
    }
    QVERIFY(QDir::setCurrent(FFolder.path()));
    try {
        TnParvilonUtils::LogarAcoesParvilon("AbrirUrlNoBrowser http://x");
        QFAIL("no error raised");
    } catch (const EParvilonError& error) {
        QVERIFY2(error.Message().startsWith("Não foi possível gravar o arquivo \"temp/ParvilonLog.txt\": "),
                 qPrintable(error.Message()));
        QVERIFY2(error.Message().endsWith(nTextoOs::DeOs(os::symbolicLinkRefusal())), qPrintable(error.Message()));
    }
    QCOMPARE(ReadBytes(foreign), QByteArray("alheio\r\n"));
    QCOMPARE(QDir(PathOf("alheia")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"ParvilonLog.txt"});
}

void TestArquivos::logIsCreatedForTheUserOnly_data()
{
    QTest::addColumn<QByteArray>("before"); // the log's bytes before; empty: no log yet
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("created") << QByteArray() << QByteArray(" - um\r\n");
    QTest::newRow("rewritten from another form") << QByteArray("a\n") << QByteArray("a\r\n");
}

void TestArquivos::logIsCreatedForTheUserOnly()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    WriteBytes(ProgramFolder() + "logar_Parvilon", "");
    QVERIFY(QDir(FFolder.path()).mkdir("temp"));
    const QString log = PathOf("temp/ParvilonLog.txt");
    if (!before.isEmpty()) {
        WriteBytes(log, before);
        QVERIFY(QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    }
    QVERIFY(QDir::setCurrent(FFolder.path()));
    TnParvilonUtils::LogarAcoesParvilon("um");
    const QByteArray written = ReadBytes(log);
    QVERIFY2(before.isEmpty() ? written.endsWith(after) : written.startsWith(after), written.constData());
    if (before.isEmpty())
        QCOMPARE(QFileInfo(log).permissions()
                     & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
    QCOMPARE(QFileInfo(log).permissions() & (QFile::ReadOwner | QFile::WriteOwner),
             QFile::ReadOwner | QFile::WriteOwner);
    // Nothing of the rewrite is left beside it.
    QCOMPARE(QDir(PathOf("temp")).entryList(QDir::Files | QDir::Hidden), QStringList{"ParvilonLog.txt"});
}

void TestArquivos::screenshotFolderAndFileAreTheUsersAndNeverLinked_data()
{
    QTest::addColumn<QString>("linked"); // "", "Parvilon_screenshots", "temp" or the file
    QTest::newRow("no link: the user's alone") << "";
    QTest::newRow("the screenshots folder is a link") << "Parvilon_screenshots";
    QTest::newRow("the temp folder is a link") << "temp";
    QTest::newRow("the file is a link") << "file";
}

void TestArquivos::screenshotFolderAndFileAreTheUsersAndNeverLinked()
{
    QFETCH(QString, linked);
    const QString dataFolder = TnParvilonUtils::PegarPastaDados();
    QVERIFY(QDir(FFolder.path()).mkdir("alheia"));
    if (linked == u"temp") {
        QVERIFY(QFile::link(PathOf("alheia"), dataFolder + "temp"));
    } else if (linked == u"Parvilon_screenshots") {
        QVERIFY(QDir(dataFolder).mkdir("temp"));
        QVERIFY(QFile::link(PathOf("alheia"), dataFolder + "temp/Parvilon_screenshots"));
    }
    const QString folder = TnParvilonUtils::PegarCriarDiretorioPrivado("temp\\Parvilon_screenshots\\");
    const QString file = folder + "ScreenShot_15022023140307.jpg";
    if (linked == u"file")
        QVERIFY(QFile::link(PathOf("alheia/alheio.jpg"), file));
    try {
        TnParvilonUtils::GravarBytesPrivado("jpeg", file, dataFolder);
        QVERIFY2(linked.isEmpty(), "no error raised");
    } catch (const EParvilonError& error) {
        QVERIFY2(!linked.isEmpty(), qPrintable(error.Message()));
        QVERIFY2(error.Message().contains("ScreenShot_15022023140307.jpg"), qPrintable(error.Message()));
        QVERIFY2(error.Message().endsWith(nTextoOs::DeOs(os::symbolicLinkRefusal())), qPrintable(error.Message()));
    }
    QCOMPARE(QDir(PathOf("alheia")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    if (!linked.isEmpty())
        return;
    const QFile::Permissions othersPermissions =
        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup;
    QCOMPARE(ReadBytes(file), QByteArray("jpeg"));
    QCOMPARE(QFileInfo(file).permissions() & othersPermissions, QFile::Permissions());
    QCOMPARE(QFileInfo(dataFolder + "temp").permissions() & othersPermissions, QFile::Permissions());
    QCOMPARE(QFileInfo(dataFolder + "temp/Parvilon_screenshots").permissions() & othersPermissions,
             QFile::Permissions());
}

void TestArquivos::emptyAddressHandOffIsStillLogged()
{
    WriteBytes(ProgramFolder() + "logar_Parvilon", "");
    QVERIFY(QDir(FFolder.path()).mkdir("temp"));
    QVERIFY(QDir::setCurrent(FFolder.path()));
    TnParvilonUtils::AbrirUrlNoBrowser(QString());
    const QByteArray line = ReadBytes(PathOf("temp/ParvilonLog.txt"));
    QVERIFY2(QRegularExpression(R"(^\d\d\D\d\d\D\d{4} \d\d\D\d\d\D\d\d - AbrirUrlNoBrowser \r\n$)")
                 .match(QString::fromLatin1(line))
                 .hasMatch(),
             line.constData());
}

void TestArquivos::logMasksAccessTokens_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("logged");

    const QString tail = "&StayConnected=false&EmptySubject=false&StartChat=false";
    QTest::newRow("ready-made token in the chat address")
        << "p -Url h -token S3cr3t+/="
        << "AbrirUrlNoBrowser http://h/ChatWidget/Login/S3cr3t+/=" + tail
        << "AbrirUrlNoBrowser http://h/ChatWidget/Login/***" + tail;
    QTest::newRow("generated token in a service address")
        << "p -Url h"
        << "AbrirUrlNoBrowser http://h/api/servicos/novo?token=MDUv+/x=="
        << "AbrirUrlNoBrowser http://h/api/servicos/novo?token=***";
    QTest::newRow("token among other query values") << "p"
                                                    << "AbrirUrlNoBrowser http://h/x?a=1&TOKEN=abc&b=2"
                                                    << "AbrirUrlNoBrowser http://h/x?a=1&TOKEN=***&b=2";
    QTest::newRow("a short token is masked in its path segment only")
        << "p -Url help.example.com -token o"
        << "AbrirUrlNoBrowser http://help.example.com/ChatWidget/Login/o" + tail
        << "AbrirUrlNoBrowser http://help.example.com/ChatWidget/Login/***" + tail;
    QTest::newRow("a short token is masked in its query value only")
        << "p -Url help.example.com -token o"
        << "AbrirUrlNoBrowser http://help.example.com/api/servicos/novo?token=o"
        << "AbrirUrlNoBrowser http://help.example.com/api/servicos/novo?token=***";
    QTest::newRow("a token holding & is masked whole") << "p -Url h -token a&b=c"
                                                       << "AbrirUrlNoBrowser http://h/api/servicos/listar?token=a&b=c"
                                                       << "AbrirUrlNoBrowser http://h/api/servicos/listar?token=***";
    QTest::newRow("the token's text elsewhere in the address stays")
        << "p -Url h -token Login"
        << "AbrirUrlNoBrowser http://h/Login/ChatWidget/Login/Login" + tail
        << "AbrirUrlNoBrowser http://h/Login/ChatWidget/Login/***" + tail;
    QTest::newRow("an address without token is logged as given")
        << "p -Url h"
        << "AbrirUrlNoBrowser http://h/ChatWidget/Login/app?Name=Ana&Email=a@b" + tail
        << "AbrirUrlNoBrowser http://h/ChatWidget/Login/app?Name=Ana&Email=a@b" + tail;
}

void TestArquivos::logMasksAccessTokens()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, msg);
    QFETCH(QString, logged);
    TnParserParameters::SetarLinhaDeComando(commandLine);
    WriteBytes(ProgramFolder() + "logar_Parvilon", "");
    QVERIFY(QDir(FFolder.path()).mkdir("temp"));
    QVERIFY(QDir::setCurrent(FFolder.path()));
    TnParvilonUtils::LogarAcoesParvilon(msg, QDateTime(QDate(2023, 2, 15), QTime(14, 3, 7)), QLocale("pt_BR"));
    QCOMPARE(QString::fromLatin1(ReadBytes(PathOf("temp/ParvilonLog.txt"))),
             "15/02/2023 14:03:07 - " + logged + "\r\n");
}

QTEST_GUILESS_MAIN(TestArquivos)
#include "nParvilonArquivos_test.moc"
