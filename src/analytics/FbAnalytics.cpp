/*
 * Shares one dependency check among the components of successive levels. Start either copies the
 * answer kept in the static startAnswer_ or begins a request and a coroutine that waits for it.
 * The first coroutine to finish stores its answer, and sends the start event if the service is
 * available. A hook on the engine's Reset phase, registered during static initialisation, clears
 * the stored answer. The level events consult none of this state.
 */
#include "analytics/FbAnalytics.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/services/Analytics.h"

namespace game {

void FbAnalytics::Reflect(engine::TypeInfo<FbAnalytics>& t) {
    t.field("dependencyStatus", &FbAnalytics::dependencyStatus)
        .op("LogGameStart", &FbAnalytics::LogGameStart);
}

namespace {
[[maybe_unused]] const bool kResetHooked = [] {
    engine::Engine::AddHook(engine::Phase::Reset, 0, &FbAnalytics::ForgetStart, "FbAnalytics");
    return true;
}();
}  // namespace

void FbAnalytics::ForgetStart() {
    startAnswer_.reset();
}

void FbAnalytics::Start() {
    f_base = this;
    if (startAnswer_) {
        dependencyStatus = *startAnswer_;
        return;
    }
    check_ = engine::Analytics::CheckDependencies(this);
    StartSequence(WaitForDependencies());
}

void FbAnalytics::OnDestroy() {
    // A later level's component may have put itself in f_base before this one is destroyed;
    // clearing without the comparison would drop the newer one.
    if (f_base.get() == this) f_base.reset();
}

engine::Sequence FbAnalytics::WaitForDependencies() {
    const engine::RequestStatus status = co_await check_;
    const std::string* answer = check_.value();
    if (status != engine::RequestStatus::Done || !answer) {
        // A failed check also counts as the answer of this start, so later components copy it
        // instead of asking again. This component's own dependencyStatus keeps the value it had.
        if (!startAnswer_) startAnswer_ = "unavailable: " + check_.error();
        engine::Log::Error("Could not resolve all analytics dependencies: " + check_.error());
        co_return;
    }
    dependencyStatus = *answer;
    // Another level's component may have had its answer while this one waited.
    if (startAnswer_) co_return;
    startAnswer_ = dependencyStatus;
    if (dependencyStatus == engine::Analytics::kAvailable) {
        engine::Log::Info("Analytics dependencies: " + dependencyStatus);
        LogGameStart();
    } else {
        engine::Log::Error("Could not resolve all analytics dependencies: " + dependencyStatus);
    }
}

void FbAnalytics::LogGameStart() {
    engine::Analytics::LogEvent("game_start");
}

void FbAnalytics::LogLevelSuccess(const std::string& levelName, int Score) {
    engine::Analytics::LogEvent("level_success", {{engine::Analytics::kLevelName, levelName},
                                                  {"Score", static_cast<std::int64_t>(Score)}});
}

void FbAnalytics::LogLevelFail(const std::string& levelName, int Score) {
    engine::Analytics::LogEvent("level_fail", {{engine::Analytics::kLevelName, levelName},
                                               {"Score", static_cast<std::int64_t>(Score)}});
}

ENGINE_COMPONENT(FbAnalytics);

}  // namespace game
