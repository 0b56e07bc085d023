#pragma once
// The player's hunger and thirst, and the loading of the saved stats into its status.
// So far the singleton, the capacities and the stat loading; the draining bars and the
// empty-bar failure come with the survival work.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Image;
}

namespace game {

class StatusC;

class PlayerStatus : public engine::Behaviour {
  public:
    static inline engine::Ref<PlayerStatus> ins;

    int EatStatus = 0;    // hunger capacity, saved as "EatStat"
    int DrinkStatus = 0;  // thirst capacity, saved as "DrinkStat"
    engine::Ref<engine::Image> EatStatusBar, DrinkStatusBar;
    float CurrentEatStatus = 0.f;
    float CurrentDrinkStatus = 0.f;
    engine::Ref<StatusC> Stats;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Loads the saved stats and capacities; keepNeeds keeps the current hunger and thirst.
    void setStatus(bool keepNeeds);
    void UpgradeStatus();

    static void Reflect(engine::TypeInfo<PlayerStatus>& t);
};

}  // namespace game
