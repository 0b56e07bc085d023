/*
 * Keeps the frame-thread side of requests: Open stamps a request and lists it, and a hook in each
 * dispatch phase drops it once stale or times it out. Answers reach Accepts first and then Settle,
 * the step that moves a pending request to its final status and wakes its waiters. An engine reset
 * drops whatever is still pending.
 */
#include "platform/services/Request.h"

#include <chrono>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace engine {
namespace detail {
namespace {
// Requests waiting for their answer, checked every frame for a timeout or a gone asker.
std::vector<std::weak_ptr<RequestCore>>& Open_() {
    static std::vector<std::weak_ptr<RequestCore>> open;
    return open;
}

// Open and Watch must both read this clock, since a deadline means nothing on another one. The
// wall clock is tested first because Timeout::WallClock sets realtime as well.
double Now(const RequestCore& core) {
    if (core.wallClock)
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return core.realtime ? Time::realtimeAsDouble() : Time::timeAsDouble();
}

std::string TimeoutText(float seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "no answer within %g s", static_cast<double>(seconds));
    return text;
}

// An asker id of 0 means no asker was given, so only the engine run can make such a request stale.
bool Stale(const RequestCore& core) {
    return core.run != Engine::RunNumber() || (core.asker != 0 && !LookupObject(core.asker));
}

void Watch() {
    // Settling wakes sequences but runs none of their code, so the list holds still meanwhile.
    std::erase_if(Open_(), [](const std::weak_ptr<RequestCore>& weak) {
        // The list holds weak pointers, so a request whose last copy is gone fails to lock and is
        // erased here.
        auto core = weak.lock();
        if (!core || core->status != RequestStatus::Pending) return true;
        // Staleness is tested before the deadline, so a request whose asker is gone ends as
        // Dropped even when its time is also up.
        if (Stale(*core))
            Settle(*core, RequestStatus::Dropped);
        else if (Now(*core) >= core->deadline)
            Settle(*core, RequestStatus::TimedOut, TimeoutText(core->seconds));
        return core->status != RequestStatus::Pending;
    });
}

[[maybe_unused]] const bool g_hooks = [] {
    // After the dispatcher (order 0): an answer that came in this frame beats the timeout.
    Engine::AddHook(Phase::Dispatch, 1, Watch, "requests");
    Engine::AddHook(
        Phase::Reset, 1,
        [] {
            for (const auto& weak : Open_())
                if (auto core = weak.lock(); core && core->status == RequestStatus::Pending) {
                    core->status = RequestStatus::Dropped;
                    core->waiters.clear();  // every sequence is gone already
                }
            Open_().clear();
        },
        "requests");
    return true;
}();
}  // namespace

void Open(const std::shared_ptr<RequestCore>& core, const Object* asker, Timeout timeout) {
    core->asker = asker ? asker->GetInstanceID() : 0;
    core->run = Engine::RunNumber();
    core->realtime = timeout.realtime;
    core->wallClock = timeout.wallClock;
    core->seconds = timeout.seconds;
    // With the clock at 12.0 and a timeout of 10 s the deadline is 22.0, and the first check at or
    // past 22.0 times out.
    core->deadline = Now(*core) + static_cast<double>(timeout.seconds);
    Open_().push_back(core);
}

bool Accepts(RequestCore& core) {
    if (core.status != RequestStatus::Pending) return false;
    if (!Stale(core)) return true;
    Settle(core, RequestStatus::Dropped);
    return false;
}

void Settle(RequestCore& core, RequestStatus status, std::string error) {
    if (core.status != RequestStatus::Pending) return;
    // Status and error are set before the wakes because a resumed sequence takes its result from
    // status().
    core.status = status;
    core.error = std::move(error);
    for (const ParkedSequence& w : core.waiters) Sequencer::Wake(w);
    core.waiters.clear();
}

}  // namespace detail
}  // namespace engine
