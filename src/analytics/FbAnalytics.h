#pragma once
// Reports the game's start and level results to the analytics service (a local event log
// on the desktop). "game_start" goes once per start of the game, when the service first says
// its dependencies are available; every level carries the component, and the levels after the
// first take the answer that start already had. The level events go whatever it said.
#include <optional>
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

    // A new start of the game (the engine's reset): the next component checks again.
    static void ForgetStart();

    void LogGameStart();
    void LogLevelSuccess(const std::string& levelName, int Score);
    void LogLevelFail(const std::string& levelName, int Score);

    static void Reflect(engine::TypeInfo<FbAnalytics>& t);

  private:
    engine::Sequence WaitForDependencies();
    engine::Request<std::string> check_;
    // The dependency answer of this start of the game, once one came.
    static inline std::optional<std::string> startAnswer_;
};

}  // namespace game
