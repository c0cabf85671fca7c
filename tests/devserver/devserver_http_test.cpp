// The development chat service over real HTTP(S): uploads, switches, event log, pages, TLS.

#include "devserver_test_case.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QHttpMultiPart>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QtTest>

using test_support::DevServer;
using test_support::HttpAnswer;

namespace {

struct UploadPart {
    QByteArray disposition;
    QByteArray content;
    QList<QPair<QByteArray, QByteArray>> headers = {{"Content-Type", "application/octet-stream"}};
};

QNetworkReply* startUpload(DevServer& server, const QList<UploadPart>& parts)
{
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& wanted : parts) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", wanted.disposition);
        for (const auto& [name, value] : wanted.headers)
            part.setRawHeader(name, value);
        part.setBody(wanted.content);
        multipart->append(part);
    }
    QNetworkReply* reply = server.Network().post(server.Request("/arquivo/upload"), multipart);
    multipart->setParent(reply);
    return reply;
}

QNetworkReply* startFileUpload(DevServer& server, const QByteArray& rawFilename, const QByteArray& content)
{
    return startUpload(server, {{"form-data; name=\"File1\"; filename=\"" + rawFilename + "\"", content}});
}

// What the launcher reads from an answer: the text between a start and an end marker.
QByteArray between(const QByteArray& body, const QByteArray& start, const QByteArray& end)
{
    const qsizetype from = body.indexOf(start);
    const qsizetype to = from < 0 ? -1 : body.indexOf(end, from + start.size());
    if (from < 0 || to < 0)
        return {};
    return body.mid(from + start.size(), to - from - start.size());
}

QByteArray answerName(const QByteArray& body) { return between(body, "\"name\":\"", "\",\"size\""); }
QByteArray answerUrl(const QByteArray& body) { return between(body, "\"url\":\"", "\",\"thumbnailUrl\""); }

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDir dir(folder);
    for (const auto& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            files += filesUnder(info.filePath());
        else
            files += info.filePath();
    }
    return files;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DevServerHttpTest : public FreshDevServerTest {
    Q_OBJECT

private slots:
    void listensOnLoopbackAndSaysWhere();
    void loginSetsAVisitCookieAndLogsWhatCameBack();
    void uploadStoresFileAndAnswersWithMarkers_data();
    void uploadStoresFileAndAnswersWithMarkers();
    void uploadLogsPartHeadersAsSent_data();
    void uploadLogsPartHeadersAsSent();
    void malformedUploadsAreRefused_data();
    void malformedUploadsAreRefused();
    void errorSwitchesChangeTheUploadAnswer();
    void answerSwitchesOfTheUpload_data();
    void answerSwitchesOfTheUpload();
    void stallHoldsTheUploadUntilSwitchedBack();
    void stalledUploadEndsWithTheServer();
    void loginSwitchesChangeTheChatPageAnswer();
    void stalledLoginIsAnsweredByTheNextMode_data();
    void stalledLoginIsAnsweredByTheNextMode();
    void eventLogRecordsRequestsAndPageEvents();
    void storedFilesAreServedOnlyByTheirAddress();
    void picturesGetASmallJpegThumbnail_data();
    void picturesGetASmallJpegThumbnail();
    void servicePagesShowTheDecodedToken_data();
    void servicePagesShowTheDecodedToken();
    void chatPageIsServedForAnyLoginSuffix();
    void httpsWithTheGeneratedCertificate_data();
    void httpsWithTheGeneratedCertificate();
    void httpsIsRefusedWhenTheCertificateIsNotTrusted();
    void endsWithTheProcessThatStartedIt_data();
    void endsWithTheProcessThatStartedIt();
    void answersOnlyItsOwnNames_data();
    void answersOnlyItsOwnNames();
    void stateChangesComeOnlyFromItsOwnPages_data();
    void stateChangesComeOnlyFromItsOwnPages();

private:
    // Sends one request with the headers given ("%1" in a value stands for the service's port).
    HttpAnswer sendWith(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                        const QList<QPair<QByteArray, QByteArray>>& headers)
    {
        QNetworkRequest request = server->Request(pathAndQuery);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        const QByteArray port = QByteArray::number(server->Base().port());
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, QByteArray(value).replace("%1", port));
        return DevServer::Wait(method == "GET" ? server->Network().get(request)
                                               : server->Network().post(request, body));
    }
};

void DevServerHttpTest::listensOnLoopbackAndSaysWhere()
{
    QCOMPARE(server->Base().scheme(), QString("http"));
    QCOMPARE(server->Base().host(), QString("127.0.0.1"));
    QVERIFY(server->Base().port() > 0);
    QCOMPARE(server->Get("/").status, 200);
}

void DevServerHttpTest::uploadStoresFileAndAnswersWithMarkers_data()
{
    QTest::addColumn<QByteArray>("rawFilename");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("storedName");

    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary += char(i);
    binary += "\r\n--boundary\r\n\r\n";
    QTest::newRow("plain name with a blank")
        << QByteArray("a b.png") << QByteArray("\x89PNG fake") << QByteArray("a b.png");
    QTest::newRow("UTF-8 name arrives intact") << QByteArray("ção.txt") << QByteArray("olá\n") << QByteArray("ção.txt");
    QTest::newRow("every byte value, CR LF and a boundary-like line")
        << QByteArray("dados.bin") << binary << QByteArray("dados.bin");
    QTest::newRow("path in the name cannot leave the storage")
        << QByteArray("../../escape.txt") << QByteArray("x") << QByteArray("escape.txt");
    QTest::newRow("Windows path in the name")
        << QByteArray("C:\\\\Users\\\\a\\\\relatorio.pdf") << QByteArray("%PDF") << QByteArray("relatorio.pdf");
    QTest::newRow("empty file") << QByteArray("vazio.txt") << QByteArray() << QByteArray("vazio.txt");
}

void DevServerHttpTest::uploadStoresFileAndAnswersWithMarkers()
{
    QFETCH(QByteArray, rawFilename);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, storedName);

    const HttpAnswer answer = DevServer::Wait(startFileUpload(*server, rawFilename, content));
    QVERIFY(answer.finished);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answerName(answer.body), storedName);
    QVERIFY2(answer.body.contains("\"size\":" + QByteArray::number(content.size()) + ","), answer.body);

    const QUrl stored(QString::fromLatin1(answerUrl(answer.body)));
    QCOMPARE(stored.scheme(), QString("http"));
    QCOMPARE(stored.port(), server->Base().port());
    QCOMPARE(stored.fileName(), QString::fromUtf8(storedName));
    const HttpAnswer download = server->Get(stored.toString(QUrl::FullyEncoded).mid(server->Url().size()));
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, content);

    const QStringList files = filesUnder(server->Storage());
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().endsWith("/" + QString::fromUtf8(storedName)), qPrintable(files.first()));
    QCOMPARE(readFile(files.first()), content);
}

void DevServerHttpTest::uploadLogsPartHeadersAsSent_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QByteArray>("transferEncoding");
    QTest::addColumn<QString>("expectedLine");

    QTest::newRow("raw UTF-8 filename, no transfer encoding")
        << QByteArray("form-data; name=\"File1\"; filename=\"ção.txt\"") << QByteArray()
        << QString("upload File1 filename=\"ção.txt\" size=3 content-type=\"application/octet-stream\" "
                   "transfer-encoding=none");
    QTest::newRow("encoded-word filename is shown as sent")
        << QByteArray("form-data; name=\"File1\"; filename=\"=?UTF-8?B?w6dhby50eHQ=?=\"") << QByteArray()
        << QString("upload File1 filename=\"=?UTF-8?B?w6dhby50eHQ=?=\" size=3 "
                   "content-type=\"application/octet-stream\" transfer-encoding=none");
    QTest::newRow("a transfer encoding header is reported")
        << QByteArray("form-data; name=\"File1\"; filename=\"a.txt\"") << QByteArray("binary")
        << QString("upload File1 filename=\"a.txt\" size=3 content-type=\"application/octet-stream\" "
                   "transfer-encoding=\"binary\"");
    QTest::newRow("Latin-1 bytes are escaped, not passed as broken text")
        << QByteArray("form-data; name=\"File1\"; filename=\"\xE7\xE3o.txt\"") << QByteArray()
        << QString("upload File1 filename=\"\\xE7\\xE3o.txt\" size=3 content-type=\"application/octet-stream\" "
                   "transfer-encoding=none");
}

void DevServerHttpTest::uploadLogsPartHeadersAsSent()
{
    QFETCH(QByteArray, disposition);
    QFETCH(QByteArray, transferEncoding);
    QFETCH(QString, expectedLine);

    UploadPart part{disposition, "abc"};
    if (!transferEncoding.isEmpty())
        part.headers.append({"Content-Transfer-Encoding", transferEncoding});
    const HttpAnswer answer = DevServer::Wait(startUpload(*server, {part}));
    QCOMPARE(answer.status, 200);
    const QStringList lines = server->Events();
    QVERIFY2(lines.contains(expectedLine), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("request POST /arquivo/upload"));
}

void DevServerHttpTest::malformedUploadsAreRefused_data()
{
    QTest::addColumn<bool>("multipart");
    QTest::addColumn<QString>("expectedAnswer");

    QTest::newRow("multipart without a File1 part") << true << QString("upload-answer 400 no File1 part");
    QTest::newRow("a body that is not multipart")
        << false << QString("upload-answer 400 not a multipart/form-data body");
}

void DevServerHttpTest::malformedUploadsAreRefused()
{
    QFETCH(bool, multipart);
    QFETCH(QString, expectedAnswer);

    QNetworkReply* reply;
    if (multipart) {
        reply = startUpload(*server, {{"form-data; name=\"Other\"; filename=\"a.txt\"", "abc"}});
    } else {
        QNetworkRequest request = server->Request("/arquivo/upload");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        reply = server->Network().post(request, QByteArray("abc"));
    }
    const HttpAnswer answer = DevServer::Wait(reply);
    QCOMPARE(answer.status, 400);
    QVERIFY(server->HasEvent(expectedAnswer));
    QVERIFY(filesUnder(server->Storage()).isEmpty());
}

void DevServerHttpTest::errorSwitchesChangeTheUploadAnswer()
{
    QCOMPARE(server->Get("/_control?upload=500").body, QByteArray("upload=500\n"));
    HttpAnswer answer = DevServer::Wait(startFileUpload(*server, "a.txt", "abc"));
    QCOMPARE(answer.status, 500);
    QVERIFY(!answer.body.contains("\"url\":\""));
    QVERIFY(server->HasEvent("upload-answer 500"));

    QCOMPARE(server->Get("/_control?upload=drop").status, 200);
    answer = DevServer::Wait(startFileUpload(*server, "a.txt", "abc"));
    QVERIFY(answer.finished);
    QCOMPARE(answer.status, 0); // no status line ever came
    QVERIFY(answer.error != QNetworkReply::NoError);
    QVERIFY(server->HasEvent("upload-answer drop"));
    QVERIFY(filesUnder(server->Storage()).isEmpty());

    QCOMPARE(server->Get("/_control?upload=ok").status, 200);
    answer = DevServer::Wait(startFileUpload(*server, "a.txt", "abc"));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answerName(answer.body), QByteArray("a.txt"));

    QCOMPARE(server->Get("/_control?upload=sometimes").status, 400);
    const QStringList lines = server->Events();
    QVERIFY(lines.contains("control upload=500"));
    QVERIFY(lines.contains("control upload=drop"));
    QVERIFY(!lines.contains("control upload=sometimes"));
}

void DevServerHttpTest::answerSwitchesOfTheUpload_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("bodyStart");
    QTest::addColumn<qsizetype>("bodySize");
    QTest::addColumn<int>("stored");
    QTest::newRow("nomarkers: 200 with an HTML page")
        << QByteArray("nomarkers") << QByteArray("<!DOCTYPE html>") << qsizetype(-1) << 0;
    QTest::newRow("slow: the upload answer after a delay")
        << QByteArray("slow") << QByteArray("{\"files\":[{\"name\":\"a.txt\",\"size\"") << qsizetype(-1) << 1;
    QTest::newRow("big: 2 MiB") << QByteArray("big") << QByteArray("xxxx") << qsizetype(2 * 1024 * 1024) << 0;
}

void DevServerHttpTest::answerSwitchesOfTheUpload()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, bodyStart);
    QFETCH(qsizetype, bodySize);
    QFETCH(int, stored);
    QCOMPARE(server->Get("/_control?upload=" + mode).body, "upload=" + mode + "\n");
    const HttpAnswer answer = DevServer::Wait(startFileUpload(*server, "a.txt", "abc"));
    QCOMPARE(answer.status, 200);
    QVERIFY2(answer.body.startsWith(bodyStart), answer.body.left(80).constData());
    if (bodySize >= 0)
        QCOMPARE(answer.body.size(), bodySize);
    QVERIFY(server->HasEvent("upload-answer " + mode));
    QCOMPARE(filesUnder(server->Storage()).size(), stored);
}

void DevServerHttpTest::stallHoldsTheUploadUntilSwitchedBack()
{
    QCOMPARE(server->Get("/_control?upload=stall").status, 200);
    QNetworkReply* reply = startFileUpload(*server, "parado.txt", "abc");
    QTRY_VERIFY_WITH_TIMEOUT(server->HasEvent("upload-answer stall"), 20000);
    // The stalled request holds only its own connection: the server still answers others.
    QCOMPARE(server->Get("/").status, 200);
    QVERIFY(!reply->isFinished());
    QVERIFY(filesUnder(server->Storage()).isEmpty());

    QCOMPARE(server->Get("/_control?upload=ok").status, 200);
    const HttpAnswer answer = DevServer::Wait(reply);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answerName(answer.body), QByteArray("parado.txt"));
    QCOMPARE(filesUnder(server->Storage()).size(), 1);
}

void DevServerHttpTest::stalledUploadEndsWithTheServer()
{
    QCOMPARE(server->Get("/_control?upload=stall").status, 200);
    QNetworkReply* reply = startFileUpload(*server, "parado.txt", "abc");
    QTRY_VERIFY_WITH_TIMEOUT(server->HasEvent("upload-answer stall"), 20000);

    server->Process().terminate();
    QVERIFY(server->Process().waitForFinished(20000));
    QCOMPARE(server->Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server->Process().exitCode(), 0);
    const HttpAnswer answer = DevServer::Wait(reply);
    QVERIFY(answer.finished);
    QVERIFY(answer.error != QNetworkReply::NoError);
}

void DevServerHttpTest::loginSwitchesChangeTheChatPageAnswer()
{
    QCOMPARE(server->Get("/_control?login=500").body, QByteArray("login=500\n"));
    HttpAnswer answer = server->Get("/ChatWidget/Login/7?Name=Ana");
    QCOMPARE(answer.status, 500);
    QVERIFY(!answer.body.contains("chat.js"));

    QCOMPARE(server->Get("/_control?login=drop").status, 200);
    answer = server->Get("/ChatWidget/Login/7?Name=Ana");
    QVERIFY(answer.finished);
    QCOMPARE(answer.status, 0);
    QVERIFY(answer.error != QNetworkReply::NoError);

    // The upload answer is a switch of its own.
    QCOMPARE(server->Get("/_control?upload=500").status, 200);
    QCOMPARE(server->Get("/_control?login=ok").status, 200);
    answer = server->Get("/ChatWidget/Login/7?Name=Ana");
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body.contains("chat.js"));

    QCOMPARE(server->Get("/_control?login=later").status, 400);
    const QStringList lines = server->Events();
    for (const char* line :
         {"control login=500", "login-answer 500", "control login=drop", "login-answer drop", "control login=ok"})
        QVERIFY2(lines.contains(QString(line)), line);
    QVERIFY(!lines.contains("control login=later"));
}

void DevServerHttpTest::loginSetsAVisitCookieAndLogsWhatCameBack()
{
    // The client's cookie jar sends back, the second time, what the first answer set.
    QCOMPARE(server->Get("/ChatWidget/Login/7?Name=Ana").status, 200);
    QCOMPARE(server->Get("/ChatWidget/Login/7?Name=Ana").status, 200);
    QStringList cookies = server->Events().filter(QRegularExpression("^login-cookie "));
    QCOMPARE(cookies, (QStringList{"login-cookie -", "login-cookie parvilon_dev_visita=1"}));
}

void DevServerHttpTest::stalledLoginIsAnsweredByTheNextMode_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("status");
    QTest::newRow("ok") << "ok" << 200;
    QTest::newRow("500") << "500" << 500;
    QTest::newRow("drop") << "drop" << 0;
}

void DevServerHttpTest::stalledLoginIsAnsweredByTheNextMode()
{
    QFETCH(QString, next);
    QFETCH(int, status);

    QCOMPARE(server->Get("/_control?login=stall").status, 200);
    QNetworkReply* reply = server->StartGet("/ChatWidget/Login/7");
    QTRY_VERIFY_WITH_TIMEOUT(server->HasEvent("login-answer stall"), 20000);
    QCOMPARE(server->Get("/").status, 200);
    QVERIFY(!reply->isFinished());

    QCOMPARE(server->Get("/_control?login=" + next).status, 200);
    const HttpAnswer answer = DevServer::Wait(reply);
    QVERIFY(answer.finished);
    QCOMPARE(answer.status, status);
}

void DevServerHttpTest::eventLogRecordsRequestsAndPageEvents()
{
    QCOMPARE(server->Get("/ChatWidget/Login/7?Name=Ana&Email=a@b").status, 200);
    auto postLog = [&](const QByteArray& body) {
        return server->Post("/_page-log", "text/plain;charset=utf-8", body).status;
    };
    QCOMPARE(postLog("page-call uploadFile(\"a.jpg\", \"http://x/a.jpg\")"), 204);
    QCOMPARE(postLog("notify QueryClose|linha 1\nlinha 2\\fim|closeChat()"), 204);
    QCOMPARE(postLog("anything else"), 400);

    const QStringList lines = server->Events();
    QVERIFY2(lines.contains("request GET /ChatWidget/Login/7?Name=Ana&Email=a@b"), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("page-call uploadFile(\"a.jpg\", \"http://x/a.jpg\")"));
    QVERIFY(lines.contains("notify QueryClose|linha 1\\nlinha 2\\\\fim|closeChat()"));
    QVERIFY(!lines.contains("anything else"));
    QVERIFY(!server->EventLog().contains("GET /_events"));
    QVERIFY(!server->EventLog().contains("POST /_page-log"));

    QVERIFY(server->ClearEvents());
    QVERIFY(!server->EventLog().contains("uploadFile"));
}

void DevServerHttpTest::storedFilesAreServedOnlyByTheirAddress()
{
    const HttpAnswer answer = DevServer::Wait(startFileUpload(*server, "foto.jpg", "jpegdata"));
    QCOMPARE(answer.status, 200);
    const QUrl stored(QString::fromLatin1(answerUrl(answer.body)));
    QCOMPARE(server->Get(stored.path()).body, QByteArray("jpegdata"));

    const QString id = stored.path().section('/', 2, 2);
    QCOMPARE(server->Get("/files/" + id + "/outro.jpg").status, 404);
    QCOMPARE(server->Get("/files/999/foto.jpg").status, 404);
    QCOMPARE(server->Get("/files/99999999999999999999999/foto.jpg").status, 404);
    QCOMPARE(server->Get("/files/" + id + "/..%2F..%2Fetc%2Fpasswd").status, 404);
}

namespace {
QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}
} // namespace

void DevServerHttpTest::picturesGetASmallJpegThumbnail_data()
{
    QTest::addColumn<QByteArray>("filename");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("thumbnail"); // empty: the generic file icon

    QImage screen(1920, 1080, QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    QTest::newRow("a full-screen JPEG, its proportions kept")
        << QByteArray("ScreenShot_1.jpg") << encoded(screen, "JPG") << QSize(160, 90);
    QImage tall(300, 1200, QImage::Format_ARGB32);
    tall.fill(Qt::transparent);
    QTest::newRow("a tall transparent PNG") << QByteArray("a.PNG") << encoded(tall, "PNG") << QSize(30, 120);
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::red);
    QTest::newRow("a picture already small is not enlarged")
        << QByteArray("i.gif") << encoded(icon, "PNG") << QSize(16, 16);
    QTest::newRow("an image name on bytes that are no picture")
        << QByteArray("foto.jpg") << QByteArray("jpegdata") << QSize();
    QTest::newRow("not a picture") << QByteArray("notas.txt") << encoded(icon, "PNG") << QSize();
}

void DevServerHttpTest::picturesGetASmallJpegThumbnail()
{
    QFETCH(QByteArray, filename);
    QFETCH(QByteArray, content);
    QFETCH(QSize, thumbnail);
    const HttpAnswer answer = DevServer::Wait(startFileUpload(*server, filename, content));
    QCOMPARE(answer.status, 200);
    const QUrl address(QString::fromLatin1(between(answer.body, "\"thumbnailUrl\":\"", "\"")));
    QCOMPARE(address.host(), server->UrlOf("/").host());
    if (thumbnail.isEmpty()) {
        QCOMPARE(address.path(), QStringLiteral("/_static/file-icon.svg"));
        return;
    }
    const QString id = QUrl(QString::fromLatin1(answerUrl(answer.body))).path().section('/', 2, 2);
    QCOMPARE(address.path(), "/thumbnails/" + id + ".jpg");
    QNetworkReply* reply = server->StartGet(address.path());
    const HttpAnswer small = DevServer::Wait(reply);
    QCOMPARE(small.status, 200);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/jpeg"));
    QVERIFY(small.body.startsWith("\xFF\xD8\xFF"));
    QCOMPARE(QImage::fromData(small.body, "JPG").size(), thumbnail);
    QVERIFY2(small.body.size() < 20000, QByteArray::number(small.body.size()));
    QCOMPARE(server->Get("/thumbnails/999.jpg").status, 404);
}

void DevServerHttpTest::servicePagesShowTheDecodedToken_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArrayList>("expected");

    const QByteArray ansi = QByteArray("05/03/2023|7|Brenhal 2.1|12345678000199|jose@example.com|Jos\xE9 <b>|10");
    QTest::newRow("generated token: ANSI text, markup escaped")
        << "novo" << ansi.toBase64()
        << QByteArrayList{"Solicitação de Serviços", "<td data-field=\"1\">05/03/2023</td>",
                          "<td data-field=\"3\">Brenhal 2.1</td>", "<td data-field=\"6\">José &lt;b&gt;</td>",
                          "<td data-field=\"7\">10</td>"};
    const QByteArray withPlus = QByteArray("05/03/2023|>>>|?|||>|10").toBase64();
    QTest::newRow("a + in the token stays a +")
        << "listar" << withPlus
        << QByteArrayList{"Consultar Serviços", "<td data-field=\"2\">&gt;&gt;&gt;</td>",
                          "<td data-field=\"3\">?</td>"};
    QTest::newRow("a token that is not base64")
        << "novo" << QByteArray("n%C3%A3o!base64") << QByteArrayList{"O token não é um texto em base64"};
    QTest::newRow("no token") << "listar" << QByteArray() << QByteArrayList{"Nenhum token recebido"};
}

void DevServerHttpTest::servicePagesShowTheDecodedToken()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, token);
    QFETCH(QByteArrayList, expected);

    // The launcher inserts the token unescaped, "+", "/" and "=" included.
    QNetworkRequest request = server->Request(QUrl::fromEncoded(
        server->Base().toEncoded() + "/api/servicos/" + kind.toLatin1() + "?token=" + token, QUrl::StrictMode));
    QVERIFY(request.url().isValid());
    if (token.contains('+'))
        QVERIFY(request.url().toEncoded().contains('+'));
    const HttpAnswer answer = DevServer::Wait(server->Network().get(request));
    QCOMPARE(answer.status, 200);
    for (const QByteArray& text : expected)
        QVERIFY2(answer.body.contains(text), text + "\n" + answer.body);
}

void DevServerHttpTest::chatPageIsServedForAnyLoginSuffix()
{
    for (const QString& path :
         {QString("/ChatWidget/Login/abc?Name=a&Email=b&OrganizationCodeReference=c&StayConnected=false"),
          QString("/ChatWidget/Login/dG9rZW4=&StayConnected=false&EmptySubject=false&StartChat=false")}) {
        const HttpAnswer page = server->Get(path);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("chat-widget-pz-btn-yes btn-pz-confirm btn-yes"));
        QVERIFY(page.body.contains("screenshot-button"));
        QVERIFY(page.body.contains("fileinput-button"));
    }
    const HttpAnswer script = server->Get("/_static/chat.js");
    QCOMPARE(script.status, 200);
    for (const char* function :
         {"closeChat", "buildRemoteButton", "notifySendPrintScreen", "notifySendFile", "enabledButton",
          "processfailSendFile", "uploadFile", "notifyEvent", "sendInteractionToAttendant"})
        QVERIFY2(script.body.contains(QByteArray("function ") + function + "("), function);
}

void DevServerHttpTest::httpsWithTheGeneratedCertificate_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("by address") << QString("127.0.0.1");
    QTest::newRow("by name") << QString("localhost");
}

void DevServerHttpTest::httpsWithTheGeneratedCertificate()
{
    QFETCH(QString, host);
    server = std::make_unique<DevServer>();
    const QString certificateFile = QDir(server->Storage()).filePath("trusted.pem");
    QVERIFY(server->Start({"--https", "--cert-out", certificateFile}));
    QCOMPARE(server->Base().scheme(), QString("https"));
    QCOMPARE(server->Certificate(), certificateFile);
    const auto certificates = QSslCertificate::fromPath(certificateFile);
    QCOMPARE(certificates.size(), 1);
    QVERIFY(!readFile(certificateFile).contains("PRIVATE KEY"));
    server->Trust(certificates);
    server->UseHost(host);

    const HttpAnswer page = server->Get("/ChatWidget/Login/1");
    QCOMPARE(page.error, QNetworkReply::NoError);
    QCOMPARE(page.status, 200);
    const HttpAnswer answer = DevServer::Wait(startFileUpload(*server, "seguro.txt", "abc"));
    QCOMPARE(answer.status, 200);
    QVERIFY2(answerUrl(answer.body).startsWith("https://" + host.toLatin1() + ":"), answer.body);
}

void DevServerHttpTest::httpsIsRefusedWhenTheCertificateIsNotTrusted()
{
    server = std::make_unique<DevServer>();
    QVERIFY(server->Start({"--https"}));
    QVERIFY(QFile::exists(server->Certificate()));
    // A client with the system's trust alone.
    server->Trust(QSslConfiguration::systemCaCertificates());
    const HttpAnswer answer = server->Get("/");
    QVERIFY(answer.finished);
    QCOMPARE(answer.error, QNetworkReply::SslHandshakeFailedError);
    QCOMPARE(answer.status, 0);
}

void DevServerHttpTest::endsWithTheProcessThatStartedIt_data()
{
    QTest::addColumn<QStringList>("extraArguments");
    QTest::addColumn<bool>("keepsRunning");

    QTest::newRow("by default it ends with its parent") << QStringList() << false;
    QTest::newRow("--detach keeps it running") << QStringList{"--detach"} << true;
}

void DevServerHttpTest::endsWithTheProcessThatStartedIt()
{
    QFETCH(QStringList, extraArguments);
    QFETCH(bool, keepsRunning);

    // A shell starts the server and is then killed, as a test killed on a timeout would be.
    QProcess shell;
    shell.start("/bin/sh",
                QStringList{"-c", "\"$0\" --port 0 --storage \"$1\" $2 & echo \"pid $!\"; wait", PARVILON_DEVSERVER,
                            server->Storage(), extraArguments.join(' ')});
    QVERIFY(shell.waitForStarted(10000));
    // The shell's line and the server's, in either order.
    QString pid, base;
    for (int i = 0; i < 2; ++i) {
        const QString line = QString::fromUtf8(test_support::ReadLine(shell, 20000));
        if (line.startsWith("pid "))
            pid = line.mid(4);
        else if (line.startsWith("listening "))
            base = line.mid(10);
    }
    QVERIFY(!pid.isEmpty() && !base.isEmpty());
    auto answers = [&] {
        return DevServer::Wait(server->Network().get(QNetworkRequest(QUrl(base + "/")))).status == 200;
    };
    QVERIFY(answers());

    shell.kill();
    QVERIFY(shell.waitForFinished(10000));
    if (keepsRunning) {
        QVERIFY(answers());
        QVERIFY(QProcess::execute("kill", {pid}) == 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!answers(), 20000);
}

QTEST_GUILESS_MAIN(DevServerHttpTest)
#include "devserver_http_test.moc"

void DevServerHttpTest::answersOnlyItsOwnNames_data()
{
    QTest::addColumn<QStringList>("extraArguments");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("status");

    QTest::newRow("its bound address") << QStringList() << QByteArray("127.0.0.1:%1") << 200;
    QTest::newRow("localhost") << QStringList() << QByteArray("localhost:%1") << 200;
    QTest::newRow("localhost in capitals") << QStringList() << QByteArray("LocalHost:%1") << 200;
    QTest::newRow("a rebound name") << QStringList() << QByteArray("rebind.example:%1") << 403;
    QTest::newRow("its address with another port") << QStringList() << QByteArray("127.0.0.1:1") << 403;
    QTest::newRow("its address without the port") << QStringList() << QByteArray("127.0.0.1") << 403;
    QTest::newRow("a name given with --name")
        << QStringList{"--name", "parvilon.test"} << QByteArray("parvilon.test:%1") << 200;
    QTest::newRow("another name than the one given")
        << QStringList{"--name", "parvilon.test"} << QByteArray("outro.test:%1") << 403;
}

void DevServerHttpTest::answersOnlyItsOwnNames()
{
    QFETCH(QStringList, extraArguments);
    QFETCH(QByteArray, host);
    QFETCH(int, status);

    if (!extraArguments.isEmpty()) {
        server = std::make_unique<DevServer>();
        QVERIFY(server->Start(extraArguments));
    }
    for (const QString& path : {QString("/ChatWidget/Login/1"), QString("/_static/chat.js"), QString("/_events")}) {
        const HttpAnswer answer = sendWith("GET", path, {}, {{"Host", host}});
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.contains("chat-widget") || answer.body.contains("function "),
                 status == 200 && path != "/_events");
    }
}

void DevServerHttpTest::stateChangesComeOnlyFromItsOwnPages_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("effect"); // the event line an accepted request leaves; empty: none
    QTest::addColumn<bool>("accepted");

    struct Endpoint {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        QString effect;
    };
    const Endpoint endpoints[] = {
        {"send", "POST", "/_attendant/send", "chat=a&action=message&text=forjada", "attendant a message forjada"},
        {"stream", "GET", "/_attendant/transcript?chat=a", {}, {}},
        {"chats", "GET", "/_attendant/chats", {}, {}},
        {"page log", "POST", "/_page-log?chat=a", "page-event forjado", "page-event forjado"},
        {"control", "GET", "/_control?upload=500", {}, "control upload=500"},
    };
    for (const Endpoint& e : endpoints) {
        auto row = [&](const char* what, const QByteArray& header, const QByteArray& value, bool accepted) {
            QTest::addRow("%s, %s", e.name, what)
                << e.method << e.path << e.body << header << value << e.effect << accepted;
        };
        row("a foreign Origin", "Origin", "http://outro-site.example", false);
        row("an opaque Origin", "Origin", "null", false);
        row("its own host on another port", "Origin", "http://127.0.0.1:1", false);
        row("its own address as https", "Origin", "https://127.0.0.1:%1", false);
        row("a cross-site fetch without Origin", "Sec-Fetch-Site", "cross-site", false);
        row("its own Origin", "Origin", "http://127.0.0.1:%1", true);
        row("its own Origin by name", "Origin", "http://localhost:%1", true);
        row("a tool, no Origin", "X-Nothing", "", true);
    }
}

void DevServerHttpTest::stateChangesComeOnlyFromItsOwnPages()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    QFETCH(QString, effect);
    QFETCH(bool, accepted);

    const HttpAnswer answer = sendWith(method, path, body, {{header, value}});
    QVERIFY(answer.finished);
    if (accepted)
        QVERIFY2(answer.status >= 200 && answer.status < 300, answer.body);
    else
        QCOMPARE(answer.status, 403);
    if (!effect.isEmpty())
        QCOMPARE(server->HasEvent(effect), accepted);
}
