#pragma once
// Drives the player's animator from the input: steering and forward parameters while on
// the ground, the jump state, the hurt flag, and the run/walk mode with its stamina rule
// (running drains mana, walking or standing refills it). R (and the run button) toggles the
// mode; Shift runs while it is held, under the same rule.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Animator;
class CharacterController;
}  // namespace engine

namespace game {

class StatusC;

class PlayerMecanimAnimationC : public engine::Behaviour {
  public:
    static inline bool isRunning = false;  // the player's run mode; read by the input controller

    engine::Ref<engine::SceneObject> player;     // body whose controller is read; the own object
    engine::Ref<engine::SceneObject> mainModel;  // the attack controller's model, else the own object
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::CharacterController> controller;
    std::string moveHorizontalState = "horizontal";
    std::string moveVerticalState = "vertical";
    std::string jumpState = "jump";
    std::string hurtState = "hurt";
    bool attacking = false;
    bool flinch = false;
    engine::Ref<StatusC> Stats;

    void Start() override;
    void Update() override;

    void AttackAnimation(std::string anim);
    void PlayAnim(std::string anim);
    void RunOrWalk();
    void SetWeaponType(int val, const std::string& idle);

    static void Reflect(engine::TypeInfo<PlayerMecanimAnimationC>& t);

  private:
    void HoldToRun();
    bool runHeld_ = false;  // Shift is down and asks for a run
};

}  // namespace game
