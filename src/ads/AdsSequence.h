#pragma once
// The advertising service. So far the singleton, the rewarded-video completion event and
// the banner removal the level start asks for; placements and networks come later.
#include "ads/RewardedVideoEvent.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class AdsSequence : public engine::Behaviour {
  public:
    static inline RewardedVideoEvent onRewardedVideoAdCompletedEvent;
    static inline engine::Ref<AdsSequence> instance;

    void Awake() override;
    void OnDestroy() override;

    void DestroyBannerAds();
    // Raises the completion event; the networks call it when a video was watched to the end.
    void onRewardedVideoAdCompleted();

    static void Reflect(engine::TypeInfo<AdsSequence>& t);
};

}  // namespace game
