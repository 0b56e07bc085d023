// Rewards for watched videos.
#include "quest/QuestManager.h"

namespace game {

// The revive, double reward and attack refill come with the rewards work.
void QuestManager::videoWatched() {}

}  // namespace game
