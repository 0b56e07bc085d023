#pragma once
// The clip-player way of animating the player animal: cross-fades named clips on the
// model by the steering and forward axes, and the run/walk buttons that set the
// playback speeds.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class ClipPlayer;
}

namespace game {

class GrowthCelebration;

class PlayerAnimationC : public engine::Behaviour {
  public:
    static inline bool isRunning = false;  // set by the run and walk buttons

    float runMaxAnimationSpeed = 1.f;   // playback speed of run, right and left
    float backMaxAnimationSpeed = 1.f;  // playback speed of back
    float sprintAnimationSpeed = 1.5f;
    engine::Ref<engine::SceneObject> player;
    engine::Ref<engine::SceneObject> mainModel;
    engine::Ref<GrowthCelebration> gamePlay;
    // Clip names on the model's clip player.
    std::string idle, run, right, left, back, jump, jumpUp, hurt, doubleJump;
    engine::Ref<engine::SceneObject> runBtn, walkBtn;

    void Start() override;
    void Update() override;

    void runBtnPressed();
    void walkBtnPressed();
    void AnimationSpeedSet();
    void DoubleJumpAnimation();

    static void Reflect(engine::TypeInfo<PlayerAnimationC>& t);

  private:
    engine::ClipPlayer* Clips() const;
    void TakeModel();
};

}  // namespace game
