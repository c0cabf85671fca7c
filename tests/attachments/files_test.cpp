// File choice checks, the reading of the service's answer and the page scripts.

#include "sized_file.h"
#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"

#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

class FilesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;

    QString MakeFile(const QString& AName, qint64 ASize) { return FileOfSize(FDir, AName, ASize); }

private slots:
    void padronizarString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks and controls at both ends go")
            << QStringLiteral(" \t\r\n PNG \x01") << QStringLiteral("png");
        QTest::newRow("inner blanks stay") << QStringLiteral(" A b ") << QStringLiteral("a b");
        QTest::newRow("accented capitals are not folded") << QStringLiteral("ÇÃO") << QStringLiteral("ÇÃo");
        QTest::newRow("only A to Z fold") << QStringLiteral("AZ@[`{az") << QStringLiteral("az@[`{az");
        QTest::newRow("non-breaking space is no blank") << QStringLiteral("\u00A0x") << QStringLiteral("\u00A0x");
        QTest::newRow("empty") << QString() << QString();
    }
    void padronizarString()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TnParvilonUtils::PadronizarString(text), expected);
    }

    void inArrayIgnoreCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("array");
        QTest::addColumn<bool>("expected");
        const QStringList listing = TnParvilonUtils::StrToStrArray(QStringLiteral("jpg; PNG ;pdf"), u';');
        QTest::newRow("png in a list with blanks and capitals") << QStringLiteral("png") << listing << true;
        QTest::newRow("Png folds too") << QStringLiteral("Png") << listing << true;
        QTest::newRow("gif is not in the list") << QStringLiteral("gif") << listing << false;
        QTest::newRow("empty array") << QStringLiteral("png") << QStringList() << false;
        QTest::newRow("accents differ") << QStringLiteral("çsv") << QStringList{QStringLiteral("Çsv")} << false;
        QTest::newRow("an entry with its dot never matches")
            << QStringLiteral("jpg") << QStringList{QStringLiteral(".jpg")} << false;
        QTest::newRow("empty text matches a blank entry")
            << QString() << QStringList{QStringLiteral("a"), QStringLiteral("  ")} << true;
    }
    void inArrayIgnoreCase()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, array);
        QFETCH(bool, expected);
        QCOMPARE(TnParvilonUtils::InArrayIgnoreCase(text, array), expected);
    }

    void pegarExtensao_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitals kept") << QStringLiteral("C:\\docs\\report.PDF") << QStringLiteral("PDF");
        QTest::newRow("last dot only") << QStringLiteral("/tmp/a.tar.gz") << QStringLiteral("gz");
        QTest::newRow("dot file") << QStringLiteral("/home/u/.profile") << QStringLiteral("profile");
        QTest::newRow("no dot") << QStringLiteral("/tmp/README") << QString();
        QTest::newRow("ending with a dot") << QStringLiteral("/tmp/name.") << QString();
        QTest::newRow("dot in the folder only") << QStringLiteral("C:\\my.dir\\file") << QString();
        QTest::newRow("dot in a slash folder only") << QStringLiteral("/my.dir/file") << QString();
        QTest::newRow("after a drive colon") << QStringLiteral("C:x.txt") << QStringLiteral("txt");
        QTest::newRow("drive colon after a dot") << QStringLiteral("a.b:file") << QString();
    }
    void pegarExtensao()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TnAnexos::PegarExtensao(path), expected);
    }

    void convertMbToBytes_data()
    {
        QTest::addColumn<int>("mb");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("ten") << 10 << qint64(10485760);
        QTest::newRow("zero") << 0 << qint64(0);
        QTest::newRow("largest exact") << 2047 << qint64(2047) * 1048576;
        QTest::newRow("smallest exact") << -2048 << qint64(-2048) * 1048576;
        QTest::newRow("2048 wraps in 32 bits") << 2048 << qint64(-2147483648LL);
    }
    void convertMbToBytes()
    {
        QFETCH(int, mb);
        QFETCH(qint64, expected);
        QCOMPARE(TnParvilonUtils::ConvertMbToBytes(mb), expected);
    }

    void sizes()
    {
        QVERIFY(FDir.isValid());
        const QString exact = MakeFile(QStringLiteral("exact.png"), 10485760);
        const QString larger = MakeFile(QStringLiteral("over.png"), 10485761);
        // Sparse: no disk space needed, but a size that needs more than 32 bits.
        const QString huge = MakeFile(QStringLiteral("huge.png"), (qint64(4) << 30) + 10);
        QCOMPARE(TnParvilonUtils::GetFileSize(exact), qint64(10485760));
        QCOMPARE(TnParvilonUtils::GetFileSize(huge), (qint64(4) << 30) + 10);
        QCOMPARE(TnParvilonUtils::GetFileSize(FDir.filePath(QStringLiteral("missing"))), qint64(-1));
        QVERIFY(!TnParvilonUtils::FileSizeGreaterThanMbSize(exact, 10));
        QVERIFY(TnParvilonUtils::FileSizeGreaterThanMbSize(larger, 10));
        QVERIFY(TnParvilonUtils::FileSizeGreaterThanMbSize(huge, 10));
        QVERIFY(!TnParvilonUtils::FileSizeGreaterThanMbSize(FDir.filePath(QStringLiteral("missing")), 10));
    }

    void arquivoPermitido_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("expected");
        const QString listing = QStringLiteral("jpg; PNG ;pdf");
        QTest::newRow("x.png") << "x.png" << qint64(10) << listing << true;
        QTest::newRow("x.Png") << "x.Png" << qint64(10) << listing << true;
        QTest::newRow("x.gif refused") << "x.gif" << qint64(10) << listing << false;
        QTest::newRow("exactly 10 MB") << "big.pdf" << qint64(10485760) << listing << true;
        QTest::newRow("one byte more, allowed extension") << "big.pdf" << qint64(10485761) << listing << false;
        QTest::newRow("above 4 GB") << "huge.jpg" << (qint64(4) << 30) + 1 << listing << false;
        QTest::newRow("empty list refuses everything") << "x.png" << qint64(1) << QString() << false;
        QTest::newRow("empty list refuses a name without a dot") << "noext" << qint64(1) << QString() << false;
        QTest::newRow("no extension, trailing semicolon") << "noext" << qint64(1) << "png;" << true;
        QTest::newRow("no extension, two semicolons") << "noext" << qint64(1) << "png;;pdf" << true;
        QTest::newRow("no extension, blank entry") << "noext" << qint64(1) << "png; ;pdf" << true;
        QTest::newRow("no extension, no empty entry") << "noext" << qint64(1) << "png;pdf" << false;
        QTest::newRow(".tar.gz tested as gz") << "a.tar.gz" << qint64(1) << "gz" << true;
        QTest::newRow(".tar.gz is not tar.gz") << "a.tar.gz" << qint64(1) << "tar.gz" << false;
        QTest::newRow("entry with a dot") << "x.jpg" << qint64(1) << ".jpg" << false;
        QTest::newRow("accented extension") << "x.çsv" << qint64(1) << "ÇSV" << false;
    }
    void arquivoPermitido()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, list);
        QFETCH(bool, expected);
        QCOMPARE(TnAnexos::ArquivoPermitido(MakeFile(name, size), list), expected);
    }

    void pegarTextoEntre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("from the start marker to the end of the end marker") << "xx<a>v</a>yy"
                                                                            << "<a>"
                                                                            << "</a>"
                                                                            << "<a>v</a>";
        QTest::newRow("first occurrences") << "<a>1</a><a>2</a>"
                                           << "<a>"
                                           << "</a>"
                                           << "<a>1</a>";
        QTest::newRow("no markers: the end marker's length from the start") << "abcdefghij"
                                                                            << "<s>"
                                                                            << "1234"
                                                                            << "abcd";
        QTest::newRow("no start marker: from the first character") << "ab</a>cd"
                                                                   << "<a>"
                                                                   << "</a>"
                                                                   << "ab</a>c";
        QTest::newRow("no end marker: the end marker's length less the start") << "xx<a>vvvvvv"
                                                                               << "<a>"
                                                                               << "</a>"
                                                                               << "<";
        QTest::newRow("end before start: length zero or less") << "</a>xxxxxx<a>v"
                                                               << "<a>"
                                                               << "</a>"
                                                               << "";
        QTest::newRow("stops at the end of the text") << "ab"
                                                      << "<s>"
                                                      << "12345"
                                                      << "ab";
        QTest::newRow("case matters") << "<A>v</a>"
                                      << "<a>"
                                      << "</a>"
                                      << "<A>v</a>";
    }
    void pegarTextoEntre()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        QCOMPARE(TnParvilonUtils::PegarTextoEntre(text, start, end), expected);
    }

    void lerRetornoUpload_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("script");
        const QString prefix = TnAnexos::CPrefixoErroUpload;
        QTest::newRow("name and address between the markers")
            << "{\"files\":[{\"name\":\"a b.png\",\"size\":3,\"url\":\"u\",\"thumbnailUrl\":\"t\"}]}" << QString()
            << QString() << "uploadFile(\"a b.png\", \"u\")";
        QTest::newRow("a non-ASCII name arrives intact")
            << QStringLiteral("{\"name\":\"ção 日本.txt\",\"size\":1,\"url\":\"http://h/f\",\"thumbnailUrl\":\"\"}")
            << QString() << QString() << QStringLiteral("uploadFile(\"ção 日本.txt\", \"http://h/f\")");
        QTest::newRow("JSON escapes are kept for the script")
            << "{\"name\":\"a\\\"b\",\"size\":1,\"url\":\"http:\\/\\/h\",\"thumbnailUrl\":\"\"}" << QString()
            << QString() << "uploadFile(\"a\\\"b\", \"http:\\/\\/h\")";
        QTest::newRow("an end marker also before the start marker: empty value")
            << "\",\"size\" {\"name\":\"a\",\"size\":1,\"url\":\"u\",\"thumbnailUrl\":\"\"}" << QString() << QString()
            << "uploadFile(\"\", \"u\")";
        const QString neither = prefix + " A resposta do serviço não traz o nome e o endereço do arquivo enviado.";
        QTest::newRow("no markers: an error naming both")
            << "0123456789abcdefghij" << QString() << neither << QString();
        QTest::newRow("empty answer: an error naming both") << QString() << QString() << neither << QString();
        QTest::newRow("an HTML page: an error naming both")
            << "<html><body><h1>Em manutenção</h1></body></html>" << QString() << neither << QString();
        QTest::newRow("a blank after the colon: an error naming both")
            << "{\"name\": \"a.png\",\"size\":1,\"url\": \"u\",\"thumbnailUrl\":\"\"}" << QString() << neither
            << QString();
        QTest::newRow("no address: an error naming it")
            << "{\"name\":\"a.png\",\"size\":1}" << QString()
            << prefix + " A resposta do serviço não traz o endereço do arquivo enviado." << QString();
        QTest::newRow("a name start marker without its end: an error naming the name")
            << "{\"name\":\"a.png\",\"url\":\"u\",\"thumbnailUrl\":\"\"}" << QString()
            << prefix + " A resposta do serviço não traz o nome do arquivo enviado." << QString();
        QTest::newRow("error: prefix, a blank and the message")
            << QString() << "HTTP/1.1 500 Internal Server Error" << prefix + " HTTP/1.1 500 Internal Server Error"
            << QString();
    }
    void lerRetornoUpload()
    {
        QFETCH(QString, body);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(QString, script);
        const TnAnexos::TnRetornoUpload r = TnAnexos::LerRetornoUpload(body, error, TnAnexos::CPrefixoErroUpload);
        QCOMPARE(r.MensagemErro, message);
        QCOMPARE(r.ScriptUploadFile, script);
    }

    void scripts()
    {
        QCOMPARE(TnAnexos::ScriptEnabledButton(TnAnexos::CBotaoArquivo),
                 QStringLiteral("enabledButton(\".fileinput-button\")"));
        QCOMPARE(TnAnexos::NomeArquivoScreenshot(QDateTime(QDate(2023, 2, 15), QTime(14, 3, 7))),
                 QStringLiteral("ScreenShot_15022023140307.jpg"));
        QCOMPARE(TnAnexos::NomeArquivoScreenshot(QDateTime(QDate(2024, 12, 1), QTime(0, 0, 0))),
                 QStringLiteral("ScreenShot_01122024000000.jpg"));
    }

    void twoScreenshotsInTheSameSecondShareTheNameAndTheLaterStays()
    {
        const QDateTime first(QDate(2023, 2, 15), QTime(14, 3, 7, 20));
        const QString fileName = TnAnexos::NomeArquivoScreenshot(first);
        QCOMPARE(TnAnexos::NomeArquivoScreenshot(first.addMSecs(900)), fileName);
        const QString path = FDir.filePath(fileName);
        TnAnexos::GravarBytes(QByteArray(5000, 'a'), path);
        TnAnexos::GravarBytes(QByteArray(300, 'b'), path);
        QFile postedFile(path);
        QVERIFY(postedFile.open(QIODevice::ReadOnly));
        QCOMPARE(postedFile.readAll(), QByteArray(300, 'b'));
    }

    // On a small file system of its own, filled up: the system's own text and no part of a
    // picture left behind.
    void screenshotOnAFullDiskSaysSoAndLeavesNoFile()
    {
        const QString disco = FDir.filePath("disco");
        QVERIFY(QDir().mkpath(disco));
        if (::mount("tmpfs", disco.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("a tmpfs cannot be mounted here");
        const auto unmount = qScopeGuard([&] { ::umount2(disco.toLocal8Bit().constData(), MNT_DETACH); });
        const QString path = disco + "/ScreenShot_15022023140307.jpg";
        try {
            TnAnexos::GravarBytes(QByteArray(200000, 'j'), path);
            QFAIL("no error raised");
        } catch (const EParvilonError& erro) {
            const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
            QVERIFY2(erro.Message().contains(noSpace), qPrintable(erro.Message()));
        }
        QCOMPARE(QDir(disco).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(FilesTest)
#include "files_test.moc"
