// Screenshots through the desktop portal of a Wayland session, against a fake portal on a session
// bus of the test's own: the picture it hands out, and each way of getting none.

#include "nAnexos_U.h"

#include "../support/child_process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class PortalCaptureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noPicture_data();
    void noPicture();
    void pictureIsHandedOverAndItsCopyRemoved();

private:
    // Starts the fake portal in `mode`; false when it did not take the portal's name.
    bool StartPortal(QProcess& portal, const QStringList& arguments);
};

void PortalCaptureTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus: the test runs under a private dbus-run-session");
}

bool PortalCaptureTest::StartPortal(QProcess& portal, const QStringList& arguments)
{
    test_support::EndWithTheTest(portal);
    portal.start(QStringLiteral(FAKE_PORTAL), arguments);
    if (!portal.waitForStarted()
        || !QTest::qWaitFor([&] { return portal.canReadLine() || portal.state() == QProcess::NotRunning; }, 30000)
        || !portal.canReadLine())
        return false;
    return portal.readLine().trimmed() == "ready"
        && QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.portal.Desktop"));
}

void PortalCaptureTest::noPicture_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no portal on the bus")
        << QString() << QStringLiteral("nenhum portal da área de trabalho oferece capturas");
    QTest::newRow("portal that never answers")
        << QStringLiteral("silent") << QStringLiteral("o portal da área de trabalho não respondeu em 2 segundos");
    QTest::newRow("capture cancelled") << QStringLiteral("cancel") << QStringLiteral("a captura foi cancelada");
}

void PortalCaptureTest::noPicture()
{
    QFETCH(QString, mode);
    QFETCH(QString, reason);
    QProcess portal;
    if (!mode.isEmpty())
        QVERIFY(StartPortal(portal, {mode}));
    QString message;
    try {
        (void)TnAnexos::CapturarTelaPeloPortal(2000);
    } catch (const EParvilonErroCaptura& e) {
        message = e.Message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("Não foi possível capturar a tela: ")), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void PortalCaptureTest::pictureIsHandedOverAndItsCopyRemoved()
{
    QTemporaryDir folder;
    QImage sent(64, 48, QImage::Format_RGB32);
    sent.fill(QColor(10, 200, 40));
    sent.setPixelColor(5, 7, QColor(250, 0, 0));
    const QString file = folder.filePath(QStringLiteral("sent.png"));
    QVERIFY(sent.save(file));
    QProcess portal;
    QVERIFY(StartPortal(portal, {QStringLiteral("picture"), file}));

    const QImage received = TnAnexos::CapturarTelaPeloPortal(30000);
    QCOMPARE(received.convertToFormat(QImage::Format_RGB32), sent);
    // The portal's copy would outlive the chat's screenshots folder: it is gone, the original stays.
    QVERIFY(QTest::qWaitFor([&] { return portal.canReadLine(); }, 30000));
    const QByteArray line = portal.readLine().trimmed();
    QVERIFY2(line.startsWith("copy /"), line.constData());
    QVERIFY(!QFile::exists(QFile::decodeName(line.mid(5))));
    QVERIFY(QFile::exists(file));
}

QTEST_GUILESS_MAIN(PortalCaptureTest)
#include "portal_capture_test.moc"
