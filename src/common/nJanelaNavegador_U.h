#pragma once

// What the two browser windows share: the window messages that bring the runtime's load events to
// the window's thread, how often a window tries again to create its browser, and their error box.

#include "nParvilonDesktop_U.h"

#include <QCoreApplication>
#include <QEvent>

inline constexpr QEvent::Type CMensagemLoadError = QEvent::Type(0x8101);
inline constexpr QEvent::Type CMensagemLoadEnd = QEvent::Type(0x8102);
// The browser is created on the message loop's first pass; only a runtime not ready yet waits.
inline constexpr int CIntervaloRetentativaMs = 500;

inline void MostrarErro(const QString& AMensagem)
{
    TnParvilonUtils::MyMessageDlg(AMensagem, TnParvilonUtils::mtError, {TnParvilonUtils::mbOK}, {},
                                  QCoreApplication::applicationName());
}
