#pragma once

#include "chat_hub.h"
#include "event_log.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

// The live side of the service: the attendant's page, the streams that carry the conversation to
// the chat pages and to the attendant, and the attendant's requests.
class LiveChat {
public:
    LiveChat(ChatHub& hub, EventLog& log)
        : hub_(hub)
        , log_(log)
    {
    }

    void install(httplib::Server& server);
    // A record of a chat page (one event-log line), passed on to the attendant.
    void pageRecord(const std::string& chat, const std::string& line);

private:
    void handlePageStream(const httplib::Request& request, httplib::Response& response);
    void handleAttendantStream(const httplib::Request& request, httplib::Response& response);
    void handleAttendantSend(const httplib::Request& request, httplib::Response& response);
    void handleTranscript(const httplib::Request& request, httplib::Response& response);
    void handleChats(httplib::Response& response);
    void stream(httplib::Response& response, std::uint64_t after, ChatHub::Filter wanted, std::string prelude,
                std::function<void()> ended);
    std::optional<std::uint64_t> resumePosition(const httplib::Request& request) const;
    static std::string data(const ChatHub::Event& event, bool history);
    std::string wire(const ChatHub::Event& event, bool history = false) const;

    ChatHub& hub_;
    EventLog& log_;
};
