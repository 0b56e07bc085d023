/*
 * Turns items brought to the kid into timed feeding, playing and washing that fill the hunger and
 * mood bars and raise the quest manager's counts. PerformAction checks the stock, the bar and
 * inAction, then starts two sequences side by side: one hides the item and later brings it back,
 * the other animates, fills the bar, takes one from the stock and counts the result. inAction
 * stays set until the second is done, so actions do not overlap. UpdateStats redraws labels and
 * bars from the counts and lets the quest manager check its progress. The tutorial steps also run
 * from here.
 */
#include "care/KidCareSystem.h"

#include "care/DragDropScript.h"
#include "combat/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/services/Localization.h"
#include "platform/services/Localize.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::IsActive;
using engine::SceneObject;
using engine::SetActive;

namespace {
// The cast drops the fraction and gives "2", where std::to_string on a float would give
// "2.000000".
std::string Whole(float v) {
    return std::to_string(static_cast<int>(v));
}
// A label's hint is its first child. A missing label or one without children gives null, which the
// callers test for.
SceneObject* FirstChild(const engine::Ref<engine::Text>& t) {
    auto* text = t.get();
    if (!text) return nullptr;
    const auto& kids = text->transform()->children();
    return kids.empty() ? nullptr : kids.front()->gameObject();
}
}  // namespace

void KidCareSystem::Reflect(engine::TypeInfo<KidCareSystem>& t) {
    using K = KidCareSystem;
    t.field("MainCanvas", &K::MainCanvas)
        .field("Kid", &K::Kid)
        .field("mainCam", &K::mainCam)
        .field("eatEffect", &K::eatEffect)
        .field("washEffect", &K::washEffect)
        .field("joyEffect", &K::joyEffect)
        .field("FoodDropEffect", &K::FoodDropEffect)
        .field("BoneBeingEaten", &K::BoneBeingEaten)
        .field("ToyBeingPlayedWith", &K::ToyBeingPlayedWith)
        .field("ToyDropEffect", &K::ToyDropEffect)
        .field("GuidePnl", &K::GuidePnl)
        .field("instructions", &K::instructions)
        .field("HandIcons", &K::HandIcons)
        .field("BonesLeft", &K::BonesLeft)
        .field("ToysLeft", &K::ToysLeft)
        .field("WashLeft", &K::WashLeft)
        .field("BonesCount", &K::BonesCount)
        .field("ToysCount", &K::ToysCount)
        .field("washCount", &K::washCount)
        .field("Hunger", &K::Hunger)
        .field("Mood", &K::Mood)
        .field("MoodOnMain", &K::MoodOnMain)
        .field("anim", &K::anim)
        .field("step", &K::step)
        .op("UpdateStats", &K::UpdateStats)
        .op("SetBtns", &K::SetBtns)
        .op("watchVideoToGetItems", &K::watchVideoToGetItems)
        .op("GiveReward", &K::GiveReward)
        .op("initiateTutorial", &K::initiateTutorial)
        .op("nextStep", &K::nextStep);
}
ENGINE_COMPONENT(KidCareSystem);

void KidCareSystem::Start() {
    ins = engine::Ref<KidCareSystem>(this);
    if (!anim.get())
        if (auto* k = Kid.get()) anim = engine::Ref<engine::Animator>(k->GetComponent<engine::Animator>());
    QM = QuestManager::ins;
    // Bones start at none and reach the stock through GiveReward.
    BonesCount = 0;
    if (auto* qm = QM.get();
        qm && !qm->isInDailyMission && (qm->currentQuest == 5 || qm->currentQuest == 15)) {
        // The checkpoints needed are split between the two mood items: 6 give 3 toys and 3 washes.
        // m_ball and m_wash keep these starting totals for the labels, while the counts go down.
        const int n = CheckPointsInLevel();
        ToysCount = washCount = n / 2;
        joys = static_cast<float>(n);
        m_wash = m_ball = static_cast<float>(n / 2);
    }
    UpdateStats();
}

void KidCareSystem::OnDestroy() {
    // Cleared only if it still points here, so a controller that has taken over in the meantime
    // stays registered.
    if (ins.get() == this) ins = {};
}

// Zero without a quest manager or a current record. BeginEating tests for that before dividing,
// and UpdateStats then shows a full bar as long as nothing has been eaten.
int KidCareSystem::EatsInLevel() const {
    auto* qm = QM.get();
    auto* q = qm ? qm->CurrentQuestRecord() : nullptr;
    return q ? q->EatsInLevel : 0;
}

int KidCareSystem::CheckPointsInLevel() const {
    auto* qm = QM.get();
    auto* q = qm ? qm->CurrentQuestRecord() : nullptr;
    return q ? q->CheckPointsInLevel : 0;
}

void KidCareSystem::SetAnim(const char* param, bool value) {
    if (auto* a = anim.get()) a->SetBool(param, value);
}

void KidCareSystem::UpdateStats() {
    auto* qm = QM.get();
    const int eatCount = qm ? qm->EatCount : 0;
    const int checkPoints = qm ? qm->checkPoints : 0;
    if (auto* t = BonesLeft.get()) t->text = std::to_string(eatCount) + " : " + std::to_string(EatsInLevel());
    // Shows used and total, worked out from what is left: with m_wash 3 and washCount 2 it reads
    // "1 : 3". The bones label above shows eaten and needed instead.
    if (auto* t = WashLeft.get())
        t->text = Whole(m_wash - static_cast<float>(washCount)) + " : " + Whole(m_wash);
    if (auto* t = ToysLeft.get())
        t->text = Whole(m_ball - static_cast<float>(ToysCount)) + " : " + Whole(m_ball);
    cp = static_cast<float>(eatCount);
    joys = static_cast<float>(checkPoints);
    if (auto* h = Hunger.get()) {
        // Reaching the goal sets the bar to exactly full, whatever the 0.01 steps added up to.
        // Below full, the effect a sequence switched on is switched off again here. The mood bar
        // follows the same rule.
        if (eatCount == EatsInLevel()) h->SetFillAmount(1.f);
        if (h->fillAmount() < 1.f && IsActive(eatEffect)) SetActive(eatEffect, false);
    }
    if (auto* m = Mood.get()) {
        if (checkPoints == CheckPointsInLevel()) m->SetFillAmount(1.f);
        if (m->fillAmount() < 1.f && IsActive(joyEffect)) SetActive(joyEffect, false);
    }
    // Every refresh also checks the quest, so a count has to be raised before the call that should
    // see it.
    if (qm) qm->CheckQuestProgress();
}

void KidCareSystem::CheckWhatIsPickedOrDropped(Item_Type Type, bool isDropped) {
    switch (Type) {
        case Item_Type::Bones:
            // A drop always clears the highlight, even if the stock has run out since the pick-up.
            // A pick-up shows it only when there is something to give.
            if (BonesCount > 0 || isDropped) {
                SetActive(FoodDropEffect, !isDropped);
            } else {
                // Hints are hidden first, so the bone hint is inactive when tested below and shows
                // afresh on each pick-up without bones.
                SetBtns();
                if (SceneObject* hint = FirstChild(BonesLeft); hint && !hint->activeSelf()) {
                    hint->SetActive(true);
                    StartSequence(QuestManager::TextInfo(engine::Ref<SceneObject>(hint), 1.5f));
                }
            }
            break;
        case Item_Type::Toy:
        case Item_Type::Wash: {
            const int stock = Type == Item_Type::Toy ? ToysCount : washCount;
            if (stock > 0 || isDropped)
                SetActive(ToyDropEffect, !isDropped);
            else
                SetBtns();
            break;
        }
        default:
            break;
    }
}

void KidCareSystem::PerformAction(Item_Type Type, DragDropScript* Obj) {
    // A missing bar counts as not full, so it does not block the action.
    const bool moodFull = Mood.get() && Mood->fillAmount() >= 1.f;
    const bool hungerFull = Hunger.get() && Hunger->fillAmount() >= 1.f;
    const engine::Ref<DragDropScript> item(Obj);
    switch (Type) {
        case Item_Type::Wash:
            // All three conditions are tested before the item is hidden, so a refused item stays
            // in the player's hand and costs no stock.
            if (washCount > 0 && !moodFull && !inAction) {
                StartSequence(ResetItem(item));
                StartSequence(StartWash(washEffect));
            }
            break;
        case Item_Type::Bones:
            if (BonesCount > 0 && !hungerFull && !inAction) {
                StartSequence(ResetItem(item));
                StartSequence(BeginEating(BoneBeingEaten, Type));
            }
            break;
        case Item_Type::Toy:
            if (ToysCount > 0 && !moodFull && !inAction) {
                StartSequence(ResetItem(item));
                StartSequence(StartPlaying(ToyBeingPlayedWith));
            }
            break;
        default:
            break;
    }
}

engine::Sequence KidCareSystem::ResetItem(engine::Ref<DragDropScript> Obj) {
    SetActive(ToyDropEffect, false);
    if (auto* d = Obj.get()) {
        d->gameObject()->SetActive(false);
        d->transform()->SetLocalPosition(d->InitialPos);
    }
    co_await engine::Wait(3.f);
    if (auto* d = Obj.get()) d->gameObject()->SetActive(true);
}

engine::Sequence KidCareSystem::BeginEating(engine::Ref<SceneObject> obj, Item_Type /*type*/) {
    inAction = true;
    SetActive(FoodDropEffect, false);
    SetActive(obj, true);
    SetAnim("Eat", true);
    co_await engine::Wait(1.f);
    SetActive(eatEffect, true);
    auto* qm = QM.get();
    cp = static_cast<float>((qm ? qm->EatCount : 0) + 1);
    // The bar aims at the share this meal will complete: with 1 of 4 eaten, 2 / 4 = 0.5. At 0.01
    // per 0.1 s, going from 0.25 to 0.5 takes about 2.5 seconds. A goal of zero aims at full
    // instead of dividing by it.
    const float target = EatsInLevel() > 0 ? cp / static_cast<float>(EatsInLevel()) : 1.f;
    while (Hunger.get() && Hunger->fillAmount() < target) {
        co_await engine::Wait(0.1f);
        if (auto* h = Hunger.get()) h->SetFillAmount(h->fillAmount() + 0.01f);
    }
    SetAnim("Eat", false);
    BonesCount -= 1;
    SetActive(obj, false);
    // Counted before the event is raised, so listeners to kidFed read the new total.
    if (auto* q = QM.get()) q->EatCount += 1;
    GameEvents::kidFed.Raise();
    inAction = false;
    UpdateStats();
}

// Shared by playing and washing, which await it. It aims one checkpoint ahead but leaves the count
// alone; the caller raises checkPoints once its animation is over, so the quest does not move on
// too early.
engine::Sequence KidCareSystem::FillMood() {
    auto* qm = QM.get();
    joys = static_cast<float>((qm ? qm->checkPoints : 0) + 1);
    SetActive(joyEffect, true);
    const float target = CheckPointsInLevel() > 0 ? joys / static_cast<float>(CheckPointsInLevel()) : 1.f;
    while (Mood.get() && Mood->fillAmount() < target) {
        co_await engine::Wait(0.1f);
        if (auto* m = Mood.get()) m->SetFillAmount(m->fillAmount() + 0.01f);
    }
}

engine::Sequence KidCareSystem::StartPlaying(engine::Ref<SceneObject> obj) {
    inAction = true;
    SetActive(obj, true);
    SetAnim("Happy", true);
    co_await engine::Wait(2.5f);
    co_await FillMood();
    ToysCount -= 1;
    // Refreshes the stock label at once, while checkPoints still has its old value. The call at
    // the end brings in the new checkpoint.
    UpdateStats();
    SetAnim("Happy", false);
    co_await engine::Wait(1.2f);
    SetActive(obj, false);
    co_await engine::Wait(1.f);
    if (auto* q = QM.get()) q->checkPoints += 1;
    inAction = false;
    UpdateStats();
}

engine::Sequence KidCareSystem::StartWash(engine::Ref<SceneObject> obj) {
    inAction = true;
    SetActive(obj, true);
    SetAnim("Drink", true);
    co_await engine::Wait(2.5f);
    co_await FillMood();
    washCount -= 1;
    UpdateStats();
    co_await engine::Wait(0.5f);
    // The wash object goes first and the animation stops 1.2 seconds later, the reverse of
    // playing, where the animation stops before the toy is hidden.
    SetActive(obj, false);
    co_await engine::Wait(1.2f);
    SetAnim("Drink", false);
    co_await engine::Wait(1.f);
    if (auto* q = QM.get()) q->checkPoints += 1;
    inAction = false;
    UpdateStats();
}

void KidCareSystem::watchVideoToGetItems(int id) {
    GiveReward(id);
}

void KidCareSystem::GiveReward(int id) {
    static constexpr const char* kNames[] = {"Cake", "Bone", "Milk", "Toy"};
    // The check guards the index into the four names. The saved amount is set to 4, not added to,
    // so a second reward does not pile up.
    if (id < 0 || id > 3) {
        engine::Log::Info("KidCareSystem: no item for id " + std::to_string(id));
        return;
    }
    engine::SavedProgress::SetInt(kNames[id], 4);
    // The bone button is how bones reach the stock the feeding draws from.
    if (id == 1) BonesCount = 4;
    UpdateStats();
}

void KidCareSystem::initiateTutorial() {
    if (IsActive(GuidePnl)) nextStep();
}

void KidCareSystem::nextStep() {
    SetActive(GuidePnl, false);
    // The bounds test lets step start at -1: no hand is hidden, step becomes 0 and the first hand
    // is shown. With 3 hands, a call at step 2 hides the last one, makes step 3 and falls through
    // to the ending.
    if (step >= 0 && step < static_cast<int>(HandIcons.size()))
        SetActive(HandIcons[static_cast<std::size_t>(step)], false);
    step += 1;
    if (step < static_cast<int>(HandIcons.size())) {
        SetActive(GuidePnl, true);
        // Each hand shown counts as a checkpoint for the quest; the closing call adds none.
        if (auto* q = QM.get()) q->checkPoints += 1;
        if (auto* panel = GuidePnl.get()) {
            if (auto* text = panel->GetComponentInChildren<engine::Text>(true)) {
                const std::string term = step < static_cast<int>(instructions.size())
                                             ? instructions[static_cast<std::size_t>(step)]
                                             : "";
                // A Localize component is given the term itself; a plain text gets the looked-up
                // string.
                if (auto* loc = text->GetComponent<engine::Localize>())
                    loc->SetTerm(term);
                else
                    text->text = engine::Localization::Get(term);
            }
        }
        SetActive(HandIcons[static_cast<std::size_t>(step)], true);
        return;
    }
    Tut = false;
    SetActive(GuidePnl, false);
    // The finished tutorial is saved before the main canvas, camera and map return. The quest
    // check comes last, with the player tagged and all checkpoints counted.
    engine::SavedProgress::SetInt("Care", 1);
    SetActive(MainCanvas, true);
    if (auto* q = QM.get()) {
        SetActive(q->MainCam, true);
        SetActive(q->mapPnl, true);
        q->TagPlayer(true);
        q->CheckQuestProgress();
    }
}

void KidCareSystem::SetBtns() {
    for (const auto* t : {&BonesLeft, &ToysLeft, &WashLeft})
        if (SceneObject* hint = FirstChild(*t); hint && hint->activeSelf()) hint->SetActive(false);
}

}  // namespace game
