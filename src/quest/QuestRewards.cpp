// Rewards for watched videos.
#include "combat/AttackTriggerC.h"
#include "quest/QuestManager.h"

namespace game {

// The next completed video grants reward `val` (3: the special-skill refill).
void QuestManager::WatchVideoForReviveAndReward(int val) {
    ad = val;
}

// The revive and the double reward come with the rewards work; the attack refill is here.
void QuestManager::videoWatched() {
    if (ad != 3) return;
    if (auto* p = ControlledPlayer())
        if (auto* attack = p->GetComponent<AttackTriggerC>()) attack->watchVideoReward();
}

}  // namespace game
