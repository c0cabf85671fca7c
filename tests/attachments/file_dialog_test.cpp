// The uploads' file dialog over a real folder: a file whose name is not valid UTF-8 is listed by
// its readable name and, however the user chooses it, comes back with its own bytes.

#include "file_choice_answer.h"
#include "sized_file.h"
#include "nAnexos_U.h"

#include <QDir>

#include <sys/stat.h>

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void nameNotValidUtf8IsListedAndChosen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("typed"); // relative to the folder; empty: the readable name
        QTest::addColumn<bool>("twin"); // a UTF-8 file of the same readable name beside it
        QTest::addColumn<bool>("keptBytes"); // the Latin-1 file is the one chosen
        QTest::newRow("picked in the list, then Open") << int(ChoiceMode::List) << QStringList() << "" << false << true;
        QTest::newRow("double-clicked in the list")
            << int(ChoiceMode::DoubleClick) << QStringList() << "" << false << true;
        QTest::newRow("picked in the details view, then Return")
            << int(ChoiceMode::DetailsReturn) << QStringList() << "" << false << true;
        QTest::newRow("readable name typed in") << int(ChoiceMode::Typed) << QStringList() << "" << false << true;
        QTest::newRow("typed without the default extension")
            << int(ChoiceMode::Typed) << QStringList{QStringLiteral("txt")} << "relat\u00F3rio" << false << true;
        QTest::newRow("picked in the list beside a UTF-8 twin")
            << int(ChoiceMode::List) << QStringList() << "" << true << true;
        QTest::newRow("typed beside a UTF-8 twin: the UTF-8 file")
            << int(ChoiceMode::Typed) << QStringList() << "" << true << false;
    }
    void nameNotValidUtf8IsListedAndChosen()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, extensions);
        QFETCH(QString, typed);
        QFETCH(bool, twin);
        QFETCH(bool, keptBytes);
        RawNamesTempDir dir;
        QVERIFY(dir.isValid());
        const QByteArray content("conte\xFA"
                                 "do de Latin-1\0fim",
                                 24);
        FileWithNameBytes(dir, "relat\xF3rio.txt", content);
        const QString latin1 = dir.path() + QStringLiteral("/relat") + QChar(0xDCF3) + QStringLiteral("rio.txt");
        const QString utf8 = dir.filePath(QStringLiteral("relat\u00F3rio.txt"));
        if (twin)
            FileWithNameBytes(dir, "relat\xC3\xB3rio.txt", "utf-8");

        auto hand = ChooseInDialog(dir.path(), QStringLiteral("relat\u00F3rio.txt"), ChoiceMode(mode),
                                   typed.isEmpty() ? QString() : dir.filePath(typed), twin ? 2 : 1);
        const QString chosen = TnParvilonUtils::PromptOpenFile(extensions, nullptr);
        QCOMPARE(chosen, keptBytes ? latin1 : utf8);
        // The path reaches the file's own bytes: the size check reads it.
        QCOMPARE(TnParvilonUtils::GetFileSize(chosen), keptBytes ? content.size() : 5);
        if (ChoiceMode(mode) != ChoiceMode::Typed)
            QCOMPARE(hand->ShownRows.count(QStringLiteral("relat\u00F3rio.txt")), twin ? 2 : 1);
    }

    void onlyWhatTheFiltersLetThrough()
    {
        RawNamesTempDir dir;
        QVERIFY(dir.isValid());
        FileWithNameBytes(dir, "a\xE7\xE3o.pdf", "pdf");
        FileWithNameBytes(dir, "a\xE7\xE3o.txt", "txt");
        FileWithNameBytes(dir, ".oculto\xE9.pdf", "oculto");
        QVERIFY(::mkdir((QFile::encodeName(dir.path()) + "/pasta\xE9").constData(), 0700) == 0);

        auto hand = ChooseInDialog(dir.path(), QStringLiteral("a\u00E7\u00E3o.pdf"), ChoiceMode::List);
        const QString chosen = TnParvilonUtils::PromptOpenFile({QStringLiteral("PDF")}, nullptr);
        QCOMPARE(chosen, dir.path() + QStringLiteral("/a") + QChar(0xDCE7) + QChar(0xDCE3) + QStringLiteral("o.pdf"));
        QVERIFY2(!hand->ShownRows.contains(QStringLiteral("a\u00E7\u00E3o.txt")),
                 qPrintable(hand->ShownRows.join(u'|')));
        QVERIFY2(!hand->ShownRows.contains(QStringLiteral(".oculto\u00E9.pdf")),
                 qPrintable(hand->ShownRows.join(u'|')));
        QVERIFY2(!hand->ShownRows.contains(QStringLiteral("pasta\u00E9")), qPrintable(hand->ShownRows.join(u'|')));
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
