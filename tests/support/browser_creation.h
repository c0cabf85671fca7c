#pragma once

// Browser creation by a window's Timer1, counted in ticks: the attempt on the message loop's
// first pass after the window is shown, and the retries while the runtime is not ready.

#include "cef_application.h"
#include "cef_chromium.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace test_support {

// The rows of the check below: the ticks the runtime stays unavailable.
inline void LinhasCriacaoDoBrowser()
{
    QTest::addColumn<int>("ticksSemRuntime");
    QTest::newRow("runtime ready: created on the first pass") << 0;
    QTest::newRow("runtime not ready for two ticks: retried until it is") << 2;
}

// AJanela is set up (shown or not) with no event-loop pass since; the runtime stays unavailable
// for ATicksSemRuntime ticks.
inline void VerificarCriacaoDoBrowser(QWidget& AJanela, TChromiumWindow& AChromium, int ATicksSemRuntime)
{
    auto* timer = AJanela.findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QSignalSpy ticks(timer, &QTimer::timeout);
    // Given back however the checks end.
    struct Runtime {
        TCefApplication* Pronto = GlobalCEFApp;
        ~Runtime() { GlobalCEFApp = Pronto; }
    } runtime;
    if (ATicksSemRuntime > 0)
        GlobalCEFApp = nullptr;

    AJanela.show();
    QCoreApplication::processEvents();
    QCOMPARE(ticks.count(), 1);
    for (int tick = 1; tick <= ATicksSemRuntime; ++tick) {
        QCOMPARE(AChromium.ChromiumBrowser()->Browser(), nullptr);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 500);
        if (tick == ATicksSemRuntime)
            GlobalCEFApp = runtime.Pronto;
        QVERIFY(ticks.wait(30000));
        QCOMPARE(ticks.count(), tick + 1);
    }
    QVERIFY(AChromium.ChromiumBrowser()->Browser() != nullptr);
    QVERIFY(AChromium.Initialized());
    QVERIFY(!timer->isActive());
}

} // namespace test_support
