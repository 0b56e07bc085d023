/*
 * Runs the ad service against simulated networks and checks which network is asked, what is shown
 * and who is paid. Each test configures the networks, loads a scene carrying the service and steps
 * the world until the simulated loads answer; only then do show requests find a video. Results are
 * read from the service's fields, per-network show counts, the overlay, stored progress and
 * captured stderr. The adAvailable statuses and the service instance are static, so a test sets or
 * reloads what it depends on.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ads/AdRewardCoins.h"
#include "ads/AdmobBanner.h"
#include "ads/AdmobInit.h"
#include "ads/AdmobrewardedInit.h"
#include "ads/AdsLocalConfig.h"
#include "ads/AdsSequence.h"
#include "ads/LoadRewarded.h"
#include "ads/adAvailable.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/ScriptedInput.h"
#include "platform/services/ads/AdNetwork.h"
#include "platform/services/ads/AdOverlay.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/World.h"

namespace {

using engine::ads::AdNetwork;
using game::adAvailable;
using game::AdsSequence;

// Frame step for timed runs, so 1.2 seconds is 72 frames.
constexpr double kDt = 1.0 / 60.0;

// Which networks fill their requests. Members left out of a designated initializer stay true, so
// {.admob = true, .veldt = false} still lets AppLovin fill.
struct Serving {
    bool admob = true, veldt = true, applovin = true;
};

// Networks that answer at once, each filling or not, with short closable videos.
nlohmann::json Networks(Serving s, float videoLength = 1.f) {
    // A fill rate of exactly 1 or 0 takes chance out of the tests, and the zero load delay lets a
    // step or two settle every load.
    auto net = [&](const char* name, bool fills) {
        return nlohmann::json{{"name", name},
                              {"fillRate", fills ? 1 : 0},
                              {"loadDelay", 0},
                              {"videoLength", videoLength},
                              {"closableEarly", true},
                              {"closeDelay", 0.25},
                              {"testUnits",
                               {{"interstitial", "test-interstitial"},
                                {"rewarded", "test-rewarded"},
                                {"banner", "test-banner"}}}};
    };
    // Vungle is listed but never fills, whatever the caller asks for.
    return {{"networks",
             {net("AdMob", s.admob), net("Veldt Ads", s.veldt), net("AppLovin", s.applovin),
              net("Vungle", false)}}};
}

// Order matters: the service assigns identifiers by position, and tests index this list directly.
// Entry 1 is the rewarded unit, 2 the banner unit and 13 ends up in AdIdList.VungleID.
const std::vector<std::string> kIds = {"admob-interstitial-unit-1111",
                                       "admob-rewarded-unit-2222",
                                       "admob-banner-unit-3333",
                                       "admob-native-unit-4444",
                                       "applovin-sdk-key-5555",
                                       "veldt-game-id-6666",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "chartboost-app-id-7777",
                                       "chartboost-signature-8888",
                                       "vungle-app-id-9999",
                                       "vungle-placement-0000"};

class AdsTest : public ::testing::Test {
  protected:
    // The service on its own object, started, with the networks as asked.
    AdsSequence& Service(Serving s, float videoLength = 1.f, bool testAds = false) {
        // The networks are configured before the scene loads, so the service starts with these
        // settings already in place.
        std::string error;
        EXPECT_TRUE(engine::ads::ConfigureNetworks(Networks(s, videoLength), &error)) << error;
        world.Load({{"objects",
                     {{{"name", "AdsService"},
                       {"components", {{{"type", "AdsSequence"}, {"Test_Ads", testAds}}}}}}}});
        // One frame lets the component start and publish itself as the instance dereferenced
        // below.
        world.Step(1);
        return *AdsSequence::instance.get();
    }
    // Identifiers given, networks started and their first loads answered.
    void Configure(AdsSequence& ads) {
        // The identifiers go in first because the networks load with them. The two steps then let
        // the first loads finish, so a filling network has a video and a failing one reads
        // "Failed".
        ads.AdsIdsInit(kIds);
        world.Step(2);
    }
    // A button at UI/Video with an image, a Button and `trigger`.
    void VideoButton(nlohmann::json trigger) {
        // The trigger comes last, after the Image and the Button on the same object.
        world.Load(
            {{"objects",
              {{{"name", "UI"},
                {"components", {{{"type", "Canvas"}}}},
                {"children",
                 {{{"name", "Video"},
                   {"components", {{{"type", "Image"}}, {{"type", "Button"}}, std::move(trigger)}}}}}}}}});
    }
    // Outlasts the default one-second video; a test that asks for a longer one has to run the
    // world itself.
    void WatchToTheEnd() { world.Run(1.2, kDt); }
    // Counts the ads a network has put on screen, which tells which entry of a list was really
    // used.
    static int Shows(const char* network) { return AdNetwork::Get(network).shows(); }

    wktest::World world;
};

TEST_F(AdsTest, ARewardedRequestPassesOverAnUnreadyNetworkAndTheCompletedVideoPaysEverySubscriberOnce) {
    auto& ads = Service({.admob = true, .veldt = false});
    Configure(ads);
    // The network that cannot fill is named first, so a show from AdMob proves that the list was
    // walked past it.
    ads.InspectorRewardAdsInit({"VELDTADSREWARDEDVIDEO", "ADMOBREWARDEDVIDEO"}, 3);
    int a = 0, b = 0;
    auto subA = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++a; });
    auto subB = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++b; });

    ads.ShowRewardedAds(3);
    EXPECT_TRUE(ads.runRewarded);
    EXPECT_EQ(Shows("AdMob"), 1);
    EXPECT_EQ(Shows("Veldt Ads"), 0);
    // Stops short of the one-second video. WatchToTheEnd then carries the total to 2.1 seconds,
    // well past its end.
    world.Run(0.9, kDt);
    EXPECT_EQ(a + b, 0);  // nothing before the end
    WatchToTheEnd();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Two more idle seconds would reveal a completion raised a second time.
    world.Run(2.0, kDt);
    EXPECT_EQ(a, 1);
}

TEST_F(AdsTest, ARewardedVideoClosedEarlyGrantsNothing) {
    // Five seconds leaves ample time to close the video before it would complete.
    auto& ads = Service({.admob = true, .veldt = true}, 5.f);
    Configure(ads);
    ads.InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, 3);
    int paid = 0;
    auto sub = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++paid; });
    testing::internal::CaptureStderr();
    ads.ShowRewardedAds(3);
    // Half a second is past the 0.25 second close delay, so the close button can take the click.
    world.Run(0.5, kDt);
    engine::ScriptedInput::Click("Ads/Close", static_cast<float>(engine::Time::unscaledTime));
    // Runs beyond the full five-second length, so a payment merely delayed until the natural end
    // would be caught too.
    world.Run(6.0, kDt);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(engine::ads::AdOverlay::Current(), nullptr);
    EXPECT_NE(log.find("HandlerewardedClosed event received"), std::string::npos);
}

TEST_F(AdsTest, WithNoNetworkReadyNothingShowsAndTheLogSaysSo) {
    auto& ads = Service({.admob = false, .veldt = false});
    Configure(ads);
    struct Case {
        std::vector<std::string> list;
        bool logged;
    };
    // A list whose entries all fail is logged, an empty list is not: the message belongs to
    // networks that were asked in vain.
    for (const Case& c : std::vector<Case>{{{"VELDTADSREWARDEDVIDEO", "ADMOBREWARDEDVIDEO"}, true},
                                           {{"FACEBOOKREWARDED"}, true},
                                           {{}, false}}) {
        // The placement keeps its list between cases, and the empty case sets none, so the
        // previous list has to be cleared here.
        ads.scenesArray[3].rewardedScene.RewardedVideoDetails.clear();
        if (!c.list.empty()) ads.InspectorRewardAdsInit(c.list, 3);
        testing::internal::CaptureStderr();
        ads.ShowRewardedAds(3);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ads.runRewarded);
        EXPECT_EQ(engine::ads::AdOverlay::Current(), nullptr);
        EXPECT_EQ(log.find("no network ready") != std::string::npos, c.logged) << log;
    }
    // Placements outside the five ask nothing.
    ads.ShowRewardedAds(7);
    // Valid placements are 0 to 4, so 7 and -1 probe both sides. Neither may show an ad or index
    // outside the arrays.
    ads.ShowInterstitialAds(-1);
    EXPECT_EQ(Shows("AdMob") + Shows("Veldt Ads"), 0);
}

TEST_F(AdsTest, InterstitialsRotatePerPlacementAsTheWorkedExampleSays) {
    // Only AdMob serves: the second request starts at Veldt Ads and does not wrap to AdMob.
    auto& ads = Service({.admob = true, .veldt = false, .applovin = false});
    Configure(ads);
    // Placement 1 rotates over three entries while placement 2 has a list of its own, which shows
    // that the positions are kept apart.
    ads.InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL", "VELDTADS", "APPLOVININTERSTITIAL"}, 1);
    ads.InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, 2);

    // The first request starts at entry 0, which is AdMob, and shows at once.
    ads.ShowInterstitialAds(1);
    EXPECT_TRUE(ads.run);
    EXPECT_EQ(ads.Sub_scene[1], 0);
    WatchToTheEnd();
    // The second request starts at entry 1, finds neither Veldt Ads nor AppLovin ready and stops
    // at entry 2, so nothing runs and AdMob's count stays at 1.
    ads.ShowInterstitialAds(1);
    EXPECT_FALSE(ads.run);
    EXPECT_EQ(ads.Sub_scene[1], 2);
    EXPECT_EQ(Shows("AdMob"), 1);
    // The position was left at 2, the last entry, so this request begins again at 0 and AdMob
    // shows a second time.
    ads.ShowInterstitialAds(1);
    EXPECT_TRUE(ads.run);
    EXPECT_EQ(ads.Sub_scene[1], 0);
    EXPECT_EQ(Shows("AdMob"), 2);
    WatchToTheEnd();

    // Another placement keeps its own rotation; a one-entry list asks its entry every time.
    EXPECT_EQ(ads.sceneNumb[2], -1);
    // With a single entry the position stays at 0, so consecutive requests both succeed.
    for (int i = 0; i < 2; ++i) {
        ads.ShowInterstitialAds(2);
        EXPECT_TRUE(ads.run);
        EXPECT_EQ(ads.Sub_scene[2], 0);
        WatchToTheEnd();
    }
    // Two shows came from placement 1 and two from placement 2.
    EXPECT_EQ(Shows("AdMob"), 4);
}

TEST_F(AdsTest, ChartboostAndVungleEntriesArePassedOver) {
    auto& ads = Service({.admob = false, .veldt = true});
    Configure(ads);
    // The one entry that can show stands last, so the request has to get past three others within
    // a single call.
    ads.InspectorInterstitialAdsInit({"CHARTBOOST", "VUNGLEINTERSTITIAL", "FACEBOOKINTERSTITIAL", "VELDTADS"},
                                     0);
    testing::internal::CaptureStderr();
    ads.ShowInterstitialAds(0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ads.run);
    EXPECT_EQ(ads.k, 1);
    EXPECT_EQ(Shows("Veldt Ads"), 1);
    EXPECT_NE(log.find("[info] 5\n"), std::string::npos) << log;
}

TEST_F(AdsTest, ListsAreParsedWordForWord) {
    auto& ads = Service({});
    using R = game::MyRewardedVideoAdsMediation;
    using I = game::MyInterstitialAdsMediation;
    // The parsed list keeps the order of the text, which is also the order in which networks are
    // asked.
    ads.InspectorRewardAdsInit(game::SplitAdList("ADMOBREWARDEDVIDEO,VELDTADSREWARDEDVIDEO"), 3);
    EXPECT_EQ(ads.scenesArray[3].rewardedScene.RewardedVideoDetails,
              (std::vector<R>{R::ADMOBREWARDEDVIDEO, R::VELDTADSREWARDEDVIDEO}));
    // A blank after the comma makes the next name match nothing: value 0.
    ads.InspectorRewardAdsInit(game::SplitAdList("ADMOBREWARDEDVIDEO, ADMOBREWARDEDVIDEO"), 3);
    // Value 0 is VELDTADSREWARDEDVIDEO, so the misspelt second name turns into a Veldt Ads entry
    // instead of being dropped.
    EXPECT_EQ(ads.scenesArray[3].rewardedScene.RewardedVideoDetails,
              (std::vector<R>{R::ADMOBREWARDEDVIDEO, R::VELDTADSREWARDEDVIDEO}));
    ads.InspectorInterstitialAdsInit(game::SplitAdList(""), 0);
    EXPECT_EQ(ads.scenesArray[0].interstialScene.interstitialAndVideoDetails,
              std::vector<I>{I::FACEBOOKINTERSTITIAL});
    // EMPTY ends up as FACEBOOKINTERSTITIAL and keeps its place, so the list stays as long as its
    // input.
    ads.InspectorInterstitialAdsInit({"EMPTY", "VUNGLEINTERSTITIAL"}, 4);
    EXPECT_EQ(ads.scenesArray[4].interstialScene.interstitialAndVideoDetails,
              (std::vector<I>{I::FACEBOOKINTERSTITIAL, I::VUNGLEINTERSTITIAL}));
    ads.InspectorNativeAdsInit({"AdmobNative"}, 9);  // no such placement: nothing changes
    EXPECT_EQ(ads.scenesArray.size(), 5u);
}

TEST_F(AdsTest, WithoutTheDocumentTheStoredIdentifiersAndFallbackListsServe) {
    {
        // The inner scope keeps this reference from being used after the engine reset, when the
        // service is created anew.
        auto& first = Service({});
        first.AdsIdsInit(kIds);
        world.Step(1);
    }
    // Commits the saved identifiers before the engine is reset, so that the second run can read
    // them back.
    engine::SavedProgress::CommitFrame();
    // Each identifier is stored under its position, from ID_0 to ID_14, which ties saved data to
    // the order of the list.
    for (std::size_t i = 0; i < kIds.size(); ++i)
        EXPECT_EQ(engine::SavedProgress::GetString("ID_" + std::to_string(i)), kIds[i]);

    // A later run that cannot fetch the document.
    engine::Engine::Reset();
    // The reset ended the first service, so the networks are configured again and a new reference
    // is taken.
    auto& ads = Service({.admob = true, .veldt = false});
    ads.InspectorInterstitialAdsInit_Withoutnet();
    ads.InspectorRewardAdsInit_Withoutnet();
    ads.InspectorNativeAdsInit_Withoutnet();
    // This call takes no list: the identifiers come from what the first run stored.
    ads.AdsIdsInit_withoutNet();
    world.Step(2);
    EXPECT_EQ(ads.AdIdList.AdmobRewardedVideoAdUnitID, kIds[1]);
    EXPECT_EQ(ads.AdIdList.VungleID, kIds[13]);
    for (const auto& placement : ads.scenesArray) {
        // The size is asserted before the values are looked at, since an empty list would pass the
        // loop below unchecked.
        ASSERT_EQ(placement.interstialScene.interstitialAndVideoDetails.size(), 4u);
        for (auto v : placement.interstialScene.interstitialAndVideoDetails) {
            // Only the range is checked, not which networks were picked or in what order.
            EXPECT_GE(static_cast<int>(v), 0);
            EXPECT_LE(static_cast<int>(v), 4);
        }
    }
    using R = game::MyRewardedVideoAdsMediation;
    // The rewarded fallback, unlike the interstitial one, is checked as an exact list. Veldt Ads
    // leads it but does not fill here, so the request below falls through to AdMob.
    EXPECT_EQ(ads.scenesArray[3].rewardedScene.RewardedVideoDetails,
              (std::vector<R>{R::VELDTADSREWARDEDVIDEO, R::ADMOBREWARDEDVIDEO, R::FACEBOOKREWARDED}));
    ads.ShowRewardedAds(3);
    EXPECT_TRUE(ads.runRewarded);
    EXPECT_EQ(Shows("AdMob"), 1);
    // Banners read the stored unit.
    ads.ShowBannerAds(1);
    world.Step(2);
    EXPECT_EQ(ads.admobBanner->bannerViewloading->unitId(), kIds[2]);
    EXPECT_EQ(engine::ads::AdBanner::Count(), 1);
}

TEST_F(AdsTest, IdentifiersAreNeverLoggedInFull) {
    // Capturing starts before the service exists, so messages from its start and from the first
    // loads are searched as well.
    testing::internal::CaptureStderr();
    auto& ads = Service({});
    Configure(ads);
    ads.ShowBannerAds(0);
    // Reading the stored identifiers back is a second path that could log them, so it runs under
    // the same capture.
    ads.AdsIdsInit_withoutNet();
    world.Step(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("3333"), std::string::npos);  // the banner id was logged, masked
    // Empty identifiers are skipped because searching for an empty string always succeeds, at
    // position 0.
    for (const std::string& id : kIds)
        if (!id.empty()) {
            EXPECT_EQ(log.find(id), std::string::npos) << id << " in\n" << log;
        }
}

TEST_F(AdsTest, TestModeUsesThePublishedTestUnitsWhereItShould) {
    // AdMob fills nothing here, which does not matter: the test looks at the unit each request was
    // made with, not at its outcome.
    auto& ads = Service({.admob = false}, 1.f, /*testAds=*/true);
    Configure(ads);
    EXPECT_EQ(ads.admob->interstitial->unitId(), "test-interstitial");
    // The rewarded video loads first with the configured unit, then the reload timer's loads use the test
    // unit.
    EXPECT_EQ(ads.admobrewarded->rewarded->unitId(), kIds[1]);
    EXPECT_EQ(ads.admobrewarded->rewarded->lastRequest().extras.at("color_bg"), "9B30FF");
    EXPECT_FALSE(ads.admobrewarded->rewarded->lastRequest().childDirected);
    // Stands in for the reload timer by calling the load directly.
    ads.admobrewarded->Loadreward();
    EXPECT_EQ(ads.admobrewarded->rewarded->unitId(), "test-rewarded");
    // The two banner kinds differ in test mode: kind 0 takes the test unit, while kind 1 below
    // keeps the configured one.
    ads.ShowBannerAds(0);
    EXPECT_EQ(ads.admobBanner->bannerView->unitId(), "test-banner");
    ads.ShowBannerAds(1);
    EXPECT_EQ(ads.admobBanner->bannerViewloading->unitId(), kIds[2]);
}

TEST_F(AdsTest, AnAdmobVideoAskedForBeforeOneLoadedAnswersNoAndLoadsOne) {
    auto& ads = Service({.admob = true});
    // Configure is left out on purpose, since it would load a video. The unit is set by hand so
    // that the load has something to ask for.
    ads.admobrewarded->adID = kIds[1];
    // The refused show also starts a load, which is why two steps later the status reads "Loaded"
    // and the same call succeeds.
    EXPECT_FALSE(ads.admobrewarded->ShowAdmob());
    EXPECT_EQ(adAvailable::AdmobRewardLoaded, "Failed");
    world.Step(2);
    EXPECT_EQ(adAvailable::AdmobRewardLoaded, "Loaded");
    EXPECT_TRUE(ads.admobrewarded->ShowAdmob());
}

// --- triggers ----------------------------------------------------------------------------

TEST_F(AdsTest, TheVideoButtonFollowsWhetherAnyRewardedVideoIsLoaded) {
    VideoButton({{"type", "adAvailable"}});
    auto* button = world.Get<engine::Button>("UI/Video");
    struct Case {
        const char *veldt, *admob;
        bool before, after;
    };
    // "Loaded" on either side turns the button on. Veldt Ads "Failed" without a loaded AdMob video
    // turns it off, even while AdMob is still "called". Veldt Ads "called" with AdMob "Failed"
    // leaves the button alone, so that pair is tried from both starting states.
    for (const Case& c : std::vector<Case>{{"Failed", "Failed", true, false},
                                           {"Failed", "Loaded", false, true},
                                           {"Failed", "called", true, false},
                                           {"Loaded", "Failed", false, true},
                                           {"Loaded", "called", false, true},
                                           {"called", "Failed", true, true},
                                           {"called", "Failed", false, false}}) {
        // Where a change is expected the button starts in the opposite state, so a trigger that
        // does nothing fails the case.
        button->interactable = c.before;
        adAvailable::VeldtRewardLoaded = c.veldt;
        adAvailable::AdmobRewardLoaded = c.admob;
        world.Step(1);
        EXPECT_EQ(button->interactable, c.after) << c.veldt << " / " << c.admob;
    }
}

TEST_F(AdsTest, TheReloadTimerRetriesFailedLoadsEveryFiveSecondsOnceReachable) {
    auto& ads = Service({.admob = false, .veldt = true});
    Configure(ads);
    // The loop below recognises a retry by the status leaving "Failed", so that has to be the
    // starting point.
    ASSERT_EQ(adAvailable::AdmobRewardLoaded, "Failed");
    auto* o = engine::Scene::Active().CreateObject("Timer");
    auto* timer = o->AddComponent<game::LoadRewarded>();
    EXPECT_EQ(timer->interval, 10.f);
    // Without a network at start the timer never asks.
    world.Run(6.0, kDt);
    // Veldt Ads does hold a video, but the status only learns of it when a retry asks.
    EXPECT_EQ(adAvailable::VeldtRewardLoaded, "Failed");

    // From here on the timer may ask; the elapsed time is measured from this moment.
    AdsSequence::Internet_Available = true;
    std::vector<double> retries;
    std::string last = adAvailable::AdmobRewardLoaded;
    const double from = engine::Time::unscaledTime;
    // Eleven seconds at 60 frames a second has room for a first retry within 5.1 seconds and a
    // second one five seconds later.
    for (int f = 0; f < 11 * 60; ++f) {
        world.Step(1);
        // A retry makes AdMob "called", and its failed load "Failed" again a frame later.
        if (adAvailable::AdmobRewardLoaded == "called" && last != "called")
            retries.push_back(engine::Time::unscaledTime - from);
        // Remembering the previous status counts each change to "called" once, even if it lasts
        // several frames.
        last = adAvailable::AdmobRewardLoaded;
    }
    ASSERT_GE(retries.size(), 2u);
    EXPECT_LT(retries[0], 5.1);
    // The tolerance of 0.05 seconds is three frames at 60 per second.
    EXPECT_NEAR(retries[1] - retries[0], 5.0, 0.05);
    // Veldt Ads had a video all along: the first retry found it.
    EXPECT_EQ(adAvailable::VeldtRewardLoaded, "Loaded");
}

// The panel starts inactive, so loading it shows no banner and the test decides when it opens. The
// kind is handed over as BanerArgue.
nlohmann::json Panel(int kind) {
    return {{"name", "Panel"},
            {"active", false},
            {"components", {{{"type", "ShowNativeBanner"}, {"BanerArgue", kind}}}}};
}

TEST_F(AdsTest, ABannerPanelShowsOneBannerWhileOpenAndRemovesItWhenItCloses) {
    auto& ads = Service({});
    Configure(ads);
    // The service comes from the scene loaded before and stays usable after this load.
    world.Load({{"objects", {Panel(1)}}});
    auto* panel = world.Find("Panel");
    // Repeated opening and closing would expose a banner left behind, as the count would then grow
    // past one.
    for (int i = 0; i < 3; ++i) {
        panel->SetActive(true);
        world.Step(2);
        EXPECT_EQ(engine::ads::AdBanner::Count(), 1);
        panel->SetActive(false);
        world.Step(1);
        EXPECT_EQ(engine::ads::AdBanner::Count(), 0);
    }
    // The two kinds asked one after the other: the newer replaces the older.
    ads.ShowBannerAds(1);
    // Asked for in the same frame as the other kind, before any step, so the replacement must also
    // work on a banner that was only just requested.
    ads.ShowBannerAds(0);
    world.Step(2);
    EXPECT_EQ(engine::ads::AdBanner::Count(), 1);
    EXPECT_EQ(ads.admobBanner->bannerViewloading, nullptr);
    ads.NativeDestroy();
    world.Step(1);
    EXPECT_EQ(engine::ads::AdBanner::Count(), 0);
}

TEST_F(AdsTest, AVideoButtonWhosePanelOpenedThreeTimesAsksOncePerClick) {
    // A 0.2 second video lets the half-second run below reach the end.
    auto& ads = Service({.admob = true, .veldt = false}, 0.2f);
    Configure(ads);
    ads.InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, 3);
    VideoButton({{"type", "Rewarded_ad"}, {"argu", 3}});
    auto* video = world.Find("UI/Video");
    // Each reactivation is a chance to add the click listener again without removing the old one.
    for (int i = 0; i < 3; ++i) {
        video->SetActive(false);
        world.Step(1);
        video->SetActive(true);
        world.Step(1);
    }
    int paid = 0;
    auto sub = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++paid; });
    // Checked before the click, so a duplicate listener is reported directly and not only through
    // its extra ads or payments.
    ASSERT_EQ(world.Get<engine::Button>("UI/Video")->onClick.listenerCount(), 1u);
    world.Get<engine::Button>("UI/Video")->Click();
    EXPECT_EQ(Shows("AdMob"), 1);
    world.Run(0.5, kDt);
    EXPECT_EQ(paid, 1);
}

TEST_F(AdsTest, TheFixtureLevelPassesOverTheFailingNetworkAndPaysCoinsForAWatchedVideo) {
    world.LoadScene("tests/AdsFixture");
    // The level needs this time before its button becomes interactable; clicking sooner would not
    // test the video.
    world.Run(5.5, kDt);
    auto* button = world.Get<engine::Button>("UI/WatchVideo");
    ASSERT_TRUE(button->interactable);
    engine::ScriptedInput::Click("UI/WatchVideo", static_cast<float>(engine::Time::unscaledTime));
    world.Step(2);
    // Asserting that an ad is up separates a click that did nothing from a reward that was not
    // paid.
    ASSERT_NE(engine::ads::AdOverlay::Current(), nullptr);
    EXPECT_EQ(Shows("AdMob"), 0);
    EXPECT_EQ(Shows("Veldt Ads"), 1);
    // Long enough for the fixture's video to finish and the coins to be stored and displayed.
    world.Run(8.5, kDt);
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 1000);
    EXPECT_EQ(world.Get<engine::Text>("UI/Coins")->text, "Coins: 1000");
}

TEST_F(AdsTest, AVideoThatEndsAfterItsLevelWasLeftReachesOnlyWhatStillExists) {
    world.LoadScene("tests/AdsFixture");
    world.Run(5.5, kDt);
    engine::ScriptedInput::Click("UI/WatchVideo", static_cast<float>(engine::Time::unscaledTime));
    world.Step(2);
    ASSERT_NE(engine::ads::AdOverlay::Current(), nullptr);
    // Replaces the level while the video is still playing, so its completion arrives after the
    // subscriber from the old level is gone.
    world.LoadScene("tests/QuestFixture");
    world.Step(1);
    // The service and the ad on screen survive the load; the old level's coin payer does not.
    ASSERT_NE(AdsSequence::instance.get(), nullptr);
    ASSERT_NE(engine::ads::AdOverlay::Current(), nullptr);
    world.Run(9.0, kDt);
    EXPECT_EQ(engine::ads::AdOverlay::Current(), nullptr);
    // The same video pays 1000 coins when the level stays loaded, so zero shows that the departed
    // payer was not reached.
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 0);
}

}  // namespace
