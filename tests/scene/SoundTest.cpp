// What the game sounds like, through the frame loop with the recording backend: the
// player's and the animals' voices on their events, meals, drinks, the level-up, the revive, clicks,
// footsteps, calls, the ambience through the day, and the settings' volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "combat/CombatLevel.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "creatures/AIsetC.h"
#include "feeding/PlayerStatus.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/core/Transform.h"
#include "platform/services/PlayerSettings.h"
#include "quest/QuestFixture.h"
#include "scene/Ambience.h"
#include "scene/AnimalCall.h"
#include "scene/DayCycle.h"
#include "scene/Footsteps.h"

using engine::KeyCode;
using nlohmann::json;
using Rec = engine::RecordingAudioBackend;

namespace {

// Counts exact matches over everything the installed backend has recorded so far, so a later check
// in a test includes the earlier sounds.
int Count(const std::string& clip) {
    const auto played = Rec::Installed()->Played();
    return static_cast<int>(std::count(played.begin(), played.end(), clip));
}

int CountPrefix(const std::string& prefix) {
    int n = 0;
    // rfind from position 0 can match only at the start, so this asks whether the clip begins with
    // the prefix. The numbered step sounds are counted together this way.
    for (const auto& c : Rec::Installed()->Played()) n += c.rfind(prefix, 0) == 0;
    return n;
}

// The volume the bed's voice was last given.
float BedVolume(wktest::World& w, const std::string& bed) {
    auto* s = w.Get<engine::AudioSource>("Ambience/" + bed);
    // A missing bed gives -1, which can't be mistaken for a silent one at 0.
    return s ? s->volume() : -1.f;
}

}  // namespace

TEST(Sounds, ThePlayersStrikesLandWithAHitAndTheDeerCriesAndFalls) {
    combattest::CombatLevel l;
    ASSERT_TRUE(l.loaded);
    l.Hold(KeyCode::A);
    // Stopping short of the full 0.9 seconds keeps a second round from starting, which would count
    // the first swipe twice.
    l.Run(0.8);  // one round of the three strikes takes 0.9 s
    l.Release(KeyCode::A);
    EXPECT_EQ(Count("sounds/swipe_1"), 1);
    EXPECT_EQ(Count("sounds/swipe_2"), 1);
    EXPECT_EQ(Count("sounds/swipe_3"), 1);
    EXPECT_GE(Count("sounds/hit"), 1);  // the sparks of a landed strike

    // The cry is counted with no frame in between, so it has to start inside Flinch.
    l.attack().Flinch({0, 0, 1});
    EXPECT_EQ(Count("sounds/leopard_hurt"), 1);
}

TEST(Sounds, AWildAnimalCallsWalksCriesWhenHurtAndDiesWithItsOwnVoice) {
    wktest::World w;
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [
      {"name": "Ground", "position": [-50, 0, -50],
       "components": [{"type": "TerrainCollider", "terrain": {"size": [100, 2, 100], "resolution": 9, "octaves": 0}}]},
      {"name": "Ear", "position": [0, 1, -3], "components": [{"type": "AudioListener"}]},
      {"prefab": "animals/Deer", "name": "Deer", "position": [0, 0.5, 0]}
    ]})")));
    w.Run(45.0);
    auto* call = w.Get<game::AnimalCall>("Deer");
    ASSERT_NE(call, nullptr);
    EXPECT_GE(call->calls(), 1);
    // The animal's own count and what was heard must agree: no call is counted without its sound,
    // and none sounds twice.
    EXPECT_EQ(Count("sounds/deer_call"), call->calls());
    EXPECT_GT(w.Get<game::Footsteps>("Deer")->steps(), 0);  // it grazes and wanders
    EXPECT_GT(CountPrefix("sounds/step_"), 0);

    auto* status = w.Get<game::StatusC>("Deer");
    w.Get<game::AIsetC>("Deer")->Flinch({0, 0, 1});
    w.Step(2);
    EXPECT_EQ(Count("sounds/deer_hurt"), 1);
    status->OnDamage(100000, 0);
    w.Step(2);
    EXPECT_EQ(Count("sounds/deer_death"), 1);
    // The dead deer leaves the scene (its carcass stays), so its calls are counted by what was heard.
    const int calls = Count("sounds/deer_call");
    // Much longer than the 45 seconds in which a living deer had to call at least once, so silence
    // here is no accident of timing.
    w.Run(120.0);
    EXPECT_EQ(Count("sounds/deer_call"), calls);  // the dead are silent
}

TEST(Sounds, MealsDrinksTheLevelUpAndTheReviveAreHeard) {
    questtest::QuestLevel l({{"CurrentQuest", 0}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    EXPECT_EQ(Count("sounds/ui_click"), 1);  // the instructions' OK button

    l.Obj("Player")->transform()->SetPosition({0, 0, -29.5f});
    // Two frames at the new place before the click, so that the button can answer to what the
    // player now stands beside.
    l.w.Step(2);
    ASSERT_TRUE(l.Click("UI/Actions/Eat"));
    l.w.Run(5.6);
    EXPECT_EQ(Count("sounds/eat"), 4);  // one bite a second while the ring fills

    l.Obj("Player")->transform()->SetPosition({12, 0, -20});
    l.w.Step(2);
    ASSERT_TRUE(l.Click("UI/Actions/Drink"));
    l.w.Run(4.5);
    EXPECT_EQ(Count("sounds/drink"), 4);

    // A second level is built for the rest of the test. Its 250 points go well past the 100 that
    // level 5 needs, and the level-up and growth sounds are expected once each.
    questtest::QuestLevel up({{"CurrentQuest", 4}, {"Level", 5}, {"Exp", 0}, {"MaxExp", 100}});
    ASSERT_TRUE(up.loaded);
    up.Player()->gainEXP(250);
    up.w.Step(2);
    EXPECT_EQ(Count("sounds/levelup"), 1);
    EXPECT_EQ(Count("sounds/growth"), 1);

    // The revive needs a dead player, so this blow comes first and is given two frames to take
    // effect.
    up.Player()->OnDamage(100000, 0);
    up.w.Step(2);
    up.qm().RevivePlayer(false);  // as a watched video does
    up.w.Step(2);
    EXPECT_EQ(Count("sounds/revive"), 1);
}

TEST(Sounds, ThePlayersFootfallsFollowTheGait) {
    combattest::CombatLevel l;
    ASSERT_TRUE(l.loaded);
    auto* steps = l.w.Get<game::Footsteps>("Player");
    ASSERT_NE(steps, nullptr);
    // The player must be able to walk freely for the steps to be counted, so the way is cleared
    // and one deer is moved well aside.
    l.ClearTheWay();
    l.w.Find("Deer/Deer3")->transform()->SetPosition({-30, 0, -20});
    l.Run(1.0);
    EXPECT_EQ(steps->steps(), 0);  // standing still
    engine::Input::SetAxisSource(combattest::kSrc, "Vertical", 1.f);
    l.Run(2.0);
    engine::Input::SetAxisSource(combattest::kSrc, "Vertical", 0.f);
    // Standing still gave no steps, so this running total is the walk's alone. The last check
    // subtracts it and compares the run with it over the same two seconds.
    const int walking = steps->steps();
    EXPECT_GE(walking, 2);
    EXPECT_GT(CountPrefix("sounds/step_walk_"), 0);
    EXPECT_EQ(CountPrefix("sounds/step_run_"), 0);
    // Running (the walk-or-run toggle): the running steps, quicker than the walking ones.
    l.w.Get<game::PlayerMecanimAnimationC>("Player")->RunOrWalk();
    ASSERT_TRUE(game::PlayerMecanimAnimationC::isRunning);
    engine::Input::SetAxisSource(combattest::kSrc, "Vertical", 1.f);
    l.Run(2.0);
    engine::Input::SetAxisSource(combattest::kSrc, "Vertical", 0.f);
    EXPECT_GT(CountPrefix("sounds/step_run_"), 0);
    EXPECT_GT(steps->steps() - walking, walking);
}

TEST(Ambience, BirdsByDayCricketsByNightAndTheLakeLouderAsThePlayerNearsIt) {
    wktest::World w;
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [
      {"name": "Day", "components": [{"type": "DayCycle"}]},
      {"name": "Ear", "position": [0, 1, 0], "components": [{"type": "AudioListener"}]},
      {"name": "Lake", "tag": "Water", "position": [0, 0, 100],
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 2, 20]}]},
      {"name": "Ambience", "components": [{"type": "Ambience", "wind": "sounds/amb_wind", "birds": "sounds/amb_birds",
                                           "crickets": "sounds/amb_crickets", "water": "sounds/amb_water"}]}
    ]})")));
    w.Run(3.0);
    auto* amb = w.Get<game::Ambience>("Ambience");
    ASSERT_NE(amb, nullptr);
    auto playing = Rec::Installed()->PlayingClips();
    // Sorted because the order in which the beds start doesn't matter here. All four play from the
    // beginning, and only their volumes tell day from night.
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, (std::vector<std::string>{"sounds/amb_birds", "sounds/amb_crickets",
                                                 "sounds/amb_water", "sounds/amb_wind"}));
    struct Case {
        int phase;
        bool birds, crickets;
    };
    auto* day = w.Get<game::DayCycle>("Day");
    // The last case goes back to phase 0, so the birds must also return and the crickets fade out
    // again after a night.
    for (const Case& c :
         {Case{0, true, false}, Case{1, true, false}, Case{3, false, true}, Case{0, true, false}}) {
        SCOPED_TRACE(day->phaseName());
        while (static_cast<int>(day->period()) != c.phase) day->NextTimeOfDay();
        // The volumes move over gradually, so they are read only after 2.5 seconds. Checked at
        // once, the bed of the previous phase would still be heard.
        w.Run(2.5);  // the beds fade over
        EXPECT_EQ(BedVolume(w, "Birds") > 0.1f, c.birds);
        EXPECT_EQ(BedVolume(w, "Crickets") > 0.1f, c.crickets);
        EXPECT_GT(BedVolume(w, "Wind"), 0.1f);
    }
    // The water: silent far away, louder step by step on the way to the shore.
    float last = BedVolume(w, "Water");
    EXPECT_FLOAT_EQ(last, 0.f);
    // The lake is 20 wide about z = 100, so its shore is at z = 90. These places are 20, 10 and 2
    // units short of it, and then one is inside. The start, 90 units off, was silent.
    for (float z : {70.f, 80.f, 88.f, 95.f}) {
        SCOPED_TRACE(z);
        w.Find("Ear")->transform()->SetPosition({0, 1, z});
        w.Run(3.0);
        EXPECT_GT(BedVolume(w, "Water"), last);
        last = BedVolume(w, "Water");
    }
}

TEST(Sounds, TheSettingsVolumesApplyToTheMusicAndTheEffectsPlaying) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("MainMenu"));
    w.Step(2);
    Rec* rec = Rec::Installed();
    auto music = std::find_if(rec->events().begin(), rec->events().end(),
                              [](const Rec::Event& e) { return e.clip == "sounds/music_menu"; });
    ASSERT_NE(music, rec->events().end());
    // The voice is copied out so that the checks below don't rely on the iterator after more
    // events are recorded.
    const engine::AudioVoice musicVoice = music->voice;
    const float full = rec->mix().Level(musicVoice);
    EXPECT_GT(full, 0.5f);
    auto& s = engine::PlayerSettings::Current();
    s.musicVolume = 0.5f;
    s.effectsVolume = 0.25f;
    engine::PlayerSettings::Apply();
    // Apply has to reach a voice that is already playing. The level is compared with its own
    // earlier value, so the clip's own loudness drops out.
    EXPECT_NEAR(rec->mix().Level(musicVoice), full * 0.5f, 1e-4f);
    // An effect started now plays at the effects volume.
    auto* ui = w.Get<engine::AudioSource>("UiSound");
    ASSERT_NE(ui, nullptr);
    ui->PlayOneShot(engine::AudioClip("sounds/ui_click"));
    // The last event is the click just started, at a quarter volume since the master volume is
    // still full.
    EXPECT_NEAR(rec->events().back().volume, 0.25f, 1e-4f);
    s.masterVolume = 0.f;
    engine::PlayerSettings::Apply();
    EXPECT_FLOAT_EQ(rec->mix().Level(musicVoice), 0.f);
    // The settings are shared by the whole program, so without this the tests that follow would
    // run with the master volume at 0.
    engine::PlayerSettings::ResetToDefaults();
}
