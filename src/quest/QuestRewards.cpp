// Rewards for watched videos: the revive (for coins or a video), the double reward and the
// refill of the magic attacks.
#include <cmath>
#include <string>

#include "ads/AdsSequence.h"
#include "combat/AttackTriggerC.h"
#include "combat/StatusC.h"
#include "feeding/GamePlay.h"
#include "feeding/PlayerStatus.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SavedProgress;

// The next completed video grants reward `val`: 1 revive, 2 double reward, 3 magic attacks.
void QuestManager::WatchVideoForReviveAndReward(int val) {
    ad = val;
    if (auto* ads = AdsSequence::instance.get()) ads->ShowRewardedAds(3);
}

// Every completed video while the controller is enabled grants the last chosen reward,
// whoever asked for the video; `ad` is never cleared.
void QuestManager::videoWatched() {
    switch (ad) {
        case 3:
            if (auto* p = ControlledPlayer())
                if (auto* attack = p->GetComponent<AttackTriggerC>()) attack->watchVideoReward();
            break;
        case 2:
            DoubleReward();
            break;
        case 1:
            RevivePlayer(false);
            break;
        default:
            break;
    }
}

void QuestManager::RevivePlayer(bool useCash) {
    const int coins = SavedProgress::GetCoins();
    // Tenths, so that 0.7 x 100 is 70 and never 69.99...
    int tenths = 4;
    if (useCash) {
        if (coins < kReviveCost) return;  // the offer stays on screen
        tenths = 7;
    }
    engine::SceneObject* player = ControlledPlayer();
    StatusC* s = player ? player->GetComponent<StatusC>() : nullptr;
    if (!s) {
        engine::Log::Error("QuestManager: no player status to revive");
        return;
    }
    if (useCash) SavedProgress::AddCoins(-kReviveCost);
    const int hp = static_cast<int>(std::floor(static_cast<double>(s->maxHealth) * tenths / 10.0));
    const int mp = static_cast<int>(std::floor(static_cast<double>(s->maxMana) * tenths / 10.0));
    player->SetActive(true);
    s->Heal(hp, mp);
    s->dead = false;
    if (auto* needs = PlayerStatus::ins.get()) needs->Refill();
    TagPlayer(true);
    if (auto* b = pauseBtn.get()) b->interactable = true;
    SetActive(RevivePanel, false);
    if (auto* anim = player->GetComponentInChildren<engine::Animator>(true)) anim->SetTrigger("Revive");
    if (auto* gp = GamePlay::ins.get()) gp->PlaySound(gp->reviveSound);
    SetActive(GameBtns, true);
    SetActive(mapPnl, true);
}

void QuestManager::DoubleReward() {
    // Once per success panel: the button goes with the reward, and a later video while it is
    // gone (`ad` stays 2) pays nothing more.
    auto* btn = DblRwrd.get();
    if (!btn || !btn->gameObject()->activeInHierarchy()) return;
    SavedProgress::AddCoins(currentScore);  // the second time: the completion paid it once
    currentScore *= 2;
    if (auto* t = scoreOnSuccess.get()) t->text = std::to_string(currentScore);
    btn->gameObject()->SetActive(false);
}

}  // namespace game
