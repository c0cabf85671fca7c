// The decoder of launch values on POSIX over any bytes: what it accepts is exactly UTF-8 in its
// shortest form, and whatever it refuses still becomes text without a lone surrogate. The same
// bytes as a file name come back byte for byte, and read as a person reads them without a lone
// surrogate either.

#include "fuzz_support.h"
#include "os.h"
#include "posix/utf8_posix.h"

#include <QByteArray>

#include <algorithm>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    os::Text decoded;
    const bool aceito = os::detail::decodeUtf8(bytes, decoded);
    // Accepted text encodes back to the same bytes: no overlong form, no surrogate, nothing
    // past U+10FFFF got through.
    if (aceito)
        FUZZ_ASSERT(os::detail::toUtf8(decoded) == bytes);
    // What another decoder reads back unchanged is accepted too.
    const QByteArray qt(bytes.data(), qsizetype(bytes.size()));
    if (bytes.find('\0') == std::string::npos && QString::fromUtf8(qt).toUtf8() == qt && !qt.startsWith("\xEF\xBB\xBF"))
        FUZZ_ASSERT(aceito);

    const os::Text nome = os::detail::decodeFileName(bytes);
    FUZZ_ASSERT(os::detail::encodeFileName(nome) == bytes);
    FUZZ_ASSERT(os::hasKeptBytes(nome) == !aceito);
    if (aceito)
        FUZZ_ASSERT(nome == decoded);

    for (const os::Text& texto : {os::detail::fromUtf8(bytes), decoded, os::readableName(nome)}) {
        for (std::size_t i = 0; i < texto.size(); ++i) {
            const char16_t c = texto[i];
            if (c >= 0xD800 && c <= 0xDBFF) {
                FUZZ_ASSERT(i + 1 < texto.size() && texto[i + 1] >= 0xDC00 && texto[i + 1] <= 0xDFFF);
                ++i;
            } else {
                FUZZ_ASSERT(c < 0xDC00 || c > 0xDFFF);
            }
        }
    }

    // As one launch value: UTF-8 as such, anything else in the 8-bit code page, one character a
    // byte.
    std::string argumento = bytes.substr(0, bytes.find('\0'));
    argumento.erase(std::remove(argumento.begin(), argumento.end(), '"'), argumento.end());
    char programa[] = "p";
    char* argv[] = {programa, argumento.data(), nullptr};
    const os::Text linha = os::commandLineText(2, argv);
    os::Text valor;
    if (os::detail::decodeUtf8(argumento, valor))
        FUZZ_ASSERT(linha == u"\"p\" \"" + valor + u"\"");
    else
        FUZZ_ASSERT(linha == u"\"p\" \"" + os::fromAnsi(argumento) + u"\"");
    return 0;
}
