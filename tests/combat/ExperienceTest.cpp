/*
 * Checks how gained experience becomes levels, where it is held back, and what the player sees of
 * it. Each test puts a level and experience into saved progress, loads the quest level and calls
 * gainEXP() on the player. It then compares the player's fields with the values written back, or
 * looks at the message or popup.
 */
#include <gtest/gtest.h>

#include "combat/DamagePopupC.h"
#include "feeding/PlayerStatus.h"
#include "quest/QuestFixture.h"

using engine::SavedProgress;
using questtest::QuestLevel;

TEST(Experience, OneLevelPerGainSurplusKept) {
    // Quest 4 needs level 9: at level 5 nothing caps the experience.
    QuestLevel l({{"CurrentQuest", 4}, {"Level", 5}, {"Exp", 0}, {"MaxExp", 100}});
    ASSERT_TRUE(l.loaded);
    auto* s = l.Player();
    // One level costs 100, which leaves 150. That is already more than the new maximum of 115 to
    // 129, yet the second level has to wait for the next gain.
    s->gainEXP(250);
    EXPECT_EQ(s->level, 6);
    EXPECT_EQ(s->exp, 150);
    EXPECT_GE(s->maxExp, 115);
    EXPECT_LE(s->maxExp, 129);
    EXPECT_EQ(SavedProgress::GetInt("Level"), 6);
    EXPECT_EQ(SavedProgress::GetInt("Exp"), 150);
    EXPECT_EQ(SavedProgress::GetInt("MaxExp"), s->maxExp);
    EXPECT_EQ(SavedProgress::GetInt("HP"), 82);
    EXPECT_EQ(SavedProgress::GetInt("MP"), 53);
    EXPECT_EQ(s->health, 82);
    EXPECT_EQ(SavedProgress::GetInt("EatStat"), 40);
    EXPECT_EQ(l.qm().PlayerLevel, 6);
    EXPECT_TRUE(l.qm().inLevelUp);

    const int firstMax = s->maxExp;
    // A gain of 1 is enough to use the surplus: 150 + 1 = 151, less the maximum of level 6.
    s->gainEXP(1);
    EXPECT_EQ(s->level, 7);
    EXPECT_EQ(s->exp, 151 - firstMax);
    EXPECT_EQ(SavedProgress::GetInt("Level"), 7);
}

TEST(Experience, CappedAtTheQuestLevelWithTheMessage) {
    // 45 + 10 would pass 50, but quest 0 holds the player at level 1, so the experience stops at
    // 50.
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 45}, {"MaxExp", 50}});
    ASSERT_TRUE(l.loaded);
    auto* s = l.Player();
    s->gainEXP(10);
    EXPECT_EQ(s->exp, 50);
    EXPECT_EQ(s->level, 1);
    EXPECT_TRUE(l.Active("UI/LevelMsg"));
    l.w.Run(2.4);
    EXPECT_TRUE(l.Active("UI/LevelMsg"));
    l.w.Run(0.2);
    EXPECT_FALSE(l.Active("UI/LevelMsg"));

    // Every further gain shows it for the full 2.5 s again.
    s->gainEXP(5);
    l.w.Run(1.5);
    s->gainEXP(5);
    // This is 3.0 s after the first of these gains but 1.5 s after the second, so the message
    // stays only if its time was restarted. Another 1.1 s makes 2.6 s and ends it.
    l.w.Run(1.5);
    EXPECT_TRUE(l.Active("UI/LevelMsg"));
    l.w.Run(1.1);
    EXPECT_FALSE(l.Active("UI/LevelMsg"));
    EXPECT_EQ(s->exp, 50);
    EXPECT_EQ(SavedProgress::GetInt("Level"), 1);
    // The key may be absent, but if it was saved it must still be 50, because no level was gained.
    EXPECT_FALSE(SavedProgress::HasKey("MaxExp") && SavedProgress::GetInt("MaxExp") != 50);
}

TEST(Experience, GainShowsAGreenPopup) {
    QuestLevel l({{"CurrentQuest", 4}, {"Level", 5}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Player()->gainEXP(12);
    auto popups = engine::FindObjectsOfType<game::DamagePopupC>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->damage, "12");
    EXPECT_EQ(popups[0]->fontStyle.normal.textColor, glm::vec4(0.f, 1.f, 0.f, 1.f));
    EXPECT_EQ(popups[0]->transform()->position(), l.Obj("Player")->transform()->position());
}
