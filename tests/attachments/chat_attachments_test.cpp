// Screenshots and file uploads from the real chat window, with real Chromium, against the
// development chat service: the page calls, the stored files, the busy rule and the error box.

#include "sized_file.h"
#include "../chat/chat_fixture.h"
#include "devserver_fixture.h"
#include "file_choice_answer.h"
#include "jpeg_reader.h"
#include "nAnexos_U.h"
#include "thread_refusal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace chat_test;
using test_support::DevServer;

namespace {

const QColor MARCA(255, 0, 255);

} // namespace

class ChatAttachmentsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> FServer;
    std::unique_ptr<ChatWindow> FChat;
    QTemporaryDir FDir;

    QStringList PageCalls() const { return FServer->EventsStarting(QStringLiteral("page-call ")); }
    QString MakeFile(const QString& AName, qint64 ASize) { return FileOfSize(FDir, AName, ASize); }
    int ScreenshotFiles() const
    {
        return int(QDir(ScreenshotsFolder()).entryList({QStringLiteral("ScreenShot_*.jpg")}, QDir::Files).size());
    }
    // Notifications are handled in order: once the marker's page call shows, the ones sent
    // before it are done.
    bool WaitForEarlierNotifications()
    {
        FChat->Notify(QStringLiteral("OnOpenCall"));
        return FServer->WaitForEventStarting(QStringLiteral("page-call buildRemoteButton"));
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(FDir.isValid());
        StartRuntime();
    }
    void init()
    {
        FServer = std::make_unique<DevServer>();
        QVERIFY(FServer->Start());
        FChat = std::make_unique<ChatWindow>(FServer->Url());
        QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs);
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-load")));
        QVERIFY(FServer->ClearEvents());
    }
    void cleanup()
    {
        thread_refusal::Disarm();
        FChat.reset();
        FServer.reset();
        QDir(ScreenshotsFolder()).removeRecursively();
    }

    void screenshotIsUploadedWithoutTheWindow()
    {
        TnFrmChatParvilonClient& chatWindow = *FChat->Window;
        chatWindow.move(600, 300);
        FChat->RunScript(QStringLiteral(
            "var d = document.createElement('div'); d.style.cssText = 'position:fixed;left:0;top:0;right:0;"
            "bottom:0;background:rgb(255,0,255);z-index:2147483647'; document.body.appendChild(d);"));
        const QPoint centre = chatWindow.geometry().center();
        // The window really is on the screen in its colour before the request.
        QTRY_VERIFY_WITH_TIMEOUT(
            IsNear(QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(centre), MARCA), kTimeoutMs);

        FChat->Notify(QStringLiteral("PrintScreenClient|campo ignorado"));
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call uploadFile(")));
        QTRY_VERIFY_WITH_TIMEOUT(chatWindow.isVisible(), 30000);

        const QStringList pageCalls = PageCalls();
        QCOMPARE(pageCalls.size(), 3);
        QCOMPARE(pageCalls[0], QStringLiteral("page-call notifySendPrintScreen()"));
        QCOMPARE(pageCalls[1], QStringLiteral("page-call enabledButton(\".screenshot-button\")"));
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("^page-call uploadFile\\(\"(ScreenShot_\\d{14}\\.jpg)\", \"(http://[^\"]+)\"\\)$"))
                .match(pageCalls[2]);
        QVERIFY2(m.hasMatch(), qPrintable(pageCalls[2]));
        const QString fileName = m.captured(1);
        QCOMPARE(FServer->EventsStarting(QStringLiteral("upload ")),
                 QStringList{QStringLiteral("upload File1 filename=\"%1\" size=%2 "
                                            "content-type=\"application/octet-stream\" transfer-encoding=none")
                                 .arg(fileName)
                                 .arg(QFileInfo(ScreenshotsFolder() + u'/' + fileName).size())});

        const JpegInfo info = ReadJpeg(FServer->Get(m.captured(2).mid(FServer->Url().size())).body);
        QVERIFY(info.Valid);
        QCOMPARE(QSize(info.Width, info.Height), QGuiApplication::primaryScreen()->size());
        QCOMPARE(info.Components, 3);
        QVERIFY(!info.Progressive);
        QCOMPARE(info.Luminance, LuminanceTableOfQuality(90));
        QVERIFY(!IsNear(info.Picture.pixelColor(centre), MARCA));
    }

    void unwritableFolderShowsTheSaveError()
    {
        // A file where the screenshots folder should be: the folder cannot be made.
        QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/temp"));
        QFile blocker(ScreenshotsFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto messageBox = AnswerDialog(QStringLiteral("OK"));
        FChat->Notify(QStringLiteral("PrintScreenClient"));
        QTRY_VERIFY_WITH_TIMEOUT(messageBox->Seen, kTimeoutMs);
        QVERIFY2(messageBox->Text.contains(QStringLiteral("ScreenShot_")), qPrintable(messageBox->Text));
        QVERIFY(WaitForEarlierNotifications());
        QFile::remove(ScreenshotsFolder());
        QVERIFY(FChat->Window->isVisible());
        QCOMPARE(PageCalls(), PageCalls().filter(QStringLiteral("buildRemoteButton")));
        QVERIFY(FServer->EventsStarting(QStringLiteral("request POST /arquivo")).isEmpty());
    }

    void busyScreenshotIsIgnoredAndAFileCanStillGo()
    {
        FServer->SetUpload(QStringLiteral("stall"));
        FChat->Notify(QStringLiteral("PrintScreenClient"));
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("upload-answer stall")));
        QCOMPARE(ScreenshotFiles(), 1);

        FChat->Notify(QStringLiteral("PrintScreenClient"));
        QVERIFY(WaitForEarlierNotifications());
        QVERIFY(FChat->Window->isVisible());
        QCOMPARE(ScreenshotFiles(), 1);
        QCOMPARE(PageCalls().filter(QStringLiteral("notifySendPrintScreen")).size(), 1);
        QVERIFY(PageCalls().filter(QStringLiteral("enabledButton")).isEmpty());

        // A file upload is not held up by the running screenshot.
        auto choice = AnswerFileChoice(MakeFile(QStringLiteral("junto.txt"), 5));
        FChat->Notify(QStringLiteral("FileUploadClient|txt"));
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call notifySendFile()")));
        QTRY_COMPARE_WITH_TIMEOUT(FServer->EventsStarting(QStringLiteral("upload-answer stall")).size(), 2, 30000);

        FServer->SetUpload(QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(PageCalls().filter(QStringLiteral("page-call uploadFile(")).size(), 2, kTimeoutMs);
        QCOMPARE(PageCalls().filter(QStringLiteral("uploadFile(\"junto.txt\"")).size(), 1);
        QCOMPARE(PageCalls().filter(QStringLiteral("enabledButton(\".screenshot-button\")")).size(), 1);
        QCOMPARE(PageCalls().filter(QStringLiteral("enabledButton(\".fileinput-button\")")).size(), 1);

        // Both kinds are free again: the ended workers are destroyed by the next requests.
        QVERIFY(FServer->ClearEvents());
        FChat->Notify(QStringLiteral("PrintScreenClient"));
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call uploadFile(\"ScreenShot_")));
    }

    void screenshotWhileAFileUploadRuns()
    {
        FServer->SetUpload(QStringLiteral("stall"));
        auto choice = AnswerFileChoice(MakeFile(QStringLiteral("antes.txt"), 5));
        FChat->Notify(QStringLiteral("FileUploadClient|txt"));
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("upload-answer stall")));

        FChat->Notify(QStringLiteral("PrintScreenClient"));
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call notifySendPrintScreen()")));
        QTRY_COMPARE_WITH_TIMEOUT(FServer->EventsStarting(QStringLiteral("upload-answer stall")).size(), 2, 30000);
        QCOMPARE(ScreenshotFiles(), 1);

        FServer->SetUpload(QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(PageCalls().filter(QStringLiteral("page-call uploadFile(")).size(), 2, kTimeoutMs);
        QCOMPARE(PageCalls().filter(QStringLiteral("uploadFile(\"antes.txt\"")).size(), 1);
        QCOMPARE(PageCalls().filter(QStringLiteral("uploadFile(\"ScreenShot_")).size(), 1);
    }

    void fileChoice_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        const QString listing = QStringLiteral("FileUploadClient|jpg; PNG ;pdf");
        QTest::newRow("exactly 10 MB") << listing << "dez.pdf" << qint64(10485760) << true;
        QTest::newRow("one byte above 10 MB") << listing << "dez.pdf" << qint64(10485761) << false;
        QTest::newRow("above 4 GB, sparse") << listing << "enorme.png" << (qint64(4) << 30) + 1 << false;
        QTest::newRow("x.Png in jpg; PNG ;pdf") << listing << "x.Png" << qint64(3) << true;
        QTest::newRow("x.gif refused") << listing << "x.gif" << qint64(3) << false;
        QTest::newRow("empty list field refuses") << "FileUploadClient|"
                                                  << "x.png" << qint64(3) << false;
        QTest::newRow("no list field refuses") << "FileUploadClient"
                                               << "x.png" << qint64(3) << false;
        QTest::newRow("a.tar.gz tested as gz") << "FileUploadClient|gz"
                                               << "a.tar.gz" << qint64(3) << true;
        QTest::newRow("no extension with an empty entry") << "FileUploadClient|png;"
                                                          << "LEIAME" << qint64(3) << true;
        QTest::newRow("no extension without one") << "FileUploadClient|png"
                                                  << "LEIAME" << qint64(3) << false;
        QTest::newRow("non-ASCII name") << "FileUploadClient|txt"
                                        << "ção.txt" << qint64(3) << true;
    }
    void fileChoice()
    {
        QFETCH(QString, notification);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        auto choice = AnswerFileChoice(MakeFile(name, size));
        FChat->Notify(notification);
        if (accepted) {
            QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call uploadFile(")));
            const QStringList pageCalls = PageCalls();
            QCOMPARE(pageCalls.size(), 3);
            QCOMPARE(pageCalls[0], QStringLiteral("page-call notifySendFile()"));
            QCOMPARE(pageCalls[1], QStringLiteral("page-call enabledButton(\".fileinput-button\")"));
            QVERIFY2(pageCalls[2].startsWith(
                         QStringLiteral("page-call uploadFile(\"%1\", \"%2/files/").arg(name, FServer->Url())),
                     qPrintable(pageCalls[2]));
            QCOMPARE(FServer->EventsStarting(QStringLiteral("upload ")).size(), 1);
            QVERIFY(FServer->EventsStarting(QStringLiteral("upload "))[0].contains(
                QStringLiteral("filename=\"%1\" size=%2").arg(name).arg(size)));
        } else {
            QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call processfailSendFile()")));
            QCOMPARE(PageCalls(),
                     (QStringList{QStringLiteral("page-call enabledButton(\".fileinput-button\")"),
                                  QStringLiteral("page-call processfailSendFile()")}));
            QVERIFY(FServer->EventsStarting(QStringLiteral("request POST /arquivo")).isEmpty());
        }
        QVERIFY(choice->Seen);
        QCOMPARE(choice->Title, QStringLiteral("Selecione um arquivo para enviar ao atendente"));
        QCOMPARE(choice->Owner, FChat->Window.get());
    }

    void fileNameNotValidUtf8_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("folder"); // the file's folder, in Latin-1 bytes; empty: none
        QTest::addColumn<bool>("utf8"); // the file's own name is UTF-8
        QTest::newRow("picked in the list") << int(ChoiceMode::List) << qint64(70000) << true << QByteArray() << false;
        QTest::newRow("typed as it reads") << int(ChoiceMode::Typed) << qint64(70000) << true << QByteArray() << false;
        QTest::newRow("one byte above 10 MB refused")
            << int(ChoiceMode::List) << qint64(10485761) << false << QByteArray() << false;
        QTest::newRow("in a Latin-1 folder, double-clicked")
            << int(ChoiceMode::DoubleClick) << qint64(70000) << true << QByteArray("pasta \xE9") << false;
        QTest::newRow("UTF-8 name in a Latin-1 folder")
            << int(ChoiceMode::List) << qint64(70000) << true << QByteArray("pasta \xE9") << true;
    }
    void fileNameNotValidUtf8()
    {
        QFETCH(int, mode);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, folder);
        QFETCH(bool, utf8);
        // A name in Latin-1 bytes, as an old system or an archive leaves it.
        RawNamesTempDir dir;
        QByteArray bytes;
        for (qint64 i = 0; i < size; ++i)
            bytes.append(char(i * 7 % 256));
        QStringList through;
        QByteArray path =
            utf8 ? QByteArray("relat\xC3\xB3rio a\xC3\xA7\xC3\xA3o.txt") : QByteArray("relat\xF3rio a\xE7\xE3o.txt");
        if (!folder.isEmpty()) {
            QVERIFY(::mkdir((QFile::encodeName(dir.path()) + '/' + folder).constData(), 0700) == 0);
            path = folder + '/' + path;
            through << QString::fromLatin1(folder);
        }
        FileWithNameBytes(dir, path, bytes);
        const QString name = QStringLiteral("relat\u00F3rio a\u00E7\u00E3o.txt");

        auto hand = ChooseInDialog(dir.path(), name, ChoiceMode(mode), QString(), 1, through);
        FChat->Notify(QStringLiteral("FileUploadClient|txt"));
        if (!accepted) {
            QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call processfailSendFile()")));
            QVERIFY(FServer->EventsStarting(QStringLiteral("request POST /arquivo")).isEmpty());
            return;
        }
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call uploadFile(")));
        // Sent under its readable name in UTF-8, and whole.
        QCOMPARE(FServer->EventsStarting(QStringLiteral("upload ")),
                 QStringList{QStringLiteral("upload File1 filename=\"%1\" size=%2 "
                                            "content-type=\"application/octet-stream\" transfer-encoding=none")
                                 .arg(name)
                                 .arg(size)});
        const QString call = PageCalls().filter(QStringLiteral("page-call uploadFile(")).value(0);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^page-call uploadFile\\(\"([^\"]+)\", \"(http://[^\"]+)\"\\)$"))
                .match(call);
        QVERIFY2(m.hasMatch(), qPrintable(call));
        QCOMPARE(m.captured(1), name);
        QCOMPARE(FServer->Get(m.captured(2).mid(FServer->Url().size())).body, bytes);
    }

    void fileDialogFilterAndDefaultExtension_data()
    {
        QTest::addColumn<QStringList>("extensoes");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("filtros");
        QTest::addColumn<QString>("extensao");
        QTest::newRow("no list: every file, no default extension")
            << QStringList() << "nota.pdf" << QStringList{QStringLiteral("All Files (*)")} << "";
        QTest::newRow("a list: its patterns lower-cased, the first one added to a bare name")
            << QStringList{QStringLiteral("PDF"), QStringLiteral("Txt")} << "nota"
            << QStringList{QStringLiteral("*.pdf *.txt")} << "pdf";
    }
    void fileDialogFilterAndDefaultExtension()
    {
        QFETCH(QStringList, extensoes);
        QFETCH(QString, digitado);
        QFETCH(QStringList, filtros);
        QFETCH(QString, extensao);
        const QString postedFile = MakeFile(QStringLiteral("nota.pdf"), 10);
        auto choice = AnswerFileChoice(QFileInfo(postedFile).dir().filePath(digitado));
        QCOMPARE(TnParvilonUtils::PromptOpenFile(extensoes, FChat->Window.get()), postedFile);
        QVERIFY(choice->Seen);
        QCOMPARE(choice->Filters, filtros);
        QCOMPARE(choice->DefaultSuffix, extensao);
    }

    void cancelCallsNothing()
    {
        auto choice = AnswerFileChoice(QString());
        FChat->Notify(QStringLiteral("FileUploadClient|txt"));
        QVERIFY(WaitForEarlierNotifications());
        QVERIFY(choice->Seen);
        QCOMPARE(PageCalls(), QStringList{PageCalls().filter(QStringLiteral("buildRemoteButton")).value(0)});
    }

    void busyFileUploadShowsNoDialog()
    {
        FServer->SetUpload(QStringLiteral("stall"));
        auto first = AnswerFileChoice(MakeFile(QStringLiteral("a.txt"), 3));
        FChat->Notify(QStringLiteral("FileUploadClient|txt"));
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("upload-answer stall")));
        QVERIFY(first->Seen);
        auto second = AnswerFileChoice(MakeFile(QStringLiteral("b.txt"), 3));
        FChat->Notify(QStringLiteral("FileUploadClient|txt"));
        QVERIFY(WaitForEarlierNotifications());
        QVERIFY(!second->Seen);
        QCOMPARE(PageCalls().filter(QStringLiteral("notifySendFile")).size(), 1);
        FServer->SetUpload(QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!PageCalls().filter(QStringLiteral("uploadFile(\"a.txt\"")).isEmpty(), kTimeoutMs);
    }

    void uploadErrorsShowTheBox_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        const QString shot = QStringLiteral("PrintScreenClient");
        const QString shotButton = QStringLiteral(".screenshot-button");
        const QString status = QStringLiteral("Ocorreu um erro ao enviar a imagem: HTTP/1.1 500 Internal Server Error");
        QTest::newRow("HTTP 500: prefix, blank, status line") << "500" << shot << shotButton << status;
        QTest::newRow("dropped connection") << "drop" << shot << shotButton << QString();
        QTest::newRow("200 without the upload answer: the same box, naming what is missing")
            << "nomarkers" << shot << shotButton
            << "Ocorreu um erro ao enviar a imagem: A resposta do serviço não traz o nome e o endereço do arquivo "
               "enviado.";
        QTest::newRow("an answer above the cap")
            << "big" << shot << shotButton
            << "Ocorreu um erro ao enviar a imagem: A resposta do serviço passa do limite de 1048576 bytes.";
        QTest::newRow("a service that never answers: the no-progress limit")
            << "stall" << shot << shotButton << QString();
        QTest::newRow("file, HTTP 500: the same box") << "500"
                                                      << "FileUploadClient|txt"
                                                      << ".fileinput-button" << status;
        const QString noThread = TnAnexos::CPrefixoErroUpload + u' ' + QString::fromLocal8Bit(std::strerror(EAGAIN));
        QTest::newRow("screenshot, no thread for the worker") << "no thread" << shot << shotButton << noThread;
        QTest::newRow("file, no thread for the worker") << "no thread"
                                                        << "FileUploadClient|txt"
                                                        << ".fileinput-button" << noThread;
    }
    void uploadErrorsShowTheBox()
    {
        QFETCH(QString, mode);
        QFETCH(QString, notification);
        QFETCH(QString, button);
        QFETCH(QString, message);
        const bool noThread = mode == QStringLiteral("no thread");
        FServer->SetUpload(noThread ? QStringLiteral("ok") : mode);
        const int refusedBefore = thread_refusal::Refused();
        if (noThread)
            thread_refusal::RefuseNext();
        if (mode == QStringLiteral("stall"))
            TnAnexos::SetLimitesUploadParaTestes({30000, 1, 1024 * 1024});
        std::unique_ptr<FileChoiceAnswer> choice;
        if (notification.startsWith(QLatin1String("FileUploadClient")))
            choice = AnswerFileChoice(MakeFile(QStringLiteral("falha.txt"), 4));
        // A request made while the box is open waits until it has been answered. Once the
        // request has reached the window and its queued run has had its turn, a marker goes to
        // the page: scripts run there in the order they were sent, so a page call the request
        // made would be in the log before the marker.
        bool requestText = false;
        bool marked = false;
        QStringList callsDuringBox;
        auto messageBox = AnswerDialog(QStringLiteral("OK"), [this, &requestText, &marked, &callsDuringBox] {
            if (PageCalls().filter(QStringLiteral("enabledButton")).isEmpty())
                return false;
            if (!requestText) {
                requestText = true;
                FChat->Notify(QStringLiteral("OnOpenCall"));
                return false;
            }
            if (!FChat->Received->contains(QStringLiteral("OnOpenCall")))
                return false;
            if (!marked) {
                marked = true;
                QCoreApplication::sendPostedEvents();
                FChat->RunScript(QStringLiteral("recordCall('marca', [])"));
                return false;
            }
            if (PageCalls().filter(QStringLiteral("page-call marca()")).isEmpty())
                return false;
            callsDuringBox = PageCalls();
            return true;
        });
        FChat->Notify(notification);
        QTRY_VERIFY_WITH_TIMEOUT(messageBox->Seen, kTimeoutMs);
        QCOMPARE(messageBox->Icon, QMessageBox::Critical);
        QCOMPARE(messageBox->Buttons, QStringList{QStringLiteral("OK")});
        if (message.isEmpty())
            QVERIFY2(messageBox->Text.startsWith(TnAnexos::CPrefixoErroUpload + u' ')
                         && messageBox->Text.size() > TnAnexos::CPrefixoErroUpload.size() + 1,
                     qPrintable(messageBox->Text));
        else
            QCOMPARE(messageBox->Text, message);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kTimeoutMs);
        QVERIFY(!callsDuringBox.filter(QStringLiteral("page-call marca()")).isEmpty());
        QVERIFY(callsDuringBox.filter(QStringLiteral("buildRemoteButton")).isEmpty());
        QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call buildRemoteButton")));
        QCOMPARE(PageCalls().filter(QStringLiteral("enabledButton(\"%1\")").arg(button)).size(), 1);
        QVERIFY(PageCalls().filter(QStringLiteral("uploadFile")).isEmpty());
        QCOMPARE(thread_refusal::Refused() - refusedBefore, noThread ? 1 : 0);
        if (noThread)
            QVERIFY(FServer->EventsStarting(QStringLiteral("request POST /arquivo")).isEmpty());

        // The kind is free again: its next request goes.
        thread_refusal::Disarm();
        TnAnexos::SetLimitesUploadParaTestes({});
        FServer->SetUpload(QStringLiteral("ok"));
        if (choice) {
            choice = AnswerFileChoice(MakeFile(QStringLiteral("depois.txt"), 4));
            FChat->Notify(notification);
            QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call uploadFile(\"depois.txt\"")));
        } else {
            FChat->Notify(notification);
            QVERIFY(FServer->WaitForEventStarting(QStringLiteral("page-call uploadFile(\"ScreenShot_")));
        }
    }
};

QTEST_MAIN(ChatAttachmentsTest)
#include "chat_attachments_test.moc"
