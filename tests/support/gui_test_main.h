#pragma once

// The main() of the test suites that show windows with Chromium in them.

#include <QApplication>
#include <QTest>

#include <unistd.h>

namespace test_support {

template <typename TTest> int runGuiTest(int argc, char** argv)
{
    // Chromium refuses to run as root with its sandbox on; a test process is not the product.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // As the launcher sets it before the engine starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A window a test closes must not end the event loops the test is waiting in.
    app.setQuitOnLastWindowClosed(false);
    TTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace test_support

#define PARVILON_GUI_TEST_MAIN(TestClass)                                                                              \
    int main(int argc, char** argv) { return test_support::runGuiTest<TestClass>(argc, argv); }
