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
inline void LinhasCriacaoDoBrowser()
{
    QTest::addColumn<int>("ticksSemRuntime");
    QTest::newRow("runtime ready: created at the first tick") << 0;
    QTest::newRow("runtime not ready for two ticks: retried until it is") << 2;
}

// Counts a widget's paints and notes what the timer and the browser were at the first.
class PrimeiraPintura : public QObject {
public:
    PrimeiraPintura(QWidget& AWidget, const QSignalSpy& ATiques, TChromiumWindow& AChromium)
        : FTiques(ATiques)
        , FChromium(AChromium)
    {
        AWidget.installEventFilter(this);
    }

    int Pinturas = 0;
    qsizetype TiquesAntes = -1;
    bool BrowserAntes = false;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && Pinturas++ == 0) {
            TiquesAntes = FTiques.count();
            BrowserAntes = FChromium.ChromiumBrowser()->Browser() != nullptr;
        }
        return false;
    }

private:
    const QSignalSpy& FTiques;
    TChromiumWindow& FChromium;
};

// AJanela is set up (shown or not) with no event-loop pass since; the runtime stays unavailable
// for ATicksSemRuntime ticks. With AFigura, the first tick waits for that picture's first paint
// and comes right after it.
inline void VerificarCriacaoDoBrowser(QWidget& AJanela, TChromiumWindow& AChromium, int ATicksSemRuntime,
                                      QWidget* AFigura = nullptr)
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

    std::unique_ptr<PrimeiraPintura> pintura;
    if (AFigura)
        pintura = std::make_unique<PrimeiraPintura>(*AFigura, ticks, AChromium);
    AJanela.show();
    if (pintura) {
        QTRY_VERIFY_WITH_TIMEOUT(pintura->Pinturas > 0, 30000);
        QCOMPARE(pintura->TiquesAntes, 0);
        QVERIFY(!pintura->BrowserAntes);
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
