/*
 * Checks what a kill sets off in the quest level: whether it counts towards the goal, what it pays
 * in score and experience, and what becomes of the body. Each test sets the progress through
 * QuestLevel, calls Confirm(), and kills through Kill(), Death() or a huge hit. It then reads the
 * counters, the player's experience and the scene objects, running time on where a removal is
 * delayed.
 */
#include <gtest/gtest.h>

#include "creatures/AIfriendC.h"
#include "creatures/AIsetC.h"
#include "creatures/PatrollingAiC.h"
#include "quest/QuestFixture.h"

using questtest::QuestLevel;

TEST(KillCounting, TargetNamesAgainstAnimalNames) {
    struct Case {
        bool mission;
        const char* target;
        const char* animal;
        bool counted;
    };
    // The number at the end of an animal's name does not matter to the match: the target "Deer"
    // counts Deer2. "Hunt" and "Kill them all" take a hare without naming it, while a mission for
    // deer ignores a cougar.
    const Case cases[] = {
        {true, "Big game", "Cougar1", true},    // a mission's "Big" means the big cats
        {false, "Big game", "Cougar1", false},  // a quest needs "BigCat" for that
        {false, "BigCat", "Cougar1", true},    {true, "Big game", "Deer1", false},
        {false, "Deer", "Deer2", true},        {false, "deer", "Deer2", false},  // case-sensitive
        {false, "Hunt", "Hare1", true},        {true, "Kill them all", "Hare1", true},
        {true, "Deer", "Cougar1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mission ? "mission " : "quest ") + c.target + " / " + c.animal);
        // DM_Progress chooses which of the two goals is active: 1 for the daily mission, 0 for the
        // quest.
        QuestLevel l({{"DM_Progress", c.mission ? 1 : 0},
                      {"Current_DM", 0},
                      {"CurrentQuest", 0},
                      {"Level", 1},
                      {"MaxExp", 1000}});
        ASSERT_TRUE(l.loaded);
        auto& qm = l.qm();
        // With five kills needed, the single kill of a case cannot complete the goal.
        qm.Quest[0].EnemyKillInLevel = 5;
        qm.DailyMission[0].EnemyKillInLevel = 5;
        (c.mission ? qm.DailyMission[0].TargetName : qm.Quest[0].TargetName) = c.target;
        l.Confirm();
        l.Kill(c.animal);
        EXPECT_EQ(qm.enemyDead, c.counted ? 1 : 0);
        // The score is paid for kills that do not count as well, so these bounds hold for both
        // outcomes.
        EXPECT_GE(qm.currentScore, 75);
        EXPECT_LE(qm.currentScore, 149);
    }
}

TEST(KillCounting, FreePlayPaysButDoesNotCount) {
    // Quest 4 needs level 9, so at level 8 the player is still in free play: the kill pays score
    // and experience, but enemyDead stays 0.
    QuestLevel l({{"CurrentQuest", 4}, {"Level", 8}, {"Exp", 0}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    l.Kill("Deer1");
    EXPECT_EQ(l.qm().enemyDead, 0);
    EXPECT_GE(l.qm().currentScore, 75);
    EXPECT_EQ(l.Player()->exp, 20);  // the deer's maximum health
}

TEST(KillCounting, AKillCountsOnceWhateverKillsItAgain) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 0}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    auto* deer = l.Status("WildAnimals/Deer1");
    deer->Death();  // as the special attack does
    // Kept to show that the second death and the later hit pay nothing more.
    const int score = qm.currentScore;
    EXPECT_EQ(qm.enemyDead, 1);
    EXPECT_TRUE(deer->dead);
    deer->Death();
    // The hit on the dead deer returns its amount as text, but count, score and experience stay as
    // the first death left them.
    EXPECT_EQ(deer->OnDamage(10000, 0), "10000");
    EXPECT_EQ(qm.enemyDead, 1);
    EXPECT_EQ(qm.currentScore, score);
    EXPECT_EQ(l.Player()->exp, 20);
}

TEST(Death, WildAnimalIsStoppedAndRemovedAsAuthored) {
    QuestLevel l({{"CurrentQuest", 4}, {"Level", 8}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();

    l.Kill("Deer1");  // clip-animated, no corpse: left disabled in place
    EXPECT_FALSE(l.w.Get<game::AIsetC>("WildAnimals/Deer1")->enabled());
    EXPECT_FALSE(l.w.Get<game::PatrollingAiC>("WildAnimals/Deer1")->enabled());
    EXPECT_FALSE(l.Status("WildAnimals/Deer1")->enabled());
    EXPECT_EQ(l.Obj("WildAnimals/Deer1")->tag, "Enemy");

    // Must be set before the kill, because this flag decides how the body is handled. Deer1,
    // without it, keeps its tag and stays in the scene.
    l.w.Get<game::AIsetC>("WildAnimals/Deer2")->useMecanim = true;
    l.Kill("Deer2");  // animator-driven: untagged, removed after 10 s
    EXPECT_EQ(l.Obj("WildAnimals/Deer2")->tag, "Untagged");

    // Copied now, since the deer no longer exists when the carcass is compared with it.
    const glm::vec3 at = l.Obj("WildAnimals/Deer5")->transform()->position();
    l.Kill("Deer5");  // replaced by its carcass at once
    l.w.Step();
    EXPECT_EQ(l.Obj("WildAnimals/Deer5"), nullptr);
    engine::SceneObject* carcass = nullptr;  // the level has an authored carcass of its own
    // The authored body shares the tag, so only its name tells it apart from the carcass that
    // replaced Deer5.
    for (auto* body : engine::FindGameObjectsWithTag("DeathBody"))
        if (body->name != "Carcass") carcass = body;
    ASSERT_NE(carcass, nullptr);
    EXPECT_EQ(carcass->transform()->position(), at);

    // 9.8 s is short of the 10 s delay and 10.1 s is past it. Deer1 must outlast both runs, as
    // nothing removes it.
    l.w.Run(9.8);
    EXPECT_NE(l.Obj("WildAnimals/Deer2"), nullptr);
    l.w.Run(0.3);
    EXPECT_EQ(l.Obj("WildAnimals/Deer2"), nullptr);
    EXPECT_NE(l.Obj("WildAnimals/Deer1"), nullptr);
}

TEST(Death, AllyWithAnimatorLeavesAfterFiveSeconds) {
    QuestLevel l({{"CurrentQuest", 4}, {"Level", 8}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    l.Obj("Clan/Wolf1")->SetActive(true);
    auto* ai = l.w.Get<game::AIfriendC>("Clan/Wolf1");
    ai->useMecanim = true;
    l.Status("Clan/Wolf1")->OnDamage(10000, 0);
    EXPECT_FALSE(ai->enabled());
    EXPECT_EQ(l.Obj("Clan/Wolf1")->tag, "Untagged");
    EXPECT_EQ(l.qm().currentScore, 0);  // allies pay nothing
    // 4.9 s is just short of the removal and 5.1 s just past it.
    l.w.Run(4.9);
    EXPECT_NE(l.Obj("Clan/Wolf1"), nullptr);
    l.w.Run(0.2);
    EXPECT_EQ(l.Obj("Clan/Wolf1"), nullptr);
}
