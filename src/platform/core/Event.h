#pragma once
// A typed event: what one part of the game raises and others handle, without the raiser
// knowing who listens. Subscribing returns a `Subscription` that releases itself when it is
// destroyed or overwritten, so a component keeps one as a member and never unsubscribes
// by hand.
//
// Handlers run in ascending `order`, and in the order they subscribed within one order.
// Raising calls a snapshot of the list: a handler that subscribes or leaves while the event
// runs takes effect the next time. The list is swapped as a whole with compare-and-swap, so
// subscribing or leaving on another thread never races with raising. A subscription that
// outlives its event releases nothing and does no harm.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct EventState {
    virtual ~EventState() = default;
    virtual void Remove(std::uint64_t id) = 0;
};
}  // namespace detail

// One handler's place in one event. Move-only; empty when default-made or released.
class Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventState> event, std::uint64_t id)
        : event_(std::move(event)), id_(id) {}
    Subscription(Subscription&& o) noexcept : event_(std::move(o.event_)), id_(std::exchange(o.id_, 0)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Release();
            event_ = std::move(o.event_);
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Release(); }

    void Release() {
        if (id_ == 0) return;
        if (auto e = event_.lock()) e->Remove(id_);
        event_.reset();
        id_ = 0;
    }
    [[nodiscard]] bool active() const { return id_ != 0; }

  private:
    std::weak_ptr<detail::EventState> event_;
    std::uint64_t id_ = 0;
};

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler, int order = 0) {
        const std::uint64_t id = state_->next.fetch_add(1);
        auto old = state_->list.load();
        std::shared_ptr<const List> updated;
        do {
            auto copy = std::make_shared<List>(*old);
            auto at = copy->begin();
            while (at != copy->end() && at->order <= order) ++at;
            copy->insert(at, Entry{id, order, handler});
            updated = std::move(copy);
        } while (!state_->list.compare_exchange_weak(old, updated));
        return Subscription(state_, id);
    }

    void Raise(Args... args) const {
        const auto snapshot = state_->list.load();
        for (const Entry& e : *snapshot) e.fn(args...);
    }

    // Drops every handler; their subscriptions become no-ops.
    void Clear() { state_->list.store(std::make_shared<const List>()); }
    [[nodiscard]] std::size_t size() const { return state_->list.load()->size(); }

  private:
    struct Entry {
        std::uint64_t id;
        int order;
        Handler fn;
    };
    using List = std::vector<Entry>;

    struct State final : detail::EventState {
        std::atomic<std::shared_ptr<const List>> list{std::make_shared<const List>()};
        std::atomic<std::uint64_t> next{1};

        void Remove(std::uint64_t id) override {
            auto old = list.load();
            std::shared_ptr<const List> updated;
            do {
                auto copy = std::make_shared<List>();
                for (const Entry& e : *old)
                    if (e.id != id) copy->push_back(e);
                if (copy->size() == old->size()) return;
                updated = std::move(copy);
            } while (!list.compare_exchange_weak(old, updated));
        }
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
