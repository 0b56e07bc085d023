#pragma once
// The advertising service: per placement, ordered lists of ad networks for each format;
// asks them in list order until one shows; owns one adapter per network; keeps the
// network identifiers; raises the rewarded-video completion event every reward hangs on.
// Lives for the whole run (survives scene loads); reached through `instance`.
//
// Configuration comes through the Inspector*Init / AdsIdsInit entry points (the ad
// document reader, or AdsLocalConfig in levels run without it).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class AdmobInit;
class AdmobrewardedInit;
class AdmobBanner;
class VeldtInit;
class ApplovinInit;
class FacebookInit;
class ChartboostInit;
class Vungle_Ads;

class AdsSequence : public engine::Behaviour {
  public:
    static inline engine::Event<> onRewardedVideoAdCompletedEvent;
    static inline bool Internet_Available = false;
    static inline engine::Ref<AdsSequence> instance;

    static constexpr int kPlacements = 5;
    static constexpr int kRewardedPlacement = 3;

    bool Test_Ads = false;
    std::vector<AdScene> scenesArray;
    AdNetworkIDs AdIdList;
    bool run = false;
    bool runRewarded = false;
    std::vector<int> sceneNumb;
    std::vector<int> Sub_scene;
    bool SneAssign = false;
    int k = 0;

    std::unique_ptr<AdmobBanner> admobBanner;
    std::unique_ptr<AdmobInit> admob;
    std::unique_ptr<VeldtInit> veldt;
    std::unique_ptr<ApplovinInit> applovin;
    std::unique_ptr<FacebookInit> fb;
    std::unique_ptr<AdmobrewardedInit> admobrewarded;
    std::unique_ptr<ChartboostInit> CBinit;
    std::unique_ptr<Vungle_Ads> vungle_init;

    AdsSequence();
    ~AdsSequence() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Requests. Success of a rewarded video is reported later, and only, by the event.
    void ShowRewardedAds(int i);
    void ShowInterstitialAds(int S_no);
    void ShowBannerAds(int i);
    void DestroyBannerAds();
    void NativeDestroy();
    void LoadRewarded();
    // Raises the completion event; the adapters call it on the frame thread.
    void onRewardedVideoAdCompleted();

    // Configuration entry points.
    void AdsIdsInit(const std::vector<std::string>& id);
    void AdsIdsInit_withoutNet();
    void InspectorInterstitialAdsInit(const std::vector<std::string>& adsName, int index);
    void InspectorRewardAdsInit(const std::vector<std::string>& adsName, int index);
    void InspectorNativeAdsInit(const std::vector<std::string>& adsName, int index);
    void InspectorInterstitialAdsInit_Withoutnet();
    void InspectorRewardAdsInit_Withoutnet();
    void InspectorNativeAdsInit_Withoutnet();

    static void Reflect(engine::TypeInfo<AdsSequence>& t);

  private:
    void EnsureAdapters();
    void StartNetworks(bool withVungle);
    // One interstitial network asked by its list value; true when it showed.
    bool AskInterstitial(int value);
};

}  // namespace game
