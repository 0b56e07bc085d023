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
    // The kid ate a meal on the care screen.
    static inline engine::Event<> kidFed;
};

}  // namespace game
