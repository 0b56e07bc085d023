/*
 * Plays the main menu the way a player would and checks what each choice leaves behind: the saved
 * values, the panel that is active and the scene that comes next. Tests build a Front, in some
 * cases with saved integers to begin from, click objects by their path and then step frames so
 * that queued input and scene loads can take effect. Saved progress is the state shared by the
 * steps of a test, so the order of clicks within a test matters. Where a click is not the point,
 * the menu's methods are called directly.
 */
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "frontend/MainMenu.h"
#include "frontend/gameStartPoint.h"
#include "platform/audio/AudioListener.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"

using fetest::Front;
using fetest::kMenu;
using fetest::kPanel;
using fetest::kSel;

// The starting values 3 and 2 are there so that the zeros after the click show a real reset, not
// keys that nobody had touched.
TEST(MainMenu, DemoKeysLastOnlyUntilTheNextMainMenu) {
    Front f("MainMenu", {{"setTexture", 3}, {"Player", 2}});
    ASSERT_TRUE(f.loaded);
    EXPECT_EQ(Front::Int("demo"), 0);
    f.Click(std::string(kPanel) + "/Demo");
    EXPECT_EQ(Front::Int("demo"), 1);
    EXPECT_EQ(Front::Int("Player"), 0);
    EXPECT_EQ(Front::Int("setTexture"), 0);
    EXPECT_EQ(Front::SceneName(), "Loading");
    // The flag has to outlive two scene changes, into Loading and on to GamePlay, since the game
    // scene still reads 1.
    f.w.Run(1.2);
    EXPECT_EQ(Front::SceneName(), "GamePlay");
    EXPECT_EQ(Front::Int("demo"), 1);
    engine::SceneManager::LoadScene("MainMenu");
    f.w.Step(2);
    EXPECT_EQ(Front::Int("demo"), 0);
}

TEST(MainMenu, OnlyTheFirstSavedNameLeadsToTheSelectionScreen) {
    Front f;
    const std::string field = std::string(kMenu) + "/NamePnl/Field";
    EXPECT_TRUE(f.Active(std::string(kMenu) + "/NamePnl")) << "a first start asks for the name";
    f.Click(std::string(kPanel) + "/ChangeName");
    ASSERT_TRUE(f.Active(std::string(kMenu) + "/NamePnl"));
    auto* input = f.w.Get<engine::InputField>(field);
    ASSERT_TRUE(input->isFocused());
    // The text is only queued here and reaches the field during the next step, which is why the
    // focus is asserted first.
    engine::Input::QueueText("Shadow");
    f.w.Step();
    EXPECT_EQ(f.Text(field + "/Text"), "Shadow");
    f.Click(std::string(kMenu) + "/NamePnl/Save");
    EXPECT_EQ(engine::SavedProgress::GetString("PlayerName"), "Shadow");
    EXPECT_EQ(Front::Int("Started"), 1);
    EXPECT_TRUE(f.Active(kSel));
    EXPECT_FALSE(f.Active(kMenu));
    EXPECT_EQ(f.Text(std::string(kSel) + "/PlayerName"), "Shadow");

    // A later change, even to the empty name, only closes the panel.
    f.w.Get<game::MainMenu>(kMenu)->ChangeName();
    // The first save left the selection screen up and the menu inactive, so the menu has to be
    // brought back before its Save button can be clicked.
    f.w.Get<game::MainMenu>(kMenu)->start->gotoMainMenu();
    f.w.Step();
    input->SetText("");
    f.Click(std::string(kMenu) + "/NamePnl/Save");
    // The fallback "x" tells a stored empty name from a missing key, which would read "x".
    EXPECT_EQ(engine::SavedProgress::GetString("PlayerName", "x"), "");
    EXPECT_FALSE(f.Active(std::string(kMenu) + "/NamePnl"));
    EXPECT_TRUE(f.Active(kMenu));
    EXPECT_FALSE(f.Active(kSel));
    EXPECT_EQ(f.Text(std::string(kSel) + "/PlayerName"), engine::Localization::Get("Species_Leopard"))
        << "an unnamed animal goes by its kind";

    // A name is at most 24 characters.
    f.w.Get<game::MainMenu>(kMenu)->ChangeName();
    f.w.Step();
    engine::Input::QueueText("Shadow of the long grass at dusk");
    f.w.Step();
    // 32 characters were typed; the first 24 end exactly with "grass", so the start is kept and
    // the last 8 are dropped.
    EXPECT_EQ(input->text, "Shadow of the long grass");
}

// Free roam asks for a character first, the quest chain goes straight to the selection screen with
// character 0, and ChoosePlayerAndPlay starts loading at once.
TEST(MainMenu, ModeAndCharacterChoice) {
    {
        Front f;
        f.Click(std::string(kPanel) + "/chooseGame/FreeRoam");
        EXPECT_EQ(Front::Int("FreeMode"), 1);
        EXPECT_TRUE(f.Active(std::string(kMenu) + "/ChoosePlayerPnl"));
        EXPECT_FALSE(f.Active(std::string(kPanel) + "/chooseGame"));
        f.Click(std::string(kMenu) + "/ChoosePlayerPnl/Leopard");
        EXPECT_TRUE(f.Active(kSel));
        EXPECT_EQ(Front::SceneName(), "MainMenu");
    }
    {
        Front f("MainMenu", {{"FreeMode", 1}, {"Player", 2}});
        f.Click(std::string(kPanel) + "/chooseGame/QuestChain");
        // With 9 as the fallback, a 0 can only be a value that was written; a removed key would
        // fail.
        EXPECT_EQ(Front::Int("FreeMode", 9), 0);
        EXPECT_EQ(Front::Int("Player", 9), 0);
        EXPECT_TRUE(f.Active(kSel));
    }
    {
        Front f;
        f.w.Get<game::MainMenu>(kMenu)->ChoosePlayerAndPlay(2);
        f.w.Step();
        EXPECT_EQ(Front::Int("Player"), 2);
        EXPECT_EQ(Front::SceneName(), "Loading");
    }
}

TEST(MainMenu, TheCityStaysLockedAndTheJungleHidesTheMessage) {
    Front f;
    const std::string msg = std::string(kMenu) + "/MsgPnl";
    f.Click(std::string(kPanel) + "/City");
    EXPECT_TRUE(f.Active(msg));
    EXPECT_EQ(Front::SceneName(), "MainMenu");
    EXPECT_FALSE(engine::SavedProgress::HasKey("Scene"));
    // Place 0 is the jungle. The message goes away within the call, while the scene change is
    // checked after a step.
    f.w.Get<game::MainMenu>(kMenu)->PlayInCity(0);
    EXPECT_FALSE(f.Active(msg));
    f.w.Step();
    EXPECT_EQ(Front::Int("Scene", 9), 0);
    EXPECT_EQ(Front::SceneName(), "JungleLevelSelection");

    Front unlocked("MainMenu", {{"Unlock", 1}});
    unlocked.Click(std::string(kPanel) + "/City");
    EXPECT_EQ(Front::Int("Scene"), 1);
    EXPECT_EQ(Front::SceneName(), "CityLevelSelection");
}

TEST(MainMenu, EveryCompletedVideoAddsCoinsOnTheScreenThatIsShown) {
    Front f;
    const std::string coins = std::string(kMenu) + "/Coins";
    EXPECT_EQ(f.Text(coins), "0");
    f.Click(std::string(kPanel) + "/WatchVideo");  // no video service here: nothing is paid
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 0);
    Front::VideoCompleted();
    EXPECT_EQ(f.Text(coins), "1000");
    Front::VideoCompleted();
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 2000);
    EXPECT_EQ(f.Text(coins), "2000");
    // On the selection screen the main menu is disabled: only the screen's own handler pays.
    f.Click(std::string(kPanel) + "/chooseGame/QuestChain");
    // If the menu's handler paid here as well, the total would be 4000 instead of 3000.
    Front::VideoCompleted();
    f.w.Step();
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 3000);
    EXPECT_EQ(f.Text(std::string(kSel) + "/Coins"), "3000");
}

TEST(MainMenu, SoundToggleTwiceReturnsToSoundOn) {
    Front f;
    const std::string btn = std::string(kPanel) + "/Sound";
    auto* img = f.w.Get<engine::Image>(btn);
    f.Click(btn);
    EXPECT_EQ(engine::AudioListener::volume(), 0.f);
    EXPECT_EQ(img->sprite.name, "ui_sound_off");
    f.Click(btn);
    EXPECT_EQ(engine::AudioListener::volume(), 1.f);
    EXPECT_EQ(img->sprite.name, "ui_sound_on");
}

TEST(MainMenu, BackKeyActsOnReleaseAndTogglesTheExitPanel) {
    Front f;
    const std::string exit = std::string(kMenu) + "/Exit";
    // Key events are stamped with the unscaled clock, and the release reads it again because three
    // frames have passed since the press.
    const float now = engine::Time::unscaledTime;
    engine::ScriptedInput::KeyDown(engine::KeyCode::Escape, now);
    f.w.Step(3);
    EXPECT_FALSE(f.Active(exit)) << "held, not yet released";
    engine::ScriptedInput::KeyUp(engine::KeyCode::Escape, engine::Time::unscaledTime);
    f.w.Step(2);
    EXPECT_TRUE(f.Active(exit));
    EXPECT_FALSE(f.Active(kPanel));
    f.TapEscape();
    EXPECT_FALSE(f.Active(exit));
    EXPECT_TRUE(f.Active(kPanel));
}
