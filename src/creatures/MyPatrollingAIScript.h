#pragma once
// A stand-alone wanderer for simple moving objects without a behaviour controller:
// stands, then walks straight ahead on a new heading, and turns when it bumps into
// anything but the ground.
#include <string>
#include <unordered_set>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class MyPatrollingAIScript : public engine::Behaviour {
  public:
    float speed = 4.f;            // units per second
    int state = 0;                // 0 standing, 1 moving
    std::string movingAnimation;  // clip names, optional
    std::string idleAnimation;
    engine::Ref<engine::SceneObject> mainModel;  // carries the clip player; the own object when not set
    float idleDuration = 2.f;                    // seconds standing
    float moveDuration = 3.f;                    // seconds moving
    float wait = 0.f;                            // seconds in the current phase
    bool freeze = false;

    void Start() override;
    void Update() override;
    void RandomTurning();
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

    static void Reflect(engine::TypeInfo<MyPatrollingAIScript>& t);

  private:
    void Stand();
    void Bumped(const engine::SceneObject& other);
    void CrossFade(const std::string& clip);

    // Colliders touched by the last controller move, so a lasting contact counts once.
    std::unordered_set<engine::InstanceId> touching_, touchedNow_;
};

}  // namespace game
