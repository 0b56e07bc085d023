// Cut scenes before chosen quests and daily missions.
#include "quest/QuestManager.h"

namespace game {

// The staged scene and its typed dialogue come with the cut scene work; until then
// the quest loads at once, as after a skip.
engine::Sequence QuestManager::CutSceneController(int i) {
    (void)i;
    loadQuest();
    co_return;
}

}  // namespace game
