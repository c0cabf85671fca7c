// The reference: the least a Qt WebEngine program does to show one page, on the launcher's
// engine settings (its engine folder, a named profile kept on disk; the caller asks for one
// process), so that a comparison shows only what the launcher adds.
// Usage: minimal_webengine <engine folder> <profile folder> <address>
#include <QApplication>
#include <QDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const QString engine = QString::fromLocal8Bit(argv[1]);
    const QString profileDir = QString::fromLocal8Bit(argv[2]);
    qputenv("QTWEBENGINEPROCESS_PATH", QDir(engine).filePath(QStringLiteral("QtWebEngineProcess")).toLocal8Bit());
    qputenv("QTWEBENGINE_RESOURCES_PATH", engine.toLocal8Bit());
    qputenv("QTWEBENGINE_LOCALES_PATH", QDir(engine).filePath(QStringLiteral("locales")).toLocal8Bit());
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineProfile profile(QStringLiteral("Default"));
    profile.setCachePath(QDir(profileDir).filePath(QStringLiteral("cache")));
    profile.setPersistentStoragePath(QDir(profileDir).filePath(QStringLiteral("User Data")));
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    view.resize(420, 510);
    view.load(QUrl(QString::fromLocal8Bit(argv[3])));
    view.show();
    return app.exec();
}
