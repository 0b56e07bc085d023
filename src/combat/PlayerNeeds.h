#pragma once
// The player's hunger and thirst (PlayerStatus, which the feeding owns) as the fights see
// them: the gauges load the saved stats through it once the level exists, and a level-up
// raises its capacities. PlayerStatus registers itself at Awake.
#include "platform/core/Component.h"

namespace game {

class PlayerNeeds : public engine::Behaviour {
  public:
    // The level's needs; set and cleared with PlayerStatus::ins.
    static inline engine::Ref<PlayerNeeds> current;

    // Loads the saved stats and capacities; keepNeeds keeps the current hunger and thirst.
    virtual void setStatus(bool keepNeeds) = 0;
    virtual void UpgradeStatus() = 0;
};

}  // namespace game
