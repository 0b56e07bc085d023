#include "platform/core/Sequence.h"

#include <algorithm>
#include <deque>
#include <queue>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace engine {
namespace detail {
struct SequenceTask {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Sequence::Handle root;
    bool finished = false;  // returned, or stopped
    std::vector<std::coroutine_handle<>> joiners;
};
}  // namespace detail

namespace {
using detail::SequenceTask;

struct TimedEntry {
    double due;
    std::uint64_t order;  // ties resume in the order they started waiting
    std::uint64_t task;
    std::coroutine_handle<> h;
    bool operator>(const TimedEntry& o) const { return due != o.due ? due > o.due : order > o.order; }
};
using TimedQueue = std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<>>;

struct PlainEntry {
    std::uint64_t task;
    std::coroutine_handle<> h;
};
struct UntilEntry {
    std::uint64_t task;
    std::coroutine_handle<> h;
    std::function<bool()> predicate;
};

struct State {
    std::unordered_map<std::uint64_t, SequenceTask*> tasks;
    std::unordered_map<const Component*, std::vector<std::uint64_t>> byOwner;
    std::uint64_t nextId = 1;
    std::uint64_t nextOrder = 0;
    TimedQueue gameWaits, realWaits;
    std::vector<TimedEntry> stagedGame, stagedReal;  // added while the queues are being run
    std::vector<PlainEntry> nextFrame;
    std::vector<UntilEntry> until;
    std::deque<PlainEntry> ready;  // joiners of sequences that just ended
    std::vector<SequenceTask*> graveyard;
    std::vector<SequenceTask*> running;  // tasks whose code is on the stack
    bool inFrame = false;
};
State& S() {
    static State s;
    return s;
}

SequenceTask* Alive(std::uint64_t id) {
    auto it = S().tasks.find(id);
    return (it == S().tasks.end() || it->second->finished) ? nullptr : it->second;
}

void Resume(SequenceTask* t, std::coroutine_handle<> h) {
    State& s = S();
    s.running.push_back(t);
    h.resume();
    s.running.pop_back();
}

void Finish(SequenceTask* t) {
    if (t->finished) return;
    t->finished = true;
    State& s = S();
    for (auto h : t->joiners) s.ready.push_back({0, h});
    t->joiners.clear();
    s.graveyard.push_back(t);
}

// Frees ended tasks; a task's frames are destroyed only when it is not running.
void Bury() {
    State& s = S();
    auto graves = std::move(s.graveyard);
    s.graveyard.clear();
    for (SequenceTask* t : graves) {
        if (std::find(s.running.begin(), s.running.end(), t) != s.running.end()) {
            s.graveyard.push_back(t);
            continue;
        }
        if (t->root) t->root.destroy();
        s.tasks.erase(t->id);
        if (auto it = s.byOwner.find(t->owner); it != s.byOwner.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), t->id), v.end());
            if (v.empty()) s.byOwner.erase(it);
        }
        delete t;
    }
}

std::uint64_t TaskIdOf(std::coroutine_handle<Sequence::promise_type> h) {
    return h.promise().task ? h.promise().task->id : 0;
}

void ScheduleTimed(bool realtime, double due, std::coroutine_handle<Sequence::promise_type> h) {
    State& s = S();
    TimedEntry e{due, s.nextOrder++, TaskIdOf(h), h};
    if (s.inFrame) (realtime ? s.stagedReal : s.stagedGame).push_back(e);
    else (realtime ? s.realWaits : s.gameWaits).push(e);
}

void RunTimed(TimedQueue& q, double now) {
    while (!q.empty() && q.top().due <= now) {
        TimedEntry e = q.top();
        q.pop();
        if (SequenceTask* t = Alive(e.task)) Resume(t, e.h);
    }
}
}  // namespace

// --- promise and awaiters --------------------------------------------------

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;  // back to the parent sequence
    if (p.task) Finish(p.task);
    return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() noexcept {
    Log::Error("a timed sequence threw; it is stopped");
    if (task) Finish(task);
}

std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    h_.promise().task = parent.promise().task;
    h_.promise().continuation = parent;
    return h_;
}

bool SequenceHandle::Running() const noexcept { return Alive(id) != nullptr; }

void SequenceHandle::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    if (SequenceTask* t = Alive(id)) t->joiners.push_back(h);
}

void Wait::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    ScheduleTimed(false, Time::timeAsDouble() + seconds, h);
}

void WaitRealtime::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    ScheduleTimed(true, Time::realtimeAsDouble() + seconds, h);
}

void NextFrame::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    S().nextFrame.push_back({TaskIdOf(h), h});
}

void WaitUntil::await_suspend(std::coroutine_handle<Sequence::promise_type> h) {
    S().until.push_back({TaskIdOf(h), h, std::move(predicate)});
}

// --- scheduler ----------------------------------------------------------------

SequenceHandle Sequencer::Start(Component* owner, Sequence seq) {
    Sequence::Handle h = seq.Release();
    if (!h) return {};
    State& s = S();
    auto* t = new SequenceTask();
    t->id = s.nextId++;
    t->owner = owner;
    t->root = h;
    h.promise().task = t;
    s.tasks[t->id] = t;
    s.byOwner[owner].push_back(t->id);
    Resume(t, h);  // runs up to its first wait, like a direct call
    if (s.running.empty()) Bury();
    return {t->id};
}

void Sequencer::Stop(SequenceHandle handle) {
    if (SequenceTask* t = Alive(handle.id)) Finish(t);
    if (S().running.empty()) Bury();
}

void Sequencer::StopAll(Component* owner) {
    State& s = S();
    auto it = s.byOwner.find(owner);
    if (it == s.byOwner.end()) return;
    for (std::uint64_t id : std::vector<std::uint64_t>(it->second))
        if (SequenceTask* t = Alive(id)) Finish(t);
    if (s.running.empty()) Bury();
}

void Sequencer::RunFrame() {
    State& s = S();
    s.inFrame = true;
    // Whatever starts waiting during this pass waits at least until the next frame.
    auto next = std::move(s.nextFrame);
    s.nextFrame.clear();
    auto until = std::move(s.until);
    s.until.clear();
    RunTimed(s.gameWaits, Time::timeAsDouble());
    RunTimed(s.realWaits, Time::realtimeAsDouble());
    for (auto& e : next)
        if (SequenceTask* t = Alive(e.task)) Resume(t, e.h);

    for (auto& e : until) {
        SequenceTask* t = Alive(e.task);
        if (!t) continue;
        if (e.predicate()) {
            Resume(t, e.h);
        } else {
            s.until.push_back(std::move(e));
        }
    }
    while (!s.ready.empty()) {
        PlainEntry e = s.ready.front();
        s.ready.pop_front();
        // A joiner's task id is looked up through its promise.
        auto h = std::coroutine_handle<Sequence::promise_type>::from_address(e.h.address());
        if (SequenceTask* t = Alive(TaskIdOf(h))) Resume(t, e.h);
    }
    s.inFrame = false;
    for (auto& e : s.stagedGame) s.gameWaits.push(e);
    for (auto& e : s.stagedReal) s.realWaits.push(e);
    s.stagedGame.clear();
    s.stagedReal.clear();
    Bury();
}

void Sequencer::Clear() {
    State& s = S();
    for (auto& [id, t] : s.tasks) {
        if (!t->finished) {
            t->finished = true;
            s.graveyard.push_back(t);
        }
    }
    Bury();
    s.gameWaits = {};
    s.realWaits = {};
    s.stagedGame.clear();
    s.stagedReal.clear();
    s.nextFrame.clear();
    s.until.clear();
    s.ready.clear();
}

std::size_t Sequencer::ActiveCount() {
    std::size_t n = 0;
    for (auto& [id, t] : S().tasks) n += t->finished ? 0 : 1;
    return n;
}

}  // namespace engine
