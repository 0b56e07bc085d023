#pragma once
// World-wide freeze flags read by every moving part, and event conditions: an instance
// acts on its target once event variable `eventId` reaches `conditionValue`.
#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

enum class EvAction { Spawn = 0, Enable = 1, Delete = 2, None = 3 };

class GlobalConditionC : public engine::Behaviour {
  public:
    static constexpr int kEventCount = 20;
    // Class-wide; back to these values whenever the engine is reset.
    static inline std::array<int, kEventCount> eventVar{};
    static inline bool freezeAll = false;     // the whole world stands still
    static inline bool freezePlayer = false;  // only the player animal
    static inline bool interacting = false;
    static inline int playerId = 0;

    int eventId = 1;
    int conditionValue = 1;
    engine::Ref<engine::SceneObject> targetObject;  // a scene object or a template
    EvAction eventAction = EvAction::Spawn;
    std::string sendMsgTo;
    bool keepUpdate = false;
    bool checkFromStart = true;
    bool destroyWhenPass = true;

    void Start() override;
    void Update() override;
    void CheckCondition();

    static void ResetGlobals();
    static void Reflect(engine::TypeInfo<GlobalConditionC>& t);

  private:
    bool passed_ = false;  // passed and on its way out: never act twice
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::EvAction> {
    static constexpr std::array<const char*, 4> names{"Spawn", "Enable", "Delete", "None"};
};
}  // namespace engine
