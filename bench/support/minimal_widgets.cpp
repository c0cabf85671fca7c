// The reference for the waiting picture: the least a Qt Widgets program does to show the same
// picture in a window of the chat window's size and place.
#include <QApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel picture;
    picture.setPixmap(QPixmap(QStringLiteral(":/chat/aguarde.png")));
    picture.setScaledContents(true);
    picture.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().right() - 414, 0, 415, 450);
    picture.show();
    return app.exec();
}
