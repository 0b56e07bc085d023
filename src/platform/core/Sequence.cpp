#include "platform/core/Sequence.h"

#include <algorithm>
#include <cmath>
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
    InstanceId ownerId = 0;
    Sequence::Handle root;
    bool finished = false;  // returned, or stopped
    std::vector<ParkedSequence> joiners;
    // Components other than the owner whose member sequences are on this task's stack,
    // innermost last; the task ends when any of them goes.
    std::vector<InstanceId> members;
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

// Game-time and real-time waits, bucketed by ~1 ms ticks: a frame touches only the
// buckets it passes, so a hundred thousand sleeping sequences cost nothing until due.
// Waits more than a minute ahead sit in a heap until they come into range.
class TimerWheel {
  public:
    static constexpr double kTick = 1.0 / 1024.0;
    static constexpr std::int64_t kSlots = 1 << 16;

    void Add(const TimedEntry& e) {
        std::int64_t tick = std::max(TickOf(e.due), cursor_);
        if (tick >= cursor_ + kSlots)
            far_.push(e);
        else
            slots_[static_cast<std::size_t>(tick & (kSlots - 1))].push_back(e);
    }

    // While a pass runs, a wait that falls due after the pass's last tick can go straight in.
    bool AddIfAfterPass(const TimedEntry& e) {
        if (TickOf(e.due) <= passEnd_) return false;
        Add(e);
        return true;
    }

    template <class F>
    void Run(double now, F&& resume) {
        const std::int64_t nowTick = TickOf(now);
        passEnd_ = nowTick;
        while (!far_.empty() && TickOf(far_.top().due) < cursor_ + kSlots) {
            TimedEntry e = far_.top();
            far_.pop();
            Add(e);
        }
        std::vector<TimedEntry> batch;
        for (; cursor_ < nowTick; ++cursor_) {
            auto& slot = slots_[static_cast<std::size_t>(cursor_ & (kSlots - 1))];
            if (slot.empty()) continue;
            batch.swap(slot);
            for (const TimedEntry& e : batch) resume(e);
            batch.clear();
            slot.swap(batch);  // keep the bucket's capacity
        }
        // The current tick's bucket holds both due and not-yet-due entries.
        auto& slot = slots_[static_cast<std::size_t>(nowTick & (kSlots - 1))];
        if (slot.empty()) return;
        batch.swap(slot);
        std::size_t keep = 0;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (batch[i].due <= now)
                resume(batch[i]);
            else
                batch[keep++] = batch[i];
        }
        batch.resize(keep);
        slot.swap(batch);
    }

    void Clear() {
        for (auto& s : slots_) s.clear();
        far_ = {};
        cursor_ = 0;
        passEnd_ = 0;
    }

  private:
    static std::int64_t TickOf(double t) { return static_cast<std::int64_t>(std::floor(t / kTick)); }
    std::vector<std::vector<TimedEntry>> slots_ = std::vector<std::vector<TimedEntry>>(kSlots);
    std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<>> far_;
    std::int64_t cursor_ = 0;
    std::int64_t passEnd_ = 0;
};

using PlainEntry = ParkedSequence;
struct UntilEntry {
    std::uint64_t task;
    std::coroutine_handle<> h;
    std::function<bool()> predicate;
};

struct State {
    // Task ids are slot index + generation, so a stale id never finds a newer task.
    std::vector<SequenceTask*> taskSlots;
    std::vector<std::uint32_t> taskGen;
    std::vector<std::uint64_t> taskLive;  // the id of the running task in a slot, 0 once it ended
    std::vector<std::uint32_t> freeTaskSlots;
    std::unordered_map<const Component*, std::vector<std::uint64_t>> byOwner;
    std::unordered_map<InstanceId, std::vector<std::uint64_t>> byMember;
    std::uint64_t nextOrder = 0;
    TimerWheel gameWaits, realWaits;
    std::vector<TimedEntry> stagedGame, stagedReal;  // added while the queues are being run
    std::vector<PlainEntry> nextFrame;
    std::vector<UntilEntry> until;
    std::deque<PlainEntry> ready;  // joiners of sequences that just ended, woken sequences
    std::vector<SequenceTask*> graveyard;
    std::vector<SequenceTask*> running;  // tasks whose code is on the stack
    bool inFrame = false;
};
State& S() {
    static State s;
    return s;
}

SequenceTask* Alive(std::uint64_t id) {
    State& s = S();
    auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
    if (id == 0 || index >= s.taskSlots.size() || s.taskGen[index] != static_cast<std::uint32_t>(id >> 32))
        return nullptr;
    return s.taskLive[index] == id ? s.taskSlots[index] : nullptr;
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
    S().taskLive[static_cast<std::uint32_t>(t->id & 0xffffffffu)] = 0;
    State& s = S();
    for (const ParkedSequence& j : t->joiners) s.ready.push_back(j);
    t->joiners.clear();
    s.graveyard.push_back(t);
}

// Remembers the task under `list`; ended ids are dropped from it now and then, not one by one.
void Register(std::vector<std::uint64_t>& list, std::uint64_t id) {
    if (list.size() >= 16 && (list.size() & (list.size() - 1)) == 0)
        std::erase_if(list, [](std::uint64_t i) { return Alive(i) == nullptr; });
    list.push_back(id);
}

// A member sequence of a component other than the owner enters the task's stack.
void EnterMember(SequenceTask* t, InstanceId member) {
    if (member == 0 || member == t->ownerId) return;
    t->members.push_back(member);
    Register(S().byMember[member], t->id);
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
        auto index = static_cast<std::uint32_t>(t->id & 0xffffffffu);
        s.taskSlots[index] = nullptr;
        ++s.taskGen[index];
        s.freeTaskSlots.push_back(index);
        delete t;
    }
}

std::uint64_t TaskIdOf(std::coroutine_handle<Sequence::promise_type> h) {
    return h.promise().taskId;
}

// A wait's length comes as a float, and 0.2f is 0.2000000030 s: a clock that has run exactly
// 0.2 s would fall a hair short of it and resume a frame late, and a chain of such waits
// would drift a frame per link. So a wait is due once its clock is within a microsecond per
// second of its length (far more than the float's rounding, far less than any frame).
double DueAfter(double now, float seconds) {
    const double length = seconds;
    return now + length - 1e-6 * std::max(1.0, std::abs(length));
}

void ScheduleTimed(bool realtime, double now, float seconds,
                   std::coroutine_handle<Sequence::promise_type> h) {
    State& s = S();
    TimedEntry e{DueAfter(now, seconds), s.nextOrder++, TaskIdOf(h), h};
    TimerWheel& wheel = realtime ? s.realWaits : s.gameWaits;
    if (!s.inFrame)
        wheel.Add(e);
    else if (!wheel.AddIfAfterPass(e))
        (realtime ? s.stagedReal : s.stagedGame).push_back(e);
}

void RunTimed(TimerWheel& w, double now) {
    w.Run(now, [](const TimedEntry& e) {
        if (SequenceTask* t = Alive(e.task)) Resume(t, e.h);
    });
}
}  // namespace

// --- promise and awaiters --------------------------------------------------

InstanceId MemberId(const Component& c) noexcept {
    return c.GetInstanceID();
}

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation && !p.threw) {
        // Back to the parent sequence; the task is running, so p.task is alive.
        if (p.task && p.member != 0 && p.member != p.task->ownerId) p.task->members.pop_back();
        return p.continuation;
    }
    if (p.task) Finish(p.task);
    return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() noexcept {
    Log::Error("a timed sequence threw; it is stopped");
    threw = true;
    if (task) Finish(task);
}

std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    auto& p = h_.promise();
    p.task = parent.promise().task;
    p.taskId = parent.promise().taskId;
    p.continuation = parent;
    if (p.task) EnterMember(p.task, p.member);
    return h_;
}

bool SequenceHandle::Running() const noexcept {
    return Alive(id) != nullptr;
}

void SequenceHandle::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    if (SequenceTask* t = Alive(id)) t->joiners.push_back(Sequencer::Park(h));
}

void Wait::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    ScheduleTimed(false, Time::timeAsDouble(), seconds, h);
}

void WaitRealtime::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    ScheduleTimed(true, Time::realtimeAsDouble(), seconds, h);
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
    std::uint32_t index;
    if (!s.freeTaskSlots.empty()) {
        index = s.freeTaskSlots.back();
        s.freeTaskSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.taskSlots.size());
        s.taskSlots.push_back(nullptr);
        s.taskGen.push_back(1);
        s.taskLive.push_back(0);
    }
    const std::uint64_t id = (static_cast<std::uint64_t>(s.taskGen[index]) << 32) | index;
    t->id = id;
    t->owner = owner;
    t->ownerId = owner ? owner->GetInstanceID() : 0;
    t->root = h;
    h.promise().task = t;
    h.promise().taskId = id;
    s.taskLive[index] = id;
    s.taskSlots[index] = t;
    Register(s.byOwner[owner], id);
    EnterMember(t, h.promise().member);
    Resume(t, h);                   // runs up to its first wait, like a direct call
    if (s.running.empty()) Bury();  // may free t, when the sequence ended before any wait
    return {id};
}

void Sequencer::Stop(SequenceHandle handle) {
    if (SequenceTask* t = Alive(handle.id)) Finish(t);
    if (S().running.empty()) Bury();
}

void Sequencer::StopAll(Component* owner) {
    State& s = S();
    auto it = s.byOwner.find(owner);
    if (it == s.byOwner.end()) return;
    std::vector<std::uint64_t> ids = std::move(it->second);
    s.byOwner.erase(it);
    for (std::uint64_t id : ids)
        if (SequenceTask* t = Alive(id)) Finish(t);
    if (s.running.empty()) Bury();
}

void Sequencer::ComponentGone(Component* c) {
    StopAll(c);
    State& s = S();
    auto it = s.byMember.find(c->GetInstanceID());
    if (it == s.byMember.end()) return;
    const InstanceId gone = it->first;
    std::vector<std::uint64_t> ids = std::move(it->second);
    s.byMember.erase(it);
    for (std::uint64_t id : ids) {
        SequenceTask* t = Alive(id);
        // A task that has since returned from that member's code no longer depends on it.
        if (t && std::find(t->members.begin(), t->members.end(), gone) != t->members.end()) Finish(t);
    }
    if (s.running.empty()) Bury();
}

void Sequencer::Wake(const ParkedSequence& p) {
    S().ready.push_back(p);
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
        if (SequenceTask* t = Alive(e.task)) Resume(t, e.h);
    }
    s.inFrame = false;
    for (auto& e : s.stagedGame) s.gameWaits.Add(e);
    for (auto& e : s.stagedReal) s.realWaits.Add(e);
    s.stagedGame.clear();
    s.stagedReal.clear();
    Bury();
}

void Sequencer::Clear() {
    State& s = S();
    for (SequenceTask* t : s.taskSlots) {
        if (t && !t->finished) {
            t->finished = true;
            s.taskLive[static_cast<std::uint32_t>(t->id & 0xffffffffu)] = 0;
            s.graveyard.push_back(t);
        }
    }
    s.byOwner.clear();
    s.byMember.clear();
    Bury();
    s.gameWaits.Clear();
    s.realWaits.Clear();
    s.stagedGame.clear();
    s.stagedReal.clear();
    s.nextFrame.clear();
    s.until.clear();
    s.ready.clear();
}

std::size_t Sequencer::ActiveCount() {
    std::size_t n = 0;
    for (SequenceTask* t : S().taskSlots) n += (t && !t->finished) ? 1 : 0;
    return n;
}

}  // namespace engine
