/*
 * Counts down in Update and, while the ad service exists and is marked online, asks it to reload
 * failed rewarded videos.
 */
#include "ads/LoadRewarded.h"

#include "ads/AdsSequence.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"

namespace game {

void LoadRewarded::Reflect(engine::TypeInfo<LoadRewarded>& t) {
    t.field("interval", &LoadRewarded::interval);
}

void LoadRewarded::Start() {
    interval = 5.f;
}

void LoadRewarded::Update() {
    if (interval > 0.f) {
        interval -= engine::Time::deltaTime;
        return;
    }
    // Restarted even when offline, so the check repeats after another full interval.
    interval = 5.f;
    if (auto* ads = AdsSequence::instance.get(); ads && AdsSequence::Internet_Available) ads->LoadRewarded();
}

ENGINE_COMPONENT(LoadRewarded);

}  // namespace game
