/*
 * Checks that analytics events reach a log file as one JSON object per line, and that a game start
 * is reported once per engine start. Tests load a scene with the component, pump until its service
 * check has settled, send level events through the shared f_base and read the file back. Writing
 * is not immediate, so each expectation on the file follows a wait with a time limit.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analytics/FbAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/services/Analytics.h"
#include "support/LoopbackServer.h"
#include "support/World.h"

namespace {

using game::FbAnalytics;

// Reads the whole file afresh on each call, so it can be polled while events arrive. A missing
// file gives an empty list. Parsing does not throw: a bad line fails the test with its text and is
// still counted.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        out.push_back(j);
    }
    return out;
}

const nlohmann::json kScene = {
    {"objects", {{{"name", "Analytics"}, {"components", {{{"type", "FbAnalytics"}}}}}}}};

TEST(FbAnalyticsTest, GameStartThenLevelEventsAsJsonLines) {
    wktest::World world;
    ASSERT_TRUE(world.Load(kScene));
    const auto log = world.dataDir() / engine::Analytics::kLogFile;
    // The wait ends when the start event is in the file, which fixes it as the first line before
    // any level event is sent.
    wktest::PumpUntil([&] { return std::filesystem::exists(log) && !Lines(log).empty(); }, 5.0);
    auto* fb = FbAnalytics::f_base.get();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->dependencyStatus, "available");
    fb->LogLevelSuccess("Level: 5", 250);
    // The quotes, the line break and a byte that is not valid UTF-8 must all be handled by the
    // writer. An unescaped line break would split the event and spoil the count of three.
    fb->LogLevelFail(std::string("Level: 4 \"quoted\"\n\xff"), 0);
    wktest::PumpUntil([&] { return Lines(log).size() >= 3; }, 5.0);
    const auto lines = Lines(log);
    // An assertion, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "game_start");
    EXPECT_EQ(lines[1]["event"], "level_success");
    EXPECT_EQ(lines[1]["params"]["level_name"], "Level: 5");
    EXPECT_EQ(lines[1]["params"]["Score"], 250);
    EXPECT_EQ(lines[2]["event"], "level_fail");
    EXPECT_TRUE(lines[2]["time"].is_string());
}

// The menu, a level and the level's reload each carry the component: the start is reported
// once, the level events from whichever level runs; a new start of the game reports again.
TEST(FbAnalyticsTest, GameStartOncePerStartWhateverScenesLoad) {
    wktest::World world;
    const auto log = world.dataDir() / engine::Analytics::kLogFile;
    auto events = [&](const std::string& name) {
        int n = 0;
        for (const auto& l : Lines(log)) n += l["event"] == name ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    wktest::PumpUntil([&] { return std::filesystem::exists(log) && events("game_start") == 1; }, 5.0);
    // The same level loads twice, standing for a first visit and a reload.
    for (int load = 0; load < 2; ++load) {
        engine::SceneManager::LoadScene("tests/QuestFixture");
        world.Step();
        // The pointer is tested first because the load replaces the component and may leave none
        // for a moment.
        wktest::PumpUntil(
            [] { return FbAnalytics::f_base.get() && FbAnalytics::f_base->dependencyStatus == "available"; },
            5.0);
        auto* fb = FbAnalytics::f_base.get();
        ASSERT_NE(fb, nullptr);
        EXPECT_EQ(fb->dependencyStatus, "available");
        fb->LogLevelSuccess("Level: " + std::to_string(load + 1), 10);
    }
    wktest::PumpUntil([&] { return events("level_success") == 2; }, 5.0);
    // Counted only after both level events have arrived, which gives a repeated start report time
    // to show up.
    EXPECT_EQ(events("game_start"), 1);
    EXPECT_EQ(events("level_success"), 2);

    // The log file outlives the reset, so the new start brings the total to 2 rather than back to
    // 1.
    engine::Engine::Reset();
    ASSERT_TRUE(world.Load(kScene));
    wktest::PumpUntil([&] { return events("game_start") == 2; }, 5.0);
    EXPECT_EQ(events("game_start"), 2);
}

TEST(FbAnalyticsTest, UnavailableServiceSendsNoGameStart) {
    wktest::World world;
    // A data folder that cannot be made: a file stands where it should be.
    const auto blocked = world.dataDir() / "blocked";
    std::ofstream(blocked) << "x";
    // No folder can be created beneath a regular file, so this path fails even for a privileged
    // user.
    engine::Paths::SetDataDir(blocked / "wildkin");
    ASSERT_TRUE(world.Load(kScene));
    world.Step(1);
    auto* fb = FbAnalytics::f_base.get();
    ASSERT_NE(fb, nullptr);
    // Plain "unavailable" is the state before the check has finished; the final status adds a
    // colon and a reason.
    wktest::PumpUntil([&] { return fb->dependencyStatus != "unavailable"; }, 5.0);
    EXPECT_NE(fb->dependencyStatus.find("unavailable:"), std::string::npos) << fb->dependencyStatus;
    fb->LogLevelFail("Level: 4", 10);  // still sent; the sink says why it could not keep it
    // The condition is never true, so this simply pumps for 0.2 seconds and gives a stray write
    // time to appear.
    wktest::PumpUntil([] { return false; }, 0.2);
    // Puts the world's own folder back before the final check.
    engine::Paths::SetDataDir(world.dataDir());
    EXPECT_FALSE(std::filesystem::exists(world.dataDir() / engine::Analytics::kLogFile));
}

}  // namespace
