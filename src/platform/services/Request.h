#pragma once
// Requests: the answer to work done off the frame thread (an HTTP GET, a file read, an ad
// network's answer), awaited by a sequence or polled from Update.
//
// A service hands out the two halves; the worker answers through the Resolver:
//
//   engine::Request<Page> Pages::Get(const engine::Object* asker, std::string url) {
//       auto [request, resolver] = engine::MakeRequest<Page>(asker, engine::Timeout::Realtime(10.f));
//       pool_.Run([resolver, url] {                   // any thread
//           if (auto page = Fetch(url)) resolver.Resolve(std::move(*page));
//           else resolver.Fail("no answer from " + url);
//       });
//       return request;
//   }
//
// Game code awaits it in a sequence (or reads status() from Update):
//
//   engine::Request<Page> page = pages.Get(this, url);
//   if (co_await page == engine::RequestStatus::Done) Show(*page.value());
//
// What a game developer can rely on:
// - A request settles once, on the frame thread, in the frame's dispatch phase (before
//   Start and Update); what comes after that is ignored. Awaiting sequences resume in that
//   frame's sequence phase. Everything on the Request is frame-thread only.
// - Done: the answer is in value(). Failed: the worker said why, in error(), or every copy
//   of the Resolver was dropped without an answer.
// - TimedOut: the timeout passed first (error() says after how long). Timeout::GameTime counts
//   game time and stands still at time scale 0 (like Wait); Timeout::Realtime counts frame time
//   whatever the time scale; Timeout::WallClock counts the machine's clock, for work outside the
//   game (downloads, the disk), which takes as long in a headless run that races through its
//   frames as in a window.
// - Dropped: the asker was destroyed (a scene change destroys it, unless it survives scene
//   loads), or the engine was reset. An answer for it is never delivered, so the asker's
//   code never runs on a stale object. Pass the component that will use the answer.
// - A worker answering late (after a timeout, a reset, the asker's end) changes nothing,
//   whatever the timing: the Resolver only posts to the Dispatcher with the engine run it
//   was made in; the decision is taken on the frame thread.
// - Copies of a Request share one request; dropping every copy abandons it (the answer is
//   discarded). An asker of nullptr ties it to the engine run only.
// - Tests answer by hand: keep the Resolver, call Resolve or Fail, step one frame.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/services/Dispatcher.h"

namespace engine {

enum class RequestStatus { Pending, Done, Failed, TimedOut, Dropped };

struct Timeout {
    static Timeout GameTime(float seconds) { return {false, seconds}; }
    static Timeout Realtime(float seconds) { return {true, seconds}; }
    static Timeout WallClock(float seconds) { return {true, seconds, true}; }
    bool realtime = false;
    float seconds = 0.f;
    bool wallClock = false;
};

template <class T>
class Request;
template <class T>
class Resolver;
template <class T>
std::pair<Request<T>, Resolver<T>> MakeRequest(const Object* asker, Timeout timeout);

namespace detail {
// The frame-thread half of a request; workers never touch it.
struct RequestCore {
    InstanceId asker = 0;
    std::uint64_t run = 0;
    bool realtime = false;
    bool wallClock = false;
    float seconds = 0.f;  // the timeout, for the error
    double deadline = 0.0;
    RequestStatus status = RequestStatus::Pending;
    std::string error;
    std::vector<ParkedSequence> waiters;
    virtual ~RequestCore() = default;
};
// Frame thread. Stamps the asker, run and deadline and watches the request for its timeout.
void Open(const std::shared_ptr<RequestCore>& core, const Object* asker, Timeout timeout);
// Frame thread. Whether an answer arriving now is taken; a stale request is dropped here.
bool Accepts(RequestCore& core);
// Frame thread. Settles a pending request and wakes its waiting sequences.
void Settle(RequestCore& core, RequestStatus status, std::string error = {});

template <class T>
struct RequestState final : RequestCore {
    std::optional<T> value;
};

// Shared by every copy of a Resolver: the first answer wins; none at all is a failure.
template <class T>
struct ResolverCore {
    std::weak_ptr<RequestState<T>> state;
    std::uint64_t run = 0;
    std::atomic<bool> answered{false};

    void Post(std::function<void(RequestState<T>&)> settle) {
        Dispatcher::Post(run, [weak = state, settle = std::move(settle)] {
            if (auto s = weak.lock(); s && Accepts(*s)) settle(*s);
        });
    }
    ~ResolverCore() {
        if (!answered.load()) Post([](RequestState<T>& s) { Settle(s, RequestStatus::Failed, "no answer"); });
    }
};
}  // namespace detail

// The frame-thread half: status, answer, and co_await (which gives the final status).
template <class T>
class Request {
  public:
    Request() = default;  // no request: reads as Dropped

    [[nodiscard]] RequestStatus status() const noexcept {
        return state_ ? state_->status : RequestStatus::Dropped;
    }
    [[nodiscard]] bool pending() const noexcept { return status() == RequestStatus::Pending; }
    // The answer once Done, else nullptr.
    [[nodiscard]] T* value() noexcept { return state_ && state_->value ? &*state_->value : nullptr; }
    [[nodiscard]] const T* value() const noexcept {
        return state_ && state_->value ? &*state_->value : nullptr;
    }
    [[nodiscard]] const std::string& error() const noexcept {
        static const std::string none;
        return state_ ? state_->error : none;
    }

    bool await_ready() const noexcept { return !pending(); }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
        state_->waiters.push_back(Sequencer::Park(h));
    }
    RequestStatus await_resume() const noexcept { return status(); }

  private:
    friend std::pair<Request<T>, Resolver<T>> MakeRequest<T>(const Object*, Timeout);
    std::shared_ptr<detail::RequestState<T>> state_;
};

// The worker half: copyable, usable from any thread; the first Resolve or Fail counts.
template <class T>
class Resolver {
  public:
    void Resolve(T value) const {
        if (core_->answered.exchange(true)) return;
        // Held by a shared_ptr so the posted callback stays copyable for any T.
        core_->Post([v = std::make_shared<T>(std::move(value))](detail::RequestState<T>& s) {
            s.value = std::move(*v);
            detail::Settle(s, RequestStatus::Done);
        });
    }
    void Fail(std::string why) const {
        if (core_->answered.exchange(true)) return;
        core_->Post([why = std::move(why)](detail::RequestState<T>& s) {
            detail::Settle(s, RequestStatus::Failed, why);
        });
    }

  private:
    friend std::pair<Request<T>, Resolver<T>> MakeRequest<T>(const Object*, Timeout);
    std::shared_ptr<detail::ResolverCore<T>> core_;
};

// Frame thread. A pending request asked by `asker` (nullptr: bounded by the engine run only).
template <class T>
std::pair<Request<T>, Resolver<T>> MakeRequest(const Object* asker, Timeout timeout) {
    Request<T> request;
    request.state_ = std::make_shared<detail::RequestState<T>>();
    detail::Open(request.state_, asker, timeout);
    Resolver<T> resolver;
    resolver.core_ = std::make_shared<detail::ResolverCore<T>>();
    resolver.core_->state = request.state_;
    resolver.core_->run = request.state_->run;
    return {std::move(request), std::move(resolver)};
}

}  // namespace engine
