#pragma once
// Reports level results to the analytics service. So far the singleton and the two
// level events, written to the log; the service connection comes later.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class FbAnalytics : public engine::Behaviour {
  public:
    static inline engine::Ref<FbAnalytics> f_base;

    void Start() override;
    void OnDestroy() override;

    void LogLevelSuccess(const std::string& levelName, int Score);
    void LogLevelFail(const std::string& levelName, int Score);

    static void Reflect(engine::TypeInfo<FbAnalytics>& t);
};

}  // namespace game
