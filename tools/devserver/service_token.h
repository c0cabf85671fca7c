#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The launcher's generated service token: base64 of ANSI (Windows-1252) text, fields split by "|".
struct ServiceToken {
    std::vector<std::string> fields; // UTF-8
};

std::optional<std::string> decodeBase64(std::string_view text);

// Text in Windows-1252 as UTF-8; text that already is valid UTF-8 is kept.
std::string ansiToUtf8(std::string_view bytes);

std::optional<ServiceToken> decodeServiceToken(std::string_view token);

// Names of the fields of a generated token, in order.
const std::vector<std::string>& serviceTokenFieldNames();
