#pragma once

// Helpers shared by the POSIX files of the OS layer.

#include "os.h"

namespace os::detail {

// UTF-8 to UTF-16; a truncated sequence at the end passes its bytes through one by one.
Text fromUtf8(std::string_view bytes);
std::string toUtf8(std::u16string_view text);

} // namespace os::detail
