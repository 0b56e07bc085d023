/*
 * Exercises an ad network from its settings to the events a game hears. Fixture tests configure
 * one network, create units on it, and step the world far enough for load delays, video lengths
 * and retries to pass. Load answers start on the network's thread and the helper listener posts
 * them to the frame thread, so a test has to step the world before it looks at what was heard.
 * Show tests first load a unit, then follow the overlay or banner through input capture, closing
 * and the reported events.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/services/Dispatcher.h"
#include "platform/services/ads/AdNetwork.h"
#include "platform/services/ads/AdOverlay.h"
#include "support/World.h"

namespace {

using engine::ads::AdEvent;
using engine::ads::AdEventType;
using engine::ads::AdFormat;
using engine::ads::AdNetwork;

constexpr double kDt = 1.0 / 60.0;

// Works on its own copy and sets the name last, so the network is found under the name the tests
// ask for.
nlohmann::json OneNetwork(nlohmann::json settings) {
    settings["name"] = "House";
    return {{"networks", nlohmann::json::array({settings})}};
}

// Records the events a unit reports, as they arrive on the frame thread.
struct Heard {
    std::vector<AdEventType> types;
    std::vector<std::string> messages;
    std::vector<bool> onNetworkThread;
    std::vector<long> frames;
};

// The run number is taken when the listener is made, so an event that comes after an engine reset
// is posted under the old run. The thread is checked before posting, because inside the posted
// call it would be the frame thread each time. The record is held by reference and must outlive
// the calls still waiting.
engine::ads::AdListener ToFrameThread(Heard& heard) {
    return [&heard, run = engine::Engine::RunNumber()](const AdEvent& e) {
        const bool networkThread = !engine::Dispatcher::IsFrameThread();
        engine::Dispatcher::Post(run, [&heard, e, networkThread] {
            heard.types.push_back(e.type);
            heard.messages.push_back(e.message);
            heard.onNetworkThread.push_back(networkThread);
            heard.frames.push_back(engine::Time::frameCount);
        });
    };
}

class AdNetworkTest : public ::testing::Test {
  protected:
    void Configure(nlohmann::json settings) {
        std::string error;
        ASSERT_TRUE(engine::ads::ConfigureNetworks(OneNetwork(std::move(settings)), &error)) << error;
    }
    wktest::World world;
};

TEST(AdNetworkSettings, BadSettingsAreRefusedWithWhereAndChangeNothing) {
    struct Case {
        nlohmann::json doc;
        std::string error;
    };
    // Each document breaks one rule, and the text beside it must appear in the error: a value out
    // of range, a wrong type, an unknown key, a missing or repeated name.
    const std::vector<Case> cases = {
        {{{"networks", {{{"name", "A"}, {"fillRate", 1.5}}}}}, "networks.0.fillRate"},
        {{{"networks", {{{"name", "A"}, {"loadDelay", -1}}}}}, "networks.0.loadDelay"},
        {{{"networks", {{{"name", "A"}, {"videoLength", "long"}}}}}, "expected a number"},
        {{{"networks", {{{"name", "A"}, {"closableEarly", 1}}}}}, "expected true or false"},
        {{{"networks", {{{"name", "A"}, {"fill", 1}}}}}, "networks.0.fill: unknown setting"},
        {{{"networks", {{{"fillRate", 1}}}}}, "networks.0.name"},
        {{{"networks", {{{"name", "A"}}, {{"name", "A"}}}}}, "\"A\" twice"},
        {{{"networks", {{{"name", "A"}, {"testUnits", {{"video", "x"}}}}}}}, "testUnits.video"},
        {{{"network", nlohmann::json::array()}}, "expected {\"networks\""},
    };
    for (const auto& c : cases) {
        // Starts with one entry, so a refused document that cleared the list or added to it would
        // show in the size.
        std::vector<engine::ads::NetworkSettings> out{{}};
        std::string error;
        EXPECT_FALSE(engine::ads::ParseNetworkSettings(c.doc, out, &error)) << c.doc.dump();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(out.size(), 1u);
    }
}

TEST(AdNetworkSettings, TheGamesSettingsFilesLoad) {
    for (const char* name : {"networks", "networks-fixture"}) {
        nlohmann::json doc;
        std::string error;
        std::vector<engine::ads::NetworkSettings> out;
        ASSERT_TRUE(engine::content::ReadJsonFile(std::string(WILDKIN_CONTENT_DIR) + "/ads/" + name + ".json",
                                                  doc, &error))
            << error;
        EXPECT_TRUE(engine::ads::ParseNetworkSettings(doc, out, &error)) << name << ": " << error;
    }
}

TEST(AdNetworkIds, MaskedIdsNeverShowTheWholeIdentifier) {
    // The mask keeps the length and leaves the last four characters of a long id. A five-character
    // id is hidden whole, since four of its five characters would give nearly all of it away.
    EXPECT_EQ(engine::ads::MaskId("ca-app-pub-1234567890/9876543210"), "****************************3210");
    EXPECT_EQ(engine::ads::MaskId("short"), "*****");
    EXPECT_EQ(engine::ads::MaskId(""), "");
}

TEST_F(AdNetworkTest, ALoadAnswersAfterItsDelayOnTheNetworksThreadAndIsHeardOnTheFrameThread) {
    Configure({{"fillRate", 1}, {"loadDelay", 0.5}});
    Heard heard;
    auto unit = AdNetwork::Get("House").CreateUnit(AdFormat::Rewarded, "unit-1", ToFrameThread(heard));
    world.Step(1);
    unit->Load();
    // 0.45 s is short of the 0.5 s delay; the 0.1 s run below brings the total to 0.55 s and past
    // it.
    world.Run(0.45, kDt);
    EXPECT_TRUE(heard.types.empty());
    EXPECT_FALSE(unit->IsLoaded());
    world.Run(0.1, kDt);
    ASSERT_EQ(heard.types, std::vector<AdEventType>{AdEventType::Loaded});
    EXPECT_TRUE(heard.onNetworkThread[0]);
    EXPECT_TRUE(unit->IsLoaded());
}

TEST_F(AdNetworkTest, WithoutFillALoadFailsAndAnEmptyUnitIdNeverLoads) {
    Configure({{"fillRate", 0}, {"loadDelay", 0}});
    Heard heard, empty;
    auto unit = AdNetwork::Get("House").CreateUnit(AdFormat::Interstitial, "unit-1", ToFrameThread(heard));
    unit->Load();
    world.Step(2);
    ASSERT_EQ(heard.types, std::vector<AdEventType>{AdEventType::FailedToLoad});
    EXPECT_EQ(heard.messages[0], "No fill");
    EXPECT_FALSE(unit->Show());

    // The network now fills loads, so the empty id is the one thing left that can make this load
    // fail.
    Configure({{"fillRate", 1}, {"loadDelay", 0}});
    auto noId = AdNetwork::Get("House").CreateUnit(AdFormat::Interstitial, "", ToFrameThread(empty));
    noId->Load();
    world.Step(2);
    ASSERT_EQ(empty.types, std::vector<AdEventType>{AdEventType::FailedToLoad});
    EXPECT_EQ(empty.messages[0], "Invalid ad unit id");
}

TEST_F(AdNetworkTest, AFillRatePerFormatLetsOneFormatFailWhileAnotherServes) {
    // An object in place of the number sets the rate per format. Banner is not named in it, and
    // its load is still expected to fill.
    Configure({{"fillRate", {{"rewarded", 0}}}, {"loadDelay", 0}});
    Heard video, banner;
    auto rewarded = AdNetwork::Get("House").CreateUnit(AdFormat::Rewarded, "r", ToFrameThread(video));
    auto strip = AdNetwork::Get("House").CreateUnit(AdFormat::Banner, "b", ToFrameThread(banner));
    rewarded->Load();
    strip->Load();
    world.Step(2);
    EXPECT_EQ(video.types, std::vector<AdEventType>{AdEventType::FailedToLoad});
    EXPECT_EQ(banner.types, std::vector<AdEventType>{AdEventType::Loaded});
    std::vector<engine::ads::NetworkSettings> out;
    std::string error;
    EXPECT_FALSE(engine::ads::ParseNetworkSettings(OneNetwork({{"fillRate", {{"video", 1}}}}), out, &error));
    EXPECT_NE(error.find("fillRate.video"), std::string::npos) << error;
}

TEST_F(AdNetworkTest, ASelfReloadingUnitRetriesAFailedLoadAndLoadsTheNextAfterAShow) {
    Configure({{"fillRate", 0}, {"loadDelay", 1}, {"videoLength", 0.5}});
    Heard heard;
    auto unit = AdNetwork::Get("House").CreateUnit(AdFormat::Rewarded, "zone", ToFrameThread(heard));
    unit->SetAutoReload(true);
    unit->Load();
    world.Run(1.1, kDt);
    ASSERT_EQ(heard.types, std::vector<AdEventType>{AdEventType::FailedToLoad});
    // The unit was made under the old settings, so the retry must pick up the new fill rate. The
    // failure came about 1 s in and 1.1 s have run; 4.8 s more make 5.9 s, just short of the
    // answer at about 6 s, and the next 0.3 s pass it.
    Configure({{"fillRate", 1}, {"loadDelay", 1}, {"videoLength", 0.5}});
    world.Run(4.8, kDt);  // the retry answers 5 s after the failure
    EXPECT_FALSE(unit->IsLoaded());
    world.Run(0.3, kDt);
    EXPECT_TRUE(unit->IsLoaded());
    ASSERT_TRUE(unit->Show());
    // 0.6 s covers the 0.5 s video but not the 1 s load after it; the next 1 s does.
    world.Run(0.6, kDt);
    EXPECT_FALSE(unit->IsLoaded());
    world.Run(1.0, kDt);
    EXPECT_TRUE(unit->IsLoaded());
}

// Raises loads from inside a frame; what it hears is kept only while the probe lives.
struct AdProbe : engine::Behaviour {
    // Static, so the count can still be read after the probe is destroyed.
    static inline int reached = 0;
    int loadsPerFrame = 0;
    std::vector<std::shared_ptr<engine::ads::AdUnit>> units;
    std::vector<int> heard;
    void Update() override {
        for (int i = 0; i < loadsPerFrame; ++i) {
            engine::Ref<AdProbe> self(this);
            // Taken before the unit is added, so it is the unit's index and also its place in the
            // order of loads.
            const int n = static_cast<int>(units.size());
            const auto run = engine::Engine::RunNumber();
            auto unit = AdNetwork::Get("House").CreateUnit(AdFormat::Interstitial, "u",
                                                           [self, n, run](const AdEvent&) {
                                                               engine::Dispatcher::Post(run, [self, n] {
                                                                   // Checked when the posted call runs, not when the
                                                                   // event is raised, because the object may be
                                                                   // destroyed in between.
                                                                   if (auto* p = self.get()) {
                                                                       p->heard.push_back(n);
                                                                       ++reached;
                                                                   }
                                                               });
                                                           });
            unit->Load();
            units.push_back(unit);
        }
    }
    static void Reflect(engine::TypeInfo<AdProbe>&) {}
};
ENGINE_COMPONENT(AdProbe);

TEST_F(AdNetworkTest, EventsRaisedWhileTheFrameRunsArriveInOrderOnTheFrameThreadAndSkipDestroyedObjects) {
    Configure({{"fillRate", 1}, {"loadDelay", 0}});
    auto* o = engine::Scene::Active().CreateObject("Probe");
    auto* probe = o->AddComponent<AdProbe>();
    probe->loadsPerFrame = 20;
    world.Step(3);
    // Three frames of 20 loads make 60. The extra frame raises none and gives the last answers
    // time to arrive.
    probe->loadsPerFrame = 0;
    world.Step(1);
    ASSERT_EQ(probe->heard.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(probe->heard[static_cast<std::size_t>(i)], i);

    // Events due after the probe's object is gone reach nothing of it.
    Configure({{"fillRate", 1}, {"loadDelay", 0.2}});
    probe->loadsPerFrame = 5;
    world.Step(1);
    probe->loadsPerFrame = 0;
    // Holds the units beyond the probe's own list, so their loads can still answer after it is
    // gone and the silence below is not just the units going away with it.
    std::vector<std::shared_ptr<engine::ads::AdUnit>> keep = probe->units;
    const int before = AdProbe::reached;
    engine::Destroy(o);
    world.Run(0.5, kDt);
    EXPECT_EQ(AdProbe::reached, before);
    EXPECT_EQ(engine::Dispatcher::Pending(), 0u);
}

TEST_F(AdNetworkTest, AnEngineResetDropsWhatTheNetworkHadNotYetSaid) {
    Configure({{"fillRate", 1}, {"loadDelay", 0.3}});
    Heard heard;
    auto unit = AdNetwork::Get("House").CreateUnit(AdFormat::Rewarded, "u", ToFrameThread(heard));
    unit->Load();
    engine::Engine::Reset();
    // Configured again so the network could fill a load in the new run; the silence that follows
    // then comes from the unit belonging to the old one.
    Configure({{"fillRate", 1}, {"loadDelay", 0.3}});
    world.Run(1.0, kDt);
    EXPECT_TRUE(heard.types.empty());
    EXPECT_FALSE(unit->IsLoaded());
    unit->Load();  // a unit of an earlier run stays dead
    world.Run(1.0, kDt);
    EXPECT_TRUE(heard.types.empty());
}

class AdShowTest : public AdNetworkTest {
  protected:
    // Returns a unit with an ad ready, overriding whatever fill rate and delay the caller passed.
    // The record is emptied after the Loaded event, so tests compare just the events of the show.
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    std::shared_ptr<engine::ads::AdUnit> LoadedUnit(AdFormat format, nlohmann::json settings) {
        settings["fillRate"] = 1;
        settings["loadDelay"] = 0;
        Configure(settings);
        auto unit = AdNetwork::Get("House").CreateUnit(format, "u", ToFrameThread(heard));
        unit->Load();
        world.Step(2);
        EXPECT_TRUE(unit->IsLoaded());
        heard = {};
        return unit;
    }
    Heard heard;
};

TEST_F(AdShowTest, ARewardedVideoWatchedToTheEndRewardsThenCloses) {
    auto unit = LoadedUnit(AdFormat::Rewarded, {{"videoLength", 2}, {"closableEarly", false}});
    ASSERT_TRUE(unit->Show());
    EXPECT_FALSE(unit->IsLoaded());
    world.Step(1);
    ASSERT_NE(engine::ads::AdOverlay::Current(), nullptr);
    EXPECT_TRUE(engine::Input::captured());
    EXPECT_FALSE(world.Find("Ads/Close")->activeSelf());
    // The game's time scale does not hold the video up.
    engine::Time::timeScale = 0.f;
    // The video is 2 s long: one step and 1.9 s leave it just short of its end, and 0.2 s more
    // pass it.
    world.Run(1.9, kDt);
    EXPECT_EQ(heard.types, std::vector<AdEventType>{AdEventType::Opened});
    world.Run(0.2, kDt);
    EXPECT_EQ(heard.types,
              (std::vector<AdEventType>{AdEventType::Opened, AdEventType::Rewarded, AdEventType::Closed}));
    EXPECT_EQ(engine::ads::AdOverlay::Current(), nullptr);
    EXPECT_FALSE(engine::Input::captured());
    EXPECT_EQ(AdNetwork::Get("House").shows(), 1);
}

TEST_F(AdShowTest, ClosingEarlyClosesWithoutRewardAndOnlyOnceTheCloseButtonIsUp) {
    auto unit =
        LoadedUnit(AdFormat::Rewarded, {{"videoLength", 10}, {"closableEarly", true}, {"closeDelay", 1}});
    ASSERT_TRUE(unit->Show());
    engine::ScriptedInput::Click("Ads/Close", 0.f);  // not up yet: nothing happens
    world.Run(0.5, kDt);
    ASSERT_NE(engine::ads::AdOverlay::Current(), nullptr);
    // 0.5 s and 0.6 s make 1.1 s, past the 1 s close delay, so the button is up long before the 10
    // s video ends.
    world.Run(0.6, kDt);
    EXPECT_TRUE(world.Find("Ads/Close")->activeSelf());
    engine::ScriptedInput::Click("Ads/Close", static_cast<float>(engine::Time::unscaledTime));
    world.Step(2);
    EXPECT_EQ(engine::ads::AdOverlay::Current(), nullptr);
    EXPECT_EQ(heard.types, (std::vector<AdEventType>{AdEventType::Opened, AdEventType::Closed}));
}

TEST_F(AdShowTest, UnderTheOverlayTheGameReadsNoInput) {
    auto unit = LoadedUnit(AdFormat::Interstitial, {{"videoLength", 1}});
    engine::Input::PressKey(engine::Input::kScriptSource, engine::KeyCode::A);
    engine::Cursor::lockState = engine::CursorLockMode::Locked;
    engine::Cursor::visible = false;
    world.Step(1);
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::A));
    ASSERT_TRUE(unit->Show());
    world.Step(1);
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::A));
    EXPECT_FALSE(engine::Input::anyKey());
    // The pointer is free to reach the close button, and locked again afterwards.
    EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::None);
    EXPECT_TRUE(engine::Cursor::visible);
    world.Run(1.1, kDt);
    // The key was never released, so once the overlay closes it reads as held again without a new
    // press.
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::A));
    EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Cursor::visible);
}

TEST_F(AdShowTest, AFailedShowUsesTheAdUpAndOneAdAtATime) {
    auto failing = LoadedUnit(AdFormat::Interstitial, {{"failureRate", 1}});
    EXPECT_FALSE(failing->Show());
    EXPECT_FALSE(failing->IsLoaded());
    world.Step(1);
    EXPECT_EQ(heard.types, std::vector<AdEventType>{AdEventType::FailedToShow});
    EXPECT_EQ(engine::ads::AdOverlay::Current(), nullptr);

    // These settings carry no failure rate, so this show can succeed and hold the screen for 5 s,
    // which leaves the second unit to be refused.
    auto first = LoadedUnit(AdFormat::Interstitial, {{"videoLength", 5}});
    Heard second;
    auto other = AdNetwork::Get("House").CreateUnit(AdFormat::Interstitial, "v", ToFrameThread(second));
    other->Load();
    world.Step(2);
    ASSERT_TRUE(first->Show());
    EXPECT_FALSE(other->Show());
    EXPECT_TRUE(other->IsLoaded());  // still there for later
}

TEST_F(AdShowTest, ABannerIsAStripAtTheEdgeUntilHiddenOrDestroyed) {
    // The empty braces make a null JSON value, which becomes an object when the helper writes its
    // first key.
    auto unit = LoadedUnit(AdFormat::Banner, {});
    unit->banner.position = engine::ads::BannerPosition::Top;
    ASSERT_TRUE(unit->Show());
    ASSERT_TRUE(unit->Show());  // already up: still one
    world.Step(1);
    EXPECT_EQ(engine::ads::AdBanner::Count(), 1);
    EXPECT_FALSE(engine::Input::captured());
    unit->Hide();
    world.Step(1);
    EXPECT_EQ(engine::ads::AdBanner::Count(), 0);
    // Hiding does not use the ad up: the unit shows again without another load.
    ASSERT_TRUE(unit->Show());
    world.Step(1);
    EXPECT_EQ(engine::ads::AdBanner::Count(), 1);
    unit->Destroy();
    world.Step(1);
    EXPECT_EQ(engine::ads::AdBanner::Count(), 0);
}

}  // namespace
