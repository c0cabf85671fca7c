#pragma once

// Runs a script in a page's top document and waits for its result.

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>
#include <optional>

namespace test_support {

// The script's value, or nothing when no answer came within the time. The answer may still come
// after that: it lands in memory the call shares with the callback, not on this stack. Runs in
// the page's own world unless another script world is given.
inline std::optional<QVariant> runJavaScriptAndWait(QWebEnginePage& page, const QString& script, int timeoutMs = 20000,
                                                    quint32 world = QWebEngineScript::MainWorld)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(script, world, [answer](const QVariant& value) { *answer = value; });
    (void)QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs);
    return *answer;
}

} // namespace test_support
