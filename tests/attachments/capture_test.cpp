// The screen capture on a real X server: the whole primary screen, and only it when there are
// more, as a baseline colour JPEG of quality 90 whose pixels are the screen's.

#include "jpeg_reader.h"
#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// A plain coloured window at a place of a screen.
std::unique_ptr<QWidget> Marker(QScreen* AScreen, const QColor& AColour)
{
    auto marker = std::make_unique<QWidget>();
    marker->setWindowFlag(Qt::FramelessWindowHint);
    marker->setAutoFillBackground(true);
    QPalette p = marker->palette();
    p.setColor(QPalette::Window, AColour);
    marker->setPalette(p);
    marker->setScreen(AScreen);
    marker->setGeometry(QRect(AScreen->geometry().topLeft() + QPoint(200, 150), QSize(320, 240)));
    marker->show();
    return marker;
}

} // namespace

class CaptureTest : public QObject {
    Q_OBJECT

private slots:
    void capturesThePrimaryScreen()
    {
        // The server's screens as the test run asked for them.
        const qsizetype screenCount = std::max<qsizetype>(1, qEnvironmentVariable("XVFB_SCREENS").count("-screen"));
        QCOMPARE(QGuiApplication::screens().size(), screenCount);
        // The same place on every other screen in another colour.
        std::vector<std::unique_ptr<QWidget>> markers;
        for (QScreen* screen : QGuiApplication::screens())
            if (screen != QGuiApplication::primaryScreen())
                markers.push_back(Marker(screen, QColor(0, 255, 0)));
        markers.push_back(Marker(QGuiApplication::primaryScreen(), QColor(255, 0, 255)));
        for (const auto& marker : markers)
            QVERIFY(QTest::qWaitForWindowExposed(marker.get(), 30000));
        QWidget& marker = *markers.back();

        const QSize screen =
            QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
        JpegInfo info;
        // The server draws the window a little after it is exposed.
        QTRY_VERIFY_WITH_TIMEOUT((info = ReadJpeg(TnParvilonUtils::CapturaTelaJpg(&marker))).Valid
                                     && IsNear(info.Picture.pixelColor(360, 270), QColor(255, 0, 255)),
                                 10000);
        QCOMPARE(QSize(info.Width, info.Height), screen);
        QCOMPARE(info.Components, 3);
        QCOMPARE(info.ColorSpace, JCS_YCbCr);
        QVERIFY(!info.Progressive);
        QVERIFY(info.Jfif);
        QCOMPARE(info.Luminance, LuminanceTableOfQuality(90));
        QVERIFY(info.Luminance != LuminanceTableOfQuality(75));
        QVERIFY(!IsNear(info.Picture.pixelColor(100, 100), QColor(255, 0, 255)));
    }

    void encodesColoursFaithfully()
    {
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        for (int y = 0; y < 32; ++y)
            for (int x = 32; x < 64; ++x)
                image.setPixelColor(x, y, QColor(220, 20, 180));
        const JpegInfo info = ReadJpeg(TnAnexos::CodificarJpeg(image, 90));
        QVERIFY(info.Valid);
        QCOMPARE(QSize(info.Width, info.Height), QSize(64, 32));
        QVERIFY(IsNear(info.Picture.pixelColor(8, 16), QColor(10, 200, 30)));
        QVERIFY(IsNear(info.Picture.pixelColor(56, 16), QColor(220, 20, 180)));
    }
};

QTEST_MAIN(CaptureTest)
#include "capture_test.moc"
