// The field guide's record and panel, and the achievements: what the frame loop marks seen,
// what a kill counts, what unlocks once and stays unlocked.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "combat/GameEvents.h"
#include "combat/PlayerInputControllerC.h"
#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "creatures/PatrollingAiC.h"
#include "frontend/AchievementBanner.h"
#include "frontend/Achievements.h"
#include "frontend/FieldGuide.h"
#include "frontend/FieldGuidePanel.h"
#include "frontend/ProgressWatch.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "quest/QuestManager.h"
#include "scene/DayCycle.h"

using engine::SavedProgress;
using fetest::Front;
using game::Achievements;
using game::FieldGuide;
using game::GameEvents;

namespace {
// The species serves as both the object's name, used in paths, and the characterName in StatusC.
// There is no AI component here; a test that needs one appends it to "components".
nlohmann::json Animal(const std::string& species, glm::vec3 at) {
    return {{"name", species},
            {"tag", "Enemy"},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "CharacterController"}, {"height", 1.2}, {"radius", 0.4}, {"center", {0, 0.6, 0}}},
              {{"type", "StatusC"}, {"characterName", species}, {"maxHealth", 10}, {"health", 10}}}}};
}

// A camera at the origin's south looking north over flat ground, the level's watch and its
// banner, and animals: the deer in plain view, the hare behind a wall, the boar behind the
// camera, the zebra beyond sight.
nlohmann::json Meadow() {
    // The wall stands exactly on the line of sight to the hare. From the camera at z -10 to the
    // hare at z 20, the wall's z of 14 is 24/30 = 0.8 of the way, and 0.8 of the hare's x of -6 is
    // -4.8. It reaches from x -6.3 to -3.3, so the deer at x 0 stays in the open. The zebra is
    // almost straight ahead but 130 m off, so distance alone rules it out. Moving one of these
    // objects means working the others out again.
    nlohmann::json objects = {
        {{"name", "Terrain"},
         {"position", {-150, 0, -150}},
         {"components",
          {{{"type", "TerrainCollider"},
            {"terrain", {{"size", {300, 2, 300}}, {"resolution", 9}, {"octaves", 0}}}}}}},
        {{"name", "Camera"},
         {"tag", "MainCamera"},
         {"position", {0, 1.5, -10}},
         {"components", {{{"type", "Camera"}, {"fieldOfView", 55}}}}},
        {{"name", "Wall"},
         {"position", {-4.8, 1.5, 14}},
         {"components", {{{"type", "BoxCollider"}, {"size", {3, 3, 0.5}}}}}},
        {{"name", "Watch"},
         {"components",
          {{{"type", "ProgressWatch"}},
           {{"type", "AchievementBanner"},
            {"strip", {{"ref", "Watch/Strip"}}},
            {"title", {{"ref", "Watch/Strip/Title"}}}}}},
         {"children",
          {{{"name", "Strip"}, {"children", {{{"name", "Title"}, {"components", {{{"type", "Text"}}}}}}}}}}},
        {{"name", "Day"}, {"components", {{{"type", "DayCycle"}, {"secondsPerHour", 0}}}}},
        Animal("Deer", {0, 0, 10}),
        Animal("Hare", {-6, 0, 20}),
        Animal("Boar", {0, 0, -30}),
        Animal("Zebra", {5, 0, 120}),
    };
    return {{"objects", objects}};
}

// The damage of 1000 is far above the 10 health from Animal(). It goes through OnDamage, as a real
// hit would, and the two frames after it let the kill be counted before the caller reads the
// totals.
void Kill(wktest::World& w, const std::string& path) {
    w.Get<game::StatusC>(path)->OnDamage(1000, 0);
    w.Step(2);
}

// Commits before closing, then opens the same directory again, so that later reads come from what
// was stored and not from memory. A failed ASSERT returns from this helper alone; the calling test
// goes on.
void Reopen(const wktest::World& w) {
    SavedProgress::CommitFrame();
    SavedProgress::Close();
    ASSERT_TRUE(SavedProgress::Open(w.dataDir()));
}
}  // namespace

TEST(FieldGuide, OnlyTheGuidesSpeciesAreRecordedAndEachIsSeenOnce) {
    wktest::World w;
    std::vector<std::string> told;
    auto sub = FieldGuide::seen.Subscribe([&](std::string_view s) { told.emplace_back(s); });
    // Names that are no species of the guide (another kind, the wrong case, nothing) change nothing.
    for (const char* name : {"Fox", "deer", "", "Deer "}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FieldGuide::MarkSeen(name));
        EXPECT_EQ(FieldGuide::CountHunt(name), 0);
        // HasKey is asked instead of the value because a refused name must write nothing at all,
        // not even a zero.
        EXPECT_FALSE(SavedProgress::HasKey(FieldGuide::SeenKey(name)));
        EXPECT_FALSE(SavedProgress::HasKey(FieldGuide::HuntedKey(name)));
    }
    EXPECT_TRUE(FieldGuide::MarkSeen("Deer"));
    // The second call returns false and raises no event, which is why "Deer" stands once in told
    // below.
    EXPECT_FALSE(FieldGuide::MarkSeen("Deer"));
    EXPECT_EQ(SavedProgress::GetInt("FieldGuide_Deer_Seen"), 1);
    // A hunted animal was seen, even one the watch never caught in view.
    EXPECT_EQ(FieldGuide::CountHunt("Hare"), 1);
    EXPECT_EQ(FieldGuide::CountHunt("Hare"), 2);
    EXPECT_EQ(SavedProgress::GetInt("FieldGuide_Hare_Hunted"), 2);
    // The hare is told once although it was hunted twice, and it was never passed to MarkSeen: its
    // first CountHunt raised the event.
    EXPECT_EQ(told, (std::vector<std::string>{"Deer", "Hare"}));
    // A damaged store's count below zero reads as none, and the next hunt makes it one.
    SavedProgress::SetInt("FieldGuide_Wolf_Hunted", -5);
    EXPECT_EQ(FieldGuide::Hunted("Wolf"), 0);
    EXPECT_EQ(FieldGuide::CountHunt("Wolf"), 1);
    // Two hares and one wolf make 3 animals of 2 species. The deer was seen but not hunted, so it
    // adds to neither number.
    EXPECT_EQ(FieldGuide::HuntedTotal(), 3);
    EXPECT_EQ(FieldGuide::SpeciesHunted(), 2);
}

TEST(FieldGuide, TheWatchMarksWhatIsInSightOnScreenAndCountsKills) {
    wktest::World w;
    ASSERT_TRUE(w.Load(Meadow()));
    w.Step(30);
    // The deer being marked shows that the watch has already looked, so the absences below are not
    // a matter of checking too early.
    EXPECT_TRUE(FieldGuide::Seen("Deer"));
    EXPECT_FALSE(FieldGuide::Seen("Hare")) << "behind the wall";
    EXPECT_FALSE(FieldGuide::Seen("Boar")) << "behind the camera";
    EXPECT_FALSE(FieldGuide::Seen("Zebra")) << "beyond sight";
    EXPECT_FALSE(FieldGuide::Seen("Leopard")) << "no player in this level";

    // Nothing but the wall changes between the two checks of the hare, so the wall is what hid it.
    w.Find("Wall")->SetActive(false);
    w.Step(30);
    EXPECT_TRUE(FieldGuide::Seen("Hare"));

    // The boar is still behind the camera, so here it becomes seen through the kill. One kill
    // unlocks both the general first hunt and the boar's own achievement; the deer's stays locked.
    Kill(w, "Boar");
    EXPECT_EQ(SavedProgress::GetInt("FieldGuide_Boar_Hunted"), 1);
    EXPECT_TRUE(FieldGuide::Seen("Boar"));
    EXPECT_TRUE(Achievements::Unlocked("FirstHunt"));
    EXPECT_TRUE(Achievements::Unlocked("HuntBoar"));
    EXPECT_FALSE(Achievements::Unlocked("HuntDeer"));
}

// The counter raised keeps the whole test honest: 2 from the deer, 2 from the race and 1 from the
// night make 5. An unlock that fired twice, or one caused by the swim event, would push it past
// that.
TEST(Achievements, UnlockOnceShowOneBannerEachAndSurviveAReload) {
    wktest::World w;
    ASSERT_TRUE(w.Load(Meadow()));
    w.Step(2);
    int raised = 0;
    // Subscribed after the scene has loaded and stepped, so that it counts the unlocks this test
    // causes.
    auto sub = Achievements::unlocked.Subscribe([&](std::string_view) { ++raised; });
    auto* banner = w.Get<game::AchievementBanner>("Watch");

    Kill(w, "Deer");  // the first hunt and the deer's own
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(banner->showing(), "FirstHunt");
    EXPECT_TRUE(w.Find("Watch/Strip")->activeSelf());
    // The wait is taken from the banner's own seconds plus a small margin, so a change to that
    // duration does not break the test. Both unlocks came from the same kill, so the second title
    // has to be kept until the first has had its time.
    w.Run(banner->seconds + 0.1);
    EXPECT_EQ(banner->showing(), "HuntDeer") << "the second waits for the first";
    w.Run(banner->seconds + 0.1);
    EXPECT_TRUE(banner->showing().empty());
    EXPECT_FALSE(w.Find("Watch/Strip")->activeSelf());

    GameEvents::QuestDone race;
    // A race is also a quest, so this one event unlocks both RaceWon and FirstQuest. Raising it a
    // second time must add nothing to raised.
    race.race = true;
    GameEvents::questCompleted.Raise(race);
    GameEvents::questCompleted.Raise(race);
    GameEvents::playerSwims.Raise(false);  // out of the water: no swim begun
    auto* day = w.Get<game::DayCycle>("Day");
    // Meadow() sets secondsPerHour to 0, so the time spent on the banners has not moved the clock
    // and the hours here are exact. Two hours of daylight must not count as a night; the next 20
    // take 10:30 past midnight to 6:30.
    day->Advance(2.f);  // 8:30 to 10:30
    EXPECT_FALSE(Achievements::Unlocked("NightSurvived"));
    day->Advance(20.f);  // through the night to 6:30
    EXPECT_TRUE(Achievements::Unlocked("NightSurvived"));
    EXPECT_TRUE(Achievements::Unlocked("RaceWon"));
    EXPECT_TRUE(Achievements::Unlocked("FirstQuest"));
    EXPECT_FALSE(Achievements::Unlocked("FirstSwim"));
    EXPECT_EQ(raised, 5);

    // From here on the unlocks come from the reopened store. Unlock() returning false shows that
    // it recognises them there, so a player does not get the same banner again after a restart.
    Reopen(w);
    for (const char* name : {"FirstHunt", "HuntDeer", "RaceWon", "FirstQuest", "NightSurvived"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SavedProgress::GetInt(Achievements::Key(name)), 1);
        EXPECT_FALSE(Achievements::Unlock(name)) << "unlocked once";
    }
    // An unknown name is refused like one already unlocked: false and no event.
    EXPECT_FALSE(Achievements::Unlock("NoSuchAchievement"));
    EXPECT_EQ(raised, 5);
}

TEST(Achievements, ProgressIsClampedAndADailyMissionCountsOnlyInItsCatalogue) {
    wktest::World w;
    ASSERT_TRUE(w.Load(Meadow()));
    w.Step(2);
    const game::Achievement* hunter = Achievements::Find("Hunter25");
    ASSERT_NE(hunter, nullptr);
    // Writing 24 into the store spares the test 24 kills. The progress is worked out from the
    // hunted counts, so the real kill that follows makes it 25 and unlocks the achievement.
    SavedProgress::SetInt("FieldGuide_Deer_Hunted", 24);
    EXPECT_EQ(Achievements::Progress(*hunter), 24);
    Kill(w, "Deer");
    EXPECT_TRUE(Achievements::Unlocked("Hunter25"));
    SavedProgress::SetInt("FieldGuide_Deer_Hunted", 2);  // counts going down never lock it again
    // The hunted count now says 2, yet the progress reads as the full target because the
    // achievement is already unlocked.
    EXPECT_EQ(Achievements::Progress(*hunter), hunter->target);

    struct Mission {
        int index;
        const char* unlocks;  // nullptr: none
    };
    // The mission index counts from 0 and the achievement names from 1, so index 5 belongs to
    // DailyMission6. The indexes 6 and -1 lie just outside the catalogue on either side.
    for (const Mission m : {Mission{0, "DailyMission1"}, Mission{5, "DailyMission6"}, Mission{6, nullptr},
                            Mission{-1, nullptr}}) {
        SCOPED_TRACE(m.index);
        // Taken anew in each round, since earlier rounds may have raised it. Comparing the total
        // also catches an unlock under some other name, which a check of one name would miss.
        const int before = Achievements::UnlockedCount();
        GameEvents::QuestDone done;
        done.daily = true;
        done.index = m.index;
        GameEvents::questCompleted.Raise(done);
        EXPECT_EQ(Achievements::UnlockedCount(), before + (m.unlocks ? 1 : 0));
        if (m.unlocks) {
            EXPECT_TRUE(Achievements::Unlocked(m.unlocks));
        }
    }
    EXPECT_FALSE(Achievements::Unlocked("FirstQuest")) << "a daily mission is no quest of the chain";
    // The two are indexes 0 and 5; the two outside the catalogue were not counted.
    EXPECT_EQ(Achievements::Progress(*Achievements::Find("EveryDailyMission")), 2);
}

TEST(Achievements, EachHasARowInThePanelAndItsTextsInEveryLanguage) {
    Front f;
    auto* panel = f.w.Get<game::FieldGuidePanel>("GuideCanvas/FieldGuide");
    ASSERT_NE(panel, nullptr);
    const auto& all = Achievements::All();
    EXPECT_GE(all.size(), 20u);
    // Spare rows are allowed, but with too few an achievement would have no place in the panel.
    EXPECT_GE(panel->rows.size(), all.size());
    // The panel lists the species the game records, in the same order.
    ASSERT_EQ(panel->entries.size(), FieldGuide::kSpecies.size());
    // Compared by position, because the order has to match as well as the names. The size check
    // above keeps the index inside both lists.
    for (std::size_t i = 0; i < panel->entries.size(); ++i)
        EXPECT_EQ(panel->entries[i].species, FieldGuide::kSpecies[i]);
    std::set<std::string> names;
    // insert() reports false in second for a name already in the set. Two achievements with the
    // same name would share one save key and one set of texts.
    for (const auto& a : all) EXPECT_TRUE(names.insert(std::string(a.name)).second) << a.name;
    for (const auto& l : engine::Localization::Languages()) {
        // Has() is asked once per language, after switching to it, so a text missing from one
        // translation is reported with that language's code.
        ASSERT_TRUE(engine::Localization::SetLanguage(l.code));
        for (const auto& a : all) {
            // For RaceWon the terms are Ach_RaceWon for the title and Ach_RaceWon_Desc for the
            // description.
            const std::string term = "Ach_" + std::string(a.name);
            EXPECT_TRUE(engine::Localization::Has(term)) << l.code << " " << term;
            EXPECT_TRUE(engine::Localization::Has(term + "_Desc")) << l.code << " " << term;
        }
        // The guide's terms are put together in the same way, such as Guide_Deer_Size. A new
        // species needs these five texts in every language.
        for (auto s : FieldGuide::kSpecies)
            for (const char* part : {"_Size", "_Weight", "_Speed", "_Diet", "_Habits"})
                EXPECT_TRUE(engine::Localization::Has("Guide_" + std::string(s) + part))
                    << l.code << " " << s << part;
        for (const auto& e : panel->entries)
            for (const auto& p : e.places) EXPECT_TRUE(engine::Localization::Has(p)) << l.code << " " << p;
    }
    // The language was set through a static call and not on f, so English is put back before the
    // test ends.
    ASSERT_TRUE(engine::Localization::SetLanguage("en"));
}

TEST(FieldGuidePanel, OpensFromTheMenuShowsSilhouettesUntilSeenAndTheBackKeyClosesOnlyIt) {
    Front f("MainMenu", {{"Started", 1}, {"FieldGuide_Deer_Seen", 1}, {"FieldGuide_Deer_Hunted", 3}});
    auto* panel = f.w.Get<game::FieldGuidePanel>("GuideCanvas/FieldGuide");
    f.Click("MainMenuRoot/MainPanel/FieldGuide");
    ASSERT_TRUE(panel->isOpen());
    EXPECT_TRUE(f.Active("GuideCanvas/FieldGuide/Window"));
    // The player's own kind is known before any level was played: no silhouette, its name.
    ASSERT_EQ(panel->entries[static_cast<std::size_t>(panel->selected())].species, "Leopard");
    // White is the neutral tint that leaves the picture in its own colours. A silhouette is the
    // same picture tinted dark, as the hare shows below.
    EXPECT_EQ(panel->picture->color, glm::vec4(1.f));
    EXPECT_EQ(panel->name->text, engine::Localization::Get("Species_Leopard"));
    // One frame with the key down and one with it up. Without the second frame, two presses in a
    // row, such as the two "Up" below, would run together as one held key.
    auto press = [&](const char* key) {
        engine::Input::Device().OnKey(key, true);
        f.w.Step();
        engine::Input::Device().OnKey(key, false);
        f.w.Step();
    };
    press("Down");
    ASSERT_EQ(panel->entries[static_cast<std::size_t>(panel->selected())].species, "Deer");
    auto* picture = panel->picture.get();
    EXPECT_EQ(picture->sprite.name, "guide_Deer");
    EXPECT_EQ(picture->color, glm::vec4(1.f));
    // How it behaves comes from the species' own prefab.
    std::string error;
    auto* deer = engine::content::GetPrefab("animals/Deer", &error);
    ASSERT_NE(deer, nullptr) << error;
    // The expected number is read from the prefab instead of being written here, so tuning the
    // deer does not break the test. It is cut to a whole number, so a distance of 30 would be
    // looked for as "30 m".
    const std::string flee =
        std::to_string(static_cast<int>(deer->GetComponent<game::AIsetC>()->FleeAwayDistance));
    EXPECT_NE(panel->facts->text.find(flee + " m"), std::string::npos) << panel->facts->text;
    // The 3 is the hunted count stored before the menu was loaded.
    EXPECT_NE(panel->counts->text.find("3"), std::string::npos) << panel->counts->text;

    press("Down");  // the hare, not seen yet
    EXPECT_EQ(picture->sprite.name, "guide_Hare");
    EXPECT_EQ(picture->color.r, 0.f) << "a silhouette";
    EXPECT_EQ(panel->name->text, engine::Localization::Get("Guide_Unknown"));
    // The deer's facts are shown once it is seen; "km/h" serves here as the sign that an unseen
    // animal's facts have leaked into the text.
    EXPECT_EQ(panel->facts->text.find("km/h"), std::string::npos) << "nothing told of it yet";
    press("Up");
    press("Up");  // back to the first
    EXPECT_EQ(panel->selected(), 0);

    // The pages' tabs sit above the list: up to the guide's tab, across, and Return.
    press("Up");
    press("Right");
    press("Return");
    EXPECT_EQ(panel->page(), 1);
    EXPECT_TRUE(f.Active("GuideCanvas/FieldGuide/Window/Frame/Body/Achievements"));
    EXPECT_FALSE(f.Active("GuideCanvas/FieldGuide/Window/Frame/Body/Guide"));

    f.TapEscape();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_FALSE(f.Active("MainMenuRoot/Exit")) << "the same release does not also open the exit question";
}

TEST(FieldGuidePanel, OpensOverThePauseMenuAndTheBackKeyLeavesTheGamePaused) {
    Front f("GamePlay", {{"Tutorial", 1}});
    f.Click("UI/InstructionPanel/OK");
    f.TapEscape();
    // The pause panel needs a moment to open before the game freezes, so the later check for a
    // time scale of 0 depends on this wait.
    f.w.Run(0.5);
    ASSERT_TRUE(f.Active("UI/PausePanel"));
    f.Click("UI/PausePanel/Achievements");
    auto* panel = f.w.Get<game::FieldGuidePanel>("UI/FieldGuide");
    ASSERT_TRUE(panel->isOpen());
    // The pause menu's Achievements button opens the panel straight on that page, without going
    // through the tabs.
    EXPECT_EQ(panel->page(), 1);
    f.TapEscape();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_TRUE(f.Active("UI/PausePanel"));
    // Closing the guide must not resume the game, because the pause panel underneath is still
    // open.
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    EXPECT_TRUE(FieldGuide::Seen("Leopard")) << "the player's own kind, once a level has a player";
    // If the world gained a mission without this constant being raised, finishing it would unlock
    // nothing, as index 6 does in the test above.
    EXPECT_EQ(game::QuestManager::ins->DailyMission.size(),
              static_cast<std::size_t>(Achievements::kDailyMissions))
        << "each daily mission of the world has its achievement";
}

// A store that reached level 5 before the level watched: the level opens with its banner.
TEST(Achievements, WhatWasEarnedBeforeTheLevelOpensShowsItsBanner) {
    // No achievement key is stored, just the level, so the unlock has to be worked out from the
    // saved progress as the level opens.
    Front f("GamePlay", {{"Tutorial", 1}, {"CurrentQuest", 4}, {"Level", 5}});
    f.w.Step(2);
    EXPECT_TRUE(Achievements::Unlocked("Level5"));
    // The unlock comes at the very start of the scene, so this also checks that the banner does
    // not miss one raised that early.
    EXPECT_EQ(f.w.Get<game::AchievementBanner>("UI/Progress")->showing(), "Level5");
    EXPECT_TRUE(f.Active("UI/Progress/Strip"));
}

TEST(Achievements, AStalkCountsOnlyUpCloseToPreyThatHasNotNoticed) {
    struct Case {
        const char* name;
        bool stalking;
        float distance;
        bool predator;
        bool fleeing;
        bool unlocks;
    };
    // Each later row changes one condition of the first, so a failing row names the condition that
    // broke. The distances 4 and 7 lie on either side of the limit.
    for (const Case c : {Case{"close, unnoticed", true, 4.f, false, false, true},
                         Case{"walking up, not stalking", false, 4.f, false, false, false},
                         Case{"prey already in flight", true, 4.f, false, true, false},
                         Case{"not close enough", true, 7.f, false, false, false},
                         Case{"a predator is no prey", true, 4.f, true, false, false}}) {
        SCOPED_TRACE(c.name);
        wktest::World w;
        nlohmann::json deer = Animal("Deer", {0, 0, c.distance});
        // A FleeAwayDistance of 0.5 is far below both distances used, so the deer has no cause to
        // notice the player by itself.
        deer["components"].push_back(
            {{"type", "AIsetC"}, {"Agressive", c.predator}, {"FleeAwayDistance", 0.5}});
        // Disabled so that Run keeps the value the test gives it and does not change with the
        // patrol.
        deer["components"].push_back({{"type", "PatrollingAiC"}, {"enabled", false}});
        nlohmann::json player = Animal("Player", {0, 0, 0});
        // Animal() tags its object "Enemy"; the player needs a tag of its own to be told from the
        // prey.
        player["tag"] = "Player";
        ASSERT_TRUE(
            w.Load({{"objects",
                     {player, deer, {{"name", "Watch"}, {"components", {{{"type", "ProgressWatch"}}}}}}}}));
        w.Step();
        w.Get<game::PatrollingAiC>("Deer")->Run = c.fleeing;
        // Set right before Look(), which is called directly so that no frame can change Run or
        // stalking in between. The flag is static and outlives this world, so it is cleared before
        // the next case starts.
        game::PlayerInputControllerC::stalking = c.stalking;
        w.Get<game::ProgressWatch>("Watch")->Look();
        game::PlayerInputControllerC::stalking = false;
        EXPECT_EQ(Achievements::Unlocked("StalkClose"), c.unlocks);
    }
}
