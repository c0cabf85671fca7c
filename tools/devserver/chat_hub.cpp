#include "chat_hub.h"

#include <random>

ChatHub::ChatHub()
{
    std::random_device random;
    instance_ = std::to_string(random() % 1000000000u);
}

std::uint64_t ChatHub::post(std::string chat, bool forPage, std::string json)
{
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = events_.size() + 1;
        events_.push_back(Event{id, std::move(chat), forPage, std::move(json)});
    }
    added_.notify_all();
    return id;
}

std::vector<ChatHub::Event> ChatHub::collect(std::uint64_t after, const Filter& wanted) const
{
    std::vector<Event> found;
    for (size_t i = after; i < events_.size(); ++i)
        if (wanted(events_[i]))
            found.push_back(events_[i]);
    return found;
}

std::vector<ChatHub::Event> ChatHub::waitAfter(std::uint64_t after, const Filter& wanted,
                                               std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    std::vector<Event> found;
    added_.wait_for(lock, timeout, [&] {
        if (stopped_)
            return true;
        found = collect(after, wanted);
        return !found.empty();
    });
    if (stopped_)
        found.clear();
    return found;
}

std::vector<ChatHub::Event> ChatHub::eventsAfter(std::uint64_t after, const Filter& wanted) const
{
    std::lock_guard lock(mutex_);
    return collect(after, wanted);
}

std::uint64_t ChatHub::lastId() const
{
    std::lock_guard lock(mutex_);
    return events_.size();
}

void ChatHub::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    added_.notify_all();
}

bool ChatHub::stopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}
