/*
 * Checks when the daily mission button can be pressed and what the saved progress holds
 * afterwards. The state lives in SavedProgress: Tutorial, DM_Progress (1 started, 2 done), C_Date
 * and Current_DM. The tests set the date and the saved keys first, then load a scene with a
 * DailyMissionTimer and step it, because the timer judges the day when the menu starts. Most use a
 * scene with one button; the last loads the real main menu.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FrontendFixture.h"
#include "frontend/DailyMissionTimer.h"
#include "platform/services/Clock.h"

using engine::Clock;
using engine::Date;
using engine::SavedProgress;
using fetest::Front;

namespace {
const Date kToday{2026, 3, 1};  // the day after 28 February

// The daily mission button alone; a new main menu start each time.
struct Menu {
    // The member w is built before this body runs, so the keys are written with the world in place
    // and before Start() loads the timer that reads them.
    explicit Menu(Date today, fetest::Saved saved = {}, const char* savedDate = nullptr) {
        Clock::SetToday(today);
        for (const auto& [key, value] : saved) SavedProgress::SetInt(key, value);
        // A null savedDate leaves C_Date unset, as on a fresh installation.
        if (savedDate) SavedProgress::SetString("C_Date", savedDate);
        Start();
    }
    void Start() {
        EXPECT_TRUE(
            w.Load({{"objects",
                     {{{"name", "DM"},
                       {"components",
                        {{{"type", "Button"}},
                         {{"type", "DailyMissionTimer"}, {"DailyMissionButton", {{"ref", "DM"}}}}}}}}}}));
        w.Step();
    }
    // The next main menu start, on `today`.
    void Restart(Date today) {
        Clock::SetToday(today);
        // The old DM goes before Start() loads another one. The saved progress stays, and that is
        // what carries the mission state from one menu start to the next.
        engine::Scene::Active().DestroySceneObjects();
        Start();
    }
    bool Usable() const { return w.Get<engine::Button>("DM")->interactable; }
    wktest::World w;
};
}  // namespace

TEST(DailyMission, TheButtonFollowsTutorialDayAndMissionState) {
    struct Case {
        const char* what;
        int tutorial, progress;
        const char* savedDate;
        bool usable;
        int progressAfter;
        const char* dateAfter;
    };
    // "done yesterday" traced: the tutorial is done and the stored 2026-02-28 lies before today,
    // so DM_Progress goes from 2 to 0 and C_Date becomes 2026-03-01. With Tutorial 0 both keys
    // stay as stored, even on a new day.
    const Case cases[] = {
        {"tutorial not done, new day", 0, 0, "2026-02-27", false, 0, "2026-02-27"},
        {"tutorial not done, mission done", 0, 2, "2026-02-27", false, 2, "2026-02-27"},
        {"done today", 1, 2, "2026-03-01", false, 2, "2026-03-01"},
        {"done yesterday", 1, 2, "2026-02-28", true, 0, "2026-03-01"},
        {"started yesterday and left", 1, 1, "2026-02-28", true, 0, "2026-03-01"},
        {"available today", 1, 0, "2026-03-01", true, 0, "2026-03-01"},
        {"stored date later than today (clock moved back)", 1, 2, "2026-03-02", false, 2, "2026-03-02"},
        {"stored date not a date: long past", 1, 2, "yesterday", true, 0, "2026-03-01"},
        {"stored date not a date, tutorial not done: kept", 0, 2, "yesterday", false, 2, "yesterday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m(kToday, {{"Tutorial", c.tutorial}, {"DM_Progress", c.progress}}, c.savedDate);
        EXPECT_EQ(m.Usable(), c.usable);
        EXPECT_EQ(SavedProgress::GetInt("DM_Progress"), c.progressAfter);
        EXPECT_EQ(SavedProgress::GetString("C_Date"), c.dateAfter);
    }
}

TEST(DailyMission, ANewDayResetsOnceAndMovingTheClockBackUnlocksNothing) {
    Menu m(Date{2026, 2, 28}, {{"Tutorial", 1}});
    // A fresh installation stores its first date, so that a later day can be told.
    EXPECT_EQ(SavedProgress::GetString("C_Date"), "2026-02-28");
    EXPECT_TRUE(m.Usable());
    SavedProgress::SetInt("DM_Progress", 2);  // the level completed the mission

    m.Restart(Date{2026, 2, 28});
    EXPECT_FALSE(m.Usable()) << "same day";

    m.Restart(kToday);
    EXPECT_TRUE(m.Usable()) << "new day";
    EXPECT_EQ(SavedProgress::GetInt("DM_Progress"), 0);
    SavedProgress::SetInt("DM_Progress", 2);

    m.Restart(kToday);
    EXPECT_FALSE(m.Usable()) << "the same day twice resets once";
    // The stored date stays at 2026-03-01 here. If it followed the clock back to 28 February, the
    // restart on 1 March below would count as a new day and unlock a mission already played.
    m.Restart(Date{2026, 2, 28});
    EXPECT_FALSE(m.Usable()) << "clock set back a day";
    EXPECT_EQ(SavedProgress::GetInt("DM_Progress"), 2);
    m.Restart(kToday);
    EXPECT_FALSE(m.Usable()) << "and forward again to the day already played";
}

TEST(DailyMission, StartingPlaysTheMissionsInTurn) {
    // A stored index of 3 plays mission 3, while 6 and -2 fall back to mission 0.
    for (const auto& [saved, played] : {std::pair{3, 3}, std::pair{6, 0}, std::pair{-2, 0}}) {
        Menu m(kToday, {{"Tutorial", 1}, {"Current_DM", saved}});
        m.w.Get<game::DailyMissionTimer>("DM")->PlayDailyMission();
        m.w.Step();
        // The default of 9 tells a missing key from a stored 0.
        EXPECT_EQ(SavedProgress::GetInt("Current_DM", 9), played);
        EXPECT_EQ(SavedProgress::GetInt("DM_Progress"), 1);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Loading");
    }
}

TEST(DailyMission, TestModeUsesItsDateAndStoresTheRealOne) {
    wktest::World w;
    Clock::SetToday(kToday);
    SavedProgress::SetInt("Tutorial", 1);
    SavedProgress::SetInt("DM_Progress", 2);
    // The mission is done and the stored date is the real today, so the button would stay locked;
    // the test date one day later is what unlocks it.
    SavedProgress::SetString("C_Date", "2026-03-01");
    ASSERT_TRUE(w.Load({{"objects",
                         {{{"name", "DM"},
                           {"components",
                            {{{"type", "Button"}},
                             {{"type", "DailyMissionTimer"},
                              {"DailyMissionButton", {{"ref", "DM"}}},
                              {"Test", true},
                              {"TestNewDate", "2026-03-02"}}}}}}}}));
    w.Step();
    EXPECT_TRUE(w.Get<engine::Button>("DM")->interactable);
    EXPECT_EQ(SavedProgress::GetInt("DM_Progress"), 0);
    // Storing the test date instead would make the real 2 March look like a day already handled,
    // and its reset would be lost.
    EXPECT_EQ(SavedProgress::GetString("C_Date"), "2026-03-01");
}

TEST(DailyMission, DoneStateShowsOnTheRealMenu) {
    Front f("MainMenu", {{"Tutorial", 1}, {"DM_Progress", 2}});
    EXPECT_FALSE(f.w.Get<engine::Button>("MainMenuRoot/MainPanel/DailyMission")->interactable);
}
