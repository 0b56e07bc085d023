#pragma once
// Feeds the player's motor from the input service every frame: the forward/back axis
// in the animal's own frame, the jump button, the walk/run speed limits, and a short
// boost for a second jump in the air. Turning is the follow camera's job. Holding "Stalk"
// on the ground creeps: slower, lower and quieter, and prey notice the player later.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"

namespace engine {
class CharacterController;
}

namespace game {

class CharacterMotorC;

class PlayerInputControllerC : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> mainModel;  // model child; StatusC.mainModel when not set
    float walkSpeed = 6.f;      // forward limit walking, and running with little forward input
    float walkBackSpeed = 6.f;  // backward limit while running
    float sprintSpeed = 12.f;   // forward limit running with the stick at least half way
    bool doubleJump = false;    // may boost once in the air
    bool airJump = false;       // the boost is in progress
    bool airMove = false;       // the boost was used and the ground not touched since
    float stalkSpeed = 3.f;     // forward limit while stalking
    // The player is stalking (one player, like the run mode).
    static inline bool stalking = false;
    engine::Ref<CharacterMotorC> motor;
    engine::Ref<engine::CharacterController> controller;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
    engine::Sequence DoubleJumping();

    static void Reflect(engine::TypeInfo<PlayerInputControllerC>& t);

  private:
    void SetStalking(bool on);
};

}  // namespace game
