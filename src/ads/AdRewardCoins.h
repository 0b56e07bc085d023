#pragma once
// Pays coins for every watched rewarded video while enabled, and shows the balance.
#include <cstdint>

#include "platform/core/Component.h"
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
    std::uint64_t handler_ = 0;
};

}  // namespace game
