#pragma once

// Browser creation by a window's Timer1, counted in ticks: the attempt on the message loop's
// first pass after the window is shown (or, for a window with a waiting picture, on the pass
// after that picture's first paint), and the retries while the runtime is not ready.

#include "cef_application.h"
#include "cef_chromium.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace test_support {

// The rows of the check below: the ticks the runtime stays unavailable.
inline void BrowserCreationRows()
{
    QTest::addColumn<int>("ticksWithoutRuntime");
    QTest::newRow("runtime ready: created at the first tick") << 0;
    QTest::newRow("runtime not ready for two ticks: retried until it is") << 2;
}

// Counts a widget's paints and notes what the timer and the browser were at the first.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& AWidget, const QSignalSpy& ATicks, TChromiumWindow& AChromium)
        : FTicks(ATicks)
        , FChromium(AChromium)
    {
        AWidget.installEventFilter(this);
    }

    int Paints = 0;
    qsizetype TicksBefore = -1;
    bool BrowserBefore = false;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && Paints++ == 0) {
            TicksBefore = FTicks.count();
            BrowserBefore = FChromium.ChromiumBrowser()->Browser() != nullptr;
        }
        return false;
    }

private:
    const QSignalSpy& FTicks;
    TChromiumWindow& FChromium;
};

// AWindow is set up (shown or not) with no event-loop pass since; the runtime stays unavailable
// for ATicksWithoutRuntime ticks. With APicture, the first tick waits for that picture's first paint
// and comes right after it.
inline void CheckBrowserCreation(QWidget& AWindow, TChromiumWindow& AChromium, int ATicksWithoutRuntime,
                                 QWidget* APicture = nullptr)
{
    auto* timer = AWindow.findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QSignalSpy ticks(timer, &QTimer::timeout);
    // Given back however the checks end.
    struct Runtime {
        TCefApplication* Ready = GlobalCEFApp;
        ~Runtime() { GlobalCEFApp = Ready; }
    } runtime;
    if (ATicksWithoutRuntime > 0)
        GlobalCEFApp = nullptr;

    std::unique_ptr<FirstPaintWatch> paint;
    if (APicture)
        paint = std::make_unique<FirstPaintWatch>(*APicture, ticks, AChromium);
    AWindow.show();
    if (paint) {
        QTRY_VERIFY_WITH_TIMEOUT(paint->Paints > 0, 30000);
        QCOMPARE(paint->TicksBefore, 0);
        QVERIFY(!paint->BrowserBefore);
        // Right after the paint, not at the timer's interval.
        if (ticks.isEmpty()) {
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), 0);
            QVERIFY(ticks.wait(30000));
        }
    } else {
        QCoreApplication::processEvents();
    }
    QCOMPARE(ticks.count(), 1);
    for (int tick = 1; tick <= ATicksWithoutRuntime; ++tick) {
        QCOMPARE(AChromium.ChromiumBrowser()->Browser(), nullptr);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 500);
        if (tick == ATicksWithoutRuntime)
            GlobalCEFApp = runtime.Ready;
        QVERIFY(ticks.wait(30000));
        QCOMPARE(ticks.count(), tick + 1);
    }
    QVERIFY(AChromium.ChromiumBrowser()->Browser() != nullptr);
    QVERIFY(AChromium.Initialized());
    QVERIFY(!timer->isActive());
}

} // namespace test_support
