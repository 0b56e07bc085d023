/*
 * Asks the analytics service for its dependency status when the component starts and logs the
 * game's start if the answer is good. Start publishes the component through f_base and launches a
 * sequence that waits for check_ and stores the answer in dependencyStatus.
 */
#include "analytics/FbAnalytics.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/services/Analytics.h"

namespace game {

void FbAnalytics::Reflect(engine::TypeInfo<FbAnalytics>& t) {
    t.field("dependencyStatus", &FbAnalytics::dependencyStatus)
        .op("LogGameStart", &FbAnalytics::LogGameStart);
}

void FbAnalytics::Start() {
    f_base = this;
    // Must be assigned before the sequence starts, because the sequence awaits it.
    check_ = engine::Analytics::CheckDependencies(this);
    StartSequence(WaitForDependencies());
}

void FbAnalytics::OnDestroy() {
    // Clears the reference only while it still points here, so a later component that took it over
    // stays reachable.
    if (f_base.get() == this) f_base.reset();
}

engine::Sequence FbAnalytics::WaitForDependencies() {
    const engine::RequestStatus status = co_await check_;
    const std::string* answer = check_.value();
    // A request can also end without a value. In either case dependencyStatus keeps its earlier
    // text and no "game_start" is sent.
    if (status != engine::RequestStatus::Done || !answer) {
        engine::Log::Error("Could not resolve all analytics dependencies: " + check_.error());
        co_return;
    }
    dependencyStatus = *answer;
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
