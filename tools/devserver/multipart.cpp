#include "multipart.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Value of parameter `key` in a header such as `form-data; name="File1"; filename="a.jpg"`.
// A quoted value is returned between its quotes, raw: a backslash-escaped quote does not end it.
std::optional<std::string> headerParameter(std::string_view header, std::string_view key)
{
    size_t pos = header.find(';');
    while (pos != std::string_view::npos) {
        ++pos;
        while (pos < header.size() && (header[pos] == ' ' || header[pos] == '\t'))
            ++pos;
        const size_t equals = header.find('=', pos);
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string name = lowered(trimmed(header.substr(pos, equals - pos)));
        size_t valueStart = equals + 1;
        std::string value;
        size_t next;
        if (valueStart < header.size() && header[valueStart] == '"') {
            size_t end = valueStart + 1;
            while (end < header.size() && header[end] != '"')
                end += header[end] == '\\' ? 2 : 1;
            end = std::min(end, header.size());
            value = std::string(header.substr(valueStart + 1, end - valueStart - 1));
            next = header.find(';', end);
        } else {
            next = header.find(';', valueStart);
            value = std::string(trimmed(header.substr(
                valueStart, next == std::string_view::npos ? std::string_view::npos : next - valueStart)));
        }
        if (name == key)
            return value;
        pos = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> multipartBoundary(std::string_view contentType)
{
    const std::string type = lowered(trimmed(contentType.substr(0, contentType.find(';'))));
    if (type != "multipart/form-data")
        return std::nullopt;
    auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->empty())
        return std::nullopt;
    return boundary;
}

std::optional<std::vector<MultipartPart>> parseMultipart(std::string_view body, std::string_view boundary)
{
    const std::string delimiter = "--" + std::string(boundary);
    size_t pos;
    if (body.substr(0, delimiter.size()) == delimiter) {
        pos = delimiter.size();
    } else {
        const size_t first = body.find("\r\n" + delimiter);
        if (first == std::string_view::npos)
            return std::nullopt;
        pos = first + 2 + delimiter.size();
    }
    const std::string separator = "\r\n" + delimiter;
    std::vector<MultipartPart> parts;
    for (;;) {
        if (body.substr(pos, 2) == "--")
            return parts;
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        if (body.substr(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const size_t headersEnd = body.find("\r\n\r\n", pos);
        if (headersEnd == std::string_view::npos)
            return std::nullopt;
        const size_t contentEnd = body.find(separator, headersEnd + 4);
        if (contentEnd == std::string_view::npos)
            return std::nullopt;

        MultipartPart part;
        bool hasDisposition = false;
        std::string_view headers = body.substr(pos, headersEnd - pos);
        while (!headers.empty()) {
            const size_t lineEnd = headers.find("\r\n");
            const std::string_view line = headers.substr(0, lineEnd);
            headers = lineEnd == std::string_view::npos ? std::string_view() : headers.substr(lineEnd + 2);
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                return std::nullopt;
            const std::string headerName = lowered(trimmed(line.substr(0, colon)));
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (headerName == "content-disposition") {
                hasDisposition = true;
                part.name = headerParameter(value, "name").value_or("");
                part.filename = headerParameter(value, "filename");
            } else if (headerName == "content-type") {
                part.contentType = std::string(value);
            } else if (headerName == "content-transfer-encoding") {
                part.transferEncoding = std::string(value);
            }
        }
        if (!hasDisposition)
            return std::nullopt;
        part.content = std::string(body.substr(headersEnd + 4, contentEnd - headersEnd - 4));
        parts.push_back(std::move(part));
        pos = contentEnd + separator.size();
    }
}
