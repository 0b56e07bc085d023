/*
 * Runs the special attack as a turn with distinct stages. GetTargets opens picking, Update turns
 * taps into Pick calls, and BeginSuperAttack spends a charge and starts the AttackInProgress
 * sequence, which kills the picks and then resets the turn. GetTarget marks picking, striking_ a
 * running strike, and slowed_ a time scale that still has to be put back. With no charge left
 * GetTargets shows the offer instead, and a finished video returns through VideoCompleted and
 * watchVideo as one more charge.
 */
#include "combat/HitOnpoint.h"

#include "ads/AdsSequence.h"

#include "combat/AttackTriggerC.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "combat/QuestFlow.h"
#include "combat/StatusC.h"
#include "combat/StrikeTarget.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

// Read in Start and written by BeginSuperAttack and UpdateAttacks; with another key, charges
// already saved would no longer be found.
constexpr const char* kChargesKey = "S_Atk";

// Accepts an object only if it is tagged Enemy and has a StrikeTarget whose Target marker is set.
// Callers use Target without a check of their own, so that last test must stay.
StrikeTarget* Pickable(engine::SceneObject* o) {
    if (!o || !o->CompareTag("Enemy")) return nullptr;
    auto* p = o->GetComponent<StrikeTarget>();
    return p && p->Target.get() ? p : nullptr;
}

template <class F>
void ForEachPickable(F&& f) {
    // The tag is searched afresh on each call, so animals that appeared or left during the turn
    // are accounted for.
    for (engine::SceneObject* o : engine::FindGameObjectsWithTag("Enemy"))
        if (auto* p = Pickable(o)) f(*p);
}

void SetActive(engine::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void HitOnpoint::Reflect(engine::TypeInfo<HitOnpoint>& t) {
    t.field("GetTarget", &HitOnpoint::GetTarget)
        .field("CastEffect", &HitOnpoint::CastEffect)
        .field("AttackLeft", &HitOnpoint::AttackLeft)
        .field("WatchVideoMsg", &HitOnpoint::WatchVideoMsg)
        .field("AttackLeftText", &HitOnpoint::AttackLeftText)
        .field("SpecialAttackPrefab", &HitOnpoint::SpecialAttackPrefab)
        .field("QM", &HitOnpoint::QM)
        .field("noOfEnemies", &HitOnpoint::noOfEnemies)
        .field("attackBtn", &HitOnpoint::attackBtn)
        .field("cancelBtn", &HitOnpoint::cancelBtn)
        .op("GetTargets", &HitOnpoint::GetTargets)
        .op("BeginSuperAttack", &HitOnpoint::BeginSuperAttack)
        .op("CancelAttack", &HitOnpoint::CancelAttack)
        .op("watchVideo", &HitOnpoint::watchVideo)
        .op("OfferVideo", &HitOnpoint::OfferVideo)
        .op("EndAttack", &HitOnpoint::EndAttack)
        .op("UpdateAttacks", &HitOnpoint::UpdateAttacks);
}

void HitOnpoint::Start() {
    anim = gameObject()->GetComponentInChildren<engine::Animator>(true);
    if (!QM.get()) QM = engine::FindObjectOfType<QuestFlow>(true);
    // A player with nothing saved yet starts with one charge.
    AttackLeft = engine::SavedProgress::GetInt(kChargesKey, 1);
    ShowCharges();
}

void HitOnpoint::OnEnable() {
    // The handler captures a Ref, not a bare this, and resolves it when the event arrives, so it
    // does nothing if the component cannot be reached.
    engine::Ref<HitOnpoint> self(this);
    videoHandler_ = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([self] {
        if (auto* h = self.get()) h->VideoCompleted();
    });
}

void HitOnpoint::OnDisable() {
    videoHandler_.Release();
}

void HitOnpoint::OnDestroy() {
    // Leaving the level mid-attack must not leave the world slowed down.
    if (slowed_) engine::Time::timeScale = 1.f;
}

void HitOnpoint::ShowCharges() {
    if (auto* t = AttackLeftText.get()) t->text = std::to_string(AttackLeft);
}

// The player's tag is switched together with the game buttons, so each call that hides them needs
// a later one that shows them.
void HitOnpoint::ShowButtons(bool on) {
    if (auto* qm = QM.get()) {
        SetActive(qm->GameBtns.get(), on);
        SetActive(qm->mapPnl.get(), on);
        qm->TagPlayer(on);
    }
}

void HitOnpoint::ShowCancel(bool on) {
    if (auto* b = cancelBtn.get()) b->gameObject()->SetActive(on);
}

void HitOnpoint::GetTargets() {
    if (striking_) return;  // one strike at a time
    // Without a charge only the offer opens: picking does not start and time keeps its pace.
    if (AttackLeft <= 0) {
        SetActive(WatchVideoMsg.get(), true);
        ShowButtons(false);
        ShowCancel(true);
        return;
    }
    GetTarget = true;
    EnemiesPicked = {};
    noOfEnemies = 0;
    ShowButtons(false);
    ShowCancel(true);
    engine::Time::timeScale = kPickingTimeScale;
    slowed_ = true;
    ForEachPickable([](StrikeTarget& p) { SetActive(p.Target.get(), true); });
}

// Only the first finger counts, and only in the frame it touches down, so holding or dragging
// picks nothing.
void HitOnpoint::Update() {
    if (!GetTarget || engine::Input::touchCount() < 1) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase != engine::TouchPhase::Began) return;
    if (engine::EventSystem::IsPointerOverUI(touch.fingerId)) return;  // the buttons take their own taps
    engine::SceneObject* o = engine::EventSystem::PickWorld(touch.position);
    hit = o;
    Pick(o);
}

void HitOnpoint::Pick(engine::SceneObject* animal) {
    StrikeTarget* p = Pickable(animal);
    // Its marker goes out when picked: an animal is picked once per turn.
    if (!p || !p->Target->activeSelf()) return;
    // A fifth tap on a marked animal adds nothing. It closes picking and puts out the remaining
    // markers, while the four picks stay ready for the launch.
    if (noOfEnemies >= kMaxPicks) {
        EndAttack();
        return;
    }
    // The count doubles as the next free slot: with two picked, the third goes to index 2 and the
    // count becomes 3.
    EnemiesPicked[static_cast<std::size_t>(noOfEnemies)] = animal;
    SetActive(p->Target.get(), false);
    if (auto* fx = p->SelectedParticles.get()) fx->gameObject()->SetActive(true);
    noOfEnemies += 1;
    if (auto* b = attackBtn.get())
        if (!b->gameObject()->activeSelf()) b->gameObject()->SetActive(true);
}

// Ends the picking only. The picks, their count, the buttons and the time scale stay, which lets
// BeginSuperAttack call this before it hands the picks on.
void HitOnpoint::EndAttack() {
    GetTarget = false;
    ForEachPickable([](StrikeTarget& p) {
        if (p.Target->activeSelf()) p.Target->SetActive(false);
    });
}

// Uses the clip of the first skill, through the animator component if there is one and otherwise
// through a clip player on the model. Without a skill or clip name the strike still runs, just
// without this animation.
void HitOnpoint::PlayAttackClip() {
    auto* attack = GetComponent<AttackTriggerC>();
    if (!attack || attack->skill.empty()) return;
    const std::string& clip = attack->skill[0].skillAnimation;
    if (clip.empty()) return;
    if (auto* m = GetComponent<PlayerMecanimAnimationC>()) {
        m->AttackAnimation(clip);
        return;
    }
    engine::SceneObject* model = attack->mainModel.get() ? attack->mainModel.get() : gameObject();
    if (auto* player = model->GetComponentInChildren<engine::ClipPlayer>(true)) player->Play(clip);
}

void HitOnpoint::BeginSuperAttack() {
    // Nothing picked, or a strike already running: the button does nothing.
    if (striking_ || noOfEnemies < 1) return;
    SetActive(CastEffect.get(), true);
    engine::Time::timeScale = kStrikeTimeScale;
    slowed_ = true;
    // The charge is spent and saved at the launch, before any kill, so leaving the level
    // mid-strike does not give it back. The number on screen follows when the sequence ends.
    AttackLeft = std::max(0, AttackLeft - 1);
    engine::SavedProgress::SetInt(kChargesKey, AttackLeft);
    if (auto* b = attackBtn.get()) b->gameObject()->SetActive(false);
    ShowCancel(false);  // a strike cannot be called back
    if (auto* tpl = SpecialAttackPrefab.get())
        SetActive(engine::Instantiate(tpl, transform()->position(), tpl->transform()->rotation()), true);
    PlayAttackClip();
    EndAttack();
    // From here until the sequence ends, GetTargets, CancelAttack and a second launch are refused.
    striking_ = true;
    StartSequence(AttackInProgress(EnemiesPicked, noOfEnemies));
}

// Takes the picks by value, so the coroutine owns its copy and clearing EnemiesPicked cannot
// disturb a running strike. Going by the waits, three picks fall at 2.0, 2.5 and 3.0 seconds, and
// the turn closes at 4.0.
engine::Sequence HitOnpoint::AttackInProgress(std::array<engine::Ref<engine::SceneObject>, kMaxPicks> picks,
                                              int count) {
    co_await engine::Wait(1.5f);
    for (int i = 0; i < count; ++i) {
        co_await engine::Wait(0.5f);
        // A pick that died of something else, or is gone, is passed over.
        if (auto* o = picks[static_cast<std::size_t>(i)].get())
            if (auto* s = o->GetComponent<StatusC>()) s->Death();
    }
    co_await engine::Wait(1.f);
    GetTarget = false;
    ShowButtons(true);
    ShowCharges();
    noOfEnemies = 0;
    EnemiesPicked = {};
    EndAttack();
    SetActive(CastEffect.get(), false);
    engine::Time::timeScale = 1.f;
    slowed_ = false;
    striking_ = false;
}

// Leaves picking or the offer at no cost, since a charge is only spent at the launch.
void HitOnpoint::CancelAttack() {
    if (striking_) return;
    engine::Time::timeScale = 1.f;
    slowed_ = false;
    GetTarget = false;
    ShowButtons(true);
    if (auto* b = attackBtn.get()) b->gameObject()->SetActive(false);
    ShowCancel(false);
    // Cancel also closes the offer; a video asked for and finished later grants nothing.
    if (auto* m = WatchVideoMsg.get())
        if (m->activeSelf()) m->SetActive(false);
    videoAsked_ = false;
    noOfEnemies = 0;
    EnemiesPicked = {};
    // Animals already picked have lost their marker but show the selection effect, so both are
    // cleared.
    ForEachPickable([](StrikeTarget& p) {
        if (p.Target->activeSelf()) p.Target->SetActive(false);
        if (auto* fx = p.SelectedParticles.get())
            if (fx->gameObject()->activeSelf()) fx->gameObject()->SetActive(false);
    });
}

void HitOnpoint::UpdateAttacks(int x) {
    AttackLeft += x;
    ShowCharges();
    engine::SavedProgress::SetInt(kChargesKey, AttackLeft);
}

void HitOnpoint::watchVideo() {
    UpdateAttacks(1);
    ShowButtons(true);
    ShowCancel(false);
    if (auto* m = WatchVideoMsg.get())
        if (m->activeSelf()) m->SetActive(false);
}

void HitOnpoint::OfferVideo() {
    auto* ads = AdsSequence::instance.get();
    if (!ads) {
        engine::Log::Warning("Special attack offer: no advertising service, no video to show");
        return;
    }
    // Set before the call, so that a completion reported during it is still accepted.
    videoAsked_ = true;
    ads->ShowRewardedAds(AdsSequence::kRewardedPlacement);
}

void HitOnpoint::VideoCompleted() {
    // Only the video this offer asked for pays, and only once.
    if (!videoAsked_) return;
    videoAsked_ = false;
    watchVideo();
}

ENGINE_COMPONENT(HitOnpoint);

}  // namespace game
