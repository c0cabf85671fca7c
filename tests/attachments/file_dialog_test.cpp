// The uploads' file dialog over a real folder: a file whose name is not valid UTF-8 is listed by
// its readable name and, however the user chooses it, comes back with its own bytes.

#include "file_choice_answer.h"
#include "sized_file.h"
#include "nAnexos_U.h"
#include "nDialogoArquivo_U.h"

#include <QDir>
#include <QSignalSpy>

#include <memory>
#include <string>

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
        // Folders are listed whatever the name patterns, as Qt lists its own; hidden ones are not.
        QVERIFY(::mkdir((QFile::encodeName(dir.path()) + "/pasta\xE9.txt").constData(), 0700) == 0);
        QVERIFY(::mkdir((QFile::encodeName(dir.path()) + "/.oculta\xE9").constData(), 0700) == 0);

        auto hand = ChooseInDialog(dir.path(), QStringLiteral("a\u00E7\u00E3o.pdf"), ChoiceMode::List);
        const QString chosen = TnParvilonUtils::PromptOpenFile({QStringLiteral("PDF")}, nullptr);
        QCOMPARE(chosen, dir.path() + QStringLiteral("/a") + QChar(0xDCE7) + QChar(0xDCE3) + QStringLiteral("o.pdf"));
        QCOMPARE(hand->ShownRows,
                 QStringList({QStringLiteral("pasta\u00E9.txt"), QStringLiteral("a\u00E7\u00E3o.pdf")}));
    }

    // In a folder Qt cannot reach, every entry is this dialog's own: the same filters hold there.
    void onlyWhatTheFiltersLetThroughInAFolderNotValidUtf8()
    {
        RawNamesTempDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(::mkdir((QFile::encodeName(dir.path()) + "/pasta\xE9").constData(), 0700) == 0);
        QVERIFY(::mkdir((QFile::encodeName(dir.path()) + "/pasta\xE9/.oculta").constData(), 0700) == 0);
        QVERIFY(::mkdir((QFile::encodeName(dir.path()) + "/pasta\xE9/outra.pdf.d").constData(), 0700) == 0);
        FileWithNameBytes(dir, "pasta\xE9/nota.pdf", "pdf");
        FileWithNameBytes(dir, "pasta\xE9/nota.txt", "txt");
        FileWithNameBytes(dir, "pasta\xE9/.oculto.pdf", "oculto");
        FileWithNameBytes(dir, "pasta\xE9/a\xE7\xE3o.PDF", "PDF");

        auto hand = ChooseInDialog(dir.path(), QStringLiteral("nota.pdf"), ChoiceMode::List, QString(), 1,
                                   {QStringLiteral("pasta\u00E9")});
        const QString chosen = TnParvilonUtils::PromptOpenFile({QStringLiteral("pdf")}, nullptr);
        QCOMPARE(chosen, dir.path() + QStringLiteral("/pasta") + QChar(0xDCE9) + QStringLiteral("/nota.pdf"));
        QCOMPARE(hand->ShownRows,
                 QStringList({QStringLiteral("outra.pdf.d"), QStringLiteral("a\u00E7\u00E3o.PDF"),
                              QStringLiteral("nota.pdf")}));
    }

    void folderNotValidUtf8IsEnteredAndItsFilesChosen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("through");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed"); // relative to the folder, as it reads; empty: go through
        QTest::addColumn<QString>("expected"); // relative to the folder, the kept bytes as U+DC80 to U+DCFF
        QTest::addColumn<QByteArray>("file"); // the same as the system names it
        QTest::addColumn<QStringList>("shown"); // the rows beside the chosen one; empty: not looked at
        const QString folder = QStringLiteral("pasta\u00E9");
        const QString kept = QStringLiteral("pasta") + QChar(0xDCE9);
        const QString latin1 = QStringLiteral("relat") + QChar(0xDCF3) + QStringLiteral("rio.txt");
        const QStringList inside{QStringLiteral("interna"), QStringLiteral("sub\u00E7"), QStringLiteral("notas.txt"),
                                 QStringLiteral("relat\u00F3rio.txt")};
        QTest::newRow("double-clicked, then a Latin-1 file in it")
            << int(ChoiceMode::DoubleClick) << QStringList{folder} << "relat\u00F3rio.txt"
            << "" << kept + u'/' + latin1 << QByteArray("pasta\xE9/relat\xF3rio.txt") << inside;
        QTest::newRow("picked and opened, then a UTF-8 file in it")
            << int(ChoiceMode::List) << QStringList{folder} << "notas.txt"
            << "" << kept + QStringLiteral("/notas.txt") << QByteArray("pasta\xE9/notas.txt") << inside;
        QTest::newRow("details view and Return, two folders down")
            << int(ChoiceMode::DetailsReturn) << QStringList{folder, QStringLiteral("sub\u00E7")} << "fundo.txt"
            << "" << kept + QStringLiteral("/sub") + QChar(0xDCE7) + QStringLiteral("/fundo.txt")
            << QByteArray("pasta\xE9/sub\xE7/fundo.txt") << QStringList{QStringLiteral("fundo.txt")};
        QTest::newRow("folder and file typed as they read")
            << int(ChoiceMode::Typed) << QStringList{folder} << "relat\u00F3rio.txt"
            << "" << kept + u'/' + latin1 << QByteArray("pasta\xE9/relat\xF3rio.txt") << QStringList();
        QTest::newRow("whole path typed as it reads")
            << int(ChoiceMode::Typed) << QStringList() << "" << folder + QStringLiteral("/interna/fundo\u00E3.txt")
            << kept + QStringLiteral("/interna/fundo") + QChar(0xDCE3) + QStringLiteral(".txt")
            << QByteArray("pasta\xE9/interna/fundo\xE3.txt") << QStringList();
        QTest::newRow("in and back up with the parent button")
            << int(ChoiceMode::List) << QStringList{folder, QStringLiteral("..")} << "fora.txt"
            << "" << QStringLiteral("fora.txt") << QByteArray("fora.txt")
            << QStringList{QStringLiteral("fora.txt"), folder};
        QTest::newRow("two down and one up with Backspace")
            << int(ChoiceMode::DetailsReturn) << QStringList{folder, QStringLiteral("interna"), QStringLiteral("..")}
            << "notas.txt"
            << "" << kept + QStringLiteral("/notas.txt") << QByteArray("pasta\xE9/notas.txt") << inside;
        QTest::newRow("two down and back twice with the Back button")
            << int(ChoiceMode::List)
            << QStringList{folder, QStringLiteral("interna"), QStringLiteral("<"), QStringLiteral("<")} << "fora.txt"
            << "" << QStringLiteral("fora.txt") << QByteArray("fora.txt")
            << QStringList{QStringLiteral("fora.txt"), folder};
        QTest::newRow("in and back to the folder among the places")
            << int(ChoiceMode::DoubleClick) << QStringList{folder, QStringLiteral("@")} << "fora.txt"
            << "" << QStringLiteral("fora.txt") << QByteArray("fora.txt")
            << QStringList{QStringLiteral("fora.txt"), folder};
        QTest::newRow("in and back up with Alt+Up")
            << int(ChoiceMode::DoubleClick) << QStringList{folder, QStringLiteral("..")} << "fora.txt"
            << "" << QStringLiteral("fora.txt") << QByteArray("fora.txt")
            << QStringList{QStringLiteral("fora.txt"), folder};
        QTest::newRow("two down and one up with Ctrl+Up")
            << int(ChoiceMode::List) << QStringList{folder, QStringLiteral("sub\u00E7"), QStringLiteral("^")}
            << "notas.txt"
            << "" << kept + QStringLiteral("/notas.txt") << QByteArray("pasta\xE9/notas.txt") << inside;
        QTest::newRow("two down and back with Alt+Left")
            << int(ChoiceMode::DoubleClick) << QStringList{folder, QStringLiteral("interna"), QStringLiteral("<")}
            << "notas.txt"
            << "" << kept + QStringLiteral("/notas.txt") << QByteArray("pasta\xE9/notas.txt") << inside;
        QTest::newRow("a file picked, then the folder picked and opened")
            << int(ChoiceMode::List) << QStringList{QStringLiteral("~fora.txt"), folder} << "notas.txt"
            << "" << kept + QStringLiteral("/notas.txt") << QByteArray("pasta\xE9/notas.txt") << inside;
        QTest::newRow("in and .. typed") << int(ChoiceMode::Typed) << QStringList{folder, QStringLiteral("..")}
                                         << "fora.txt"
                                         << "" << QStringLiteral("fora.txt") << QByteArray("fora.txt") << QStringList();
    }
    void folderNotValidUtf8IsEnteredAndItsFilesChosen()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, through);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, shown);
        RawNamesTempDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path());
        for (const char* folder : {"/pasta\xE9", "/pasta\xE9/interna", "/pasta\xE9/sub\xE7"})
            QVERIFY(::mkdir((root + folder).constData(), 0700) == 0);
        // Each file's own content, to tell which one a path reaches.
        const QList<QByteArray> files{"pasta\xE9/relat\xF3rio.txt", "pasta\xE9/notas.txt",
                                      "pasta\xE9/interna/fundo\xE3.txt", "pasta\xE9/sub\xE7/fundo.txt", "fora.txt"};
        for (const QByteArray& file : files)
            FileWithNameBytes(dir, file, "content of " + file + QByteArray("\0\xFF", 2));

        auto hand = ChooseInDialog(dir.path(), name, ChoiceMode(mode),
                                   typed.isEmpty() ? QString() : dir.filePath(typed), 1, through);
        const QString chosen = TnParvilonUtils::PromptOpenFile({}, nullptr);
        QCOMPARE(chosen, dir.filePath(expected));
        std::string bytes;
        os::Text error;
        QVERIFY(os::readFileDenyingWriters(nTextoOs::ParaOs(chosen), bytes, error));
        QCOMPARE(QByteArray::fromStdString(bytes), "content of " + file + QByteArray("\0\xFF", 2));
        if (!shown.isEmpty())
            QCOMPARE(hand->ShownRows, shown);
    }

    // Qt sorts its folders again whenever one changes, and the model's indexes of the added rows go:
    // the dialog stays in the folder it shows.
    void staysInTheFolderWhenQtSortsAgain()
    {
        RawNamesTempDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(::mkdir((QFile::encodeName(dir.path()) + "/pasta\xE9").constData(), 0700) == 0);
        FileWithNameBytes(dir, "pasta\xE9/nota.txt", "nota");

        auto hand = ChooseInDialog(dir.path(), QStringLiteral("nota.txt"), ChoiceMode::List, QString(), 1,
                                   {QStringLiteral("pasta\u00E9")});
        std::unique_ptr<QSignalSpy> sorted;
        hand->Before = [&] {
            if (!sorted) {
                // A file comes into the folder Qt shows behind.
                const auto* view = QApplication::activeModalWidget()->findChild<QListView*>(QStringLiteral("listView"));
                sorted = std::make_unique<QSignalSpy>(view->model(), &QAbstractItemModel::layoutChanged);
                FileWithNameBytes(dir, "nova.txt", "nova");
            }
            return !sorted->isEmpty();
        };
        const QString chosen = TnParvilonUtils::PromptOpenFile({}, nullptr);
        QVERIFY(sorted && !sorted->isEmpty());
        QCOMPARE(chosen, dir.path() + QStringLiteral("/pasta") + QChar(0xDCE9) + QStringLiteral("/nota.txt"));
        QCOMPARE(hand->ShownRows, QStringList{QStringLiteral("nota.txt")});
    }

    // Qt keeps the folders shown in the dialog's history, which it stores: only folders it can read.
    void historyHoldsOnlyFoldersQtReads()
    {
        RawNamesTempDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(::mkdir((QFile::encodeName(dir.path()) + "/pasta\xE9").constData(), 0700) == 0);
        FileWithNameBytes(dir, "pasta\xE9/nota.txt", "nota");

        auto hand = ChooseInDialog(dir.path(), QStringLiteral("nota.txt"), ChoiceMode::DoubleClick, QString(), 1,
                                   {QStringLiteral("pasta\u00E9")});
        TnDialogoArquivo dialog(nullptr, QStringLiteral("Anexo"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.ArquivoEscolhido(),
                 dir.path() + QStringLiteral("/pasta") + QChar(0xDCE9) + QStringLiteral("/nota.txt"));
        const QStringList history = dialog.history();
        QVERIFY2(history.contains(dir.path()), qPrintable(history.join(u'|')));
        for (const QString& folder : history)
            QVERIFY2(!os::hasKeptBytes(nTextoOs::ParaOs(folder)), qPrintable(history.join(u'|')));
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
