/*
 * Loads the level with different saved progress and checks what the player meets at the start:
 * position, life, instruction text, active objects, looks and chosen cut scene. Each test passes
 * the saved values to the fixture, asserts that the level loaded, and often confirms the
 * instruction panel, since quest and mission objects become active only then. Several tests read
 * the saved values again afterwards, because starting a level must not rewrite them. Others call
 * the quest controller directly to hide and bring back the player, or to switch its event
 * listening off and on.
 */
#include <gtest/gtest.h>

#include "QuestFixture.h"
#include "ads/AdsSequence.h"
#include "creatures/AIfriendC.h"
#include "creatures/AIsetC.h"
#include "feeding/GamePlay.h"
#include "platform/render/AnimalModel.h"
#include "platform/services/Minimap.h"

using questtest::QuestLevel;

namespace {

// The path must exist in the level, as the result is dereferenced unchecked.
glm::vec3 PositionOf(const QuestLevel& l, const std::string& path) {
    return l.Obj(path)->transform()->position();
}

}  // namespace

// The saved HP of 90 differs from both missions' life, so a player left with the saved value would
// be noticed, and so would a mission life written back into the save.
TEST(LevelStart, DailyMissionPlaysTheSavedMissionWithItsLife) {
    struct Case {
        int mission;
        int life;
        const char* term;
    };
    for (const Case c : {Case{2, 250, "DM2"}, Case{3, 400, "DM3"}}) {
        SCOPED_TRACE(c.term);
        QuestLevel l({{"DM_Progress", 1}, {"Current_DM", c.mission}, {"HP", 90}});
        ASSERT_TRUE(l.loaded);
        const std::string point = "Missions/Mission" + std::to_string(c.mission);
        EXPECT_TRUE(l.qm().isInDailyMission);
        EXPECT_EQ(l.qm().currentQuest, c.mission);
        EXPECT_EQ(PositionOf(l, "Player"), PositionOf(l, point));
        // Still the mission's life once the saved stats have loaded at the first update.
        EXPECT_EQ(l.Player()->maxHealth, c.life);
        EXPECT_EQ(l.Player()->health, c.life);
        EXPECT_EQ(engine::SavedProgress::GetInt("HP"), 90);
        EXPECT_TRUE(l.Active("UI/InstructionPanel"));
        EXPECT_EQ(l.InstructionTerm(), c.term);
        // The mission's object gives the player's position while still inactive; confirming the
        // instructions switches it on.
        EXPECT_FALSE(l.Active(point));

        l.Confirm();
        EXPECT_TRUE(l.Active(point));
        EXPECT_EQ(l.Text("UI/HUD/Objective"),
                  l.qm().DailyMission[static_cast<std::size_t>(c.mission)].Objective);
        EXPECT_TRUE(l.Active("UI/TargetPanel"));
        EXPECT_EQ(l.Obj("Player")->tag, "Player");
    }
}

// Quest 4 needs level 9. One level below, the player still stands at the quest's place, but the
// instructions are one of three free-play texts and neither the quest nor its target panel
// appears.
TEST(LevelStart, BelowTheQuestLevelIsFreePlay) {
    struct Case {
        int level;
        bool questRuns;
    };
    for (const Case c : {Case{8, false}, Case{9, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        QuestLevel l({{"CurrentQuest", 4}, {"Level", c.level}});
        ASSERT_TRUE(l.loaded);
        EXPECT_EQ(PositionOf(l, "Player"), PositionOf(l, "Quests/Quest4"));
        const std::string term = l.InstructionTerm();
        if (c.questRuns) {
            EXPECT_EQ(term, "Level 4 Ins");
        } else {
            // Asserted rather than expected, because std::stoi below throws if no digit follows.
            // The prefix has five characters, so "B_Ins2" gives 2.
            ASSERT_EQ(term.rfind("B_Ins", 0), 0u) << term;
            const int r = std::stoi(term.substr(5));
            EXPECT_TRUE(r >= 0 && r < 3) << term;
        }
        EXPECT_EQ(l.Text("UI/InstructionPanel/Description"), engine::Localization::Get(term));

        l.Confirm();
        // Only these two depend on the level; the camera, buttons, map and pause button below come
        // on in both cases.
        EXPECT_EQ(l.Active("Quests/Quest4"), c.questRuns);
        EXPECT_EQ(l.Active("UI/TargetPanel"), c.questRuns);
        EXPECT_TRUE(l.Active("Player/MainCam"));
        EXPECT_FALSE(l.Active("Player/OtherCam"));
        EXPECT_TRUE(l.Active("UI/GameBtns"));
        EXPECT_TRUE(l.Active("UI/MapPanel"));
        EXPECT_TRUE(l.w.Get<engine::Button>("UI/PauseButton")->interactable);
        EXPECT_EQ(l.w.Get<engine::Minimap>("UI/MapPanel")->target.get(), l.Obj("Player")->transform());
    }
}

TEST(LevelStart, UnfinishedTutorialLoadsNoQuest) {
    QuestLevel l({{"Tutorial", 0}});
    ASSERT_TRUE(l.loaded);
    EXPECT_TRUE(l.Active("UI/TutorialPanel"));
    EXPECT_FALSE(l.Active("UI/InstructionPanel"));
    EXPECT_FALSE(l.Active("WildAnimals"));
    EXPECT_EQ(PositionOf(l, "Player"), PositionOf(l, "Quests/Quest0"));  // where the tutorial stands it
    EXPECT_EQ(l.Obj("Player")->tag, "Player");
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(l.Active("Quests/Quest" + std::to_string(i)));
}

// Both scenes are meant for index 0, so only the daily mission flag can tell them apart: a mission
// must take entry 0, a quest entry 1.
TEST(LevelStart, EachModePicksItsOwnCutScene) {
    struct Case {
        int dmProgress;
        int expected;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE("DM_Progress " + std::to_string(c.dmProgress));
        QuestLevel l({{"DM_Progress", c.dmProgress}, {"Current_DM", 0}, {"CurrentQuest", 0}, {"Level", 1}});
        ASSERT_TRUE(l.loaded);
        auto& qm = l.qm();
        game::cutSceneManager forMission, forQuest;
        forMission.UseInLevel = 0;
        forMission.ForDailyMission = true;
        forQuest.UseInLevel = 0;
        qm.CutScenes = {forMission, forQuest};
        // The level already ran these checks with its own scenes while loading; they run again
        // here to choose from the replaced list.
        qm.StartUpChecks();
        EXPECT_TRUE(qm.inCutScene);
        EXPECT_EQ(qm.cutSceneNo, c.expected);
    }
}

// Hiding the player records in withPet and withFriends who was along, and bringing it back relies
// on that. Here the pet is in play and the clan is not, so only the pet may return.
TEST(LevelStart, TagPlayerBringsBackOnlyWhatWasInPlay) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    ASSERT_TRUE(l.Active("Pet"));
    ASSERT_FALSE(l.Active("Clan/Wolf1"));
    auto* deer = l.w.Get<game::AIsetC>("WildAnimals/Deer1");
    // Given a target by hand, so that there is something to clear: an animal must not go on
    // following a player that is out of play.
    deer->followTarget = l.Obj("Player")->transform();
    auto* gp = game::GamePlay::ins.get();
    ASSERT_NE(gp, nullptr);
    gp->EatBtn->SetActive(true);

    qm.TagPlayer(false);
    EXPECT_EQ(l.Obj("Player")->tag, "Untagged");
    EXPECT_EQ(deer->followTarget.get(), nullptr);
    EXPECT_FALSE(l.Active("Pet"));
    EXPECT_TRUE(l.w.Get<game::AIfriendC>("Pet")->freeze);
    EXPECT_TRUE(qm.withPet);
    EXPECT_FALSE(qm.withFriends);
    EXPECT_FALSE(l.Active("UI/Actions/Eat"));

    qm.TagPlayer(true);
    EXPECT_EQ(l.Obj("Player")->tag, "Player");
    EXPECT_TRUE(l.Active("Pet"));
    EXPECT_FALSE(l.w.Get<game::AIfriendC>("Pet")->freeze);
    EXPECT_FALSE(l.Active("Clan/Wolf1"));
    EXPECT_FALSE(l.Active("Clan/Wolf2"));
    EXPECT_FALSE(l.Active("Kid"));
}

// The counterpart of the test above: with inAction set, taking the player out of play leaves the
// eat button on.
TEST(LevelStart, EatButtonStaysDuringAMeal) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto* gp = game::GamePlay::ins.get();
    gp->inAction = true;
    gp->EatBtn->SetActive(true);
    l.qm().TagPlayer(false);
    EXPECT_TRUE(l.Active("UI/Actions/Eat"));
}

TEST(LevelStart, AppearanceFromSavedChoices) {
    struct Case {
        int hat, texture;
        const char* wornHat;  // nullptr: none
        const char* bodyTexture;
    };
    const Case cases[] = {
        {1, 2, "Player/Hat1", "wolf_white"},
        {0, 0, "Player/Hat0", ""},  // the first texture is the generated coat
        // Saved indices outside what this level offers: nothing applied, nothing rewritten.
        {7, -1, nullptr, ""},
        {-2, 3, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hat " + std::to_string(c.hat) + " texture " + std::to_string(c.texture));
        QuestLevel l({{"setHat", c.hat}, {"setTexture", c.texture}});
        ASSERT_TRUE(l.loaded);
        // The null check comes first because a std::string must not be built from a null pointer.
        // With no hat worn, both hats are expected to be off.
        EXPECT_EQ(l.Active("Player/Hat0"), c.wornHat && std::string(c.wornHat) == "Player/Hat0");
        EXPECT_EQ(l.Active("Player/Hat1"), c.wornHat && std::string(c.wornHat) == "Player/Hat1");
        EXPECT_EQ(l.w.Get<engine::AnimalModel>("Player")->look.bodyTexture, c.bodyTexture);
        // An index that could not be applied has to stay in the save as it was, so 7 is still 7
        // after the start.
        EXPECT_EQ(engine::SavedProgress::GetInt("setHat"), c.hat);
        EXPECT_EQ(engine::SavedProgress::GetInt("setTexture"), c.texture);
    }
}

// The blocks destroy one level before the next is loaded. A negative index plays quest 0, one past
// the last quest ends the game in free play, and a mission past the end falls back to mission 0.
TEST(LevelStart, SavedQuestIndexOutsideTheCatalogue) {
    {
        SCOPED_TRACE("negative");
        QuestLevel l({{"CurrentQuest", -3}, {"Level", 1}});
        ASSERT_TRUE(l.loaded);
        EXPECT_EQ(l.qm().currentQuest, 0);
        EXPECT_FALSE(l.qm().GameEnd);
        EXPECT_EQ(l.InstructionTerm(), "Level 0 Ins");
        EXPECT_EQ(engine::SavedProgress::GetInt("CurrentQuest"), -3);
    }
    {
        SCOPED_TRACE("past the end");
        QuestLevel l({{"CurrentQuest", 12}, {"Level", 16}});
        ASSERT_TRUE(l.loaded);
        EXPECT_TRUE(l.qm().GameEnd);
        EXPECT_EQ(l.InstructionTerm().rfind("B_Ins", 0), 0u);
        EXPECT_EQ(PositionOf(l, "Player"), glm::vec3(0.f, 0.f, -20.f));
        l.Confirm();
        // With the game ended there is no quest to count the kill, so after 3 s nothing may be
        // completed and the saved index must not move on.
        l.Kill("Deer1");
        l.w.Run(3.0);
        EXPECT_FALSE(l.qm().isCompleted);
        EXPECT_EQ(engine::SavedProgress::GetInt("CurrentQuest"), 12);
    }
    {
        SCOPED_TRACE("daily mission past the end");
        QuestLevel l({{"DM_Progress", 1}, {"Current_DM", 9}});
        ASSERT_TRUE(l.loaded);
        EXPECT_EQ(l.qm().currentQuest, 0);
        EXPECT_EQ(l.InstructionTerm(), "DM0");
        EXPECT_EQ(engine::SavedProgress::GetInt("Current_DM"), 9);
    }
}

// Compares listener counts instead of a fixed number, as others listen to the same event.
// Disabling must remove exactly one listener and enabling must add exactly one, or a watched video
// would be handled twice or not at all.
TEST(LevelStart, ListensForWatchedVideosOnlyWhileEnabled) {
    auto& event = game::AdsSequence::onRewardedVideoAdCompletedEvent;
    QuestLevel l;
    ASSERT_TRUE(l.loaded);
    // The player's special attack listens too (for its offer's video).
    const std::size_t listening = event.size();
    ASSERT_GE(listening, 1u);
    l.qm().SetEnabled(false);
    EXPECT_EQ(event.size(), listening - 1);
    l.qm().SetEnabled(true);
    EXPECT_EQ(event.size(), listening);
    event.Raise();  // reaches the controller without harm
}
