// A newcomer without a mouse: from a fresh data folder, a name typed and then only one key
// pressed over and over leads through the name, the language, the selection screen, the
// tutorial and the first quest's instructions into play, where the forward key walks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/store/SaveSlots.h"
#include "platform/store/SavedProgress.h"
#include "support/World.h"

namespace {

// One run of the test: a name for the failure trace and the two script commands, stored without a
// time because the loop below puts the time in front of each.
struct Case {
    const char* name;
    const char* down;  // the script's press and release of the one key
    const char* up;
};

TEST(FirstStart, OneKeyPressedOverAndOverReachesTheFirstQuest) {
    const std::vector<Case> cases = {
        {"Return on the keyboard", "key Return down", "key Return up"},
        {"A on a game controller", "pad a down", "pad a up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so the name and progress saved by one run cannot make the
        // next one pass.
        const std::filesystem::path dir = wktest::MakeTempDir("wildkin-firststart");
        std::ostringstream script;
        script << "1 type \"Shadow\"\n";
        // A press every 1.5 s, each released 0.1 s later: 2.0, 3.5 and so on up to 26.0, which
        // makes 17 presses, as 27.5 is past the limit.
        for (double t = 2.0; t < 27.0; t += 1.5)
            script << t << " " << c.down << "\n" << t + 0.1 << " " << c.up << "\n";
        // The hold lasts from 30 to 33 s, after the last release at 26.1 s and before the run ends
        // at 34 s.
        script << "30 hold Vertical 1 for 3\n";  // what the forward key does
        const std::string file = (dir / "play.txt").string();
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before AppMain is given its path.
        std::ofstream(file) << script.str();

        std::vector<std::string> args = {
            "--headless",
            "--seed",
            "1",
            "--fps",
            "30",
            "--data-dir",
            (dir / "data").string(),
            "--log-level",
            "error",
            "--seconds",
            "34",
            "--input",
            file,
            "--trace-every",
            "15",
            "--trace",
            "Transform@Player.position,Object@UI/GameBtns.active,Object@UI/InstructionPanel.active"};
        std::ostringstream out, err;
        ASSERT_EQ(wildkin::AppMain(args, out, err), 0) << err.str();

        std::vector<nlohmann::json> lines;
        std::istringstream in(out.str());
        // Only lines that open with a brace are parsed, so other output is skipped.
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] == '{') lines.push_back(nlohmann::json::parse(l));
        // Finds the first trace line at or after the given time, or the last line if the trace
        // ends earlier.
        auto at = [&](double time) -> const nlohmann::json& {
            for (const auto& l : lines)
                if (l["time"].get<double>() >= time) return l;
            return lines.back();
        };
        // 29.5 s lies between the last key press and the hold, so this is the standing position.
        const nlohmann::json& before = at(29.5);
        const nlohmann::json& after = lines.back();
        // Checked first because get<bool>() throws on a value that is not a boolean.
        ASSERT_TRUE(before["Object@UI/GameBtns.active"].is_boolean())
            << "not in the level: " << before.dump();
        EXPECT_TRUE(before["Object@UI/GameBtns.active"].get<bool>()) << "the quest did not start";
        EXPECT_FALSE(before["Object@UI/InstructionPanel.active"].get<bool>())
            << "the instructions are still up";
        const auto& p0 = before["Transform@Player.position"];
        const auto& p1 = after["Transform@Player.position"];
        // Distance over x and z only, so a change in height does not count as walking.
        const double walked =
            std::hypot(p1[0].get<double>() - p0[0].get<double>(), p1[2].get<double>() - p0[2].get<double>());
        EXPECT_GT(walked, 3.0) << "the forward key did not walk";

        ASSERT_TRUE(engine::SavedProgress::Open(engine::SaveSlots::Folder(dir / "data", 1)));
        EXPECT_EQ(engine::SavedProgress::GetString("PlayerName"), "Shadow");
        EXPECT_EQ(engine::SavedProgress::GetInt("Tutorial"), 1);
        engine::SavedProgress::Close();
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
