#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One part of a multipart/form-data body, with its headers as they came (nothing decoded), so the
// log can show exactly what a client sent.
struct MultipartPart {
    std::string name;
    std::optional<std::string> filename;
    std::optional<std::string> contentType;
    std::optional<std::string> transferEncoding;
    std::string content;
};

// The boundary parameter of a multipart/form-data content type, or nothing for any other type.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// Splits a multipart body; nothing when the body is not well formed.
std::optional<std::vector<MultipartPart>> parseMultipart(std::string_view body, std::string_view boundary);
