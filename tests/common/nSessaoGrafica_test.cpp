// The desktop session the launcher finds and the platform it starts the toolkit on.

#include "nSessaoGrafica_U.h"

#include <QtTest>

class SessaoGraficaTest : public QObject {
    Q_OBJECT

private slots:
    void platformChoice_data();
    void platformChoice();
};

void SessaoGraficaTest::platformChoice_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<QByteArray>("platform");

    QTest::newRow("X11 session: the toolkit's own choice")
        << QByteArray() << QByteArray() << QByteArray("x11") << QByteArray(":0") << false << QByteArray();
    QTest::newRow("no session type, only an X display")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray(":1") << false << QByteArray();
    QTest::newRow("Wayland with XWayland: its X server")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0") << true
        << QByteArray("xcb");
    QTest::newRow("Wayland display alone counts as Wayland")
        << QByteArray() << QByteArray("wayland-1") << QByteArray() << QByteArray(":2") << true << QByteArray("xcb");
    QTest::newRow("Wayland session type alone counts as Wayland")
        << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray(":0") << true << QByteArray("xcb");
    QTest::newRow("Wayland without XWayland: native")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray() << true
        << QByteArray("wayland");
    QTest::newRow("QT_QPA_PLATFORM wins on Wayland")
        << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0") << true
        << QByteArray();
    QTest::newRow("QT_QPA_PLATFORM wins without XWayland")
        << QByteArray("xcb") << QByteArray("wayland-0") << QByteArray() << QByteArray() << true << QByteArray();
    QTest::newRow("tty session with nothing")
        << QByteArray() << QByteArray() << QByteArray("tty") << QByteArray() << false << QByteArray();
}

void SessaoGraficaTest::platformChoice()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, display);
    QFETCH(bool, wayland);
    QFETCH(QByteArray, platform);
    const TnSessaoGrafica::TnAmbiente environment{qpa, waylandDisplay, sessionType, display};
    QCOMPARE(TnSessaoGrafica::EhSessaoWayland(environment), wayland);
    QCOMPARE(TnSessaoGrafica::PlataformaQt(environment), platform);
}

QTEST_GUILESS_MAIN(SessaoGraficaTest)
#include "nSessaoGrafica_test.moc"
