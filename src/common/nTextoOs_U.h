#pragma once

// The one crossing between the system's text (QString) and the OS layer's (UTF-16 std::u16string).

#include "os.h"

#include <QString>

namespace nTextoOs {

inline QString DeOs(const os::Text& AText) { return QString::fromStdU16String(AText); }
inline os::Text ParaOs(const QString& AText) { return AText.toStdU16String(); }

} // namespace nTextoOs
