// The chat window's start on a real X server, with the runtime readied and its engine not yet
// started: the waiting picture is painted first, the plain way, the engine starts right after
// it, then the login page is asked for, and the window on the screen stays the same one
// throughout, drawn through OpenGL once the page's view is in it.

#include "chat_test_case.h"
#include "gui_test_main.h"

#include <QBackingStore>
#include <QEvent>
#include <QLabel>
#include <QOpenGLContext>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>

using namespace chat_test;

namespace {

bool DrawnThroughOpenGL(QWidget* AWindow)
{
    return AWindow->backingStore() && AWindow->backingStore()->handle()
        && AWindow->backingStore()->handle()->rhi() != nullptr;
}

// What there was when the picture first painted.
struct FirstPaint : QObject {
    const ChatService* Service = nullptr;
    TnFrmChatParvilonClient* Window = nullptr;
    int Paints = 0;
    bool EngineBefore = true;
    bool BrowserBefore = true;
    qsizetype LoadsBefore = -1;
    WId NativeWindow = 0;
    bool OpenGLWindow = false;
    bool ThroughOpenGL = true;

    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && Paints++ == 0) {
            EngineBefore = GlobalCEFApp->EngineStarted();
            BrowserBefore = Window->FChromiumWindow->ChromiumBrowser()->Browser() != nullptr;
            LoadsBefore = Service->Loads().size();
            NativeWindow = Window->winId();
            OpenGLWindow = Window->windowHandle()->surfaceType() == QSurface::OpenGLSurface;
            ThroughOpenGL = DrawnThroughOpenGL(Window);
        }
        return false;
    }
};

} // namespace

class ChatFirstPaintTest : public ChatTestCase {
    Q_OBJECT

private slots:
    // First: the runtime's engine starts in it.
    void engineStartsRightAfterThePictureIsPainted();
};

void ChatFirstPaintTest::engineStartsRightAfterThePictureIsPainted()
{
    QVERIFY(GlobalCEFApp->GlobalContextInitialized());
    QVERIFY(!GlobalCEFApp->EngineStarted());

    // Opened as the request handler opens it, with no event-loop pass in between.
    FChat = std::make_unique<ChatWindow>(FService->Url());
    FirstPaint paint;
    paint.Service = FService.get();
    paint.Window = FChat->Window.get();
    FChat->Window->findChild<QLabel*>(QStringLiteral("img2"))->installEventFilter(&paint);

    QTRY_VERIFY_WITH_TIMEOUT(paint.Paints > 0, kTimeoutMs);
    QVERIFY(!paint.EngineBefore);
    QVERIFY(!paint.BrowserBefore);
    QCOMPARE(paint.LoadsBefore, 0);
    // Where the engine draws through OpenGL, the window already is an OpenGL one, and the
    // picture was still drawn without starting OpenGL for it.
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    const bool openGL = shared && shared->isValid();
    QCOMPARE(paint.OpenGLWindow, openGL);
    QVERIFY(!paint.ThroughOpenGL);

    QTRY_VERIFY_WITH_TIMEOUT(FChat->InChatMode(), kTimeoutMs);
    QVERIFY(GlobalCEFApp->EngineStarted());
    QCOMPARE(FService->Loads().size(), 1);
    // The page's view came into the same native window: it did not vanish and come back.
    QCOMPARE(FChat->Window->winId(), paint.NativeWindow);
    QCOMPARE(DrawnThroughOpenGL(FChat->Window.get()), openGL);
}

PARVILON_GUI_TEST_MAIN(ChatFirstPaintTest)
#include "chat_first_paint_test.moc"
