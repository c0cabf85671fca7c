#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The log that tests read through GET /_events: one event per line, oldest first.
class EventLog {
public:
    void add(std::string_view kind, std::string_view details);
    std::string text() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Keeps an event on one line: backslash, control characters and bytes that are not valid UTF-8
// are written as escapes; with quoted true a double quote is escaped as well.
std::string escapeForLog(std::string_view text, bool quoted = false);

bool isValidUtf8(std::string_view text);

// The text as the inside of a JSON string: quote, backslash and control characters escaped.
std::string jsonEscape(std::string_view text);
