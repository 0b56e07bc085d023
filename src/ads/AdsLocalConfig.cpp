/*
 * Sets up the ad service from text fields of a scene component. Start first loads the optional
 * network settings, then splits each comma list and hands it to the AdsSequence instance by
 * placement number, and passes the identifiers last.
 */
#include "ads/AdsLocalConfig.h"

#include "ads/AdsSequence.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/services/ads/AdNetworkSettings.h"

namespace game {

std::vector<std::string> SplitAdList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        // Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty
        // name, so the result is never an empty vector.
        const std::size_t comma = text.find(',', from);
        out.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

void AdsLocalConfig::Reflect(engine::TypeInfo<AdsLocalConfig>& t) {
    using C = AdsLocalConfig;
    t.field("networkSettings", &C::networkSettings)
        .field("MainMenu", &C::MainMenu)
        .field("OnSuccess", &C::OnSuccess)
        .field("OnFailure", &C::OnFailure)
        .field("LoadingScene1", &C::LoadingScene1)
        .field("onReward", &C::onReward)
        .field("onNative", &C::onNative)
        .field("Adids", &C::Adids);
}

void AdsLocalConfig::Start() {
    if (!networkSettings.empty()) {
        nlohmann::json doc;
        std::string error;
        const auto file = engine::Paths::ContentDir() / (networkSettings + ".json");
        // The name check comes first, and a failed check stops the chain before the file is read.
        if (!engine::content::IsSafeContentName(networkSettings) ||
            !engine::content::ReadJsonFile(file, doc, &error) || !engine::ads::ConfigureNetworks(doc, &error))
            engine::Log::Error("AdsLocalConfig: " + networkSettings + ": " + error);
    }
    auto* ads = AdsSequence::instance.get();
    if (!ads) return;
    AdsSequence::Internet_Available = true;
    ads->InspectorInterstitialAdsInit(SplitAdList(MainMenu), 0);
    ads->InspectorInterstitialAdsInit(SplitAdList(OnSuccess), 1);
    ads->InspectorInterstitialAdsInit(SplitAdList(OnFailure), 2);
    // Index 4 follows 2 because 3 is kRewardedPlacement, used by the two calls below.
    ads->InspectorInterstitialAdsInit(SplitAdList(LoadingScene1), 4);
    ads->InspectorRewardAdsInit(SplitAdList(onReward), AdsSequence::kRewardedPlacement);
    ads->InspectorNativeAdsInit(SplitAdList(onNative), AdsSequence::kRewardedPlacement);
    std::vector<std::string> ids = Adids;
    // Shorter lists are padded with empty strings and longer ones cut, so AdsIdsInit receives
    // exactly 15 entries.
    ids.resize(15);
    ads->AdsIdsInit(ids);
}

ENGINE_COMPONENT(AdsLocalConfig);

}  // namespace game
