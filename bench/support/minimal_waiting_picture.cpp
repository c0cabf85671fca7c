// The references for the waiting picture: the least a program does to show the same picture in a
// window of the chat window's size and place. Built twice: as a bare Qt Widgets program, and with
// REFERENCE_LINKS_WEBENGINE as a program linked to Qt WebEngine, with the shared GL contexts it
// needs before the application object exists (the engine itself is never started).
#include <QApplication>
#include <QLabel>
#include <QScreen>

#ifdef REFERENCE_LINKS_WEBENGINE
#include <QWebEngineProfile>
#endif

int main(int argc, char** argv)
{
#ifdef REFERENCE_LINKS_WEBENGINE
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Keeps the program linked to Qt WebEngine, whose libraries then load with the process.
    const void* volatile engine = &QWebEngineProfile::staticMetaObject;
    (void)engine;
#endif
    QApplication app(argc, argv);
    QLabel picture;
    picture.setPixmap(QPixmap(QStringLiteral(":/chat/aguarde.png")));
    picture.setScaledContents(true);
    picture.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().right() - 414, 0, 415, 450);
    picture.show();
    return app.exec();
}
