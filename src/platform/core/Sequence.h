#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   engine::Sequence QuestManager::levelUp(float x) {
//       co_await engine::Wait(x);        // game time: stands still at time scale 0
//       ...
//   }
//   StartSequence(levelUp(2.f));
//
// A started sequence runs at once up to its first wait, then resumes in the
// frame's sequence phase (after Update, before LateUpdate). Every wait lasts at
// least until the next frame. A timed wait of t seconds resumes in the first frame
// whose clock (game or real time) is t seconds past the moment it began, so a chain
// of waits keeps its pace at any frame rate that divides its steps.
//
// Lifetime. The component it was started on owns it. It ends when it returns,
// when its owner calls StopAllSequences()/StopSequence(), or when its owner is
// destroyed. A member sequence also ends when the component it is a member of is
// destroyed, whichever component runs it:
//
//   StartSequence(gamePlay->UpgradePlayer());  // ends if this or gamePlay goes
//
// and so does a member sequence of another component awaited as a sub-sequence,
// while it runs. So `this` is always valid inside a member sequence, after every
// wait; never guard it by hand. (A free function whose first parameter is a
// component by reference counts as that component's member.) Deactivating does
// not stop a sequence. Other objects you hold may go while you wait: re-check
// every Ref after each wait.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/Object.h"

namespace engine {

class Component;

namespace detail {
struct SequenceTask;
}
InstanceId MemberId(const Component& c) noexcept;

class [[nodiscard]] Sequence {
  public:
    struct promise_type {
        detail::SequenceTask* task = nullptr;  // the root sequence this frame runs under
        std::uint64_t taskId = 0;              // its id, kept here so waits need not touch the task
        std::coroutine_handle<> continuation;  // parent when awaited as a sub-sequence
        InstanceId member = 0;                 // the component whose member function this is
        bool threw = false;

        promise_type() = default;
        // The compiler passes a member coroutine's object first: remember whose member it is.
        // (A cast rather than a type trait: a lambda's own type is incomplete inside its body.)
        template <class Self, class... Args>
        requires requires(Self& self) { static_cast<const Component&>(self); }
        explicit promise_type(Self& self, Args&...) noexcept : member(MemberId(self)) {}

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() { Reset(); }

    // Awaiting a Sequence runs it as a sub-sequence of the caller.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() noexcept { return std::exchange(h_, {}); }

  private:
    void Reset() noexcept {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Identifies a started sequence; awaitable (waits until it ended).
struct SequenceHandle {
    std::uint64_t id = 0;
    [[nodiscard]] bool Running() const noexcept;

    bool await_ready() const noexcept { return !Running(); }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (scaled; frozen at time scale 0).
struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitRealtime {
    explicit WaitRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's sequence phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Checks `predicate` every frame in the sequence phase, resuming once it is true.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h);
    void await_resume() const noexcept {}
};

// A sequence suspended until something outside the scheduler wakes it (a request's answer).
struct ParkedSequence {
    std::uint64_t task = 0;
    std::coroutine_handle<> h;
};

// The scheduler; driven by the frame loop.
class Sequencer {
  public:
    static SequenceHandle Start(Component* owner, Sequence seq);
    static void Stop(SequenceHandle handle);
    // The sequences `owner` runs (not its member sequences running elsewhere).
    static void StopAll(Component* owner);
    // Ends every sequence `c` runs or is a member of on the stack; the scene calls it at removal.
    static void ComponentGone(Component* c);
    // For awaitables completed elsewhere on the frame thread: after Wake, the parked
    // sequence resumes in the next sequence phase (this frame's if it has not run yet),
    // unless it ended meanwhile. Wake a parked sequence once.
    static ParkedSequence Park(std::coroutine_handle<Sequence::promise_type> h) noexcept {
        return {h.promise().taskId, h};
    }
    static void Wake(const ParkedSequence& p);
    // Resumes every sequence that is due; called once per frame.
    static void RunFrame();
    // Destroys every sequence (scene reset in tests, shutdown).
    static void Clear();
    [[nodiscard]] static std::size_t ActiveCount();
};

}  // namespace engine
