// The way a person plays: name the animal, dress it, start the quest chain through the loading
// screen, get through the tutorial, and come back home.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "platform/input/Input.h"
#include "platform/render/AnimalModel.h"

using fetest::Front;

TEST(Flow, MenuToTheLevelAndBackHome) {
    Front f("MainMenu", {}, 2000);
    f.Click("MainMenuRoot/MainPanel/ChangeName");
    engine::Input::QueueText("Ember");
    f.w.Step();
    f.Click("MainMenuRoot/NamePnl/Save");  // the first name leads on to the selection screen
    ASSERT_TRUE(f.Active("SelectionRoot"));
    f.Click("SelectionRoot/LanguagePnl/English");
    f.Click("SelectionRoot/Next");
    f.Click("SelectionRoot/Buy");  // the snow coat, 300 coins
    f.Click("SelectionRoot/Hat1");
    f.Click("SelectionRoot/Buy");  // the red cap, 400 coins
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 1300);
    f.w.Run(0.5);
    EXPECT_EQ(f.w.Get<engine::AnimalModel>("Platform/Animal")->look.bodyTexture, "coat_snow");
    EXPECT_TRUE(f.Active("Platform/Animal/RedCap"));

    f.Click("SelectionRoot/Play");
    EXPECT_EQ(Front::SceneName(), "Loading");
    f.w.Run(1.1);
    ASSERT_EQ(Front::SceneName(), "GamePlay");
    EXPECT_EQ(f.w.Get<engine::AnimalModel>("Player")->look.bodyTexture, "coat_snow");
    EXPECT_TRUE(f.Active("Player/RedCap"));
    EXPECT_TRUE(f.Active("UI/TutorialPanel"));
    for (int i = 0; i < 8; ++i) f.Click("UI/TutorialPanel/Next");  // one press a step
    f.w.Run(1.1);
    ASSERT_EQ(Front::SceneName(), "GamePlay");
    EXPECT_FALSE(f.Active("UI/TutorialPanel"));
    EXPECT_TRUE(f.Active("Player/RedCap")) << "the level reads the choice again";
    f.Click("UI/InstructionPanel/OK");
    EXPECT_EQ(f.Obj("Player")->tag, "Player");
    EXPECT_TRUE(f.Active("Quests/Quest0")) << "the first quest of the chain runs";

    f.TapEscape();
    f.Click("UI/PausePanel/Home");
    EXPECT_EQ(Front::SceneName(), "MainMenu");
    f.w.Step();
    EXPECT_TRUE(f.Active("MainMenuRoot/MainPanel"));
    EXPECT_EQ(f.Text("MainMenuRoot/Coins"), "1300");
}

// The menu's Jungle leads through its selection screen and the loading screen into the jungle's
// own valley, a level without quests where the player roams among its animals; the City stays
// locked and says so; the next loading screen plays the world again.
TEST(Flow, TheJungleHasAValleyOfItsOwnAndTheCityStaysLocked) {
    Front f("MainMenu", {{"Tutorial", 1}, {"CurrentQuest", 2}, {"Level", 3}});
    f.Click("MainMenuRoot/MainPanel/City");
    EXPECT_TRUE(f.Active("MainMenuRoot/MsgPnl"));
    EXPECT_EQ(Front::SceneName(), "MainMenu");
    f.Click("MainMenuRoot/MainPanel/Jungle");
    f.w.Step();
    ASSERT_EQ(Front::SceneName(), "JungleLevelSelection");
    f.Click("UI/Level1");
    EXPECT_EQ(Front::SceneName(), "Loading");
    f.w.Run(1.1);
    ASSERT_EQ(Front::SceneName(), "Jungle");
    f.w.Run(1.0);
    f.Click("UI/InstructionPanel/OK");
    f.w.Step();
    EXPECT_EQ(f.Obj("Player")->tag, "Player") << "in play";
    EXPECT_TRUE(f.Active("WildAnimals"));
    EXPECT_EQ(f.Obj("Quests"), nullptr) << "no quests: free roam";
    f.TapEscape();
    f.Click("UI/PausePanel/Home");
    ASSERT_EQ(Front::SceneName(), "MainMenu");
    f.w.Step();
    engine::SceneManager::LoadScene("Loading");
    f.w.Run(1.2);
    EXPECT_EQ(Front::SceneName(), "GamePlay") << "the loading screen plays the world again";
}
