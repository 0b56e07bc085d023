/*
 * Presses the buttons of the game's panels and checks what opens, what is locked and when time
 * stands still. The tests confirm the instructions first, so the level is in play, then advance
 * time to just before and just after the moment something should change. The time scale is the
 * shared state: the pause menu sets it to 0 once it has opened, and both ways out of it must put
 * it back to 1.
 */
#include <gtest/gtest.h>

#include "QuestFixture.h"
#include "feeding/PlayerStatus.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

using engine::SavedProgress;
using questtest::QuestLevel;

namespace {
// A missing button counts as not interactable.
bool Interactable(const QuestLevel& l, const std::string& path) {
    auto* b = l.w.Get<engine::Button>(path);
    return b && b->interactable;
}
}  // namespace

// The opening ends between 0.3 s and 0.45 s after the click. Until then the time scale stays 1 and
// the resume button is locked; afterwards the panel has its exact final size and the game stands
// still.
TEST(Panels, PauseFreezesTheGameOnlyAfterThePanelHasOpened) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    EXPECT_TRUE(l.Click("UI/PauseButton"));
    EXPECT_TRUE(l.Active("UI/PausePanel"));
    EXPECT_FALSE(l.Active("UI/GameBtns"));
    EXPECT_FALSE(l.Active("UI/MapPanel"));
    EXPECT_FALSE(Interactable(l, "UI/PauseButton"));
    // Opening: the game still runs, the resume button waits.
    l.w.Run(0.3);
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    EXPECT_FALSE(Interactable(l, "UI/PausePanel/Resume"));
    EXPECT_LT(l.Obj("UI/PausePanel")->transform()->localScale().x, 1.1f);
    l.w.Run(0.15);
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    EXPECT_TRUE(Interactable(l, "UI/PausePanel/Resume"));
    EXPECT_EQ(l.Obj("UI/PausePanel")->transform()->localScale(), glm::vec3(1));

    // Frozen: the needs stand still.
    const float hunger = game::PlayerStatus::ins->CurrentEatStatus;
    l.w.Run(2);
    EXPECT_EQ(game::PlayerStatus::ins->CurrentEatStatus, hunger);

    EXPECT_TRUE(l.Click("UI/PausePanel/Resume"));
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    EXPECT_FALSE(l.Active("UI/PausePanel"));
    EXPECT_TRUE(l.Active("UI/GameBtns"));
    EXPECT_TRUE(l.Active("UI/MapPanel"));
    EXPECT_TRUE(Interactable(l, "UI/PauseButton"));
    l.w.Run(1);
    EXPECT_LT(game::PlayerStatus::ins->CurrentEatStatus, hunger);
}

TEST(Panels, ResumedBeforeTheAnimationEndsTheGameIsNotFrozenLater) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    l.qm().Pause();
    l.w.Run(0.1);
    l.qm().Resume();
    // Runs well past the end of the opening, when a freeze that was still pending would strike.
    l.w.Run(1);
    EXPECT_EQ(engine::Time::timeScale, 1.f);
}

TEST(Panels, HomeFromAPausedGameSavesAndLoadsTheMainMenuAtTimeScaleOne) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    // Changed in memory only, so finding 42 in the save proves that the Home button wrote it.
    l.Player()->exp = 42;
    l.Click("UI/PauseButton");
    l.w.Run(0.6);
    ASSERT_EQ(engine::Time::timeScale, 0.f);
    EXPECT_TRUE(l.Click("UI/PausePanel/Home"));
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    EXPECT_EQ(SavedProgress::GetInt("Exp"), 42);
    EXPECT_EQ(SavedProgress::GetInt("Level"), 1);
    // The scene change is checked after one more step, while the save and the time scale are
    // checked straight after the click.
    l.w.Step();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
}

TEST(Panels, SuccessPanelsNextButtonWaitsForItsAnimation) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    for (const char* deer : {"Deer1", "Deer2", "Deer3"}) l.Kill(deer);
    // The panel follows about 2 s after the last kill. At this point it has only just opened, so
    // its button must still refuse the click.
    l.w.Run(2.05);
    ASSERT_TRUE(l.Active("UI/SuccessPanel"));
    EXPECT_FALSE(l.Click("UI/SuccessPanel/Next"));
    l.w.Run(0.5);
    EXPECT_TRUE(Interactable(l, "UI/SuccessPanel/Next"));
    EXPECT_EQ(engine::Time::timeScale, 1.f) << "only the pause menu freezes the game";
}

// Quests 0 and 4 both show 12, and quests 6 and 11 both show 25, so the number depends on the
// range a quest lies in and is not a countdown.
TEST(Panels, CareIsRefusedOutsideItsQuestsWithTheQuestsStillToGo) {
    struct Case {
        int quest, level;
        const char* number;  // nullptr: the button is switched off without a word
    };
    for (const Case c : {Case{0, 1, "12"}, Case{4, 9, "12"}, Case{6, 11, "25"}, Case{11, 16, "25"},
                         Case{16, 1, nullptr}, Case{20, 1, nullptr}}) {
        SCOPED_TRACE(c.quest);
        // The level is loaded with quest 11 at most, the last one in the catalogue. Quests 16 and
        // 20 are set on the controller afterwards, just for the button to read.
        QuestLevel l({{"CurrentQuest", std::min(c.quest, 11)}, {"Level", c.level}, {"MaxExp", 1000}});
        ASSERT_TRUE(l.loaded);
        l.Confirm();
        l.qm().currentQuest = c.quest;
        EXPECT_TRUE(l.Click("UI/GameBtns/Care"));
        EXPECT_TRUE(l.Active("Player")) << "nothing else changes";
        EXPECT_TRUE(l.Active("UI/GameBtns"));
        if (!c.number) {
            // The click itself was still accepted; it is what switches the button off.
            EXPECT_FALSE(Interactable(l, "UI/GameBtns/Care"));
            EXPECT_FALSE(l.Active("UI/GameBtns/Care/Bubble"));
            continue;
        }
        EXPECT_TRUE(l.Active("UI/GameBtns/Care/Bubble"));
        EXPECT_EQ(l.Text("UI/GameBtns/Care/Bubble/Number"), c.number);
        EXPECT_EQ(l.Text("UI/GameBtns/Care/Bubble"), engine::Localization::Get("Care Locked"));
        // A second press while it shows changes nothing: it still goes after the first 1.5 s.
        l.w.Run(1);
        EXPECT_TRUE(l.Click("UI/GameBtns/Care"));
        // Now 1.55 s after the first press but only 0.55 s after the second. Had the second press
        // restarted the time, the bubble would stay until 2.5 s.
        l.w.Run(0.55);
        EXPECT_FALSE(l.Active("UI/GameBtns/Care/Bubble"));
    }
}

TEST(Panels, MagicAttackWithoutThePlayerAnimalSaysThereIsNoPower) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    // Set by hand to bring about the refusal; the bubble must then appear at the pressed button
    // and not at the other attack's.
    l.qm().C_Player = 1;
    EXPECT_TRUE(l.Click("UI/GameBtns/EnergyBall"));
    EXPECT_TRUE(l.Active("UI/GameBtns/EnergyBall/Bubble"));
    EXPECT_FALSE(l.Active("UI/GameBtns/FireBall/Bubble"));
    EXPECT_EQ(l.Text("UI/GameBtns/EnergyBall/Bubble"), "You have No Power.");
    l.w.Run(1.55);
    EXPECT_FALSE(l.Active("UI/GameBtns/EnergyBall/Bubble"));
}

TEST(Panels, QuestTraySlidesOutAndBack) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto* tray = l.w.Get<engine::RectTransform>("UI/QuestTray");
    ASSERT_NE(tray, nullptr);
    // The tray counts from one, so saved quest 0 reads as quest 1.
    EXPECT_EQ(l.Text("UI/QuestTray/Objective").rfind("Quest 1 of ", 0), 0u)
        << l.Text("UI/QuestTray/Objective");
    // A copy, because the tray's own value changes during the slide.
    const glm::vec2 shown = tray->anchoredPosition;
    EXPECT_TRUE(l.Click("UI/QuestTray/Toggle"));
    l.w.Run(0.25);
    // Halfway the tray must lie strictly between its two ends, which a jump would fail. The exact
    // comparisons after each slide require it to land on -170 and on its starting place, with the
    // height unchanged.
    EXPECT_LT(tray->anchoredPosition.x, shown.x);
    EXPECT_GT(tray->anchoredPosition.x, -170.f);
    l.w.Run(0.3);
    EXPECT_EQ(tray->anchoredPosition, glm::vec2(-170, shown.y));
    EXPECT_TRUE(l.Click("UI/QuestTray/Toggle"));
    l.w.Run(0.6);
    EXPECT_EQ(tray->anchoredPosition, shown);
}
