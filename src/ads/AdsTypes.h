/*
 * Defines the data that configuration hands to the ad service: for each placement one network list
 * per format, and the identifiers of the networks. Words from the ad document turn into
 * enumerators through their index in the EnumNames arrays at the end, so an enumeration and its
 * array must be changed together.
 */
#pragma once
// The advertising service's records: placements, network lists and identifiers.
// The enumeration member names are also the words of the ad document's lists.
#include <array>
#include <string>
#include <vector>

#include "platform/core/ReflectFwd.h"

namespace game {

// These values are not the service's array indexes: the reader stores OnSuccess at index 1, while
// the enumerator is 3. Do not cast one to the other.
enum class AdsPlacement {
    None = -1,
    MainMenu = 0,
    SelectionScene = 1,
    FinalScene = 2,
    OnSuccess = 3,
    OnFailure = 4,
    Gameplay = 5,
    LoadingScene1 = 6,
    onReward = 7
};

// Declared out of value order, so read the numbers: VELDTADS is 1 and must be names[1] below.
enum class MyInterstitialAdsMediation {
    // Has no entry in the names array, so the word "EMPTY" in a list parses to 0, not to -1.
    EMPTY = -1,
    ADMOBINTERSTITIAL = 2,
    CHARTBOOST = 4,
    VELDTADS = 1,
    APPLOVININTERSTITIAL = 3,
    FACEBOOKINTERSTITIAL = 0,
    VUNGLEINTERSTITIAL = 5
};

// Numbered independently of the interstitial values: Veldt is 0 here but 1 there.
enum class MyRewardedVideoAdsMediation {
    EMPTY = -1,
    ADMOBREWARDEDVIDEO = 1,
    VELDTADSREWARDEDVIDEO = 0,
    FACEBOOKREWARDED = 2
};

enum class MyBannerAdsMediation { EMPTY = -1, AdmobBanner = 0, FacebookBanner = 1, ApplovinBanner = 2 };

enum class MyNativeAdsMediation { EMPTY = -1, FacebookNative = 0, AdmobNative = 1 };

struct InterstitialAds {
    // List order is the order of asking, and a network may occur more than once.
    std::vector<MyInterstitialAdsMediation> interstitialAndVideoDetails;
    static void Reflect(engine::TypeInfo<InterstitialAds>& t);
};

struct RewardedAds {
    std::vector<MyRewardedVideoAdsMediation> RewardedVideoDetails;
    static void Reflect(engine::TypeInfo<RewardedAds>& t);
};

struct NativeAds {
    std::vector<MyNativeAdsMediation> NativeDetails;
    static void Reflect(engine::TypeInfo<NativeAds>& t);
};

// One placement. The banner list of the original record had no reader and is left out.
struct AdScene {
    AdsPlacement placeholderName = AdsPlacement::None;
    InterstitialAds interstialScene;
    RewardedAds rewardedScene;
    NativeAds nativeAdScene;
    static void Reflect(engine::TypeInfo<AdScene>& t);
};

// Identifiers issued by the networks: settings that arrive with the ad document.
struct AdNetworkIDs {
    // The Facebook banner, rewarded and native identifiers and both Kidoz values have no position
    // in the identifier list, so AdsIdsInit never fills them.
    std::string ChartboostAppID, ChartboostAppSignature, AdmobBannerAdUnitID, AdmobInterstitialAdUnitID,
        AdmobRewardedVideoAdUnitID, AdmobNativeAdUnitID, VeldtadsAppID, ApplovinID, FacebookBannerId,
        FacebookInterstitialUnitId, FacebookRewardedUnitId, FacebookNativeId, StartappApplicationId,
        KidozPubId, KidozSecToken, VungleID, VunglePlacementId;
    static void Reflect(engine::TypeInfo<AdNetworkIDs>& t);
};

}  // namespace game

namespace engine {
// Names in value order from 0, as the lists are parsed.
template <>
struct EnumNames<game::AdsPlacement> {
    // None is left out because the array starts at value 0.
    static constexpr std::array<const char*, 8> names{"MainMenu",      "SelectionScene", "FinalScene",
                                                      "OnSuccess",     "OnFailure",      "Gameplay",
                                                      "LoadingScene1", "onReward"};
};
template <>
struct EnumNames<game::MyInterstitialAdsMediation> {
    // Inserting a name anywhere but at the end shifts the value of every word after it.
    static constexpr std::array<const char*, 6> names{"FACEBOOKINTERSTITIAL", "VELDTADS",
                                                      "ADMOBINTERSTITIAL",    "APPLOVININTERSTITIAL",
                                                      "CHARTBOOST",           "VUNGLEINTERSTITIAL"};
};
template <>
struct EnumNames<game::MyRewardedVideoAdsMediation> {
    static constexpr std::array<const char*, 3> names{"VELDTADSREWARDEDVIDEO", "ADMOBREWARDEDVIDEO",
                                                      "FACEBOOKREWARDED"};
};
template <>
struct EnumNames<game::MyBannerAdsMediation> {
    static constexpr std::array<const char*, 3> names{"AdmobBanner", "FacebookBanner", "ApplovinBanner"};
};
template <>
struct EnumNames<game::MyNativeAdsMediation> {
    static constexpr std::array<const char*, 2> names{"FacebookNative", "AdmobNative"};
};
}  // namespace engine
