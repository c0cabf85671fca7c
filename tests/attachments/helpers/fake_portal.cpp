// A desktop portal that the screenshot tests control, on the session bus: it answers the
// Screenshot call with a request object and then, as its argument says, never answers again
// ("silent"), reports a cancel ("cancel"), or hands out a copy of a picture ("picture PATH").
// It prints "ready" once it owns the portal's name, and "copy PATH" for each picture handed out.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>

class FakeScreenshot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    FakeScreenshot(QString mode, QString picture)
        : FMode(std::move(mode))
        , FPicture(std::move(picture))
    {
    }

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& call)
    {
        const QString sender = call.service().mid(1).replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/'
            + options.value(QStringLiteral("handle_token")).toString();
        if (FMode != QLatin1String("silent"))
            QTimer::singleShot(50, this, [this, path, destination = call.service()] { Answer(path, destination); });
        return QDBusObjectPath(path);
    }

private:
    void Answer(const QString& path, const QString& destination)
    {
        uint code = 1;
        QVariantMap results;
        if (FMode == QLatin1String("picture")) {
            const QString copy = FFolder.filePath(QStringLiteral("Screenshot.png"));
            QFile::copy(FPicture, copy);
            code = 0;
            results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(copy).toString());
            std::printf("copy %s\n", QFile::encodeName(copy).constData());
            std::fflush(stdout);
        }
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            destination, path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        QDBusConnection::sessionBus().send(signal);
    }

    QString FMode;
    QString FPicture;
    QTemporaryDir FFolder;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    FakeScreenshot portal(arguments.value(1), arguments.value(2));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_portal.moc"
