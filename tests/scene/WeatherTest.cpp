/*
 * Runs a small level, with a shortened day and a two-day season, through the engine and checks how
 * the weather drives the rest of the scene. One test plays over a year with fixed seeds, records
 * the spells of weather and compares the runs. The others search for a seed whose first spell is
 * rain or fog, hold the clock, and read the effects off the particles, ground, sun, sky and label.
 * The rain test then writes a saved day and hour and starts a level from them. Each World sets the
 * engine up anew, so what carries over between runs is process-wide state such as the quality
 * override.
 */
#include "scene/Weather.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "creatures/SpawnSystem.h"
#include "platform/core/Time.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SeasonLook.h"
#include "platform/render/Senses.h"
#include "platform/render/Skybox.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Quality.h"
#include "platform/ui/Text.h"
#include "scene/DayCycle.h"
#include "support/World.h"

namespace {

using game::Weather;
using Season = Weather::Season;
using Kind = Weather::Kind;

// A day of 1.2 s, a season of two days, a spell of weather every 6 hours (0.3 s).
nlohmann::json Level() {
    return nlohmann::json::parse(R"({"objects": [
        {"name": "Sun", "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "Skybox", "fogStart": 160, "fogEnd": 650}]},
        {"name": "Ground", "components": [{"type": "SeasonLook"}]},
        {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
        {"name": "Zone", "components": [{"type": "SpawnSystem", "maxEnemies": 10, "seasonWeights": [1, 0.5, 0, 0.5]}]},
        {"name": "Director", "components": [{"type": "DayCycle", "secondsPerHour": 0.05, "sun": {"ref": "Sun"}}]},
        {"name": "Weather",
         "components": [{"type": "Weather", "daysPerSeason": 2, "changeSeconds": 0.1, "sun": {"ref": "Sun"},
                         "sky": {"ref": "Sky"}, "look": {"ref": "Ground"}, "rain": {"ref": "Weather/Rain"},
                         "snow": {"ref": "Weather/Snow"}, "label": {"ref": "Label"}}],
         "children": [
             {"name": "Rain", "components": [{"type": "ParticleEffect", "loop": true, "playOnAwake": false}]},
             {"name": "Snow", "components": [{"type": "ParticleEffect", "loop": true, "playOnAwake": false}]}]}
    ]})");
}

// All three fields take part in the comparison, so a new day counts as a new entry even when the
// weather stays the same, while two equal spells in a row within one day merge into one.
struct Spell {
    int day;
    Season season;
    Kind kind;
    bool operator==(const Spell&) const = default;
};

// Each spell of weather as it came, over a year and a bit, with what the land showed.
struct Year {
    // The covers start at the value that fails their check: maxima start at 0 and the minimum at
    // 1. A season the run never reached therefore fails the test instead of passing unnoticed.
    std::vector<Spell> spells;
    // Each set can hold only one kind, so it serves as a flag: not empty means the forbidden
    // pairing was seen at least once.
    std::set<Kind> snowWithoutWinter, rainInWinter;
    float winterCover = 0.f, summerCover = 1.f, autumnLeaves = 0.f;
    int flakes = 0;
};

// Samples the level after every frame and keeps the running extremes. The seed is the only input
// that differs between calls, so two calls with the same seed must give equal spell lists.
Year Play(unsigned long long seed) {
    wktest::World w(seed);
    EXPECT_TRUE(w.Load(Level()));
    Year y;
    auto* weather = w.Get<Weather>("Weather");
    auto* look = w.Get<engine::SeasonLook>("Ground");
    auto* snow = w.Get<engine::ParticleEffect>("Weather/Snow");
    // At 0.05 s per game hour, a frame of 1/20 s is one hour, so 220 frames pass the eight-day
    // year and reach the second summer, and no six-hour spell can slip between two samples.
    for (int frame = 0; frame < 20 * 11; ++frame) {  // 11 s: nine days
        w.Step(1, 1.0 / 20.0);
        const Spell now{weather->yearDay(), weather->season(), weather->kind()};
        if (y.spells.empty() || !(y.spells.back() == now)) y.spells.push_back(now);
        if (now.kind == Kind::Snow && now.season != Season::Winter) y.snowWithoutWinter.insert(now.kind);
        if (now.kind == Kind::Rain && now.season == Season::Winter) y.rainInWinter.insert(now.kind);
        if (now.season == Season::Winter) y.winterCover = std::max(y.winterCover, look->snow);
        // Days 0 and 1 are summer too, but no winter has come before them. Only from day 8 does a
        // low value show that snow has melted.
        if (now.season == Season::Summer && now.day >= 8) y.summerCover = std::min(y.summerCover, look->snow);
        if (now.season == Season::Autumn) y.autumnLeaves = std::max(y.autumnLeaves, look->autumn);
        y.flakes = std::max(y.flakes, static_cast<int>(snow->particles().size()));
    }
    return y;
}

TEST(Weather, TheSeasonsTurnAndTheWeatherIsTheSameForTheSameSeed) {
    const Year a = Play(7), again = Play(7), other = Play(8);
    EXPECT_EQ(a.spells, again.spells);
    EXPECT_NE(a.spells, other.spells);

    std::vector<Season> seasons;
    std::set<Kind> kinds;
    for (const Spell& s : a.spells) {
        // Collapses the spells into the order of seasons: days 0-1, 2-3, 4-5, 6-7 and then 8
        // onward give the five entries expected below.
        if (seasons.empty() || seasons.back() != s.season) seasons.push_back(s.season);
        kinds.insert(s.kind);
        EXPECT_EQ(s.season, Weather::SeasonOn(s.day, 2)) << s.day;
    }
    EXPECT_EQ(seasons, (std::vector<Season>{Season::Summer, Season::Autumn, Season::Winter, Season::Spring,
                                            Season::Summer}));
    EXPECT_GE(kinds.size(), 3u);
    EXPECT_TRUE(a.snowWithoutWinter.empty());
    EXPECT_TRUE(a.rainInWinter.empty());
    EXPECT_GT(a.winterCover, 0.9f) << "winter lays snow on the land";
    EXPECT_LT(a.summerCover, 0.05f) << "and it melts by summer";
    EXPECT_GT(a.autumnLeaves, 0.5f);
}

// KindFor is a static function of seed, slot and season, so a fitting seed is found without
// running a level. Slot 1 is the second six-hour slot of day 0, the one in which the level starts.
TEST(Weather, ItFollowsTheSlotsDaysAndTheQualityOnlyThinsTheDrops) {
    // A seed whose first spell (day 0, from 6 to 12 o'clock) is rain.
    unsigned long long seed = 1;
    while (Weather::KindFor(seed, 1, Season::Summer) != Kind::Rain) ++seed;
    struct Case {
        engine::QualityLevel quality;
        float share;
    };
    const Case cases[] = {{engine::QualityLevel::Low, 0.25f},
                          {engine::QualityLevel::Medium, 0.6f},
                          {engine::QualityLevel::High, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Quality::Name(c.quality));
        // The override is static and outlives each World, so it is set before the level loads and
        // cleared after the loop, for the second half and for later tests.
        engine::Quality::forRun = c.quality;
        wktest::World w(seed);
        ASSERT_TRUE(w.Load(Level()));
        // The sun is compared below with its look at 8.5 o'clock, so the hour must not move on
        // while the frames run.
        w.Get<game::DayCycle>("Director")->secondsPerHour = 0.f;
        // Three frames are 0.05 s, half of the level's changeSeconds, so the checks below need the
        // first weather to be in force from the start.
        w.Step(3);
        auto* weather = w.Get<Weather>("Weather");
        ASSERT_EQ(weather->kind(), Kind::Rain);
        EXPECT_FLOAT_EQ(w.Get<engine::ParticleEffect>("Weather/Rain")->rate, weather->rainRate * c.share);
        EXPECT_GT(w.Get<engine::SeasonLook>("Ground")->wetness, 0.9f);
        EXPECT_LT(w.Get<engine::Light>("Sun")->intensity, game::DayCycle::LookAt(8.5f).intensity * 0.8f);
        // The label is checked in one case only. High comes last, so the switch of language cannot
        // reach the other cases.
        if (c.quality != engine::QualityLevel::High) continue;
        EXPECT_EQ(w.Get<engine::Text>("Label")->text, "Summer  ·  Rain");
        ASSERT_TRUE(engine::Localization::SetLanguage("de"));
        w.Step();
        EXPECT_EQ(w.Get<engine::Text>("Label")->text, "Sommer  ·  Regen");
    }
    engine::Quality::forRun.reset();

    // The days lived and the time of day are the slot's: a level started later goes on from
    // them, in its season, and the herds keep to that season's grounds.
    wktest::World w(seed);
    // The World constructor has opened the store in an empty folder, and these values must be in
    // it before the level loads and runs its first frames.
    engine::SavedProgress::SetInt(Weather::kDayKey, 4);
    engine::SavedProgress::SetFloat(Weather::kHourKey, 22.5f);
    ASSERT_TRUE(w.Load(Level()));
    w.Step(2);
    auto* weather = w.Get<Weather>("Weather");
    EXPECT_NEAR(w.Get<game::DayCycle>("Director")->hour, 22.5f, 1.f);  // two frames on
    EXPECT_EQ(weather->yearDay(), 4);
    EXPECT_EQ(weather->season(), Season::Winter);
    // Capacity is maxEnemies times the season's weight: 10 * 0 in winter, and 10 * 0.5 = 5 in the
    // spring checked at the end.
    EXPECT_EQ(w.Get<game::SpawnSystem>("Zone")->Capacity(), 0);
    EXPECT_GT(w.Get<engine::SeasonLook>("Ground")->snow, 0.9f) << "a winter level starts under snow";
    // Ten frames are ten hours: from about 23.2 on day 4 to about 9.2 on day 5. With an hour per
    // frame, the tolerance of 0.25 below also rejects a saved hour that lags one frame behind.
    w.Run(0.5, 1.0 / 20.0);  // past six in the morning
    EXPECT_EQ(engine::SavedProgress::GetInt(Weather::kDayKey), 5);
    EXPECT_NEAR(engine::SavedProgress::GetFloat(Weather::kHourKey), w.Get<game::DayCycle>("Director")->hour,
                0.25f);
    // Another 24 hours lead into day 6, the first day of spring.
    w.Run(1.2, 1.0 / 20.0);
    EXPECT_EQ(weather->season(), Season::Spring);
    EXPECT_EQ(w.Get<game::SpawnSystem>("Zone")->Capacity(), 5);
}

// Fog never hides what the game lets the player sense, and the senses view sees through it.
TEST(Weather, FogStaysBeyondTheSensesAndThinsForThem) {
    unsigned long long seed = 1;
    while (Weather::KindFor(seed, 1, Season::Summer) != Kind::Fog) ++seed;
    wktest::World w(seed);
    ASSERT_TRUE(w.Load(Level()));
    w.Get<game::DayCycle>("Director")->secondsPerHour = 0.f;
    w.Step(3);
    ASSERT_EQ(w.Get<Weather>("Weather")->kind(), Kind::Fog);
    auto* sky = w.Get<engine::Skybox>("Sky");
    const float foggy = sky->fogEnd;
    EXPECT_LT(foggy, 200.f);
    EXPECT_GT(foggy, engine::Senses::kRange);
    // Load adds to the running world, so the weather, its fog and the sky pointer stay valid while
    // the player joins.
    ASSERT_TRUE(w.Load({{"objects", {{{"name", "Player"}, {"tag", "Player"}}}}}));
    // The button is held for 2 s but only 0.5 s is run, so it is still down when the checks read
    // the view.
    engine::ScriptedInput::HoldButton("Senses", engine::Time::unscaledTime, 2.f);
    w.Run(0.5);
    EXPECT_EQ(engine::Senses::amount, 1.f);
    EXPECT_GT(sky->fogEnd, foggy + 200.f);
}

}  // namespace
