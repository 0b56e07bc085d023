#pragma once
// Reports the game's start and level results to the analytics service (a local event log
// on the desktop). "game_start" goes once the service says its dependencies are available;
// the level events go whatever it said.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"
#include "platform/services/Request.h"

namespace game {

class FbAnalytics : public engine::Behaviour {
  public:
    static inline engine::Ref<FbAnalytics> f_base;

    std::string dependencyStatus = "unavailable";

    void Start() override;
    void OnDestroy() override;

    void LogGameStart();
    void LogLevelSuccess(const std::string& levelName, int Score);
    void LogLevelFail(const std::string& levelName, int Score);

    static void Reflect(engine::TypeInfo<FbAnalytics>& t);

  private:
    engine::Sequence WaitForDependencies();
    engine::Request<std::string> check_;
};

}  // namespace game
