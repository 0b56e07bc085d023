#pragma once
// Pays coins for every watched rewarded video while enabled, and shows the balance.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/ui/Text.h"

namespace game {

class AdRewardCoins : public engine::Behaviour {
  public:
    int coins = 1000;
    engine::Ref<engine::Text> balance;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void getReward();

    static void Reflect(engine::TypeInfo<AdRewardCoins>& t);

  private:
    void ShowBalance();
    engine::Subscription reward_;
};

}  // namespace game
