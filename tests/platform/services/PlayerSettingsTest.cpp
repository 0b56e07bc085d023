#include <gtest/gtest.h>

#include <fstream>

#include "platform/audio/AudioListener.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/Quality.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "support/World.h"

using engine::PlayerSettings;

namespace {
std::vector<std::string> InputsOf(const std::string& action) {
    for (const auto& a : PlayerSettings::Actions())
        if (a.name == action) return a.inputs;
    return {};
}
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
    auto& s = PlayerSettings::Current();
    s.masterVolume = 0.5f;
    s.musicVolume = 0.25f;
    s.fullScreen = true;
    s.antiAliasing = false;
    s.lookSensitivity = 2.f;
    s.invertLook = true;
    s.textScale = 1.25f;
    s.quality = "low";
    PlayerSettings::Apply();
    ASSERT_TRUE(PlayerSettings::Rebind("Jump", "F"));
    ASSERT_TRUE(PlayerSettings::Rebind("Jump", "pad y", nullptr) == false) << "pad y is skill 1's";
    ASSERT_TRUE(PlayerSettings::Save());
    EXPECT_EQ(engine::AudioListener::masterVolume(), 0.5f);
    EXPECT_TRUE(engine::Screen::fullScreen);
    EXPECT_FALSE(engine::Screen::antiAliasing);
    EXPECT_EQ(engine::Input::lookSensitivity(), 2.f);
    EXPECT_EQ(engine::Text::textScale, 1.25f);
    EXPECT_EQ(engine::Quality::chosen, engine::QualityLevel::Low);
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"f", "pad a"}));

    engine::Engine::Reset();  // a new run
    EXPECT_EQ(PlayerSettings::Current().masterVolume, 1.f);
    ASSERT_TRUE(PlayerSettings::Load());
    PlayerSettings::Apply();
    EXPECT_EQ(PlayerSettings::Current().musicVolume, 0.25f);
    EXPECT_TRUE(engine::Input::invertLook());
    EXPECT_FALSE(engine::Screen::antiAliasing) << "anti-aliasing off came back";
    EXPECT_EQ(PlayerSettings::Current().quality, "low");
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"f", "pad a"}));
    engine::Input::Device().OnKey("F", true);
    w.Step();
    EXPECT_TRUE(engine::Input::GetButton("Jump"));
    engine::Input::Device().OnKey("F", false);
    w.Step();

    PlayerSettings::ResetToDefaults();
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"space", "pad a"}));
    EXPECT_FALSE(engine::Screen::fullScreen);
    EXPECT_TRUE(engine::Screen::antiAliasing) << "on by default";
    EXPECT_EQ(engine::Quality::chosen, engine::QualityLevel::Auto);
}

TEST(PlayerSettings, AnInputAnotherActionUsesIsRefused) {
    wktest::World w;
    PlayerSettings::Apply();
    std::string conflict;
    EXPECT_FALSE(PlayerSettings::Rebind("Jump", "J", &conflict));
    EXPECT_EQ(conflict, "A");
    EXPECT_EQ(InputsOf("Jump"), (std::vector<std::string>{"space", "pad a"}));
    EXPECT_TRUE(PlayerSettings::Current().bindings.empty());
    // Controller inputs replace the controller input only.
    EXPECT_TRUE(PlayerSettings::Rebind("A", "pad rightshoulder", &conflict) == false);
    EXPECT_TRUE(PlayerSettings::Rebind("A", "pad lefttrigger", &conflict));
    EXPECT_EQ(InputsOf("A"), (std::vector<std::string>{"j", "mouse0", "pad lefttrigger"}));
    EXPECT_FALSE(PlayerSettings::Rebind("NoSuchAction", "F"));
}

TEST(PlayerSettings, ABrokenFileGivesTheDefaultsAndIsLeftAlone) {
    wktest::World w;
    const std::vector<std::string> broken = {"{not json",
                                             "[1, 2]",
                                             R"({"masterVolume": "loud"})",
                                             R"({"antiAliasing": "yes"})",
                                             R"({"bindings": {"Jump": [3]}})",
                                             R"({"quality": 2})"};
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        { std::ofstream(PlayerSettings::File()) << text; }
        std::string error;
        EXPECT_FALSE(PlayerSettings::Load(&error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(PlayerSettings::Current().masterVolume, 1.f);
        EXPECT_TRUE(PlayerSettings::Current().bindings.empty());
        EXPECT_TRUE(PlayerSettings::Current().antiAliasing);
        EXPECT_EQ(ReadFile(PlayerSettings::File()), text);
    }
    // Values out of range are brought back into it.
    {
        std::ofstream(PlayerSettings::File())
            << R"({"masterVolume": 7, "textScale": 0.1, "lookSensitivity": -3, "quality": "ultra"})";
    }
    EXPECT_TRUE(PlayerSettings::Load());
    EXPECT_EQ(PlayerSettings::Current().masterVolume, 1.f);
    EXPECT_EQ(PlayerSettings::Current().textScale, 0.75f);
    EXPECT_EQ(PlayerSettings::Current().lookSensitivity, 0.1f);
    EXPECT_EQ(PlayerSettings::Current().quality, "auto") << "an unknown preset";
}
