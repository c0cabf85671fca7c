// The window lookup of the single-instance test on a real X server, where other programs'
// windows may have no title at all: a launch without a title finds none of them.

#include "nParvilonDesktop_U.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace {

// A shown top-level window of another X client, titled `title` in both of its title properties.
class OtherClientsWindow {
public:
    explicit OtherClientsWindow(const QByteArray& title)
        : FDisplay(XOpenDisplay(nullptr))
    {
        if (FDisplay == nullptr)
            return;
        FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 200, 100, 0, 0, 0);
        const auto* bytes = reinterpret_cast<const unsigned char*>(title.constData());
        XChangeProperty(FDisplay, FWindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, int(title.size()));
        XChangeProperty(FDisplay, FWindow, XInternAtom(FDisplay, "_NET_WM_NAME", False),
                        XInternAtom(FDisplay, "UTF8_STRING", False), 8, PropModeReplace, bytes, int(title.size()));
        XMapWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    ~OtherClientsWindow()
    {
        if (FDisplay == nullptr)
            return;
        XDestroyWindow(FDisplay, FWindow);
        XCloseDisplay(FDisplay);
    }
    OtherClientsWindow(const OtherClientsWindow&) = delete;
    OtherClientsWindow& operator=(const OtherClientsWindow&) = delete;

    bool Shown() const { return FDisplay != nullptr && FWindow != 0; }

private:
    Display* FDisplay;
    Window FWindow = 0;
};

} // namespace

class DesktopHelpersX11Test : public QObject {
    Q_OBJECT

private slots:
    void lookupByTitle_data();
    void lookupByTitle();
};

void DesktopHelpersX11Test::lookupByTitle_data()
{
    QTest::addColumn<QByteArray>("windowTitle");
    QTest::addColumn<bool>("noTitleGiven"); // a null pointer instead of a text
    QTest::addColumn<QString>("lookedUp");
    QTest::addColumn<bool>("found");
    QTest::newRow("untitled window, empty title") << QByteArray() << false << QString() << false;
    QTest::newRow("untitled window, no title") << QByteArray() << true << QString() << false;
    QTest::newRow("titled window, its title in other letters")
        << QByteArray("Consultar Servicos") << false << QStringLiteral("CONSULTAR servicos") << true;
}

void DesktopHelpersX11Test::lookupByTitle()
{
    QFETCH(QByteArray, windowTitle);
    QFETCH(bool, noTitleGiven);
    QFETCH(QString, lookedUp);
    QFETCH(bool, found);
    const OtherClientsWindow window(windowTitle);
    QVERIFY2(window.Shown(), "no X display");
    // The system's lookup itself takes an untitled window for an empty title: only the
    // helper's own test keeps a launch without a title from finding one.
    QVERIFY(os::findWindowByTitle(nTextoOs::ParaOs(lookedUp)) != 0);

    const std::wstring title = lookedUp.toStdWString();
    QCOMPARE(TnParvilonUtils::AchouProcessoJaExistente(noTitleGiven ? nullptr : title.c_str()), found);
}

QTEST_GUILESS_MAIN(DesktopHelpersX11Test)
#include "desktop_helpers_x11_test.moc"
