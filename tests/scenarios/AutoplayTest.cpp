// The bot plays the real content headless, from a fresh data folder, and the saved progress
// shows what it did. The long runs over the whole chain and several seeds are `make autoplay`.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/core/Paths.h"
#include "platform/store/SaveSlots.h"
#include "platform/store/SavedProgress.h"
#include "support/World.h"

namespace {

struct Case {
    const char* name;
    const char* scene;                 // "" : the main menu
    std::map<std::string, int> store;  // saved keys before the run
    const char* seconds;
    int currentQuest;                      // "CurrentQuest" afterwards, at least
    std::vector<std::string> earned = {};  // keys that are at least 1 afterwards
};

TEST(Autoplay, PlaysQuestsHuntingCaringAndRacingThroughTheInputService) {
    const std::vector<Case> cases = {
        // Tutorial, instructions, three deer from the main menu.
        {"first quest from the main menu",
         "",
         {},
         "400",
         1,
         {"FieldGuide_Leopard_Seen", "FieldGuide_Deer_Seen", "FieldGuide_Deer_Hunted",
          "Achievement_FirstHunt", "Achievement_HuntDeer", "Achievement_FirstQuest"}},
        // The kid care screen: the guide, bones dragged to the kid.
        {"care quest", "tests/CareFixture", {{"Tutorial", 1}, {"CurrentQuest", 5}, {"Level", 10}}, "300", 6},
        // The world's first race (to the finish line before the rivals) and the care quest after it.
        {"race and care in the world",
         "GamePlay",
         {{"Tutorial", 1}, {"CurrentQuest", 4}, {"Level", 5}},
         "150",
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dir = wktest::MakeTempDir("wildkin-autoplay");
        if (!c.store.empty()) {
            ASSERT_TRUE(engine::SavedProgress::Open(dir));
            for (const auto& [key, value] : c.store) engine::SavedProgress::SetInt(key, value);
            engine::SavedProgress::CommitFrame();
            engine::SavedProgress::Close();
        }
        std::vector<std::string> args = {"--headless",  "--autoplay", "--seed",     "1",
                                         "--fps",       "30",         "--data-dir", dir.string(),
                                         "--log-level", "error",      "--seconds",  c.seconds};
        if (*c.scene) args.insert(args.end(), {"--scene", c.scene});
        std::ostringstream out, err;
        wildkin::AppMain(args, out, err);
        SCOPED_TRACE(out.str() + err.str());

        ASSERT_TRUE(engine::SavedProgress::Open(engine::SaveSlots::Folder(dir, 1)));
        EXPECT_GE(engine::SavedProgress::GetInt("CurrentQuest"), c.currentQuest);
        EXPECT_GT(engine::SavedProgress::GetCoins(), 0);
        EXPECT_EQ(engine::SavedProgress::GetInt("Tutorial"), 1);
        for (const std::string& key : c.earned) EXPECT_GE(engine::SavedProgress::GetInt(key), 1) << key;
        engine::SavedProgress::Close();
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
