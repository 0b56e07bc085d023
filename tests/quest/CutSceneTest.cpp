/*
 * Plays the cut scenes that come before a quest or daily mission and checks their timing, what
 * they show and hide, and that the quest is loaded exactly once when they end. Most tests start a
 * level whose saved progress triggers a scene, advance game time by computed amounts and compare
 * the typed text with the localized lines. Quest loads are not counted directly but read off the
 * player's attack bonus. The base fixture has already loaded the level when a test body begins, so
 * the scene is running from the start.
 */
#include <gtest/gtest.h>

#include "QuestFixture.h"
#include "platform/core/Time.h"

using questtest::QuestLevel;

namespace {

// Quest 7 at its level plays cut scene 0: three lines, then the 2 s pause of a quest past 0.
struct CutScene : QuestLevel {
    // The bonus is noted after the level has loaded, so QuestLoads counts only what happens from
    // then on. The text keys are scene number then line number: CS_Ins_00 to CS_Ins_02.
    CutScene() : QuestLevel({{"CurrentQuest", 7}, {"Level", 12}, {"MaxExp", 1000}}) {
        atkBefore = Player()->addAtk;
        for (int j = 0; j < 3; ++j) line[j] = engine::Localization::Get("CS_Ins_0" + std::to_string(j));
    }
    std::string Line(int j) const { return Text("UI/DialogPanel/Line" + std::to_string(j)); }
    // loadQuest adds the player's level to its attack each time it runs.
    int QuestLoads() const { return (Player()->addAtk - atkBefore) / 12; }
    // Each letter takes 0.05 s and each line is followed by 2 s, plus 2 s at the end. Three lines
    // of 20 letters would take 3 * (1 + 2) + 2 = 11 s.
    double Length() const {
        double t = 2.0;
        for (const auto& s : line) t += static_cast<double>(s.size()) * 0.05 + 2.0;
        return t;
    }
    int atkBefore = 0;
    std::string line[3];
};

}  // namespace

TEST(CutScenes, TypeTheirLinesThenLoadTheQuestOnce) {
    CutScene c;
    ASSERT_TRUE(c.loaded);
    ASSERT_TRUE(c.qm().inCutScene);
    EXPECT_TRUE(c.Active("UI/DialogPanel"));
    EXPECT_TRUE(c.Active("CutScenes/CutScene0"));
    EXPECT_TRUE(c.Active("CutScenes/CutScene0/Mother")) << "the allies are there at once";
    EXPECT_FALSE(c.Active("Player/MainCam"));
    EXPECT_FALSE(c.Active("UI/GameBtns"));
    EXPECT_FALSE(c.Active("UI/InstructionPanel"));
    EXPECT_EQ(c.QuestLoads(), 0);
    EXPECT_EQ(c.Obj("Player")->tag, "Player") << "the player stays in play";

    // Letter by letter: about one every 0.05 s, the next lines still empty.
    c.w.Run(0.3);
    // 0.3 s is six letter intervals; the range leaves room for a first letter typed at once and
    // for frame rounding.
    EXPECT_GE(c.Line(0).size(), 6u);
    EXPECT_LE(c.Line(0).size(), 8u);
    EXPECT_EQ(c.Line(0), c.line[0].substr(0, c.Line(0).size()));
    EXPECT_EQ(c.Line(1), "");
    c.w.Run(2.0);
    EXPECT_TRUE(c.Active("CutScenes/CutScene0/Deer1")) << "the actors come in one by one";

    // 2.3 s have passed, so this stops 0.1 s before the end. The 0.15 s further down then cross it
    // by 0.05 s.
    c.w.Run(c.Length() - 2.3 - 0.1);
    EXPECT_TRUE(c.Active("UI/DialogPanel"));
    for (int j = 0; j < 3; ++j) EXPECT_EQ(c.Line(j), c.line[j]) << "the lines stay as typed";
    EXPECT_EQ(c.QuestLoads(), 0);
    c.w.Run(0.15);
    EXPECT_FALSE(c.qm().inCutScene);
    EXPECT_FALSE(c.Active("UI/DialogPanel"));
    EXPECT_FALSE(c.Active("CutScenes/CutScene0"));
    // The scene object is off by now, so only the ally's own flag shows that it was switched off
    // itself.
    EXPECT_FALSE(c.Obj("CutScenes/CutScene0/Mother")->activeSelf());
    EXPECT_TRUE(c.Active("UI/InstructionPanel"));
    EXPECT_EQ(c.InstructionTerm(), "Level 7 Ins");
    EXPECT_EQ(c.QuestLoads(), 1);
    c.w.Run(5);
    EXPECT_EQ(c.QuestLoads(), 1);
}

// Each letter and pause is due on a schedule counted from the start, so a scene of a hundred
// and more waits ends on time at any frame rate.
TEST(CutScenes, EndOnTimeAtEveryFrameRate) {
    for (const double fps : {30.0, 60.0, 120.0}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        CutScene c;
        ASSERT_TRUE(c.loaded);
        ASSERT_TRUE(c.qm().inCutScene);
        const double dt = 1.0 / fps;
        // Stops after 60 s of game time if the scene hangs. At 30 fps a letter takes 1.5 frames;
        // rounding every wait up to two would add 1/60 s each, or about 1.7 s over 100 letters,
        // far beyond the one frame allowed below.
        for (int i = 0; i < 60 * fps && c.qm().inCutScene; ++i) c.w.Step(1, dt);
        ASSERT_FALSE(c.qm().inCutScene);
        // It began as the level loaded, at time 0.
        EXPECT_NEAR(engine::Time::timeAsDouble(), c.Length(), dt + 1e-6);
    }
}

TEST(CutScenes, SkippedHalfwayLoadsTheQuestAtOnceAndOnlyOnce) {
    CutScene c;
    ASSERT_TRUE(c.loaded);
    // Passes the first line and its pause, then about eight letters of the second, so the skip
    // falls in the middle of typing.
    c.w.Run(static_cast<double>(c.line[0].size()) * 0.05 + 2.0 + 0.4);
    const std::string typed = c.Line(1);
    ASSERT_FALSE(typed.empty());
    ASSERT_LT(typed.size(), c.line[1].size());

    EXPECT_TRUE(c.Click("UI/DialogPanel/Skip"));
    EXPECT_EQ(c.QuestLoads(), 1);
    EXPECT_FALSE(c.Active("UI/DialogPanel"));
    EXPECT_FALSE(c.Active("CutScenes/CutScene0"));
    EXPECT_FALSE(c.Obj("CutScenes/CutScene0/Mother")->activeSelf());
    EXPECT_TRUE(c.Active("UI/InstructionPanel"));
    EXPECT_FALSE(c.Click("UI/DialogPanel/Skip"));
    c.qm().SkipCutScene();  // by message, after the end
    // Long enough for the whole scene to play again, so a sequence that survived the skip would
    // load the quest twice or type on.
    c.w.Run(c.Length());
    EXPECT_EQ(c.QuestLoads(), 1);
    EXPECT_EQ(c.Line(1), typed) << "the typing stopped with the skip";
    EXPECT_EQ(c.Line(2), "");
}

TEST(CutScenes, StandStillAtTimeScaleZero) {
    CutScene c;
    ASSERT_TRUE(c.loaded);
    c.w.Run(0.5);
    const std::string typed = c.Line(0);
    engine::Time::timeScale = 0.f;
    c.w.Run(3);
    EXPECT_EQ(c.Line(0), typed);
    EXPECT_TRUE(c.qm().inCutScene);
    engine::Time::timeScale = 1.f;
    // Four letter intervals, so the text must have grown once time runs again.
    c.w.Run(0.2);
    EXPECT_GT(c.Line(0).size(), typed.size());
}

TEST(CutScenes, DailyMissionsHaveTheirOwn) {
    QuestLevel l({{"DM_Progress", 1}, {"Current_DM", 4}});
    ASSERT_TRUE(l.loaded);
    EXPECT_TRUE(l.qm().inCutScene);
    EXPECT_EQ(l.qm().cutSceneNo, 1);
    EXPECT_TRUE(l.Active("CutScenes/CutScene1"));
    EXPECT_FALSE(l.Active("CutScenes/CutScene0"));
    l.w.Run(0.5);
    const std::string full = engine::Localization::Get("CS_Ins_10");
    EXPECT_FALSE(l.Text("UI/DialogPanel/Line0").empty());
    // rfind from position 0 tests for a prefix. An empty text would pass too, so the line before
    // rules that out.
    EXPECT_EQ(full.rfind(l.Text("UI/DialogPanel/Line0"), 0), 0u);
}

TEST(CutScenes, WithoutLinesAtTheFirstQuestOnlyTheLongLastPause) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    qm.CutScenes[0].Dialogues.clear();
    qm.cutSceneNo = 0;
    // Started by hand, past the level's own start checks, so the scene number has to be set first.
    qm.StartSequence(qm.CutSceneController(0));
    l.w.Step();
    EXPECT_TRUE(l.Active("UI/DialogPanel"));
    // At quest 0 the last pause is about 5 s instead of 2: still running after 4.9 s, over after
    // 5.05 s.
    l.w.Run(4.9);
    EXPECT_TRUE(qm.inCutScene);
    l.w.Run(0.15);
    EXPECT_FALSE(qm.inCutScene);
    EXPECT_FALSE(l.Active("UI/DialogPanel"));
    EXPECT_EQ(l.Text("UI/DialogPanel/Line0"), "");
}
