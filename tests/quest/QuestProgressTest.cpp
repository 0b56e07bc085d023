#include <gtest/gtest.h>

#include "QuestFixture.h"
#include "feeding/GamePlay.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/services/Localization.h"

using engine::SavedProgress;
using questtest::QuestLevel;

namespace {
// Quest 0's instructions confirmed and its three deer killed: the completion begins.
void KillQuest0sDeer(QuestLevel& l) {
    l.Confirm();
    for (const char* deer : {"Deer1", "Deer2", "Deer3"}) l.Kill(deer);
}
}  // namespace

TEST(QuestProgress, ThirdCountedKillCompletesAfterTwoSeconds) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    EXPECT_EQ(l.Text("UI/TargetPanel/Label"), "Hunt three deer");
    EXPECT_EQ(l.Text("UI/TargetPanel/Count"), "Deer hunted: 0 of 3");

    l.Kill("Cougar1");  // not a deer: paid, not counted
    l.Kill("Deer1");
    l.Kill("Deer2");
    EXPECT_EQ(qm.enemyDead, 2);
    EXPECT_EQ(l.Text("UI/TargetPanel/Count"), "Deer hunted: 2 of 3");
    // The goal in the player's language, numbers where the sentence puts them.
    ASSERT_TRUE(engine::Localization::SetLanguage("de"));
    qm.CheckQuestProgress();
    EXPECT_EQ(l.Text("UI/TargetPanel/Label"), "Jage drei Hirsche");
    EXPECT_EQ(l.Text("UI/TargetPanel/Count"), "Hirsch gejagt: 2 von 3");
    ASSERT_TRUE(engine::Localization::SetLanguage("en"));
    EXPECT_FALSE(qm.isCompleted);
    const int scoreBefore = qm.currentScore;
    EXPECT_GE(scoreBefore, 3 * 75);
    EXPECT_LE(scoreBefore, 3 * 149);
    EXPECT_EQ(l.Text("UI/HUD/Score"), std::to_string(scoreBefore));

    l.Kill("Deer3");
    EXPECT_TRUE(qm.isCompleted);
    EXPECT_EQ(l.Obj("Player")->tag, "Untagged");
    EXPECT_FALSE(l.Active("UI/GameBtns"));
    l.w.Run(1.9);
    EXPECT_FALSE(l.Active("UI/SuccessPanel"));
    EXPECT_TRUE(l.Active("Player/OtherCam"));
    EXPECT_FALSE(l.Active("Player/MainCam"));
    l.w.Run(0.2);
    ASSERT_TRUE(l.Active("UI/SuccessPanel"));
    EXPECT_FALSE(l.Active("Quests/Quest0"));
    EXPECT_FALSE(l.w.Get<engine::Button>("UI/PauseButton")->interactable);
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 1);
    EXPECT_EQ(SavedProgress::GetCoins(), qm.currentScore);
    EXPECT_EQ(l.Text("UI/SuccessPanel/Score"), std::to_string(qm.currentScore));
    EXPECT_GE(qm.currentScore - scoreBefore, 75 + 100);
    EXPECT_LE(qm.currentScore - scoreBefore, 149 + 299);

    // The next button reloads the level, which plays the next quest; it works once the panel
    // has opened.
    const int paid = qm.currentScore;
    l.w.Run(0.5);
    EXPECT_TRUE(l.Click("UI/SuccessPanel/Next"));
    l.w.Step(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "tests/QuestFixture");
    ASSERT_NE(&l.qm(), &qm);
    EXPECT_EQ(l.qm().currentQuest, 1);
    EXPECT_EQ(l.qm().currentScore, 0);
    EXPECT_EQ(SavedProgress::GetCoins(), paid);
}

// From the last kill: two seconds of completion, then the celebration's 5.5 s until the
// player is back in play (at 60 fps every wait falls on a frame).
TEST(QuestProgress, TheGrowthCelebrationGivesTheControlsBackAtSevenAndAHalfSeconds) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 45}, {"MaxExp", 50}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    for (const char* deer : {"Deer1", "Deer2", "Deer3"}) l.Kill(deer);
    const double killed = engine::Time::timeAsDouble();
    auto& qm = l.qm();
    ASSERT_TRUE(qm.isCompleted);
    bool celebrated = false;
    for (int i = 0; i < 600 && !(celebrated && !qm.inLevelUp); ++i) {
        l.w.Step();
        celebrated |= qm.inLevelUp;
    }
    ASSERT_TRUE(celebrated);
    EXPECT_NEAR(engine::Time::timeAsDouble() - killed, 7.5, 1e-4);
    EXPECT_TRUE(l.Active("UI/GameBtns"));
}

TEST(QuestProgress, CappedExperienceWaitsForTheGrowthCelebration) {
    // Five points below the cap, so the first deer already fills the bar and the other two cannot
    // raise it further.
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 45}, {"MaxExp", 50}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    l.Kill("Deer1");
    EXPECT_EQ(l.Player()->exp, 50);  // capped at the quest's level
    EXPECT_TRUE(l.Active("UI/LevelMsg"));
    l.Kill("Deer2");
    l.Kill("Deer3");
    ASSERT_TRUE(qm.isCompleted);

    // At the two-second mark the level-up takes the place of the success panel. The quest is not
    // booked yet, so the saved quest index and the coins must still be 0.
    l.w.Run(2.1);
    EXPECT_FALSE(l.Active("UI/SuccessPanel"));
    EXPECT_EQ(l.Player()->level, 2);
    EXPECT_TRUE(qm.expGained);
    EXPECT_TRUE(qm.inLevelUp);
    EXPECT_TRUE(l.Active("Player/GrowthEffect"));
    EXPECT_EQ(SavedProgress::GetInt("Level"), 2);
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 0);
    EXPECT_EQ(SavedProgress::GetCoins(), 0);

    // The celebration takes 6 s; its messages read the language's terms.
    bool health = false, stamina = false;
    // The celebration starts about 2 s after the last kill and ends near 8 s. These 5.7 s lead
    // from 2.1 to 7.8 s, just before the end, and the 0.4 s after the loop pass it.
    for (int i = 0; i < 57; ++i) {
        l.w.Run(0.1);
        // Each message needs to be up in just one of the samples, so the flags latch once they
        // have been true.
        health |= l.Active("UI/Growth/Health") && l.Text("UI/Growth/Health") == "Health +5";
        stamina |= l.Active("UI/Growth/Stamina") && l.Text("UI/Growth/Stamina") == "Stamina +3";
    }
    EXPECT_TRUE(health);
    EXPECT_TRUE(stamina);
    EXPECT_FALSE(l.Active("UI/SuccessPanel"));
    l.w.Run(0.4);
    ASSERT_TRUE(l.Active("UI/SuccessPanel"));
    EXPECT_FALSE(qm.expGained);
    EXPECT_FALSE(qm.inLevelUp);
    EXPECT_EQ(qm.enemyDead, 0);
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 1);
    EXPECT_EQ(SavedProgress::GetCoins(), qm.currentScore);
    EXPECT_EQ(qm.PlayerLevel, 2);
}

TEST(QuestProgress, BonusExperienceLevelsUpAfterTheSuccessPanel) {
    // Exp just below the cap of a free level: the completion books at once, the bonus levels
    // the player, and the celebration then looks for the next quest.
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 0}, {"MaxExp", 150}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    KillQuest0sDeer(l);
    ASSERT_EQ(l.Player()->exp, 60);
    l.Player()->exp = 149;
    l.w.Run(2.1);
    EXPECT_TRUE(l.Active("UI/SuccessPanel"));
    EXPECT_EQ(l.Player()->level, 2);
    EXPECT_FALSE(qm.expGained);
    l.w.Run(6.5);
    // Level 2 is quest 1's level: its instructions follow.
    EXPECT_EQ(qm.PlayerLevel, 2);
    EXPECT_EQ(qm.currentQuest, 1);
    EXPECT_TRUE(l.Active("UI/InstructionPanel"));
    EXPECT_EQ(l.InstructionTerm(), "Level 1 Ins");
}

// Stopped time (the pause) holds a completion where it is: the level-up neither changes
// cameras nor shows its panel, and the growth celebration does not hand over to the next
// quest, however long the game stands still.
TEST(QuestProgress, TheCompletionWaitsStandStillWhileTimeIsStopped) {
    // One point short of growing once the deer are counted: the completion's bonus makes the
    // player grow, so the celebration follows the success panel.
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 89}, {"MaxExp", 150}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    KillQuest0sDeer(l);
    ASSERT_TRUE(qm.isCompleted);
    EXPECT_EQ(l.Player()->exp, 149);

    engine::Time::timeScale = 0.f;  // the level-up's first wait has begun
    l.w.Run(5.0);
    EXPECT_TRUE(l.Active("Player/MainCam"));
    EXPECT_FALSE(l.Active("UI/SuccessPanel"));
    engine::Time::timeScale = 1.f;
    l.w.Run(1.0);
    EXPECT_TRUE(l.Active("Player/OtherCam"));
    engine::Time::timeScale = 0.f;  // the second
    l.w.Run(5.0);
    EXPECT_FALSE(l.Active("UI/SuccessPanel"));
    engine::Time::timeScale = 1.f;
    l.w.Run(1.1);
    ASSERT_TRUE(l.Active("UI/SuccessPanel"));
    ASSERT_EQ(qm.currentQuest, 1);
    ASSERT_TRUE(qm.inLevelUp);  // the bonus levelled the player up: the celebration runs

    l.w.Run(1.0);
    engine::Time::timeScale = 0.f;
    l.w.Run(10.0);
    EXPECT_TRUE(qm.inLevelUp);
    engine::Time::timeScale = 1.f;
    for (int i = 0; i < 60 && qm.inLevelUp; ++i) l.w.Run(0.1);
    ASSERT_FALSE(qm.inLevelUp);
    engine::Time::timeScale = 0.f;  // the last wait before the next quest's instructions
    l.w.Run(10.0);
    EXPECT_FALSE(l.Active("UI/InstructionPanel"));
    engine::Time::timeScale = 1.f;
    l.w.Run(0.6);
    EXPECT_TRUE(l.Active("UI/InstructionPanel"));
    EXPECT_EQ(l.InstructionTerm(), "Level 1 Ins");
}

TEST(QuestProgress, LastPlayableQuestShowsTheEndPanel) {
    QuestLevel l({{"CurrentQuest", 10}, {"Level", 15}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    l.Kill("Deer1");
    l.w.Run(2.1);
    EXPECT_TRUE(l.Active("UI/QuestEndPanel"));
    EXPECT_FALSE(l.Active("UI/SuccessPanel"));
    EXPECT_TRUE(qm.GameEnd);
    // The manager moves on to 11 in memory while the saved index stays at 10, so both are checked.
    EXPECT_EQ(qm.currentQuest, 11);
    EXPECT_GE(qm.currentScore, 75 + 1000);
    EXPECT_LE(qm.currentScore, 149 + 1000);
    EXPECT_EQ(SavedProgress::GetCoins(), qm.currentScore);
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 10);

    // Starting over keeps the level: quest 0 is far below it, so the level stays free play.
    EXPECT_TRUE(l.Click("UI/QuestEndPanel/Reset"));
    l.w.Step(2);
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 0);
    EXPECT_EQ(game::QuestManager::ins->currentQuest, 0);
    EXPECT_EQ(game::QuestManager::ins->PlayerLevel, 15);
    // The lookup also finds the panel while it is hidden. Searching backwards from position 0 can
    // match only at the start, so a result of 0 means the term begins with B_Ins.
    EXPECT_EQ(engine::Scene::Active()
                  .FindIncludingInactive("UI/InstructionPanel/Description")
                  ->GetComponent<engine::Localize>()
                  ->term.rfind("B_Ins", 0),
              0u);
}

TEST(QuestProgress, FirstFailOffersReviveSecondFails) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    // Set directly, so the amount paid later is exact instead of depending on random kill scores.
    qm.currentScore = 350;

    qm.QuestFail();
    EXPECT_TRUE(l.Active("UI/RevivePanel"));
    EXPECT_FALSE(l.Active("UI/FailurePanel"));
    EXPECT_FALSE(l.Active("UI/YouDiedPanel"));
    EXPECT_FALSE(l.Active("UI/MapPanel"));
    EXPECT_FALSE(l.Active("UI/GameBtns"));
    EXPECT_EQ(l.Obj("Player")->tag, "Untagged");
    // The first fail only makes the offer. The attempt counts as failed, and its 350 are paid,
    // once the offer is declined.
    EXPECT_FALSE(qm.Failed);
    EXPECT_EQ(SavedProgress::GetCoins(), 0);

    EXPECT_TRUE(l.Click("UI/RevivePanel/Decline"));
    EXPECT_FALSE(l.Active("UI/RevivePanel"));
    EXPECT_TRUE(l.Active("UI/FailurePanel"));
    EXPECT_EQ(l.Text("UI/FailurePanel/Score"), "350");
    EXPECT_TRUE(qm.Failed);
    EXPECT_EQ(SavedProgress::GetCoins(), 350);

    // No completion after giving up, whatever is counted.
    for (const char* deer : {"Deer1", "Deer2", "Deer3"}) l.Kill(deer);
    // Longer than the two seconds a completion takes, so a late success panel would show up here.
    l.w.Run(2.5);
    EXPECT_FALSE(qm.isCompleted);
    EXPECT_FALSE(l.Active("UI/SuccessPanel"));
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 0);

    // Retrying keeps what the player earned in the attempt.
    const int exp = l.Player()->exp;
    EXPECT_TRUE(l.Click("UI/FailurePanel/Retry"));
    // Checked before the world steps again: the click itself saves the stats, and health is saved
    // as the maximum.
    EXPECT_EQ(SavedProgress::GetInt("Exp"), exp);
    EXPECT_EQ(SavedProgress::GetInt("HP"), l.Player()->maxHealth);
    l.w.Step(2);
    EXPECT_FALSE(l.Active("UI/FailurePanel"));
    EXPECT_EQ(l.Player()->exp, exp);
}

TEST(QuestProgress, PlayerDeathFailsUnlessTheQuestIsCompleting) {
    {
        QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}});
        ASSERT_TRUE(l.loaded);
        l.Confirm();
        l.w.Get<engine::Text>("UI/HUD/Health/Text")->text = "75/75";
        EXPECT_EQ(l.Player()->OnDamage(500, 0), "500");
        EXPECT_TRUE(l.Player()->dead);
        EXPECT_TRUE(l.Active("UI/RevivePanel"));
        EXPECT_FALSE(l.w.Get<engine::Button>("UI/PauseButton")->interactable);
        EXPECT_EQ(l.Text("UI/HUD/Health/Text"), "");
    }
    {
        QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
        ASSERT_TRUE(l.loaded);
        l.Confirm();
        for (const char* deer : {"Deer1", "Deer2", "Deer3"}) l.Kill(deer);
        ASSERT_TRUE(l.qm().isCompleted);
        l.Obj("Player")->tag = "Player";
        l.Player()->OnDamage(500, 0);
        EXPECT_FALSE(l.Active("UI/RevivePanel"));
        l.w.Run(2.1);
        EXPECT_TRUE(l.Active("UI/SuccessPanel"));
    }
}

TEST(QuestProgress, LostRacePaysNothing) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    qm.currentScore = 420;
    // Unlike a failed quest, a lost race opens the failure panel with no revive offer and leaves
    // Failed unset, so the 420 never reach the coins.
    qm.RaceLost();
    EXPECT_TRUE(l.Active("UI/FailurePanel"));
    EXPECT_FALSE(l.Active("UI/MapPanel"));
    EXPECT_FALSE(l.Active("UI/GameBtns"));
    EXPECT_FALSE(l.Active("UI/QuestBtn"));
    EXPECT_EQ(l.Obj("Player")->tag, "Untagged");
    EXPECT_FALSE(qm.Failed);
    l.w.Step();
    EXPECT_EQ(SavedProgress::GetCoins(), 0);
}

TEST(QuestProgress, DailyMissionCompletion) {
    struct Case {
        int mission;
        int reward;  // what the completion adds on top of the kill score
        int nextIndex;
    };
    // A mission pays the reward of the mission after it; the last pays the first one's.
    for (const Case c : {Case{2, 400, 3}, Case{5, 100, 6}}) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        // Experience starts at 10, well below the cap of 30, so a gain from the kill or the
        // completion would be visible.
        QuestLevel l({{"DM_Progress", 1}, {"Current_DM", c.mission}, {"Exp", 10}, {"MaxExp", 30}});
        ASSERT_TRUE(l.loaded);
        auto& qm = l.qm();
        l.Confirm();
        l.Kill("Deer1");
        EXPECT_EQ(qm.enemyDead, 1);
        const int killScore = qm.currentScore;
        l.w.Run(2.1);
        ASSERT_TRUE(l.Active("UI/SuccessPanel"));
        EXPECT_EQ(qm.currentScore, killScore + c.reward);
        EXPECT_EQ(SavedProgress::GetCoins(), qm.currentScore);
        EXPECT_EQ(SavedProgress::GetInt("DM_Progress"), 2);
        // The saved index just goes up by one: after mission 5 it is 6, although the reward has
        // already gone round to the first mission's.
        EXPECT_EQ(SavedProgress::GetInt("Current_DM"), c.nextIndex);
        // A daily mission never changes the player's experience.
        EXPECT_EQ(l.Player()->exp, 10);
        EXPECT_EQ(l.Player()->level, 1);

        l.w.Run(0.5);  // the panel opens
        EXPECT_TRUE(l.Click("UI/SuccessPanel/Next"));
        EXPECT_EQ(engine::Time::timeScale, 1.f);
        EXPECT_FALSE(l.Active("UI/SuccessPanel"));
        // Stats are not saved from a mission.
        EXPECT_EQ(SavedProgress::GetInt("Exp"), 10);
    }
}

TEST(QuestProgress, RecordWithoutTargetsCompletesAtOnce) {
    QuestLevel l({{"CurrentQuest", 4}, {"Level", 8}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    qm.Quest[4].EnemyKillInLevel = 0;
    // No kill happens here to trigger the check, so it is called by hand. With a target of 0 the
    // quest completes within the call, with no step needed.
    qm.CheckQuestProgress();
    EXPECT_TRUE(qm.isCompleted);
}

TEST(QuestProgress, GrowingDuringADailyMissionDoesNotRestartIt) {
    // Quest record 2 runs at level 3; daily mission 2 must not be mistaken for it.
    QuestLevel l({{"DM_Progress", 1}, {"Current_DM", 2}, {"Level", 3}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    // Moved away from where the mission put the player, so a restart would show as a jump back. No
    // step runs before the position is compared, so it can be compared exactly.
    l.Obj("Player")->transform()->SetPosition({1.f, 0.f, 1.f});
    l.qm().checkForQuest();
    EXPECT_FALSE(l.Active("UI/InstructionPanel"));
    EXPECT_EQ(l.Obj("Player")->transform()->position(), glm::vec3(1.f, 0.f, 1.f));
    EXPECT_TRUE(l.Active("Missions/Mission2"));
}

// The celebration is a GamePlay member run by the status component: it ends with the GamePlay.
TEST(QuestProgress, TheGrowthCelebrationEndsWithItsGamePlay) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 45}, {"MaxExp", 50}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    for (const char* deer : {"Deer1", "Deer2", "Deer3"}) l.Kill(deer);
    // Stops just after the celebration has begun, so that the component is destroyed in the middle
    // of it.
    l.w.Run(2.1);
    ASSERT_TRUE(l.qm().inLevelUp);
    engine::Destroy(l.w.Get<game::GamePlay>("Player"));
    l.w.Run(6.5);  // under the sanitizers: nothing touches the freed GamePlay
    // The flag is cleared at the end of the celebration, which is now never reached: it stays set,
    // and the success panel that would follow does not open.
    EXPECT_TRUE(l.qm().inLevelUp);
    EXPECT_FALSE(l.Active("UI/SuccessPanel"));
}
