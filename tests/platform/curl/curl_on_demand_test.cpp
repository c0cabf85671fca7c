// libcurl loaded by the first call of one of its functions, and each call forwarded with its
// arguments as they were given: a transfer of a local file checks every kind of option argument.

#include <curl/curl.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool CurlLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
}

size_t Receive(char* AData, size_t ASize, size_t ACount, void* AReceived)
{
    static_cast<QByteArray*>(AReceived)->append(AData, qsizetype(ASize * ACount));
    return ASize * ACount;
}

} // namespace

class CurlOnDemandTest : public QObject {
    Q_OBJECT

private slots:
    void loadedByTheFirstCall();
    void transferForwardsEveryKindOfArgument_data();
    void transferForwardsEveryKindOfArgument();
    void unknownOptionIsLibcurlsOwnAnswer();
};

void CurlOnDemandTest::loadedByTheFirstCall()
{
    QVERIFY(!CurlLoaded());
    QCOMPARE(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    QVERIFY(CurlLoaded());
    QCOMPARE(QByteArray(curl_easy_strerror(CURLE_OK)), QByteArray("No error"));
}

void CurlOnDemandTest::transferForwardsEveryKindOfArgument_data()
{
    QTest::addColumn<curl_off_t>("from");
    QTest::addColumn<QByteArray>("received");
    QTest::newRow("whole file") << curl_off_t(0) << QByteArray("conteúdo do arquivo");
    QTest::newRow("resumed past a 64-bit offset argument") << curl_off_t(10) << QByteArray("do arquivo");
}

void CurlOnDemandTest::transferForwardsEveryKindOfArgument()
{
    QFETCH(curl_off_t, from);
    QFETCH(QByteArray, received);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("dados.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("conteúdo do arquivo");
    file.close();
    const QByteArray url = "file://" + file.fileName().toUtf8();

    CURL* curl = curl_easy_init();
    QVERIFY(curl);
    QByteArray data;
    curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");
    QVERIFY(headers);
    QCOMPARE(curl_easy_setopt(curl, CURLOPT_URL, url.constData()), CURLE_OK);
    QCOMPARE(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers), CURLE_OK);
    QCOMPARE(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive), CURLE_OK);
    QCOMPARE(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &data), CURLE_OK);
    QCOMPARE(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
    QCOMPARE(curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, from), CURLE_OK);
    const CURLcode result = curl_easy_perform(curl);
    curl_off_t downloaded = -1;
    QCOMPARE(curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &downloaded), CURLE_OK);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    QCOMPARE(result, CURLE_OK);
    QCOMPARE(data, received);
    QCOMPARE(downloaded, curl_off_t(received.size()));
}

void CurlOnDemandTest::unknownOptionIsLibcurlsOwnAnswer()
{
    CURL* curl = curl_easy_init();
    QVERIFY(curl);
    curl_mime* mime = curl_mime_init(curl);
    QVERIFY(mime);
    curl_mimepart* part = curl_mime_addpart(mime);
    QVERIFY(part);
    QCOMPARE(curl_mime_name(part, "File1"), CURLE_OK);
    QCOMPARE(curl_mime_filename(part, "a.jpg"), CURLE_OK);
    QCOMPARE(curl_mime_type(part, "application/octet-stream"), CURLE_OK);
    QCOMPARE(curl_mime_data_cb(part, 0, nullptr, nullptr, nullptr, nullptr), CURLE_OK);
    QCOMPARE(curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime), CURLE_OK);
    // A number libcurl has no option for, in each argument kind's range.
    QCOMPARE(curl_easy_setopt(curl, static_cast<CURLoption>(CURLOPTTYPE_LONG + 9999), 1L), CURLE_UNKNOWN_OPTION);
    QCOMPARE(curl_easy_setopt(curl, static_cast<CURLoption>(CURLOPTTYPE_OFF_T + 9999), curl_off_t(1)),
             CURLE_UNKNOWN_OPTION);
    curl_easy_cleanup(curl);
    curl_mime_free(mime);
}

QTEST_GUILESS_MAIN(CurlOnDemandTest)
#include "curl_on_demand_test.moc"
