#pragma once

// Helpers shared by the POSIX files of the OS layer.

#include "os.h"

namespace os::detail {

// Strict UTF-8 to UTF-16: false, for a truncated or overlong sequence, a stray continuation
// byte, a surrogate or a value past U+10FFFF.
bool decodeUtf8(std::string_view bytes, Text& out);
// UTF-8 to UTF-16 for text the system hands over; a byte that is not part of a valid sequence
// becomes U+FFFD.
Text fromUtf8(std::string_view bytes);
std::string toUtf8(std::u16string_view text);

} // namespace os::detail
