// The least a program linked to Qt WebEngine does to show the waiting picture: the shared GL
// contexts that Qt WebEngine needs before the application object exists, and a window of the
// chat window's size and place with the picture. The engine itself is never started.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWebEngineProfile>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Keeps the program linked to Qt WebEngine, whose libraries then load with the process.
    const void* volatile engine = &QWebEngineProfile::staticMetaObject;
    (void)engine;
    QApplication app(argc, argv);
    QLabel picture;
    picture.setPixmap(QPixmap(QStringLiteral(":/chat/aguarde.png")));
    picture.setScaledContents(true);
    picture.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().right() - 414, 0, 415, 450);
    picture.show();
    return app.exec();
}
