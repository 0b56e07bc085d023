/*
 * Pays `coins` into the saved balance each time the rewarded-video completion event fires, and
 * rewrites the balance text. The subscription lasts from OnEnable to OnDisable.
 */
#include "ads/AdRewardCoins.h"

#include "ads/AdsSequence.h"
#include "platform/core/Reflect.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"

namespace game {

void AdRewardCoins::Reflect(engine::TypeInfo<AdRewardCoins>& t) {
    t.field("coins", &AdRewardCoins::coins).field("balance", &AdRewardCoins::balance);
}

void AdRewardCoins::OnEnable() {
    // The handler checks this reference at each call, so an event does nothing once the component
    // is gone.
    engine::Ref<AdRewardCoins> self(this);
    reward_ = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([self] {
        if (auto* r = self.get()) r->getReward();
    });
    ShowBalance();
}

void AdRewardCoins::OnDisable() {
    reward_.Release();
}

void AdRewardCoins::Start() {
    ShowBalance();
}

void AdRewardCoins::getReward() {
    engine::SavedProgress::AddCoins(coins);
    ShowBalance();
}

void AdRewardCoins::ShowBalance() {
    // The text is optional; coins are paid without it.
    if (auto* t = balance.get())
        t->text =
            engine::Localization::Get("Ads_Coins") + " " + std::to_string(engine::SavedProgress::GetCoins());
}

ENGINE_COMPONENT(AdRewardCoins);

}  // namespace game
