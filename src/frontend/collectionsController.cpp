/*
 * Credits finished rewarded videos to packs and unlocks a pack once its count reaches AdsToWatch.
 * watchAnAd notes the pack in ad before requesting a video; the completion event, heard only while
 * the component is enabled, then runs rewardAfterAdd, which credits whichever pack ad names at
 * that moment. Counts are saved under "Pack" plus the index and unlocks under PackID, and Start
 * rebuilds every label from the two.
 */
#include "frontend/collectionsController.h"

#include "ads/AdsSequence.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

using engine::SavedProgress;

void PackInfo::Reflect(engine::TypeInfo<PackInfo>& t) {
    t.field("PackID", &PackInfo::PackID)
        .field("AdsToWatch", &PackInfo::AdsToWatch)
        .field("infoField", &PackInfo::infoField)
        .field("Btn", &PackInfo::Btn);
}

void collectionsController::Reflect(engine::TypeInfo<collectionsController>& t) {
    t.field("Collection", &collectionsController::Collection)
        .field("ad", &collectionsController::ad)
        .op("watchAnAd", &collectionsController::watchAnAd)
        .op("rewardAfterAdd", &collectionsController::rewardAfterAdd);
}

void collectionsController::ShowUnlocked(const PackInfo& pack) {
    frontend::SetText(pack.infoField, engine::Localization::Get("Unlocked"));
    frontend::SetInteractable(pack.Btn, false);
    if (auto* b = pack.Btn.get()) {
        if (auto* decoration = b->transform()->GetChild(2)) decoration->gameObject()->SetActive(false);
    }
}

void collectionsController::ShowProgress(const PackInfo& pack, int count) {
    frontend::SetText(pack.infoField, std::to_string(count) + " / " + std::to_string(pack.AdsToWatch));
}

void collectionsController::Start() {
    for (std::size_t n = 0; n < Collection.size(); ++n) {
        const PackInfo& pack = Collection[n];
        // The unlock is checked before the count, because the last pack can unlock the others
        // while their own counts are still short, such as 1 of 5.
        if (!pack.PackID.empty() && SavedProgress::GetInt(pack.PackID) != 0)
            ShowUnlocked(pack);
        else
            ShowProgress(pack, SavedProgress::GetInt("Pack" + std::to_string(n)));
    }
}

void collectionsController::OnEnable() {
    // The handler holds a Ref and checks it on each call, so it does nothing if the component can
    // no longer be reached.
    reward_ = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe(
        [self = engine::Ref<collectionsController>(this)] {
            if (auto* c = self.get()) c->rewardAfterAdd();
        });
}

void collectionsController::OnDisable() {
    reward_.Release();
}

void collectionsController::watchAnAd(int x) {
    // Set before the request, since the completion event brings no pack index of its own. The
    // range is checked when the reward arrives.
    ad = x;
    frontend::RequestRewardedVideo();
}

// With AdsToWatch at 3 and a saved count of 1, this video makes c 2 and the label "2 / 3"; the
// next makes it 3 and unlocks the pack. The count is saved before the comparison, so partial
// progress is kept as well.
void collectionsController::rewardAfterAdd() {
    if (ad < 0 || ad >= static_cast<int>(Collection.size())) {
        engine::Log::Error("collectionsController: no pack " + std::to_string(ad) + " to count a video for");
        return;
    }
    // The key follows the pack's position, so reordering Collection would hand saved counts to
    // different packs.
    const std::string countKey = "Pack" + std::to_string(ad);
    const int c = SavedProgress::GetInt(countKey) + 1;
    SavedProgress::SetInt(countKey, c);
    const PackInfo& pack = Collection[static_cast<std::size_t>(ad)];
    if (c < pack.AdsToWatch) {
        ShowProgress(pack, c);
        return;
    }
    // With four packs, ad = 3 unlocks indices 0 to 3, while ad = 1 unlocks index 1 alone. The
    // other packs' counts are not changed.
    const bool complete = ad == static_cast<int>(Collection.size()) - 1;
    for (std::size_t n = 0; n < Collection.size(); ++n) {
        if (!complete && n != static_cast<std::size_t>(ad)) continue;
        const PackInfo& unlocked = Collection[n];
        if (!unlocked.PackID.empty()) SavedProgress::SetInt(unlocked.PackID, 1);
        ShowUnlocked(unlocked);
    }
}

ENGINE_COMPONENT(collectionsController);

}  // namespace game
