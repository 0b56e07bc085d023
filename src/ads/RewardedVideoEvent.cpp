/*
 * Keeps the handlers in an unchanging list behind an atomic pointer. Add and Remove build an
 * edited copy and swap it in, starting over from the newer list when another thread swapped first;
 * Raise and size just read the current one.
 */
#include "ads/RewardedVideoEvent.h"

namespace game {

std::uint64_t RewardedVideoEvent::Add(Handler handler) {
    const std::uint64_t handle = next_.fetch_add(1);
    auto old = list_.load();
    std::shared_ptr<const List> updated;
    do {
        auto copy = std::make_shared<List>(*old);
        // Copied rather than moved, because a failed exchange runs the loop again and needs the
        // handler intact.
        copy->push_back({handle, handler});
        updated = std::move(copy);
    } while (!list_.compare_exchange_weak(old, updated));
    return handle;
}

void RewardedVideoEvent::Remove(std::uint64_t handle) {
    auto old = list_.load();
    std::shared_ptr<const List> updated;
    do {
        auto copy = std::make_shared<List>();
        for (const Entry& e : *old)
            if (e.handle != handle) copy->push_back(e);
        // An unknown or already removed handle ends here without a swap.
        if (copy->size() == old->size()) return;
        updated = std::move(copy);
    } while (!list_.compare_exchange_weak(old, updated));
}

void RewardedVideoEvent::Clear() {
    list_.store(std::make_shared<const List>());
}

void RewardedVideoEvent::Raise() const {
    // A snapshot: handlers that subscribe or leave while it runs take effect next time.
    const auto snapshot = list_.load();
    for (const Entry& e : *snapshot) e.fn();
}

std::size_t RewardedVideoEvent::size() const {
    return list_.load()->size();
}

}  // namespace game
