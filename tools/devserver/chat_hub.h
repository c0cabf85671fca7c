#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The live conversations between the chat pages and the attendant: one numbered, ordered list of
// events for all chats, which the streams read from a position on.
class ChatHub {
public:
    struct Event {
        std::uint64_t id = 0;
        std::string chat; // the chat page's login address (path and query)
        bool forPage = false; // delivered to the chat page; the attendant sees every event
        std::string json; // one JSON object, {"type":...}
    };
    using Filter = std::function<bool(const Event&)>;

    ChatHub();

    std::uint64_t post(std::string chat, bool forPage, std::string json);
    // The events after `after` that `wanted` accepts, waiting up to `timeout` for the first one;
    // empty when none came in time or the hub stopped.
    std::vector<Event> waitAfter(std::uint64_t after, const Filter& wanted, std::chrono::milliseconds timeout);
    std::vector<Event> eventsAfter(std::uint64_t after, const Filter& wanted) const;
    std::uint64_t lastId() const;
    // Wakes every waiting stream for good.
    void stop();
    bool stopped() const;

    // Changes with every start of the service, so a stream position of an earlier run is known
    // as such.
    const std::string& instance() const { return instance_; }

private:
    std::vector<Event> collect(std::uint64_t after, const Filter& wanted) const;

    mutable std::mutex mutex_;
    std::condition_variable added_;
    std::vector<Event> events_;
    bool stopped_ = false;
    std::string instance_;
};
