/*
 * Gives the screens setters that do nothing when a reference is empty, so callers need no check of
 * their own, and passes a request for a rewarded video to the advertising object as a message.
 */
#include "frontend/FrontEnd.h"

#include "ads/AdsSequence.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game::frontend {

void SetText(const engine::Ref<engine::Text>& t, const std::string& text) {
    if (auto* p = t.get()) p->text = text;
}

void SetInteractable(const engine::Ref<engine::Button>& b, bool interactable) {
    if (auto* p = b.get()) p->interactable = interactable;
}

void RequestRewardedVideo() {
    // Looked up on each call, so no pointer is kept between requests.
    auto* ads = AdsSequence::instance.get();
    if (!ads) {
        engine::Log::Warning("rewarded video: no advertising service in this run");
        return;
    }
    ads->gameObject()->SendMessage("ShowRewardedAds", engine::Value{3});
}

}  // namespace game::frontend
