#pragma once
// What happens to the characters that the parts of the game above combat act on. The
// folders below raise these and never call up; the spawn zones, the quest flow and the
// interface subscribe (see engine::Event).
#include "platform/core/Event.h"

namespace game {

class StatusC;

struct GameEvents {
    // A wild animal ("Enemy") has died and its kill has been counted.
    static inline engine::Event<StatusC&> enemyDied;
    // The player animal went into (true) or came out of (false) the water.
    static inline engine::Event<bool> playerSwims;

    // A quest of the chain or a daily mission was completed.
    struct QuestDone {
        int index = 0;          // in its catalogue (the chain's or the daily missions')
        bool daily = false;     // a daily mission
        bool race = false;      // won against rivals by its check points
        bool chainEnd = false;  // the last quest of the chain
    };
    static inline engine::Event<const QuestDone&> questCompleted;
    // The player animal finished a meal or a drink.
    static inline engine::Event<> playerAte;
    static inline engine::Event<> playerDrank;
    // The night turned into the morning of day `day` (mornings since the level started).
    static inline engine::Event<int> morning;
    // The player's cub reached its last stage.
    static inline engine::Event<> cubGrown;
};

}  // namespace game
