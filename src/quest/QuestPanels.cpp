// The level interface's commands: pause, resume, home and the magic attack buttons.
#include "combat/AttackTriggerC.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::IsActive;

namespace {
// A reference that holds no button is skipped, so callers need no check of their own.
void SetInteractable(const engine::Ref<engine::Button>& b, bool on) {
    if (auto* p = b.get()) p->interactable = on;
}
}  // namespace

// The time scale drops to 0 once the pause panel's opening animation has played (its
// waitForAnimation); freezing here would hold that animation and its wait for ever.
void QuestManager::Pause() {
    SetActive(pausePanel, true);
    SetInteractable(pauseBtn, false);
    SetActive(mapPnl, false);
    SetActive(GameBtns, false);
}

void QuestManager::Resume() {
    // waitForAnimation may have left the scale at 0, and game-time waits advance only once it is
    // above 0 again.
    engine::Time::timeScale = 1.f;
    SetActive(mapPnl, true);
    SetActive(GameBtns, true);
    SetInteractable(pauseBtn, true);
    SetActive(pausePanel, false);
}

engine::Sequence QuestManager::pauseToResume() {
    // This wait runs on game time, so it ends only while the time scale is above 0; the sequence
    // does not raise the scale itself.
    co_await engine::Wait(1.f);
    SetActive(GameBtns, true);
    SetInteractable(pauseBtn, true);
    SetActive(pausePanel, false);
}

engine::Sequence QuestManager::waitForAnimation(float x) {
    co_await engine::Wait(x);
    // Tested after the wait, not before: if Resume closed the panel within the x seconds, the late
    // wake-up must not freeze the running game.
    if (IsActive(pausePanel)) {
        SetInteractable(resumeBtn, true);
        engine::Time::timeScale = 0.f;
    }
    if (IsActive(SuccessPanel)) SetInteractable(nextLevelBtn, true);
}

void QuestManager::GotoHome() {
    // Home can be chosen from the frozen pause menu, so the scale is restored before leaving. The
    // save comes before the scene load because it reads the live player's status.
    engine::Time::timeScale = 1.f;
    saveData();
    SetActive(FailurePanel, false);
    SetActive(SuccessPanel, false);
    SetActive(YouDiedPnl, false);
    engine::SceneManager::LoadScene("MainMenu");
}

void QuestManager::NativeDestroy() {}

void QuestManager::MagicAttack(int id) {
    if (C_Player == 0) {
        engine::SceneObject* p = Player.empty() ? nullptr : Player[0].get();
        if (auto* attack = p ? p->GetComponent<AttackTriggerC>() : nullptr) attack->MagicAttack(id);
        return;
    }
    if (id != 0 && id != 1) return;
    engine::Button* btn = (id == 0 ? FireBallAttackBtn : EnergyBallAttackBtn).get();
    if (!btn || btn->transform()->childCount() == 0) return;
    engine::SceneObject* bubble = btn->transform()->GetChild(0)->gameObject();
    // A bubble still on screen is left alone; otherwise a second tap would start another timer,
    // and the first one would hide the message early.
    if (bubble->activeSelf()) return;
    bubble->SetActive(true);
    if (auto* t = bubble->GetComponent<engine::Text>()) t->text = engine::Localization::Get("NoPower");
    StartSequence(TextInfo(engine::Ref<engine::SceneObject>(bubble), 1.5f));
}

}  // namespace game
