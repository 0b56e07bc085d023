#pragma once
// The player's hunger and thirst, and the loading of the saved stats into its status.
// Both needs drain with game time; the bars follow them smoothly, and an empty bar fails
// the attempt.
#include "combat/PlayerNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Image;
}

namespace game {

class StatusC;

class PlayerStatus : public PlayerNeeds {
  public:
    static inline engine::Ref<PlayerStatus> ins;

    int EatStatus = 0;    // hunger capacity, saved as "EatStat"
    int DrinkStatus = 0;  // thirst capacity, saved as "DrinkStat"
    engine::Ref<engine::Image> EatStatusBar, DrinkStatusBar;
    float CurrentEatStatus = 0.f;
    float CurrentDrinkStatus = 0.f;

    static constexpr float kHungerDrain = 0.12f;  // per second of game time
    static constexpr float kThirstDrain = 0.07f;
    static constexpr int kGrowth = 10;  // capacity added at each level-up
    engine::Ref<StatusC> Stats;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void setStatus(bool keepNeeds) override;
    void UpgradeStatus() override;
    // Eating and drinking: adds to a need, never beyond its capacity.
    void Feed(float food, float water);
    // Both needs full (a revive).
    void Refill();

    // Which need emptied last (the revive panel tells the player): "" while neither has.
    [[nodiscard]] const char* EmptiedNeed() const;

    static void Reflect(engine::TypeInfo<PlayerStatus>& t);

  private:
    // A need's warnings, at a quarter and a tenth left; each once until the need is refilled past it.
    void Warn(float level, int capacity, int& warned, const char* low, const char* critical);
    int hungerWarned_ = 0, thirstWarned_ = 0;  // 0 none, 1 the quarter, 2 the tenth
};

}  // namespace game
