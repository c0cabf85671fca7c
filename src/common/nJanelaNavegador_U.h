#pragma once

// What the two browser windows share: the window messages that bring the runtime's load events to
// the window's thread, and how often a window tries again to create its browser.

#include <QEvent>

inline constexpr QEvent::Type CMensagemLoadError = QEvent::Type(0x8101);
inline constexpr QEvent::Type CMensagemLoadEnd = QEvent::Type(0x8102);
// The browser is created on the message loop's first pass; only a runtime not ready yet waits.
inline constexpr int CIntervaloRetentativaMs = 500;
