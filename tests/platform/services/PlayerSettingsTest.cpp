/*
 * Checks that player settings take effect, survive a restart and cope with damaged files. A test
 * changes the values in PlayerSettings::Current, lets Apply hand them to audio, screen, input,
 * text and quality, and uses Save and Load to pass them through a file. Damage is tried at two
 * levels: a bad value inside a readable file costs only that setting, while a file that cannot be
 * read as a whole is moved aside and replaced by defaults. Settings are shared state, so the order
 * of Load, Apply, Save and Engine::Reset matters throughout.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <tuple>

#include "platform/audio/AudioListener.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/Quality.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "support/Child.h"
#include "support/World.h"

using engine::PlayerSettings;

namespace {
// Gives an empty list for an unknown action, so a misspelt name fails the comparison instead of
// stopping the test.
std::vector<std::string> InputsOf(const std::string& action) {
    for (const auto& a : PlayerSettings::Actions())
        if (a.name == action) return a.inputs;
    return {};
}
// Reads through stream buffer iterators, which skip no whitespace, so the result can be compared
// byte for byte. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), {}};
}
}  // namespace

TEST(PlayerSettings, ChoicesApplyAtOnceAndComeBackNextRun) {
    wktest::World w;
    ASSERT_TRUE(PlayerSettings::Load());
    PlayerSettings::Apply();
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"space", "pad a"}))
        << "defaults from content/input.json";
    // A reference to the live settings: the assignments below change them directly, and Apply then
    // carries them to the engine. The fractions used are exact in binary, so they can be compared
    // with == after a trip through JSON.
    auto& s = PlayerSettings::Current();
    s.masterVolume = 0.5f;
    s.musicVolume = 0.25f;
    s.fullScreen = true;
    s.antiAliasing = false;
    s.lookSensitivity = 2.f;
    s.invertLook = true;
    s.textScale = 1.25f;
    s.quality = "low";
    s.slot = 3;
    s.language = "de";
    PlayerSettings::Apply();
    // Only the keyboard input is replaced: "space" becomes "u", stored in lower case, and "pad a"
    // stays.
    ASSERT_TRUE(PlayerSettings::Rebind("Jump", "U"));
    // The refusal must leave the binding just made untouched. It also passes null for the
    // conflict, which callers may do when they don't need the name.
    ASSERT_TRUE(PlayerSettings::Rebind("Jump", "pad y", nullptr) == false) << "pad y is skill 1's";
    ASSERT_TRUE(PlayerSettings::Save());
    EXPECT_EQ(engine::AudioListener::masterVolume(), 0.5f);
    EXPECT_TRUE(engine::Screen::fullScreen);
    EXPECT_FALSE(engine::Screen::antiAliasing);
    EXPECT_EQ(engine::Input::lookSensitivity(), 2.f);
    EXPECT_EQ(engine::Text::textScale, 1.25f);
    EXPECT_EQ(engine::Quality::chosen, engine::QualityLevel::Low);
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"u", "pad a"}));

    engine::Engine::Reset();  // a new run
    // Back at the default before Load runs, which proves that the values checked after it come
    // from the file and not from memory.
    EXPECT_EQ(PlayerSettings::Current().masterVolume, 1.f);
    ASSERT_TRUE(PlayerSettings::Load());
    PlayerSettings::Apply();
    EXPECT_EQ(PlayerSettings::Current().musicVolume, 0.25f);
    EXPECT_TRUE(engine::Input::invertLook());
    EXPECT_FALSE(engine::Screen::antiAliasing) << "anti-aliasing off came back";
    EXPECT_EQ(PlayerSettings::Current().quality, "low");
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"u", "pad a"}));
    // The key event is seen by Input only once a frame has run, hence the Step after the press and
    // after the release. This shows that the loaded binding really works and is not merely listed.
    engine::Input::Device().OnKey("U", true);
    w.Step();
    EXPECT_TRUE(engine::Input::GetButton("Jump"));
    engine::Input::Device().OnKey("U", false);
    w.Step();

    // The checks that follow have no Apply before them, so the reset has to reach Screen and
    // Quality by itself.
    PlayerSettings::ResetToDefaults();
    EXPECT_EQ(PlayerSettings::Current().slot, 3) << "the animal played is not a setting to reset";
    EXPECT_EQ(PlayerSettings::Current().language, "de");
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"space", "pad a"}));
    EXPECT_FALSE(engine::Screen::fullScreen);
    EXPECT_TRUE(engine::Screen::antiAliasing) << "on by default";
    EXPECT_EQ(engine::Quality::chosen, engine::QualityLevel::Auto);
}

TEST(PlayerSettings, AnInputAnotherActionUsesIsRefused) {
    wktest::World w;
    PlayerSettings::Apply();
    std::string conflict;
    // "J" already belongs to the action "A", whose name is handed back as the conflict. A refused
    // rebind must also leave `bindings` empty, or a later save would store it.
    EXPECT_FALSE(PlayerSettings::Rebind("Jump", "J", &conflict));
    EXPECT_EQ(conflict, "A");
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"space", "pad a"}));
    EXPECT_TRUE(PlayerSettings::Current().bindings.empty());
    // Controller inputs replace the controller input only.
    EXPECT_TRUE(PlayerSettings::Rebind("A", "pad rightshoulder", &conflict) == false);
    EXPECT_TRUE(PlayerSettings::Rebind("A", "pad guide", &conflict));
    // "A" keeps its key and its mouse button; "pad guide" takes only the place of its controller
    // input.
    EXPECT_EQ(InputsOf("A"), (std::vector<std::string>{"j", "mouse0", "pad guide"}));
    EXPECT_FALSE(PlayerSettings::Rebind("NoSuchAction", "F"));
}

// One bad value costs only its own setting: every good one stays, and the file keeps them.
TEST(PlayerSettings, EachSettingIsReadOnItsOwn) {
    wktest::World w;
    struct Case {
        std::string text;
        std::string badName;  // must appear in the error
    };
    // A fragment without the outer braces, so a bad entry can be put in front of it. Its last
    // character closes "bindings"; the rows that cut it off with substr add a bad "A" inside that
    // object, next to the good "Jump".
    const std::string good = R"("masterVolume": 0.5, "invertLook": true, "bindings": {"Jump": ["f"]})";
    const Case cases[] = {
        {R"({"textScale": null, )" + good + "}", "textScale"},
        {R"({"textScale": 1e400, )" + good + "}", "textScale"},
        {R"({"antiAliasing": "yes", )" + good + "}", "antiAliasing"},
        {R"({"musicVolume": [1], )" + good + "}", "musicVolume"},
        {"{" + good.substr(0, good.size() - 1) + R"(, "A": [3]}})", "\"A\""},
        {"{" + good.substr(0, good.size() - 1) + R"(, "A": "k"}})", "\"A\""},
        {"{" + good.substr(0, good.size() - 1) + ", \"A\": [\"\xff\"]}}", "\"A\""},
        {"{\"effectsVolume\": \"lo\xc3\", " + good + "}", "effectsVolume"},
        {R"({"quality": "ultra", )" + good + "}", "quality"},
        {R"({"quality": 2, )" + good + "}", "quality"},
        {R"({"slot": 4, )" + good + "}", "slot"},
        {R"({"slot": "2", )" + good + "}", "slot"},
        {R"({"slot": 1.5, )" + good + "}", "slot"},
        {R"({"language": "../en", )" + good + "}", "language"},
        {R"({"language": "EN", )" + good + "}", "language"},
    };
    // 1e400 is too large for a double. The byte \xff never occurs in UTF-8, and \xc3 opens a
    // two-byte character that the quote after it cuts short, so these rows are damaged below the
    // level of JSON values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        { std::ofstream(PlayerSettings::File(), std::ios::trunc) << c.text; }
        std::string error;
        // False here means that something was wrong, not that nothing was loaded: the good values
        // below must be in use all the same.
        EXPECT_FALSE(PlayerSettings::Load(&error));
        EXPECT_NE(error.find(c.badName), std::string::npos) << error;
        const PlayerSettings& s = PlayerSettings::Current();
        EXPECT_EQ(s.masterVolume, 0.5f);
        EXPECT_TRUE(s.invertLook);
        // Compares the whole map, so a bad "A" must be gone entirely while "Jump" beside it is
        // kept.
        EXPECT_EQ(s.bindings, (decltype(s.bindings){{"Jump", {"f"}}}));
        EXPECT_EQ(s.textScale, 1.f);
        EXPECT_TRUE(s.antiAliasing);
        EXPECT_EQ(s.slot, 1);
        EXPECT_EQ(s.language, "");
        EXPECT_EQ(ReadFile(PlayerSettings::File()), c.text) << "the file changed before a save";
    }
    // Values out of range are brought back into it; a setting of a later version is kept.
    {
        std::ofstream(PlayerSettings::File(), std::ios::trunc)
            << R"({"masterVolume": 7, "textScale": 0.1, "lookSensitivity": -3, "weather": "High"})";
    }
    // A number outside its range is no error. 7 is lowered to 1, while 0.1 and -3 are raised to
    // the smallest allowed values, 0.75 and 0.1, and Load still reports success.
    EXPECT_TRUE(PlayerSettings::Load());
    EXPECT_EQ(PlayerSettings::Current().masterVolume, 1.f);
    EXPECT_EQ(PlayerSettings::Current().textScale, 0.75f);
    EXPECT_EQ(PlayerSettings::Current().lookSensitivity, 0.1f);
    EXPECT_EQ(PlayerSettings::Current().quality, "auto");
    ASSERT_TRUE(PlayerSettings::Save());
    // "weather" is unknown to this code, yet it must pass through Load and Save unchanged, so that
    // running an older build does not erase it.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PlayerSettings::File())).value("weather", ""), "High");
}

// What is not one readable JSON object, or not a plain file of a sane size, is refused at once
// (never waited on nor read whole) and kept aside; the defaults are used and the next save works.
TEST(PlayerSettings, AFileThatCannotBeReadIsRefusedAndKeptAside) {
    wktest::World w;
    enum class Make { Text, Fifo, Zeros, Folder };
    // The third field is a piece of text the error must contain. In the "too large" row the
    // padding is plain spaces, which JSON allows, so size is the only reason to refuse it.
    const std::tuple<Make, std::string, const char*> cases[] = {
        {Make::Text, "{not json", "byte"},
        {Make::Text, "[1, 2]", "not a JSON object"},
        {Make::Text, R"({"masterVolume": 0.5} trailing)", "after the object"},
        {Make::Text, "{\"masterVolume\": 0.5" + std::string(300 * 1024, ' ') + "}", "too large"},
        {Make::Fifo, "", "not a regular file"},
        {Make::Zeros, "", "not a regular file"},
        {Make::Folder, "", "folder"},
    };
    const auto file = PlayerSettings::File();
    for (const auto& [make, text, why] : cases) {
        SCOPED_TRACE(std::string(why) + " " + text.substr(0, 40));
        // Clears the settings file and the copies kept aside by the previous row. Without this the
        // count of kept files below would grow from row to row.
        for (const auto& e : std::filesystem::directory_iterator(w.dataDir()))
            if (e.path().filename().string().rfind("settings.json", 0) == 0)
                std::filesystem::remove_all(e.path());
        switch (make) {
            case Make::Text:
                std::ofstream(file, std::ios::trunc) << text;
                break;
            case Make::Fifo:
                ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
                break;
            case Make::Zeros:
                std::filesystem::create_symlink("/dev/zero", file);
                break;
            case Make::Folder:
                std::filesystem::create_directory(file);
                break;
        }
        // In a child with an alarm: a FIFO read the old way hangs, /dev/zero eats all memory.
        const std::string report = wktest::InChild([&, why = why]() -> std::string {
            ::alarm(10);
            std::string error;
            // The returned text says which step went wrong, and an empty one means that all went
            // well. If Load blocks, the alarm ends the child and the test itself goes on.
            if (PlayerSettings::Load(&error)) return "read";
            if (error.find(why) == std::string::npos) return "error: " + error;
            if (PlayerSettings::Current().masterVolume != 1.f) return "not the defaults";
            return "";
        });
        EXPECT_EQ(report, "");
        // The child's load kept the file aside; the next save writes a new one.
        std::error_code ec;
        // symlink_status does not follow links, so a link to /dev/zero left in place would show up
        // as a link and fail the check.
        EXPECT_EQ(std::filesystem::symlink_status(file, ec).type(), std::filesystem::file_type::not_found);
        // Adds one for each name that starts with the prefix: rfind with position 0 can only match
        // at the very beginning.
        int kept = 0;
        for (const auto& e : std::filesystem::directory_iterator(w.dataDir()))
            kept += e.path().filename().string().rfind("settings.json.broken-", 0) == 0;
        EXPECT_EQ(kept, 1);
        PlayerSettings::Current().musicVolume = 0.25f;
        ASSERT_TRUE(PlayerSettings::Save());
        ASSERT_TRUE(PlayerSettings::Load());
        EXPECT_EQ(PlayerSettings::Current().musicVolume, 0.25f);
    }
}

TEST(PlayerSettings, NothingLeftInTheFolderBlocksASave) {
    wktest::World w;
    // Occupies an obvious name for a temporary file with a folder, which cannot be opened for
    // writing. Save has to succeed without depending on that name being free.
    std::filesystem::create_directory(PlayerSettings::File().string() + ".tmp");
    PlayerSettings::Current().textScale = 1.5f;
    std::string error;
    ASSERT_TRUE(PlayerSettings::Save(&error)) << error;
    ASSERT_TRUE(PlayerSettings::Load());
    EXPECT_EQ(PlayerSettings::Current().textScale, 1.5f);
    // XXXXXX is the part of a name pattern that mkstemp fills in; a file still carrying it would
    // mean that the pattern was used unfilled.
    for (const auto& e : std::filesystem::directory_iterator(w.dataDir()))
        EXPECT_EQ(e.path().filename().string().find("XXXXXX"), std::string::npos);
}
