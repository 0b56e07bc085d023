#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/glm.hpp>

#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/Skybox.h"
#include "scene/DayCycle.h"
#include "support/World.h"

using game::DayCycle;
using game::DayLook;

namespace {
float Luma(glm::vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}
// The light's direction (travelling from the sky) for a look, as the Light computes it.
glm::vec3 LightDir(wktest::World& w, const DayLook& l) {
    auto* light = w.Get<engine::Light>("Sun");
    light->transform()->SetEulerAngles({l.sunPitch, l.sunYaw, 0.f});
    return light->direction();
}
}  // namespace

TEST(DayCycle, TheSunClimbsByDayAndTheNightIsDarkButLit) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {{{"name", "Sun"}, {"components", {{{"type", "Light"}}}}}}}}));
    struct Case {
        float hour;
        DayCycle::Period period;
        float minHeight, maxHeight;  // of the light's source above the horizon (-direction.y)
        float minLight, maxLight;    // luma of the light's colour times intensity
    };
    const Case cases[] = {
        {8.5f, DayCycle::Period::Morning, 0.3f, 0.45f, 0.8f, 1.0f},
        {12.5f, DayCycle::Period::Noon, 0.8f, 0.9f, 1.0f, 1.2f},
        {19.f, DayCycle::Period::Evening, 0.1f, 0.25f, 0.6f, 0.8f},
        {0.f, DayCycle::Period::Night, 0.6f, 0.8f, 0.15f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        const DayLook l = DayCycle::LookAt(c.hour);
        EXPECT_EQ(DayCycle::PeriodAt(c.hour), c.period);
        const float height = -LightDir(w, l).y;
        EXPECT_GE(height, c.minHeight);
        EXPECT_LE(height, c.maxHeight);
        const float light = Luma(l.light) * l.intensity;
        EXPECT_GE(light, c.minLight);
        EXPECT_LE(light, c.maxLight);
        // No face is ever black: the ambient alone lights a face turned from the light.
        EXPECT_GT(Luma(l.ambientGround), 0.08f);
        EXPECT_GT(Luma(l.ambientSky), 0.2f);
    }
    // The evening light and sky are warm, the night's cool and dark.
    const DayLook evening = DayCycle::LookAt(19.f), night = DayCycle::LookAt(0.f),
                  noon = DayCycle::LookAt(12.5f);
    EXPECT_GT(evening.light.r, evening.light.b * 2.f);
    EXPECT_GT(evening.horizon.r, evening.horizon.b * 2.f);
    EXPECT_GT(night.light.b, night.light.r);
    EXPECT_LT(Luma(night.zenith), Luma(noon.zenith) * 0.2f);
    EXPECT_GT(noon.daylight, 0.5f);
    EXPECT_EQ(night.daylight, 0.f);
    // The daylight the ambience follows: full by day, none by night, between at dawn and dusk.
    EXPECT_EQ(DayCycle::DaylightAt(12.5f), 1.f);
    EXPECT_EQ(DayCycle::DaylightAt(0.f), 0.f);
    EXPECT_EQ(DayCycle::DaylightAt(23.9f), 0.f);
    EXPECT_GT(DayCycle::DaylightAt(6.f), 0.f);
    EXPECT_LT(DayCycle::DaylightAt(6.f), 1.f);
    EXPECT_GT(DayCycle::DaylightAt(20.f), 0.f);
    EXPECT_LT(DayCycle::DaylightAt(20.f), 1.f);
}

TEST(DayCycle, TheDayIsSmoothAndWrapsAtMidnight) {
    // Hours outside 0..24 are the same hour of another day.
    for (float h : {-1.f, 25.f, 48.f + 12.5f}) {
        SCOPED_TRACE(h);
        const DayLook a = DayCycle::LookAt(h), b = DayCycle::LookAt(std::fmod(h + 48.f, 24.f));
        EXPECT_NEAR(a.sunPitch, b.sunPitch, 1e-3f);
        EXPECT_NEAR(glm::distance(a.zenith, b.zenith), 0.f, 1e-4f);
    }
    // No jumps anywhere, midnight included: small steps give small changes.
    for (float h = 0.f; h < 24.f; h += 0.05f) {
        SCOPED_TRACE(h);
        const DayLook a = DayCycle::LookAt(h), b = DayCycle::LookAt(h + 0.05f);
        EXPECT_LT(std::abs(a.sunPitch - b.sunPitch), 2.5f);
        float yaw = std::fmod(std::abs(a.sunYaw - b.sunYaw), 360.f);
        EXPECT_LT(std::min(yaw, 360.f - yaw), 6.f);
        EXPECT_LT(glm::distance(a.horizon, b.horizon), 0.06f);
        EXPECT_LT(std::abs(a.intensity - b.intensity), 0.05f);
    }
    const DayLook nan = DayCycle::LookAt(std::nanf(""));
    EXPECT_TRUE(std::isfinite(nan.sunPitch));
}

TEST(DayCycle, GameTimeRunsTheDayIntoTheNightAndTheNextMorning) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {{{"name", "Sun"}, {"components", {{{"type", "Light"}}}}},
                          {{"name", "Sky"}, {"components", {{{"type", "Skybox"}}}}},
                          {{"name", "Director"},
                           {"components",
                            {{{"type", "DayCycle"},
                              {"sun", {{"ref", "Sun"}}},
                              {"sky", {{"ref", "Sky"}}},
                              {"hour", 20.5},
                              {"secondsPerHour", 2.0}}}}}}}}));
    w.Step();
    auto* day = w.Get<DayCycle>("Director");
    ASSERT_NE(day, nullptr);
    const glm::vec3 duskZenith = w.Get<engine::Skybox>("Sky")->zenithColor;
    // 8 seconds are 4 hours: past midnight into the night.
    w.Run(8.0);
    EXPECT_NEAR(day->hour, 0.5f, 0.05f);
    EXPECT_EQ(day->period(), DayCycle::Period::Night);
    EXPECT_EQ(day->day(), 0);
    EXPECT_NE(w.Get<engine::Skybox>("Sky")->zenithColor, duskZenith);
    EXPECT_LT(w.Get<engine::Light>("Sun")->intensity, 0.5f);
    // Game time stands still while the game is paused.
    engine::Time::timeScale = 0.f;
    w.Run(4.0);
    EXPECT_NEAR(day->hour, 0.5f, 0.05f);
    engine::Time::timeScale = 1.f;
    // Through the rest of the night into the next morning.
    w.Run(16.0);
    EXPECT_NEAR(day->hour, 8.5f, 0.05f);
    EXPECT_EQ(day->period(), DayCycle::Period::Morning);
    EXPECT_EQ(day->day(), 1);
    EXPECT_GT(w.Get<engine::Light>("Sun")->intensity, 0.9f);

    // The button jumps to the next time of day.
    day->NextTimeOfDay();
    EXPECT_EQ(day->period(), DayCycle::Period::Noon);
    day->NextTimeOfDay();
    day->NextTimeOfDay();
    EXPECT_EQ(day->period(), DayCycle::Period::Night);
    day->NextTimeOfDay();
    EXPECT_EQ(day->period(), DayCycle::Period::Morning);
    EXPECT_EQ(day->day(), 2);
}
