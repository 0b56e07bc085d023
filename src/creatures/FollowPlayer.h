#pragma once
// A follower that does not fight (the kid, a mate found in the world): walks after its
// master, runs when far behind, and stops close to it.
#include <array>
#include <glm/vec3.hpp>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavMesh.h"

namespace engine {
class Animator;
class CharacterController;
class ClipPlayer;
}  // namespace engine

namespace game {

class FollowPlayer : public engine::Behaviour {
  public:
    enum class AIStatef { Pausing = 1, Idle = 2, FollowMaster = 3 };

    engine::Ref<engine::Transform> master;  // the character it follows
    engine::Ref<engine::SceneObject> mainModel;
    bool useMecanim = false;
    bool isMate = false;
    engine::Ref<engine::Animator> animator;
    float detectRange = 50.f;  // runs when the master is half of this away or more
    float startFollowDistance = 2.f;
    float masterDistance = 1.f;  // stops this near
    float RunSpeed = 7.f;
    float WalkSpeed = 3.f;
    float speed = 3.f;
    std::string movingAnimation, idleAnimation, hurtAnimation;
    bool freeze = false;
    AIStatef followState = AIStatef::Idle;
    engine::AudioClip hurtVoice;
    engine::Ref<engine::CharacterController> controller;

    void Start() override;
    void Update() override;
    [[nodiscard]] glm::vec3 GetMasterPosition() const;

    static void Reflect(engine::TypeInfo<FollowPlayer>& t);

  private:
    void Run(bool run);
    engine::Ref<engine::ClipPlayer> clips_;
    engine::NavRoute route_;  // round trees and rocks to the master
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::FollowPlayer::AIStatef> {
    // Indexed by value: there is no state 0.
    static constexpr std::array<const char*, 4> names{"", "Pausing", "Idle", "FollowMaster"};
};
}  // namespace engine
