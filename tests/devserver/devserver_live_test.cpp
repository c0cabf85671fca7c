// The live conversation of the development chat service over real HTTP: the attendant's requests,
// the streams to the chat pages and to the attendant, their order, and their resumption.

#include "devserver_test_case.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using test_support::DevServer;

namespace {

using Fields = test_support::FormFields;

const QString kChatA = "/ChatWidget/Login/a?Name=Ana";
const QString kChatB = "/ChatWidget/Login/b?Name=Bruno";

// One Server-Sent Events stream, read as it arrives.
class EventStream {
public:
    struct Event {
        QString id;
        QJsonObject data;
    };

    EventStream(DevServer& server, const QString& pathAndQuery, const QByteArray& lastEventId = {})
    {
        QNetworkRequest request = server.Request(pathAndQuery);
        if (!lastEventId.isEmpty())
            request.setRawHeader("Last-Event-ID", lastEventId);
        reply_.reset(server.Network().get(request));
        QObject::connect(reply_.get(), &QNetworkReply::readyRead, [this] { read(); });
        // The service answers a stream at once; what is sent from then on reaches it.
        (void)QTest::qWaitFor([this] { return opened_; }, 20000);
    }

    bool opened() const { return opened_; }

    // Waits until `count` events with data have arrived; the stream's events so far.
    QList<Event> waitFor(qsizetype count, int deadlineMs = 20000)
    {
        (void)QTest::qWaitFor([&] { return events_.size() >= count; }, deadlineMs);
        return events_;
    }
    // Waits until an event that `last` accepts has arrived; the events up to it.
    template <typename Accept> QList<Event> waitUntil(Accept last, int deadlineMs = 20000)
    {
        qsizetype found = -1;
        const auto arrived = [&] {
            for (qsizetype i = 0; i < events_.size(); ++i)
                if (last(events_[i])) {
                    found = i;
                    return true;
                }
            return false;
        };
        if (!QTest::qWaitFor(arrived, deadlineMs))
            return {};
        return events_.mid(0, found + 1);
    }
    QList<Event> events() const { return events_; }
    QString lastId() const { return lastId_; }
    void close() { reply_->abort(); }

private:
    void read()
    {
        opened_ = true;
        buffer_ += reply_->readAll();
        for (qsizetype end = buffer_.indexOf("\n\n"); end >= 0; end = buffer_.indexOf("\n\n")) {
            const QByteArray block = buffer_.left(end);
            buffer_.remove(0, end + 2);
            Event event;
            bool hasData = false;
            for (const QByteArray& line : block.split('\n')) {
                if (line.startsWith("id: "))
                    lastId_ = event.id = QString::fromUtf8(line.mid(4));
                else if (line.startsWith("data: ")) {
                    event.data = QJsonDocument::fromJson(line.mid(6)).object();
                    hasData = true;
                }
            }
            if (hasData)
                events_ << event;
        }
    }

    std::unique_ptr<QNetworkReply> reply_;
    QByteArray buffer_;
    QList<Event> events_;
    QString lastId_;
    bool opened_ = false;
};

QString pageStream(const QString& chat)
{
    return "/_chat/stream?chat=" + QString::fromLatin1(QUrl::toPercentEncoding(chat));
}

// The events' fields `field`, in order.
QStringList fieldOf(const QList<EventStream::Event>& events, const QString& field)
{
    QStringList values;
    for (const auto& event : events)
        values << event.data.value(field).toString();
    return values;
}

} // namespace

class DevServerLiveTest : public FreshDevServerTest {
    Q_OBJECT

private slots:
    void attendantRequestsBecomeTheWidgetsNotifications_data();
    void attendantRequestsBecomeTheWidgetsNotifications();
    void onlyTheServicesOwnPagesSpeakForTheAttendant();
    void pageStreamsDeliverInOrderAndKeepChatsApart();
    void reconnectingPageResumesAfterItsLastEvent();
    void freshPageSeesTheConversationButNoRequestsAgain();
    void pageOfAnEarlierRunGetsEverythingOfThisRun();
    void attendantSeesWhatThePagesRecordAsItHappens();

private:
    int send(const QString& chat, const Fields& fields, const QByteArray& origin = {})
    {
        test_support::HttpHeaders headers;
        if (!origin.isEmpty())
            headers.append({"Origin", origin});
        return server->SendAsAttendant(chat, fields, headers);
    }
    int message(const QString& chat, const QString& text)
    {
        return send(chat, {{"action", "message"}, {"text", text}});
    }
    int record(const QString& chat, const QByteArray& line)
    {
        const QString path = "/_page-log?chat=" + QString::fromLatin1(QUrl::toPercentEncoding(chat));
        return server->Post(path, "text/plain;charset=utf-8", line).status;
    }
    // Sends a marker message and waits for it on `stream`: the events before it, all arrived.
    QList<EventStream::Event> settle(EventStream& stream, const QString& chat)
    {
        message(chat, "marcador");
        const auto events =
            stream.waitUntil([](const EventStream::Event& e) { return e.data.value("text") == "marcador"; });
        if (events.isEmpty())
            QTest::qFail("the marker did not arrive", __FILE__, __LINE__);
        return events.mid(0, events.size() - 1);
    }
};

void DevServerLiveTest::attendantRequestsBecomeTheWidgetsNotifications_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("notification"); // empty: refused

    QTest::newRow("open the call") << Fields{{"action", "open-call"}} << "OnOpenCall";
    QTest::newRow("screenshot") << Fields{{"action", "screenshot"}} << "PrintScreenClient";
    QTest::newRow("file, default types") << Fields{{"action", "file"}}
                                         << "FileUploadClient|jpg;jpeg;png;gif;pdf;txt;doc;docx;xls;xlsx;zip";
    QTest::newRow("file, chosen types") << Fields{{"action", "file"}, {"extensions", "pdf;txt"}}
                                        << "FileUploadClient|pdf;txt";
    QTest::newRow("VNC to the listening viewer") << Fields{{"action", "vnc"}, {"address", "127.0.0.1:5599"}}
                                                 << "ConnectRemoteAttendantListening|127.0.0.1:5599|real";
    QTest::newRow("AnyDesk") << Fields{{"action", "anydesk"}} << "ConnectRemoteAttendantListening||anydesk";
    QTest::newRow("end the remote session") << Fields{{"action", "end-remote"}} << "CloseVNCConnection";
    QTest::newRow("end the chat with a notice")
        << Fields{{"action", "close"}, {"title", "Fim"}, {"text", "Até logo."}} << "CloseChatWindow|Fim|Até logo.|";
    QTest::newRow("rating question") << Fields{{"action", "rating"}, {"question", "Podemos encerrar?"}}
                                     << "CloseChatWindowWithQuery|Podemos encerrar?";
    QTest::newRow("refresh") << Fields{{"action", "refresh"}} << "Refresh";
    QTest::newRow("a bar would add a field") << Fields{{"action", "vnc"}, {"address", "1.2.3.4|anydesk"}} << "";
    QTest::newRow("a leading quote would quote the field")
        << Fields{{"action", "rating"}, {"question", "\"a|b\""}} << "";
    QTest::newRow("unknown action") << Fields{{"action", "format-disk"}} << "";
    QTest::newRow("empty message") << Fields{{"action", "message"}, {"text", ""}} << "";
}

void DevServerLiveTest::attendantRequestsBecomeTheWidgetsNotifications()
{
    QFETCH(Fields, fields);
    QFETCH(QString, notification);

    EventStream page(*server, pageStream(kChatA));
    QVERIFY(page.opened());
    QCOMPARE(send(kChatA, fields), notification.isEmpty() ? 400 : 200);
    const auto events = settle(page, kChatA);
    if (notification.isEmpty()) {
        QCOMPARE(events.size(), 0);
        return;
    }
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].data.value("type").toString(), QString("request"));
    QCOMPARE(events[0].data.value("notification").toString(), notification);
    QVERIFY(!events[0].data.value("label").toString().isEmpty());
}

void DevServerLiveTest::onlyTheServicesOwnPagesSpeakForTheAttendant()
{
    EventStream page(*server, pageStream(kChatA));
    QVERIFY(page.opened());
    const Fields vnc{{"action", "vnc"}, {"address", "203.0.113.9:5500"}};
    QCOMPARE(send(kChatA, vnc, "http://outro-site.example"), 403);
    QCOMPARE(send(kChatA, vnc, "null"), 403);
    const QByteArray own = "http://127.0.0.1:" + QByteArray::number(server->Base().port());
    QCOMPARE(send(kChatA, {{"action", "refresh"}}, own), 200);
    QCOMPARE(fieldOf(settle(page, kChatA), "notification"), QStringList({"Refresh"}));
}

void DevServerLiveTest::pageStreamsDeliverInOrderAndKeepChatsApart()
{
    EventStream a(*server, pageStream(kChatA));
    EventStream b(*server, pageStream(kChatB));
    QStringList sentToA;
    for (int i = 0; i < 30; ++i) {
        sentToA << QString("mensagem %1 <b>&</b>").arg(i);
        QCOMPARE(message(kChatA, sentToA.last()), 200);
        if (i % 10 == 0)
            QCOMPARE(message(kChatB, QString("para B %1").arg(i)), 200);
    }
    QCOMPARE(fieldOf(a.waitFor(30), "text"), sentToA);
    QCOMPARE(fieldOf(b.waitFor(3), "text"), QStringList({"para B 0", "para B 10", "para B 20"}));
    for (const auto& event : a.events())
        QCOMPARE(event.data.value("chat").toString(), kChatA);
    QCOMPARE(settle(b, kChatB).size(), 3);
}

void DevServerLiveTest::reconnectingPageResumesAfterItsLastEvent()
{
    auto first = std::make_unique<EventStream>(*server, pageStream(kChatA));
    QCOMPARE(message(kChatA, "um"), 200);
    QCOMPARE(first->waitFor(1).size(), 1);
    const QByteArray last = first->lastId().toUtf8();
    first->close();
    QCOMPARE(message(kChatA, "dois"), 200);
    QCOMPARE(send(kChatA, {{"action", "screenshot"}}), 200);

    EventStream again(*server, pageStream(kChatA), last);
    const auto events = settle(again, kChatA);
    QCOMPARE(fieldOf(events, "type"), QStringList({"attendant-message", "request"}));
    QCOMPARE(events[0].data.value("text").toString(), QString("dois"));
    QVERIFY(!events[0].data.contains("history"));
}

void DevServerLiveTest::freshPageSeesTheConversationButNoRequestsAgain()
{
    QCOMPARE(message(kChatA, "um"), 200);
    QCOMPARE(send(kChatA, {{"action", "open-call"}}), 200);
    QCOMPARE(message(kChatA, "dois"), 200);
    QCOMPARE(message(kChatB, "de outro chat"), 200);

    EventStream page(*server, pageStream(kChatA));
    const auto history = page.waitFor(2);
    QCOMPARE(fieldOf(history, "text"), QStringList({"um", "dois"}));
    for (const auto& event : history)
        QVERIFY(event.data.value("history").toBool());
    // Only what comes after the start is live.
    const auto all = settle(page, kChatA);
    QCOMPARE(all.size(), 2);
}

void DevServerLiveTest::pageOfAnEarlierRunGetsEverythingOfThisRun()
{
    QCOMPARE(message(kChatA, "enquanto a página estava fora"), 200);
    QCOMPARE(send(kChatA, {{"action", "refresh"}}), 200);
    EventStream page(*server, pageStream(kChatA), "1.7");
    const auto events = settle(page, kChatA);
    QCOMPARE(fieldOf(events, "type"), QStringList({"attendant-message", "request"}));
    QVERIFY(!events[0].data.contains("history"));
}

void DevServerLiveTest::attendantSeesWhatThePagesRecordAsItHappens()
{
    EventStream attendant(*server, "/_attendant/stream");
    auto page = std::make_unique<EventStream>(*server, pageStream(kChatA));
    QCOMPARE(record(kChatA, "page-event client-message olá"), 204);
    QCOMPARE(record(kChatB, "page-call uploadFile(\"a.png\", \"http://127.0.0.1:9/files/1/a.png\")"), 204);
    QCOMPARE(record(kChatA, "not an event"), 400);
    QCOMPARE(message(kChatA, "oi"), 200);
    page->close();

    const auto events = attendant.waitFor(5);
    QCOMPARE(fieldOf(events, "chat"), QStringList({kChatA, kChatA, kChatB, kChatA, kChatA}));
    QCOMPARE(fieldOf(events, "type"), QStringList({"connected", "page", "page", "attendant-message", "disconnected"}));
    QCOMPARE(events[1].data.value("line").toString(), QString("page-event client-message olá"));
    QCOMPARE(events[2].data.value("line").toString(),
             QString("page-call uploadFile(\"a.png\", \"http://127.0.0.1:9/files/1/a.png\")"));
    // The record is in the event log as before.
    QVERIFY(server->HasEvent("page-event client-message olá"));
    QVERIFY(server->HasEvent("chat-disconnected " + kChatA));

    // A second attendant page gets the whole conversation so far, in the same order.
    EventStream late(*server, "/_attendant/stream");
    QCOMPARE(fieldOf(late.waitFor(5), "type"), fieldOf(events, "type"));
    const QStringList transcript =
        QString::fromUtf8(server->Get("/_attendant/transcript?chat=" + QUrl::toPercentEncoding(kChatB)).body)
            .split('\n', Qt::SkipEmptyParts);
    QCOMPARE(transcript.size(), 1);
    QCOMPARE(QString::fromUtf8(server->Get("/_attendant/chats").body), kChatA + "\n" + kChatB + "\n");
}

QTEST_GUILESS_MAIN(DevServerLiveTest)
#include "devserver_live_test.moc"
