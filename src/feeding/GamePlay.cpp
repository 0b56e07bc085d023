#include "feeding/GamePlay.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

void GamePlay::Reflect(engine::TypeInfo<GamePlay>& t) {
    t.field("questManager", &GamePlay::questManager)
        .field("mainModel", &GamePlay::mainModel)
        .field("EatBtn", &GamePlay::EatBtn)
        .field("DrinkBtn", &GamePlay::DrinkBtn)
        .field("C_Effect", &GamePlay::C_Effect)
        .field("PopUpsPrefab", &GamePlay::PopUpsPrefab)
        .field("LevelUpPopUp", &GamePlay::LevelUpPopUp)
        .field("HpEffext", &GamePlay::HpEffext)
        .field("MpEffect", &GamePlay::MpEffect)
        .field("Anim", &GamePlay::Anim)
        .field("ChangeAnim", &GamePlay::ChangeAnim)
        .field("inAction", &GamePlay::inAction)
        .op("StartEating", &GamePlay::StartEating)
        .op("StartDrinking", &GamePlay::StartDrinking)
        .op("UpgradePlayer", &GamePlay::UpgradePlayer);
}

void GamePlay::Awake() {
    ins = this;
}

void GamePlay::Start() {
    engine::Time::timeScale = 1.f;
    if (!Anim.get()) {
        if (auto* m = mainModel.get()) Anim = m->GetComponent<engine::Animator>();
    }
    questManager = QuestManager::ins;
}

void GamePlay::OnDestroy() {
    if (ins.get() == this) ins.reset();
}

// Meals come with the eating work.
void GamePlay::StartEating(bool) {}

// Drinking comes with the eating work.
engine::Sequence GamePlay::StartDrinking() {
    co_return;
}

namespace {
void ShowMessage(engine::SceneObject* msg, const char* text) {
    if (auto* t = msg->GetComponentInChildren<engine::Text>(true)) t->text = text;
    msg->SetActive(true);
}
}  // namespace

engine::Sequence GamePlay::UpgradePlayer() {
    if (auto* qm = QuestManager::ins.get()) {
        qm->inLevelUp = true;
        qm->TagPlayer(false);
        if (auto* o = qm->mapPnl.get()) o->SetActive(false);
        if (auto* o = qm->GameBtns.get()) o->SetActive(false);
        qm->enemyDead = 0;
        qm->EatCount = 0;
        qm->checkPoints = 0;
    }
    if (auto* fx = C_Effect.get()) {
        fx->SetActive(true);
        if (auto* a = Anim.get(); a && !ChangeAnim.empty()) a->Play(ChangeAnim);
    }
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
            ShowMessage(o, "Health +5");
            StartSequence(QuestManager::TextInfo(HpEffext, 1.5f));
        }
    }
    if (MpEffect.get()) {
        co_await engine::Wait(1.f);
        if (auto* o = MpEffect.get()) {
            ShowMessage(o, "Stamina +3");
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
        if (qm->expGained)
            qm->QuestCompleted();
        else
            qm->checkForQuest();
    }
}

ENGINE_COMPONENT(GamePlay);

}  // namespace game
