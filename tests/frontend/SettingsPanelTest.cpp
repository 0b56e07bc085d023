/*
 * Opens the settings from the main menu, rebinds the jump by pressing keys and closes the panel
 * again. Listen starts a wait, the next key press answers it, and the result is read back from the
 * player settings.
 */
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "frontend/SettingsPanel.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/services/PlayerSettings.h"

using fetest::Front;

namespace {
// The name must match the stored input exactly, so a key pressed as "J" is looked up as "j".
bool JumpsWith(const std::string& physical) {
    for (const auto& a : engine::PlayerSettings::Actions())
        if (a.name == "Jump") return std::find(a.inputs.begin(), a.inputs.end(), physical) != a.inputs.end();
    return false;
}
// Press and release each get a frame of their own, so the game sees two separate changes.
void Press(wktest::World& w, const char* key) {
    engine::Input::Device().OnKey(key, true);
    w.Step();
    engine::Input::Device().OnKey(key, false);
    w.Step();
}
}  // namespace

TEST(SettingsPanel, OpensOverTheMenuRebindsAndTheBackKeyClosesOnlyIt) {
    Front f;
    f.Click("MainMenuRoot/MainPanel/Settings");
    auto* panel = f.w.Get<game::SettingsPanel>("MenuSettings");
    ASSERT_TRUE(panel->isOpen());
    EXPECT_FALSE(f.Active(fetest::kMenu));

    panel->Listen("Jump", false);
    Press(f.w, "J");  // the attack's key
    EXPECT_EQ(panel->message(), "BindingInUse");
    EXPECT_FALSE(JumpsWith("j"));
    panel->Listen("Jump", false);
    Press(f.w, "U");
    EXPECT_TRUE(JumpsWith("u"));
    EXPECT_FALSE(JumpsWith("space"));
    EXPECT_TRUE(JumpsWith("pad a")) << "the controller's input stays";
    EXPECT_TRUE(std::filesystem::exists(engine::PlayerSettings::File()));

    panel->Listen("Jump", true);
    Press(f.w, "Escape");  // cancels the wait, binds nothing
    EXPECT_TRUE(panel->listeningFor().empty());
    EXPECT_TRUE(panel->isOpen());

    // Nothing is being listened for any more, so this Escape reaches the panel and closes it.
    f.TapEscape();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_TRUE(f.Active(fetest::kMenu));
    EXPECT_FALSE(f.Active("MainMenuRoot/Exit")) << "the same release does not also open the exit panel";
}
