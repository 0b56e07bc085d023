#include "analytics/FbAnalytics.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

namespace game {

void FbAnalytics::Reflect(engine::TypeInfo<FbAnalytics>&) {}

void FbAnalytics::Start() {
    f_base = this;
}

void FbAnalytics::OnDestroy() {
    if (f_base.get() == this) f_base.reset();
}

void FbAnalytics::LogLevelSuccess(const std::string& levelName, int Score) {
    engine::Log::Info("analytics: level_success \"" + levelName + "\" Score " + std::to_string(Score));
}

void FbAnalytics::LogLevelFail(const std::string& levelName, int Score) {
    engine::Log::Info("analytics: level_fail \"" + levelName + "\" Score " + std::to_string(Score));
}

ENGINE_COMPONENT(FbAnalytics);

}  // namespace game
