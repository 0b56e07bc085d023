/*
 * Keeps an ordered list of ad networks per placement and asks them one by one until one reports
 * that it showed. Configuration calls fill the lists and identifiers and start the adapters; show
 * calls then walk the list of their placement. Awake must size the lists before any configuration,
 * and the adapters must exist before a request, so show calls arriving earlier return without
 * doing anything. Identifiers that AdsIdsInit saves are read back by AdsIdsInit_withoutNet in a
 * run where the ad document cannot be fetched.
 */
#include "ads/AdsSequence.h"

#include <exception>

#include "ads/AdmobBanner.h"
#include "ads/AdmobInit.h"
#include "ads/AdmobrewardedInit.h"
#include "ads/ApplovinInit.h"
#include "ads/ChartboostInit.h"
#include "ads/FacebookInit.h"
#include "ads/VeldtInit.h"
#include "ads/Vungle_Ads.h"
#include "ads/adAvailable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/services/ads/AdNetwork.h"
#include "platform/store/SavedProgress.h"
#include "promo/Promo_Image.h"

namespace game {

namespace {
// The event and the reachability flag outlive scenes; a fresh engine starts without them.
[[maybe_unused]] const bool kResetHooked = [] {
    engine::Engine::AddHook(
        engine::Phase::Reset, 0,
        [] {
            AdsSequence::onRewardedVideoAdCompletedEvent.Clear();
            AdsSequence::Internet_Available = false;
        },
        "AdsSequence");
    // The value itself is not needed: it gives the constant an initializer, and the hook is
    // registered as a side effect of running it.
    return true;
}();

// Identifier list entry -> field; entries 8 to 10 are stored only.
std::string* IdField(AdNetworkIDs& ids, std::size_t entry) {
    // Position in the identifier list decides the field, and the order differs from the struct's:
    // 4 is AppLovin and 5 is Veldt, as in the reader's kIds. Positions 8 to 10 and everything from
    // 15 up give null, so a caller must test the result or pass mapped positions only.
    switch (entry) {
        case 0:
            return &ids.AdmobInterstitialAdUnitID;
        case 1:
            return &ids.AdmobRewardedVideoAdUnitID;
        case 2:
            return &ids.AdmobBannerAdUnitID;
        case 3:
            return &ids.AdmobNativeAdUnitID;
        case 4:
            return &ids.ApplovinID;
        case 5:
            return &ids.VeldtadsAppID;
        case 6:
            return &ids.StartappApplicationId;
        case 7:
            return &ids.FacebookInterstitialUnitId;
        case 11:
            return &ids.ChartboostAppID;
        case 12:
            return &ids.ChartboostAppSignature;
        case 13:
            return &ids.VungleID;
        case 14:
            return &ids.VunglePlacementId;
        default:
            return nullptr;
    }
}

// The list position is part of the saved key: position 2 is stored as ID_2, which ShowBannerAds
// reads by that literal. Renumbering positions would make values saved by earlier runs land in the
// wrong fields.
std::string IdKey(std::size_t entry) {
    return "ID_" + std::to_string(entry);
}

// The value of the first enumeration member named exactly `name`, else 0.
template <class E>
E FromName(const std::string& name) {
    // The index in the names array is taken as the enumeration value, so the array must run in
    // value order from 0 without gaps. ADMOBINTERSTITIAL is found at index 2 and becomes value 2.
    const auto& names = engine::EnumNames<E>::names;
    for (std::size_t v = 0; v < names.size(); ++v)
        if (name == names[v]) return static_cast<E>(v);
    // An unknown word is not an error. For interstitials it becomes FACEBOOKINTERSTITIAL, which
    // AskInterstitial answers with false; for rewarded videos it becomes VELDTADSREWARDEDVIDEO,
    // which is a real request.
    return static_cast<E>(0);
}

template <class E>
std::vector<E> FromNames(const std::vector<std::string>& adsName) {
    // One entry per word in the same order, because the position in the list is the network's
    // priority. Unknown words keep their place instead of being dropped.
    std::vector<E> list(adsName.size(), static_cast<E>(0));
    for (std::size_t i = 0; i < adsName.size(); ++i) list[i] = FromName<E>(adsName[i]);
    return list;
}
}  // namespace

void InterstitialAds::Reflect(engine::TypeInfo<InterstitialAds>& t) {
    t.field("interstitialAndVideoDetails", &InterstitialAds::interstitialAndVideoDetails);
}
void RewardedAds::Reflect(engine::TypeInfo<RewardedAds>& t) {
    t.field("RewardedVideoDetails", &RewardedAds::RewardedVideoDetails);
}
void NativeAds::Reflect(engine::TypeInfo<NativeAds>& t) {
    t.field("NativeDetails", &NativeAds::NativeDetails);
}
void AdScene::Reflect(engine::TypeInfo<AdScene>& t) {
    t.field("placeholderName", &AdScene::placeholderName)
        .field("interstialScene", &AdScene::interstialScene)
        .field("rewardedScene", &AdScene::rewardedScene)
        .field("nativeAdScene", &AdScene::nativeAdScene);
}
void AdNetworkIDs::Reflect(engine::TypeInfo<AdNetworkIDs>& t) {
    using I = AdNetworkIDs;
    t.field("ChartboostAppID", &I::ChartboostAppID)
        .field("ChartboostAppSignature", &I::ChartboostAppSignature)
        .field("AdmobBannerAdUnitID", &I::AdmobBannerAdUnitID)
        .field("AdmobInterstitialAdUnitID", &I::AdmobInterstitialAdUnitID)
        .field("AdmobRewardedVideoAdUnitID", &I::AdmobRewardedVideoAdUnitID)
        .field("AdmobNativeAdUnitID", &I::AdmobNativeAdUnitID)
        .field("VeldtadsAppID", &I::VeldtadsAppID)
        .field("ApplovinID", &I::ApplovinID)
        .field("FacebookBannerId", &I::FacebookBannerId)
        .field("FacebookInterstitialUnitId", &I::FacebookInterstitialUnitId)
        .field("FacebookRewardedUnitId", &I::FacebookRewardedUnitId)
        .field("FacebookNativeId", &I::FacebookNativeId)
        .field("StartappApplicationId", &I::StartappApplicationId)
        .field("KidozPubId", &I::KidozPubId)
        .field("KidozSecToken", &I::KidozSecToken)
        .field("VungleID", &I::VungleID)
        .field("VunglePlacementId", &I::VunglePlacementId);
}

void AdsSequence::Reflect(engine::TypeInfo<AdsSequence>& t) {
    using A = AdsSequence;
    // Only methods taking nothing or a single int are registered as operations; the entry points
    // that take lists are called from C++.
    t.field("Test_Ads", &A::Test_Ads)
        .field("scenesArray", &A::scenesArray)
        .field("AdIdList", &A::AdIdList)
        .field("run", &A::run)
        .field("runRewarded", &A::runRewarded)
        .field("sceneNumb", &A::sceneNumb)
        .field("Sub_scene", &A::Sub_scene)
        .field("SneAssign", &A::SneAssign)
        .field("k", &A::k)
        .op("ShowRewardedAds", &A::ShowRewardedAds)
        .op("ShowInterstitialAds", &A::ShowInterstitialAds)
        .op("ShowBannerAds", &A::ShowBannerAds)
        .op("DestroyBannerAds", &A::DestroyBannerAds)
        .op("NativeDestroy", &A::NativeDestroy)
        .op("LoadRewarded", &A::LoadRewarded)
        .op("onRewardedVideoAdCompleted", &A::onRewardedVideoAdCompleted)
        .op("AdsIdsInit_withoutNet", &A::AdsIdsInit_withoutNet)
        .op("InspectorInterstitialAdsInit_Withoutnet", &A::InspectorInterstitialAdsInit_Withoutnet)
        .op("InspectorRewardAdsInit_Withoutnet", &A::InspectorRewardAdsInit_Withoutnet)
        .op("InspectorNativeAdsInit_Withoutnet", &A::InspectorNativeAdsInit_Withoutnet);
}

// Constructor and destructor are defined here because the header only forward-declares the
// adapters, and unique_ptr needs the complete types to delete them.
AdsSequence::AdsSequence() = default;
AdsSequence::~AdsSequence() = default;

void AdsSequence::Awake() {
    // The first service claims `instance` and survives scene loads; a later one destroys its own
    // object, so a scene may carry a copy.
    if (!instance.get()) {
        instance = this;
        engine::DontDestroyOnLoad(gameObject());
    } else if (instance.get() != this) {
        engine::Destroy(gameObject());
    }
    // Five empty placements, indexes 0 to 4, replacing anything authored in the scene. The
    // Inspector calls ignore an index outside this array, so lists sent before this point would be
    // lost.
    scenesArray.assign(kPlacements, AdScene{});
    sceneNumb.assign(10, 0);
    Sub_scene.assign(10, 0);
}

void AdsSequence::Start() {
    // A configuration call may have built the adapters already; this call then changes nothing.
    EnsureAdapters();
    // -1 matches no placement index, so the first request at each placement begins at the head of
    // its list. With the zeros from Awake, placement 0 would look as if it had been asked before
    // and would begin one entry later.
    sceneNumb.assign(10, -1);
    Sub_scene.assign(10, -1);
    engine::Log::Info("Start");
}

void AdsSequence::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the live service.
    if (instance.get() == this) instance.reset();
    // Banners and pending loads go with the service.
    admobBanner.reset();
    // Once these are null, late requests stop at their null checks instead of reaching a destroyed
    // adapter.
    admob.reset();
    veldt.reset();
    applovin.reset();
    fb.reset();
    admobrewarded.reset();
    CBinit.reset();
    vungle_init.reset();
}

void AdsSequence::EnsureAdapters() {
    // `admob` stands for the whole set, since all adapters are created together here and released
    // together in OnDestroy. Other methods rely on this when they test one adapter and use
    // another.
    if (admob) return;
    admobBanner = std::make_unique<AdmobBanner>(*this);
    admob = std::make_unique<AdmobInit>(*this);
    veldt = std::make_unique<VeldtInit>(*this);
    applovin = std::make_unique<ApplovinInit>(*this);
    fb = std::make_unique<FacebookInit>(*this);
    admobrewarded = std::make_unique<AdmobrewardedInit>(*this);
    CBinit = std::make_unique<ChartboostInit>(*this);
    vungle_init = std::make_unique<Vungle_Ads>(*this);
}

// --- requests ----------------------------------------------------------------------------

void AdsSequence::ShowRewardedAds(int i) {
    if (i < 0 || i >= static_cast<int>(scenesArray.size()) || !admob) return;
    // The loop walks a copy, so replacing the placement's list while a network is being asked
    // cannot invalidate it.
    const auto list = scenesArray[static_cast<std::size_t>(i)].rewardedScene.RewardedVideoDetails;
    for (MyRewardedVideoAdsMediation network : list) {
        runRewarded = false;
        switch (network) {
            case MyRewardedVideoAdsMediation::VELDTADSREWARDEDVIDEO:
                runRewarded = veldt->ShowRewardedAd(VeldtInit::kRewardedZone);
                break;
            case MyRewardedVideoAdsMediation::ADMOBREWARDEDVIDEO:
                runRewarded = admobrewarded->ShowAdmob();
                break;
            // FACEBOOKREWARDED and EMPTY count as not shown. With the offline list, Veldt is asked
            // first, then AdMob, then this entry is passed over and the message below is logged.
            default:
                break;
        }
        if (runRewarded) return;
    }
    // A placement without a rewarded list stays silent; only a list that was tried in vain is
    // logged.
    if (!list.empty())
        engine::Log::Info("Rewarded video at placement " + std::to_string(i) + ": no network ready");
}

bool AdsSequence::AskInterstitial(int value) {
    switch (static_cast<MyInterstitialAdsMediation>(value)) {
        case MyInterstitialAdsMediation::VELDTADS:
            return veldt->Show();
        case MyInterstitialAdsMediation::ADMOBINTERSTITIAL:
            engine::Log::Info("3");
            return admob->ShowAdmob();
        case MyInterstitialAdsMediation::APPLOVININTERSTITIAL:
            return applovin->ShowInterstitial();
        case MyInterstitialAdsMediation::FACEBOOKINTERSTITIAL:
        case MyInterstitialAdsMediation::CHARTBOOST:
            // Neither network is asked for anything; false sends the caller on to the next entry
            // in the list.
            return false;
        case MyInterstitialAdsMediation::VUNGLEINTERSTITIAL:
            engine::Log::Info("5");
            return false;
        // A value without its own case, such as EMPTY (-1), is handed to AdMob.
        default:
            return admob->ShowAdmob();
    }
}

void AdsSequence::ShowInterstitialAds(int S_no) {
    if (S_no < 0 || S_no >= static_cast<int>(scenesArray.size()) || !admob) return;
    const auto S = static_cast<std::size_t>(S_no);
    const auto list = scenesArray[S].interstialScene.interstitialAndVideoDetails;
    const int length = static_cast<int>(list.size());
    // The repeat rule applies at most once per request. On a first request it is met on the second
    // pass, where it lands on the index the loop already had: 0 + 1 = 1.
    SneAssign = true;
    try {
        for (int i = 0; i < length; ++i) {
            run = false;
            // A repeated request starts one after the network tried last (wrapping only here).
            if (sceneNumb[S] == S_no && SneAssign) {
                // With three networks and entry 0 tried last, this request asks 1, then 2, and
                // ends without going back to 0. With entry 2 tried last, 2 + 1 reaches the length,
                // so it restarts at 0 and may ask all three. The comparison also covers a list
                // that has become shorter since.
                Sub_scene[S] = Sub_scene[S] + 1 >= length ? 0 : Sub_scene[S] + 1;
                i = Sub_scene[S];
                SneAssign = false;
                engine::Log::Info("False");
            }
            k = static_cast<int>(list[static_cast<std::size_t>(i)]);
            // Recorded before the network is asked, so one that throws still counts as tried and
            // the next request starts after it.
            sceneNumb[S] = S_no;
            Sub_scene[S] = i;
            run = AskInterstitial(k);
            // Sub_scene[S] stays at the network that showed, which makes the next request at this
            // placement begin with its successor.
            if (run) return;
        }
    } catch (const std::exception& e) {
        // An exception ends the whole request: the remaining networks are not asked, and the
        // caller sees nothing but a missing ad.
        engine::Log::Warning(std::string("Interstitial request ended: ") + e.what());
    }
}

void AdsSequence::ShowBannerAds(int i) {
    if (!admobBanner) return;
    // Read from saved progress and not from AdIdList; AdsIdsInit stores the banner unit under this
    // key. Values of `i` other than 0 and 1 request nothing.
    const std::string id = engine::SavedProgress::GetString("ID_2");
    if (i == 0) {
        engine::Log::Info(engine::ads::MaskId(id));
        admobBanner->RequestBanner(id);
    } else if (i == 1) {
        admobBanner->RequestBannerLoding(id);
    }
}

void AdsSequence::DestroyBannerAds() {
    if (admobBanner) admobBanner->DestroyBanner();
}

void AdsSequence::NativeDestroy() {
    // The pop-up may not exist in the current scene, so its absence must not keep the banner from
    // being removed.
    if (auto* promo = Promo_Image::ins.get()) promo->destroyPopUp();
    if (instance.get()) DestroyBannerAds();
}

void AdsSequence::LoadRewarded() {
    if (!veldt) return;
    // Only a state of exactly "Failed" triggers a new load, so calling this on a timer leaves
    // networks in any other state alone.
    if (adAvailable::VeldtRewardLoaded == "Failed") veldt->Loadreward();
    if (adAvailable::AdmobRewardLoaded == "Failed") admobrewarded->Loadreward();
}

void AdsSequence::onRewardedVideoAdCompleted() {
    onRewardedVideoAdCompletedEvent.Raise();
}

// --- configuration -----------------------------------------------------------------------

void AdsSequence::StartNetworks(bool withVungle) {
    // Configuration can arrive before Start has run, so the adapters are made sure of here as
    // well.
    EnsureAdapters();
    const AdNetworkIDs& ids = AdIdList;
    // An empty identifier means the network is not configured: its adapter stays uninitialized and
    // the others still start.
    if (!ids.AdmobInterstitialAdUnitID.empty()) admob->initialize(ids.AdmobInterstitialAdUnitID);
    if (!ids.AdmobRewardedVideoAdUnitID.empty()) admobrewarded->initialize(ids.AdmobRewardedVideoAdUnitID);
    if (!ids.VeldtadsAppID.empty()) veldt->initialize(ids.VeldtadsAppID);
    if (!ids.ApplovinID.empty()) applovin->initialize(ids.ApplovinID);
    // Vungle starts only with identifiers from a configuration call; the path that restores saved
    // ones passes false.
    if (withVungle && !ids.VungleID.empty()) {
        engine::Log::Info(engine::ads::MaskId(ids.VunglePlacementId));
        vungle_init->init(ids.VungleID, ids.VunglePlacementId);
    }
}

void AdsSequence::AdsIdsInit(const std::vector<std::string>& id) {
    for (std::size_t i = 0; i < id.size(); ++i) {
        // Positions without a field are still saved below. All fields must be filled before
        // StartNetworks, which reads them from AdIdList.
        if (std::string* f = IdField(AdIdList, i)) *f = id[i];
        engine::SavedProgress::SetString(IdKey(i), id[i]);
    }
    StartNetworks(true);
}

void AdsSequence::AdsIdsInit_withoutNet() {
    // These are exactly the positions IdField maps, which is why its result is dereferenced
    // unchecked; adding a number without a matching case would dereference null. A key that was
    // never saved gives an empty identifier, and its network is skipped.
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u, 12u, 13u, 14u})
        *IdField(AdIdList, i) = engine::SavedProgress::GetString(IdKey(i), "");
    StartNetworks(false);
}

void AdsSequence::InspectorInterstitialAdsInit(const std::vector<std::string>& adsName, int index) {
    // Tested while still signed, because -1 cast to size_t would become a huge index. A valid
    // index has its whole list replaced, not extended.
    if (index < 0 || index >= static_cast<int>(scenesArray.size())) return;
    scenesArray[static_cast<std::size_t>(index)].interstialScene.interstitialAndVideoDetails =
        FromNames<MyInterstitialAdsMediation>(adsName);
}

void AdsSequence::InspectorRewardAdsInit(const std::vector<std::string>& adsName, int index) {
    if (index < 0 || index >= static_cast<int>(scenesArray.size())) return;
    scenesArray[static_cast<std::size_t>(index)].rewardedScene.RewardedVideoDetails =
        FromNames<MyRewardedVideoAdsMediation>(adsName);
}

void AdsSequence::InspectorNativeAdsInit(const std::vector<std::string>& adsName, int index) {
    if (index < 0 || index >= static_cast<int>(scenesArray.size())) return;
    scenesArray[static_cast<std::size_t>(index)].nativeAdScene.NativeDetails =
        FromNames<MyNativeAdsMediation>(adsName);
}

void AdsSequence::InspectorInterstitialAdsInit_Withoutnet() {
    for (AdScene& placement : scenesArray) {
        auto& list = placement.interstialScene.interstitialAndVideoDetails;
        // Four slots per placement, each overwritten by its own draw below, so the same network
        // can appear more than once.
        list.assign(4, MyInterstitialAdsMediation::FACEBOOKINTERSTITIAL);
        for (auto& entry : list) {
            const int v = engine::Random::Range(0, 5);
            engine::Log::Info(std::to_string(v));
            // The number drawn is used directly as the enumeration value: 1 is VELDTADS and 2 is
            // ADMOBINTERSTITIAL, while a 0 or 4 leads to an entry that AskInterstitial answers
            // with false.
            entry = static_cast<MyInterstitialAdsMediation>(v);
        }
    }
}

void AdsSequence::InspectorRewardAdsInit_Withoutnet() {
    // Before Awake the array is empty and index 3 does not exist, so the call is ignored.
    if (scenesArray.size() <= kRewardedPlacement) return;
    scenesArray[kRewardedPlacement].rewardedScene.RewardedVideoDetails = {
        MyRewardedVideoAdsMediation::VELDTADSREWARDEDVIDEO, MyRewardedVideoAdsMediation::ADMOBREWARDEDVIDEO,
        MyRewardedVideoAdsMediation::FACEBOOKREWARDED};
}

void AdsSequence::InspectorNativeAdsInit_Withoutnet() {
    // Native ads share placement 3 with the rewarded videos, hence the same guard.
    if (scenesArray.size() <= kRewardedPlacement) return;
    scenesArray[kRewardedPlacement].nativeAdScene.NativeDetails = {MyNativeAdsMediation::FacebookNative,
                                                                   MyNativeAdsMediation::AdmobNative};
}

ENGINE_COMPONENT(AdsSequence);

}  // namespace game
