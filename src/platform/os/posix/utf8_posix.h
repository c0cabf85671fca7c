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
// A file name is bytes, not text: a byte that is not part of a valid UTF-8 sequence is kept as
// the lone surrogate U+DC00 plus the byte (U+DC80..U+DCFF), so encodeFileName gives every byte
// back as it was. Launch values and the system's messages never take this form.
Text decodeFileName(std::string_view bytes);
// The reverse: the kept bytes become their byte again; any other lone surrogate, which no name
// read from the system holds, becomes U+FFFD.
std::string encodeFileName(std::u16string_view name);

} // namespace os::detail
