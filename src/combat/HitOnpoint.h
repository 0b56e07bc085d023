#pragma once
// The player animal's targeted special attack: time slows while the player picks up to
// four wild animals in the 3D view, then one charge is spent and each pick is struck down
// in turn. Charges are kept in saved progress; the offer panel grants one more.
#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Animator;
class Button;
class Text;
}  // namespace engine

namespace game {

class QuestFlow;

class HitOnpoint : public engine::Behaviour {
  public:
    static constexpr int kMaxPicks = 4;
    static constexpr float kPickingTimeScale = 0.15f;
    static constexpr float kStrikeTimeScale = 0.7f;

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::SceneObject> hit;  // what the last picking ray met
    bool GetTarget = false;
    engine::Ref<engine::SceneObject> CastEffect;
    int AttackLeft = 0;
    engine::Ref<engine::SceneObject> WatchVideoMsg;
    engine::Ref<engine::Text> AttackLeftText;
    engine::Ref<engine::SceneObject> SpecialAttackPrefab;
    engine::Ref<QuestFlow> QM;
    std::array<engine::Ref<engine::SceneObject>, kMaxPicks> EnemiesPicked;
    int noOfEnemies = 0;
    engine::Ref<engine::Button> attackBtn;
    engine::Ref<engine::Button> cancelBtn;  // shown only while picking or offering

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    void GetTargets();
    void BeginSuperAttack();
    void CancelAttack();
    void watchVideo();
    // The offer's button: asks the advertising service for a rewarded video; the charge
    // comes (through watchVideo) only when that video is reported watched to the end.
    void OfferVideo();
    void EndAttack();
    void UpdateAttacks(int x);

    // A strike runs from the launch until its last kill has settled.
    [[nodiscard]] bool striking() const noexcept { return striking_; }

    static void Reflect(engine::TypeInfo<HitOnpoint>& t);

  private:
    engine::Sequence AttackInProgress(std::array<engine::Ref<engine::SceneObject>, kMaxPicks> picks,
                                      int count);
    void Pick(engine::SceneObject* animal);
    void ShowButtons(bool on);
    void ShowCharges();
    void PlayAttackClip();
    void ShowCancel(bool on);
    void VideoCompleted();

    bool striking_ = false;
    bool slowed_ = false;      // this attack set the time scale and must put it back
    bool videoAsked_ = false;  // the offer asked for a video not yet reported watched
    engine::Subscription videoHandler_;
};

}  // namespace game
