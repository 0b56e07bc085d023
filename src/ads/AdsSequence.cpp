#include "ads/AdsSequence.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

namespace {
// The event outlives scenes; a fresh engine starts without subscribers.
[[maybe_unused]] const bool kResetHooked = [] {
    engine::Engine::AddHook(
        engine::Phase::Reset, 0, [] { AdsSequence::onRewardedVideoAdCompletedEvent.Clear(); }, "AdsSequence");
    return true;
}();
}  // namespace

void AdsSequence::Reflect(engine::TypeInfo<AdsSequence>& t) {
    t.op("DestroyBannerAds", &AdsSequence::DestroyBannerAds)
        .op("onRewardedVideoAdCompleted", &AdsSequence::onRewardedVideoAdCompleted);
}

void AdsSequence::Awake() {
    if (!instance.get()) {
        instance = this;
        engine::DontDestroyOnLoad(gameObject());
    } else if (instance.get() != this) {
        engine::Destroy(gameObject());
    }
}

void AdsSequence::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

// No banner network yet.
void AdsSequence::DestroyBannerAds() {}

void AdsSequence::onRewardedVideoAdCompleted() {
    onRewardedVideoAdCompletedEvent.Raise();
}

ENGINE_COMPONENT(AdsSequence);

}  // namespace game
