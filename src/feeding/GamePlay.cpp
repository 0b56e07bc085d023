/*
 * Turns the player's trigger contacts into swimming, checkpoints, meals and drinks, and runs the
 * timed sequences for growth and for calling clan and pet. A meal starts when OnTriggerEnter shows
 * EatBtn and stores the carcass in Eatable. StartEating(false) then launches Eating, which ends by
 * calling StartEating(true) for the reward, unless Update cuts it short through CancelMeal.
 * StartEating and CancelMeal both stop all sequences on this object. References are read again
 * after waits because their objects may be gone by then.
 */
#include "feeding/GamePlay.h"

#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "combat/CharacterMotorC.h"
#include "combat/GameEvents.h"
#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "creatures/DestroyObjectC.h"
#include "creatures/FollowPlayer.h"
#include "creatures/PatrollingAiC.h"
#include "feeding/PlayerStatus.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/AnimalModel.h"
#include "platform/services/Localization.h"
#include "platform/services/MinimapMarker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SceneObject;

void GamePlay::Reflect(engine::TypeInfo<GamePlay>& t) {
    t.field("questManager", &GamePlay::questManager)
        .field("mainModel", &GamePlay::mainModel)
        .field("EatBtn", &GamePlay::EatBtn)
        .field("DrinkBtn", &GamePlay::DrinkBtn)
        .field("Eatable", &GamePlay::Eatable)
        .field("C_Effect", &GamePlay::C_Effect)
        .field("eatSound", &GamePlay::eatSound)
        .field("drinkSound", &GamePlay::drinkSound)
        .field("levelUpSound", &GamePlay::levelUpSound)
        .field("growthSound", &GamePlay::growthSound)
        .field("reviveSound", &GamePlay::reviveSound)
        .field("FindParticles", &GamePlay::FindParticles)
        .field("swimEffect", &GamePlay::swimEffect)
        .field("eatEffect", &GamePlay::eatEffect)
        .field("PopUpsPrefab", &GamePlay::PopUpsPrefab)
        .field("LevelUpPopUp", &GamePlay::LevelUpPopUp)
        .field("HpEffext", &GamePlay::HpEffext)
        .field("MpEffect", &GamePlay::MpEffect)
        .field("heartEffect", &GamePlay::heartEffect)
        .field("Anim", &GamePlay::Anim)
        .field("ChangeAnim", &GamePlay::ChangeAnim)
        .field("inAction", &GamePlay::inAction)
        .field("swimming", &GamePlay::swimming)
        .op("StartEating", &GamePlay::StartEating)
        .op("StartDrinking", &GamePlay::StartDrinking)
        .op("UpgradePlayer", &GamePlay::UpgradePlayer)
        .op("CallYourClan", &GamePlay::CallYourClan)
        .op("CallYourPet", &GamePlay::CallYourPet);
}

namespace {

// The progress ring: the image on the button's first child.
engine::Image* Ring(const engine::Ref<SceneObject>& btn) {
    SceneObject* b = btn.get();
    // Null when the button is gone or has no child, and also when that child has no image; callers
    // test for it.
    if (!b || b->transform()->childCount() == 0) return nullptr;
    return b->transform()->GetChild(0)->gameObject()->GetComponent<engine::Image>();
}

void SetInteractable(const engine::Ref<SceneObject>& btn, bool v) {
    if (auto* b = btn.get())
        if (auto* button = b->GetComponent<engine::Button>()) button->interactable = v;
}

// A carcass that can still start a meal: its body does not fall.
bool Edible(SceneObject* carcass) {
    auto* body = carcass ? carcass->GetComponent<engine::Rigidbody>() : nullptr;
    return body && !body->useGravity;
}

// Gravity doubles as the eaten mark: once it is on, Edible refuses the carcass. Clearing
// isKinematic lets physics move the body, so it drops.
void Spend(SceneObject* carcass) {
    if (auto* body = carcass ? carcass->GetComponent<engine::Rigidbody>() : nullptr) {
        body->useGravity = true;
        body->isKinematic = false;
    }
}

void ShowMessage(SceneObject* msg, const std::string& text) {
    if (auto* t = msg->GetComponentInChildren<engine::Text>(true)) t->text = text;
    msg->SetActive(true);
}

void FaceFlat(SceneObject* who, const glm::vec3& at) {
    if (!who) return;
    glm::vec3 p = at;
    // Levels the target with the body so that it turns without tilting: from height 2, a target at
    // (3, 5, 0) is faced as (3, 2, 0).
    p.y = who->transform()->position().y;
    // A target at the same spot gives no direction to face.
    if (glm::length(p - who->transform()->position()) > 1e-4f) who->transform()->LookAt(p);
}

}  // namespace

void GamePlay::Awake() {
    ins = this;
}

void GamePlay::Start() {
    // The time scale is global, so a value left from earlier play would carry over into this
    // scene.
    engine::Time::timeScale = 1.f;
    // An animator set beforehand is kept; otherwise the first one under the model is taken.
    if (!Anim.get()) {
        if (auto* m = mainModel.get()) Anim = m->GetComponentInChildren<engine::Animator>(true);
    }
    questManager = QuestManager::ins;
}

void GamePlay::OnDestroy() {
    // Leaves `ins` alone when another instance has taken it over.
    if (ins.get() == this) ins.reset();
}

SceneObject* GamePlay::Model() {
    // Never null, since it falls back to this object; callers use the result without a test.
    return mainModel.get() ? mainModel.get() : gameObject();
}

void GamePlay::SetAnimBool(const char* name, bool v) {
    // Drinking uses "isEating" as well, so the eat effect shows for both.
    if (std::string_view(name) == "isEating") SetActive(eatEffect, v);
    auto* a = Anim.get();
    if (a && a->HasParameter(name)) {
        a->SetBool(name, v);  // its Swim and Eat states pose the body
        return;
    }
    // A body without an animator that knows the parameter is posed directly.
    if (auto* model = Model()->GetComponentInChildren<engine::AnimalModel>()) {
        const bool eating = std::string_view(name) == "isEating";
        if (v)
            model->action = eating ? engine::AnimalAction::Eat : engine::AnimalAction::Swim;
        else
            model->action = swimming ? engine::AnimalAction::Swim : engine::AnimalAction::Auto;
    }
}

void GamePlay::Update() {
    // A hit, or a push far from the carcass, ends the meal without its reward.
    SceneObject* carcass = meal_.get();
    // meal_ is empty while drinking, so a drink is never cut short here.
    if (!inAction || !carcass) return;
    auto* s = Model()->GetComponent<StatusC>();
    // Compared with the health stored when the meal began: starting at 80, a drop to 79 ends it.
    const bool hit = s && s->health < healthAtMeal_;
    const bool away = glm::length(carcass->transform()->position() - transform()->position()) > kReach;
    if (hit || away) CancelMeal();
}

// ---- contacts -----------------------------------------------------------------------

void GamePlay::Swim(bool in, float surface) {
    // Set before SetAnimBool, which reads it to choose the pose.
    swimming = in;
    SetAnimBool("Swiming", in);
    if (auto* motor = Model()->GetComponent<CharacterMotorC>()) {
        // With no gravity and no fall speed the motor does not sink. Leaving the water puts the
        // normal constants back, not the values from before.
        motor->movement.gravity = in ? 0.f : kGravity;
        motor->movement.maxFallSpeed = in ? 0.f : kMaxFall;
        motor->swimming = in;
        motor->swimSurface = surface;
    }
    SetActive(swimEffect, in);
    // Raised last, so that listeners find the motor and the pose already switched.
    GameEvents::playerSwims.Raise(in);
}

void GamePlay::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    SceneObject* touched = other->gameObject();
    QuestManager* qm = QuestManager::ins.get();
    const bool inLevelUp = qm && qm->inLevelUp;

    if (other->CompareTag("Swim")) {
        // Every water volume touched is remembered once, because volumes may overlap. Going from A
        // into B and then out of A still leaves B in the list, so the swim goes on.
        if (std::find(swimVolumes_.begin(), swimVolumes_.end(), engine::Ref<engine::Collider>(other)) ==
            swimVolumes_.end())
            swimVolumes_.emplace_back(other);
        // The surface height comes from the volume that started the swim; entering further ones
        // does not change it.
        if (!swimming) Swim(true, other->bounds().max().y);
    }

    if (other->CompareTag("CheckPoint")) {
        // Switched off first, so that one checkpoint cannot be counted twice.
        other->SetEnabled(false);
        if (auto* marker = touched->GetComponentInChildren<engine::MinimapMarker>(true)) marker->Hide();
        // What the checkpoint does depends on where it hangs: under an animal with an AIsetC it
        // wakes that animal, with a FollowPlayer beneath it it frees a follower, and otherwise it
        // just shows the find effect.
        engine::Transform* parent = touched->transform()->parent();
        SceneObject* host = parent ? parent->gameObject() : nullptr;
        if (host && host->GetComponent<AIsetC>()) {
            // A hidden animal wakes up.
            if (auto* motor = host->GetComponent<CharacterMotorC>()) motor->SetEnabled(true);
            if (auto* ai = host->GetComponent<AIsetC>()) ai->SetEnabled(true);
            if (auto* patrol = host->GetComponent<PatrollingAiC>()) patrol->SetEnabled(true);
            StartSequence(ObjectOnOff(FindParticles, 1.f));
        } else if (auto* follower = touched->GetComponentInChildren<FollowPlayer>(true)) {
            // Detached before the checkpoint is deactivated below, which would take its children
            // with it.
            follower->transform()->SetParent(nullptr);
            follower->SetEnabled(true);
            if (follower->isMate) {
                StartSequence(ObjectOnOff(heartEffect, 5.f));
                FaceFlat(follower->gameObject(), transform()->position());
            }
        } else {
            StartSequence(ObjectOnOff(FindParticles, 1.f));
        }
        if (qm) {
            qm->checkPoints += 1;
            qm->currentScore += engine::Random::Range(20, 60);
        }
        // The follower was detached above, so it stays in the world.
        touched->SetActive(false);
        // Asked after the count has gone up, so the new checkpoint is included.
        if (qm) qm->CheckQuestProgress();
    }

    if (other->CompareTag("DeathBody")) {
        // One button at a time: while either is showing, a second carcass does not replace the one
        // in Eatable.
        if (!inLevelUp && !IsActive(EatBtn) && !IsActive(DrinkBtn)) {
            Eatable = touched;
            SetActive(EatBtn, true);
        }
        // In the hare quest, hare carcasses are collected, not eaten.
        const QuestReqs* q = qm && !qm->isInDailyMission ? qm->CurrentQuestRecord() : nullptr;
        if (q && qm->currentQuest == 3 && touched->name.find("Hare") != std::string::npos && q->Quest.get() &&
            q->Quest->activeSelf()) {
            StartSequence(ObjectOnOff(FindParticles, 1.f));
            qm->checkPoints += 1;
            // Spent and untagged, so the same hare can be neither eaten nor collected again in the
            // five seconds before it is removed.
            Spend(touched);
            touched->tag = "Untagged";
            // Takes back the button that this same contact may have shown just above.
            SetActive(EatBtn, false);
            engine::Destroy(touched, 5.f);
            qm->CheckQuestProgress();
        }
    }

    if (other->CompareTag("Water") && !inLevelUp && !IsActive(DrinkBtn) && !IsActive(EatBtn))
        SetActive(DrinkBtn, true);
}

void GamePlay::OnTriggerExit(engine::Collider* other) {
    if (!other) return;
    if (other->CompareTag("Swim")) {
        // Also drops volumes that were destroyed, disabled or deactivated; a leftover entry would
        // keep the player swimming on dry land.
        std::erase_if(swimVolumes_, [other](const engine::Ref<engine::Collider>& v) {
            const engine::Collider* c = v.get();
            return !c || c == other || !c->enabled() || !c->gameObject()->activeInHierarchy();
        });
        if (swimming && swimVolumes_.empty()) Swim(false, 0.f);
    }
    // Eating switches off the carcass's box, which can end the contact by itself. The inAction
    // test keeps the button and the target in place during the meal.
    if (other->CompareTag("DeathBody") && IsActive(EatBtn) && Edible(other->gameObject()) && !inAction) {
        Eatable.reset();
        SetActive(EatBtn, false);
    }
    if (other->CompareTag("Water") && IsActive(DrinkBtn)) SetActive(DrinkBtn, false);
}

// ---- eating -------------------------------------------------------------------------

void GamePlay::StartEating(bool end) {
    inAction = !end;
    // Clears running sequences before a new Eating starts, so two meals cannot overlap. With `end`
    // true this call comes from Eating itself.
    StopAllSequences();
    if (!questManager.get()) questManager = QuestManager::ins;
    QuestManager* qm = questManager.get();
    SceneObject* carcass = Eatable.get();
    if (!end && !Edible(carcass)) {
        // A spent or removed carcass: the button goes, the player stays in play.
        inAction = false;
        Eatable.reset();
        SetActive(EatBtn, false);
        return;
    }
    if (carcass)
        if (auto* decay = carcass->GetComponent<DestroyObjectC>()) decay->DestroyEnemy(end);
    if (qm) {
        // The flag serves directly as visibility: false at the start hides the main camera,
        // buttons and map and shows the other camera, and true at the end reverses all of it.
        SetActive(qm->MainCam, end);
        SetActive(qm->GameBtns, end);
        SetActive(qm->mapPnl, end);
        SetActive(qm->OtherCam, !end);
        qm->TagPlayer(end);
    }
    if (end) {
        // Forgotten before the reward, so Update has no meal left to cancel.
        meal_.reset();
        if (auto* s = Model()->GetComponent<StatusC>()) s->Heal(kMealHealth, kMealMana);
        if (auto* ps = PlayerStatus::ins.get()) ps->Feed(kMealFood, 0.f);
        if (qm) qm->GainExp(engine::Random::Range(25, 50));
        GameEvents::playerAte.Raise();
        return;
    }
    // The carcass is not null from here on, because Edible refused that case above.
    meal_ = carcass;
    auto* s = Model()->GetComponent<StatusC>();
    // Without a StatusC the stored 0 is not used, as Update then skips the health test.
    healthAtMeal_ = s ? s->health : 0;
    StartSequence(Eating(Eatable));
    FaceFlat(Model(), carcass->transform()->position());
}

engine::Sequence GamePlay::Eating(engine::Ref<SceneObject> obj) {
    // Off for the length of the meal. CancelMeal switches it back on, while a finished meal leaves
    // it off.
    if (auto* o = obj.get())
        if (auto* box = o->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    SetAnimBool("isEating", true);
    // The button stays visible to show its ring but cannot be pressed again.
    SetInteractable(EatBtn, false);
    // The ring takes 4 seconds and the pause below 1 more, so the reward comes after about 5.
    co_await FillRing(EatBtn, &eatSound);
    co_await engine::Wait(1.f);
    SetAnimBool("isEating", false);
    // The carcass may have gone during the waits; Spend accepts null.
    Spend(obj.get());
    SetInteractable(EatBtn, true);
    SetActive(EatBtn, false);
    if (auto* r = Ring(EatBtn)) r->SetFillAmount(0.f);
    // Must stay the last step, since it stops all sequences, this one included.
    StartEating(true);
}

void GamePlay::CancelMeal() {
    // Copied before meal_ is cleared, because the carcass is still needed below.
    SceneObject* carcass = meal_.get();
    meal_.reset();
    // Stops Eating before it can reach its reward; the lines below then undo by hand what it and
    // StartEating had changed. Spend is not called, so the carcass can still be eaten.
    StopAllSequences();
    inAction = false;
    SetAnimBool("isEating", false);
    if (carcass)
        if (auto* box = carcass->GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    if (auto* r = Ring(EatBtn)) r->SetFillAmount(0.f);
    SetInteractable(EatBtn, true);
    SetActive(EatBtn, false);
    Eatable.reset();
    if (carcass)
        if (auto* decay = carcass->GetComponent<DestroyObjectC>()) decay->DestroyEnemy(true);
    if (QuestManager* qm = questManager.get()) {
        SetActive(qm->MainCam, true);
        SetActive(qm->GameBtns, true);
        SetActive(qm->mapPnl, true);
        SetActive(qm->OtherCam, false);
        qm->TagPlayer(true);
    }
}

// ---- drinking -----------------------------------------------------------------------

engine::Sequence GamePlay::StartDrinking() {
    QuestManager* qm = QuestManager::ins.get();
    SetInteractable(DrinkBtn, false);
    if (qm) {
        SetActive(qm->GameBtns, false);
        SetActive(qm->mapPnl, false);
        // Reversed at the end together with the buttons and the map.
        qm->TagPlayer(false);
    }
    SetAnimBool("isEating", true);
    co_await FillRing(DrinkBtn, &drinkSound);
    if (auto* s = Model()->GetComponent<StatusC>()) s->Heal(kDrinkHealth, kDrinkMana);
    if (auto* ps = PlayerStatus::ins.get()) ps->Feed(0.f, kDrinkWater);
    GameEvents::playerDrank.Raise();
    SetAnimBool("isEating", false);
    SetInteractable(DrinkBtn, true);
    // Looked up again, because the manager found at the start may be gone after the 4 seconds of
    // the ring.
    if (QuestManager* q = QuestManager::ins.get()) {
        SetActive(q->GameBtns, true);
        SetActive(q->mapPnl, true);
        q->TagPlayer(true);
    }
}

void GamePlay::PlaySound(const engine::AudioClip& clip) {
    if (clip.empty()) return;
    // Does nothing when this object has no AudioSource.
    if (auto* s = GetComponent<engine::AudioSource>()) s->PlayOneShot(clip);
}

engine::Sequence GamePlay::FillRing(engine::Ref<SceneObject> btn, const engine::AudioClip* sound) {
    if (auto* ring = Ring(btn)) ring->SetFillAmount(0.f);
    // Twenty steps of 0.05 fill the ring from 0 to 1, and at 0.2 seconds each that takes 4
    // seconds. The sound plays at steps 0, 5, 10 and 15, once a second.
    for (int step = 0; step < 20; ++step) {
        if (sound && step % 5 == 0) PlaySound(*sound);
        // The ring is fetched at each step. If it is missing the steps still run, so the timing of
        // a meal or drink does not depend on it.
        if (auto* ring = Ring(btn)) ring->SetFillAmount(ring->fillAmount() + 0.05f);
        co_await engine::Wait(0.2f);
    }
}

engine::Sequence GamePlay::ObjectOnOff(engine::Ref<SceneObject> obj, float sec) {
    if (!obj.get()) co_return;
    obj->SetActive(true);
    co_await engine::Wait(sec);
    // The object may have been destroyed during the wait, so the Ref is read again.
    if (auto* o = obj.get()) o->SetActive(false);
}

// ---- growth -------------------------------------------------------------------------

engine::Sequence GamePlay::UpgradePlayer() {
    if (auto* qm = QuestManager::ins.get()) {
        // While this is set, OnTriggerEnter offers neither food nor water.
        qm->inLevelUp = true;
        qm->TagPlayer(false);
        if (auto* o = qm->mapPnl.get()) o->SetActive(false);
        if (auto* o = qm->GameBtns.get()) o->SetActive(false);
        // The counters start again from zero after a growth.
        qm->enemyDead = 0;
        qm->EatCount = 0;
        qm->checkPoints = 0;
    }
    PlaySound(levelUpSound);
    if (auto* fx = C_Effect.get()) {
        PlaySound(growthSound);
        fx->SetActive(true);
        if (auto* a = Anim.get(); a && !ChangeAnim.empty()) a->Play(ChangeAnim);
    }
    // Each message waits only if its object is set. With all three, the controls come back after
    // 0.5 + 1.5 + 1 + 2.5 = 5.5 seconds; with none, after 2.5.
    if (LevelUpPopUp.get()) {
        co_await engine::Wait(0.5f);
        if (auto* o = LevelUpPopUp.get()) {
            o->SetActive(true);
            StartSequence(QuestManager::TextInfo(LevelUpPopUp, 2.f));
        }
    }
    if (HpEffext.get()) {
        co_await engine::Wait(1.5f);
        if (auto* o = HpEffext.get()) {
            // The text is filled in before the object is shown.
            ShowMessage(o, engine::Localization::Get("growth.health"));
            StartSequence(QuestManager::TextInfo(HpEffext, 1.5f));
        }
    }
    if (MpEffect.get()) {
        co_await engine::Wait(1.f);
        if (auto* o = MpEffect.get()) {
            ShowMessage(o, engine::Localization::Get("growth.stamina"));
            StartSequence(QuestManager::TextInfo(MpEffect, 1.5f));
        }
    }
    co_await engine::Wait(2.5f);
    if (auto* fx = C_Effect.get()) fx->SetActive(false);
    if (auto* qm = QuestManager::ins.get()) {
        qm->TagPlayer(true);
        if (auto* o = qm->mapPnl.get()) o->SetActive(true);
        if (auto* o = qm->GameBtns.get()) o->SetActive(true);
        qm->inLevelUp = false;
    }
    co_await engine::Wait(0.5f);
    if (auto* qm = QuestManager::ins.get()) {
        // The half second above separates the return of control from the next quest step;
        // expGained chooses between completing the quest and looking for one.
        if (qm->expGained)
            qm->QuestCompleted();
        else
            qm->checkForQuest();
    }
}

// ---- clan and pet -------------------------------------------------------------------

void GamePlay::ShowBubble(engine::Button* btn, int unlockAt) {
    QuestManager* qm = QuestManager::ins.get();
    if (!btn || !qm || btn->transform()->childCount() == 0) return;
    SceneObject* bubble = btn->transform()->GetChild(0)->gameObject();
    // A bubble already on show is left alone, so its timer is not started twice.
    if (bubble->activeSelf()) return;
    int level = 1;
    // The level comes from the quest before the unlocking one: unlockAt 5 reads Quest[4], and a
    // SetAfterLevel of 3 there shows 4. Outside the list it stays 1.
    if (unlockAt - 1 >= 0 && unlockAt - 1 < static_cast<int>(qm->Quest.size()))
        level = qm->Quest[static_cast<std::size_t>(unlockAt - 1)].SetAfterLevel + 1;
    if (bubble->transform()->childCount() > 0)
        if (auto* number = bubble->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>())
            number->text = std::to_string(level);
    bubble->SetActive(true);
    StartSequence(QuestManager::TextInfo(bubble, 1.5f));
}

void GamePlay::CallYourClan() {
    QuestManager* qm = QuestManager::ins.get();
    if (!qm) return;
    // A refused call shows the unlock level over the button and changes nothing else.
    if (qm->currentQuest < qm->Unlock_Clan_At || qm->C_Player == 1) {
        ShowBubble(qm->ClanBtn.get(), qm->Unlock_Clan_At);
        return;
    }
    // Switched off once the call succeeds, so the button does not repeat it.
    if (auto* b = qm->ClanBtn.get()) b->interactable = false;
    if (auto* a = Anim.get(); a && !ChangeAnim.empty()) a->Play(ChangeAnim);
    // Companions already active are passed over.
    for (const auto& c : qm->companions)
        if (auto* o = c.get(); o && !o->activeSelf()) o->SetActive(true);
}

void GamePlay::CallYourPet() {
    QuestManager* qm = QuestManager::ins.get();
    if (!qm) return;
    // Works like the clan call, but depends on the quest index alone.
    if (qm->currentQuest < qm->Unlock_Pet_At) {
        ShowBubble(qm->PetBtn.get(), qm->Unlock_Pet_At);
        return;
    }
    if (auto* b = qm->PetBtn.get()) b->interactable = false;
    if (auto* a = Anim.get(); a && !ChangeAnim.empty()) a->Play(ChangeAnim);
    if (auto* pet = qm->Pet.get()) pet->SetActive(true);
}

ENGINE_COMPONENT(GamePlay);

}  // namespace game
