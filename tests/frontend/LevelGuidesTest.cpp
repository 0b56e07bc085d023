/*
 * Drives the loading screen, tutorial, hint, pause panel and level through clicks, keys and
 * elapsed time, then checks what is shown, what is saved and which scene is active. Front loads a
 * named scene with the saved keys it is given, while the narrower tests build a tiny scene in a
 * World or call a class directly. Control passes between scenes through saved progress: a screen
 * writes a key, and the next level load reads it. The time scale, the key bindings and
 * loading::next are static, so a test that changes them has to mind the order and what it leaves
 * behind.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FrontendFixture.h"
#include "frontend/SettingsPanel.h"
#include "frontend/SoundManager.h"
#include "frontend/Tutorial.h"
#include "frontend/loading.h"
#include "frontend/questOpenClose.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/AnimalModel.h"
#include "platform/services/Localization.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using engine::SavedProgress;
using fetest::Front;

TEST(Loading, WaitsOneSecondWithATipThenLoadsTheLevel) {
    Front f("Loading");
    int shown = 0;
    // Counts the tips on show instead of naming one, so the test holds whichever of the six is
    // picked.
    for (int i = 0; i < 6; ++i) shown += f.Active("UI/Tips/Tip" + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // 0.85 s is still inside the one-second wait, and the further 0.2 s takes it to 1.05 s, just
    // past the end.
    f.w.Run(0.85);
    EXPECT_EQ(Front::SceneName(), "Loading");
    f.w.Run(0.2);
    EXPECT_EQ(Front::SceneName(), "GamePlay");
}

TEST(Loading, WithoutTipsAndAfterAPausedLevelItStillLoads) {
    wktest::World w;
    // A level left while paused leaves the time scale at 0. If the loading screen waited in game
    // time, its second would never pass and the player would be stuck there.
    engine::Time::timeScale = 0.f;  // left paused
    ASSERT_TRUE(w.Load({{"objects", {{{"name", "L"}, {"components", {{{"type", "loading"}}}}}}}}));
    w.Run(1.1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GamePlay");
}

TEST(Loading, ALevelThatCannotBeReadGoesBackToTheMenu) {
    wktest::World w;
    // Names the level the loading screen is to open, so it has to be set before the scene loads. A
    // name that cannot be read must lead to the menu and not leave the loading screen up for good.
    game::loading::next = "NoSuchLevel";
    ASSERT_TRUE(w.Load({{"objects", {{{"name", "L"}, {"components", {{{"type", "loading"}}}}}}}}));
    w.Run(1.2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
}

TEST(Level, WearsTheChosenTextureAndHat) {
    // The two numbers are the choices saved by the selection screen: texture 2 is coat_tiger and
    // hat 3 is the gold crown. The red cap is checked as well because one hat must not bring
    // another with it.
    Front f("GamePlay", {{"Tutorial", 1}, {"setTexture", 2}, {"setHat", 3}});
    EXPECT_EQ(f.w.Get<engine::AnimalModel>("Player")->look.bodyTexture, "coat_tiger");
    EXPECT_TRUE(f.Active("Player/GoldCrown"));
    EXPECT_FALSE(f.Active("Player/RedCap"));
}

TEST(Tutorial, OneNextPressAStepAndTheLastReloadsTheLevelWithoutIt) {
    Front f("GamePlay");
    ASSERT_TRUE(f.Active("UI/TutorialPanel"));
    const auto hand = [&](int i) { return f.Active("UI/TutorialPanel/Hand" + std::to_string(i)); };
    const auto text = [&](int i) { return f.Active("UI/TutorialPanel/Info/Step" + std::to_string(i)); };
    EXPECT_FALSE(f.Active("UI/PauseButton"));
    EXPECT_FALSE(f.Active("UI/HUD/Hunger"));
    // Moving and running are keys alone: no hand.
    EXPECT_TRUE(text(0));
    EXPECT_FALSE(hand(0));
    // Steps count from 0, so three presses show step 3 and seven show step 7, the last. The eighth
    // press ends the tutorial.
    for (int i = 0; i < 3; ++i) f.Click("UI/TutorialPanel/Next");
    // Step 3 (hunger) on show: the bars of steps 2 and 3, and only step 3's hand and text.
    EXPECT_TRUE(f.Active("UI/HUD/Health") && f.Active("UI/HUD/Hunger"));
    EXPECT_FALSE(f.Active("UI/HUD/Thirst"));
    EXPECT_TRUE(hand(3) && text(3));
    EXPECT_FALSE(hand(2) || text(2) || text(0));
    for (int i = 0; i < 4; ++i) f.Click("UI/TutorialPanel/Next");
    EXPECT_TRUE(hand(7) && f.Active("UI/PauseButton"));
    EXPECT_EQ(SavedProgress::GetInt("Tutorial"), 0) << "seven presses leave the last step on show";
    f.Click("UI/TutorialPanel/Next");
    // Tutorial has to be saved before the level loads again; the new level reads it to decide
    // whether to show the panel, and would otherwise start the tutorial over.
    EXPECT_EQ(SavedProgress::GetInt("Tutorial"), 1);
    EXPECT_EQ(Front::SceneName(), "Loading");
    f.w.Run(1.2);
    EXPECT_EQ(Front::SceneName(), "GamePlay");
    EXPECT_FALSE(f.Active("UI/TutorialPanel"));
}

TEST(Tutorial, StepsNameTheKeysAsTheyAreBoundWhenShown) {
    Front f("GamePlay");
    EXPECT_NE(f.Text("UI/TutorialPanel/Info/Step0").find("W A S D"), std::string::npos)
        << f.Text("UI/TutorialPanel/Info/Step0");
    // Rebound while step 0 is on show. Step 2 comes two presses later and must name the new key,
    // which it could not if its text had been made when the level loaded. The pad button keeps its
    // name.
    ASSERT_TRUE(engine::PlayerSettings::Rebind("A", "u"));
    f.Click("UI/TutorialPanel/Next");
    f.Click("UI/TutorialPanel/Next");
    const std::string attack = f.Text("UI/TutorialPanel/Info/Step2");
    EXPECT_NE(attack.find("with U (pad X)"), std::string::npos) << attack;
    // The bindings are static and outlive this Front, so they are reset for the tests that follow.
    engine::PlayerSettings::ResetToDefaults();
}

TEST(Tutorial, TheEatAndDrinkTilesShowWithTheirStepsButDoNothing) {
    Front f("GamePlay");
    ASSERT_TRUE(engine::PlayerSettings::Rebind("E", "o"));
    const auto pressable = [&](const char* tile) {
        return f.w.Get<engine::Button>(std::string("UI/Actions/") + tile)->interactable;
    };
    EXPECT_FALSE(f.Active("UI/Actions/Eat"));
    for (int i = 0; i < 3; ++i) f.Click("UI/TutorialPanel/Next");
    const std::string hunger = f.Text("UI/TutorialPanel/Info/Step3");
    EXPECT_NE(hunger.find("press O"), std::string::npos) << hunger;
    EXPECT_TRUE(f.Active("UI/Actions/Eat"));
    EXPECT_FALSE(pressable("Eat")) << "nothing to eat in the tutorial";
    // Click() returns false for a button that cannot be pressed, so this tries the tile as a
    // player would and does not rely on its flag alone.
    EXPECT_FALSE(f.Click("UI/Actions/Eat"));
    // Leaving step 3 hides the Eat tile but makes it pressable again. If it stayed disabled, the
    // tile would be dead once real play shows it. Drink then goes through the same at step 4.
    f.Click("UI/TutorialPanel/Next");
    EXPECT_FALSE(f.Active("UI/Actions/Eat"));
    EXPECT_TRUE(pressable("Eat")) << "play finds the tile as it was made";
    EXPECT_TRUE(f.Active("UI/Actions/Drink") && !pressable("Drink"));
    f.Click("UI/TutorialPanel/Next");
    EXPECT_FALSE(f.Active("UI/Actions/Drink"));
    engine::PlayerSettings::ResetToDefaults();
}

TEST(Tutorial, SkippingAtTheFirstStepAlsoEndsIt) {
    Front f("GamePlay");
    // Skip ends the tutorial just as the last Next does: the key is saved first and the level is
    // loaded again.
    f.Click("UI/TutorialPanel/Skip");
    EXPECT_EQ(SavedProgress::GetInt("Tutorial"), 1);
    EXPECT_EQ(Front::SceneName(), "Loading");
}

TEST(InfoPopUp, ShownOncePerInstallation) {
    // The level's hint is for quest 1; it comes 10 s after the quest starts.
    Front f("GamePlay", {{"Tutorial", 1}, {"CurrentQuest", 1}, {"Level", 2}});
    // 9.5 s is short of the 10 s wait, and 0.6 s more makes 10.1 s.
    f.w.Run(9.5);
    EXPECT_FALSE(f.Active("UI/HintPanel"));
    f.w.Run(0.6);
    ASSERT_TRUE(f.Active("UI/HintPanel"));
    EXPECT_EQ(f.Text("UI/HintPanel/Text"), engine::Localization::Get("Hint_BigCat"));
    EXPECT_TRUE(f.Active("UI/HintPanel/Hand"));
    f.Click("UI/HintPanel/Close");
    EXPECT_FALSE(f.Active("UI/HintPanel"));
    EXPECT_EQ(SavedProgress::GetInt("info0"), 1);

    // The same quest starts again and 12 s is well past the wait, so the saved info0 is what keeps
    // the hint away.
    engine::SceneManager::LoadScene("GamePlay");
    f.w.Run(12);
    EXPECT_FALSE(f.Active("UI/HintPanel"));
    EXPECT_FALSE(f.Active("UI/Hint"));
}

TEST(InfoPopUp, OtherQuestsAndTimeScaleZeroShowNothing) {
    Front f("GamePlay", {{"Tutorial", 1}, {"CurrentQuest", 1}, {"Level", 2}});
    engine::Time::timeScale = 0.f;
    f.w.Run(12);
    EXPECT_FALSE(f.Active("UI/HintPanel")) << "the wait is game time";
    // Put back before the second level runs. With time still frozen, the check for quest 0 would
    // pass without proving anything about the quest.
    engine::Time::timeScale = 1.f;
    Front other("GamePlay", {{"Tutorial", 1}, {"CurrentQuest", 0}});
    other.w.Run(12);
    EXPECT_FALSE(other.Active("UI/HintPanel"));
}

TEST(QuestTray, TheLastPressDecidesTheSprite) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {{{"name", "Tray"},
                           {"components",
                            {{{"type", "Image"}},
                             {{"type", "Button"}},
                             {{"type", "questOpenClose"},
                              {"questTray", {"tray_open", "tray_closed"}},
                              {"openCloseBtn", {{"ref", "Tray"}}}}}}}}}}));
    w.Step();
    auto* tray = w.Get<game::questOpenClose>("Tray");
    auto* img = w.Get<engine::Image>("Tray");
    // isOpen flips at once, but the sprite follows 1.5 s after each press, and a later press does
    // not cancel an earlier one. With presses at 0 s and 1.0 s, the closed sprite comes at 1.5 s
    // and the open one at 2.5 s; the checks fall at 1.6 s and 2.6 s.
    tray->OpenClose();
    EXPECT_FALSE(tray->isOpen);
    w.Run(1.0);
    tray->OpenClose();  // within 1.5 s: open again
    w.Run(0.6);
    EXPECT_EQ(img->sprite.name, "tray_closed") << "the first press's sprite, 1.5 s after it";
    w.Run(1.0);
    EXPECT_EQ(img->sprite.name, "tray_open");
    EXPECT_TRUE(tray->isOpen);
}

TEST(Pause, EscapeReleasedPausesListsTheControlsAndResumes) {
    Front f("GamePlay", {{"Tutorial", 1}});
    f.Click("UI/InstructionPanel/OK");
    f.TapEscape();
    EXPECT_TRUE(f.Active("UI/PausePanel"));
    f.w.Run(0.5);  // the game freezes once the panel has opened
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    // In two columns: the actions of play as a player reads their keys, the den's and the
    // family's too; no menu keys.
    const std::string controls = f.Text("UI/PausePanel/Controls") + f.Text("UI/PausePanel/Controls2");
    // The colon is part of the search so that an action's label is matched, not the same word
    // inside other text. The two columns are joined above, so an action may move from one to the
    // other.
    for (const char* shown :
         {"Action_Jump", "Action_LeftShift", "Action_M", "Action_Rest", "Action_MateOrder"})
        EXPECT_NE(controls.find(engine::Localization::Get(shown) + ":"), std::string::npos) << shown << "\n"
                                                                                            << controls;
    EXPECT_NE(controls.find(engine::Localization::Get("Action_Jump") + ":  Space   (pad A)"),
              std::string::npos)
        << controls;
    EXPECT_NE(controls.find(engine::Localization::Get("Action_LeftShift") + ":  Left Shift"),
              std::string::npos);
    for (const char* hidden : {"Action_Backspace", "Action_Return", "Action_UpArrow"})
        EXPECT_EQ(controls.find(engine::Localization::Get(hidden) + ":"), std::string::npos) << hidden;
    f.TapEscape();
    EXPECT_FALSE(f.Active("UI/PausePanel"));
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    f.TapEscape();
    f.w.Run(0.5);
    // The settings open over the pause panel; the back key closes them and the game stays paused.
    f.Click("UI/PausePanel/Settings");
    EXPECT_TRUE(f.w.Get<game::SettingsPanel>("UI/LevelSettings")->isOpen());
    EXPECT_FALSE(f.Active("UI/PausePanel"));
    // The same key that resumed the game above must now close just the settings, so the topmost
    // panel has to take it first.
    f.TapEscape();
    EXPECT_FALSE(f.w.Get<game::SettingsPanel>("UI/LevelSettings")->isOpen());
    EXPECT_TRUE(f.Active("UI/PausePanel"));
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    f.Click("UI/PausePanel/Home");
    EXPECT_EQ(Front::SceneName(), "MainMenu");
    // Going home from a paused level has to restore the time scale, or the menu would start
    // frozen.
    EXPECT_EQ(engine::Time::timeScale, 1.f);
}

TEST(SoundManager, TheFirstMatchingGroupDecides) {
    game::SoundManager s;
    s.WoodSound = engine::AudioClip("wood");
    s.MetalSound = engine::AudioClip("metal");
    s.GrassSound = engine::AudioClip("grass");
    s.TreeSound = engine::AudioClip("tree");
    s.BuildingHitSound = engine::AudioClip("building");
    s.CarHitSound = engine::AudioClip("car");
    // The order of the groups and the case of the letters both matter. "Building_Crate" is metal
    // because that group is tried before the buildings. "palm tree" and "PalmTree" land in
    // different groups, and "bench" matches nothing although "ParkBench_02" is wood.
    const std::pair<const char*, const char*> cases[] = {
        {"ParkBench_02", "wood"},    {"StreetLight", "metal"}, {"bush_big", "grass"},
        {"palm tree", "grass"},      {"PalmTree", "tree"},     {"Building_Crate", "metal"},
        {"OldBuilding", "building"}, {"Vehicle_Red", "car"},   {"Rock", nullptr},
        {"bench", nullptr},
    };
    for (const auto& [name, clip] : cases) {
        // A null result means no group matched the name, so a caller has to check it before using
        // the clip.
        const engine::AudioClip* c = s.ClipFor(name);
        if (clip)
            EXPECT_TRUE(c && c->name == clip) << name;
        else
            EXPECT_EQ(c, nullptr) << name;
    }
}

TEST(Level, TheLevelIsPlayable) {
    Front f("GamePlay", {{"Tutorial", 1}});
    f.Click("UI/InstructionPanel/OK");
    const glm::vec3 from = f.Obj("Player")->transform()->position();
    engine::ScriptedInput::HoldAxis("Vertical", 1.f, engine::Time::unscaledTime, 1.f);
    f.w.Run(1.2);
    const glm::vec3 to = f.Obj("Player")->transform()->position();
    // Measured on x and z alone, so that falling or being pushed up does not pass for walking.
    EXPECT_GT(glm::distance(glm::vec2(from.x, from.z), glm::vec2(to.x, to.z)), 2.f);
    const auto* terrain = engine::TerrainCollider::activeTerrain();
    ASSERT_NE(terrain, nullptr);
    // Compared with the terrain's height at the new spot and not with the starting height, since
    // the ground need not be level along the way.
    EXPECT_NEAR(to.y, terrain->SampleHeight(to.x, to.z), 0.15f) << "on the ground, not falling through it";
}
