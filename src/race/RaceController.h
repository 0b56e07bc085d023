#pragma once
// A race rival: stands idle until the level starts the race, then runs (or flies) along
// the path of its PathFollower; reaching the end before the player touched a check
// point loses the race.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Animator;
class ClipPlayer;
}  // namespace engine

namespace game {

class RaceController : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> mainModel;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::ClipPlayer> anim2;
    bool useAnimator = true;
    bool UseFlying = false;
    std::string runAnim, idleAnim;  // clip names

    void Start() override;
    void StartRacing();
    void EndRace();

    static void Reflect(engine::TypeInfo<RaceController>& t);
};

}  // namespace game
