/*
 * Runs particle effects through whole seconds of the engine's frame loop and checks how many
 * particles live, how they move and when emission ends. Each test loads one object, "Fx", through
 * Make and then reads the effect's state between runs. The pointer Make returns is good only while
 * that object exists.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Time.h"
#include "platform/render/ParticleEffect.h"
#include "support/World.h"

using nlohmann::json;

namespace {

engine::ParticleEffect* Make(wktest::World& w, json fields) {
    fields["type"] = "ParticleEffect";
    EXPECT_TRUE(w.Load({{"objects", {{{"name", "Fx"}, {"position", {0, 5, 0}}, {"components", {fields}}}}}}));
    return w.Get<engine::ParticleEffect>("Fx");
}

}  // namespace

TEST(ParticleEffect, ABurstLivesItsLifeAndTakesItsObjectWithIt) {
    wktest::World w(1, false);
    auto* fx = Make(w, {{"burst", 20},
                        {"lifetimeMin", 0.5},
                        {"lifetimeMax", 0.5},
                        {"speedMin", 2},
                        {"speedMax", 2},
                        {"gravity", 10},
                        {"startSize", 0.4},
                        {"endSize", 0.0},
                        {"destroyWhenDone", true}});
    ASSERT_EQ(fx->particles().size(), 20u);
    w.Run(0.25);
    // Halfway through a 0.5 second life, size 0.4 fading to 0 is 0.2.
    for (const auto& p : fx->particles()) {
        EXPECT_NEAR(fx->SizeOf(p), 0.2f, 0.02f);
        EXPECT_LT(p.velocity.y, 2.f - 10.f * 0.2f);  // falling faster than it left
    }
    // At 0.6 seconds all particles are dead and the object is gone, so only the world is asked,
    // not fx.
    w.Run(0.35);
    EXPECT_EQ(w.Find("Fx"), nullptr);
}

TEST(ParticleEffect, ARateKeepsEmittingUpToItsCapAndStandsStillWhilePaused) {
    wktest::World w(1, false);
    auto* fx = Make(
        w, {{"rate", 100}, {"loop", true}, {"lifetimeMin", 10}, {"lifetimeMax", 10}, {"maxParticles", 150}});
    w.Run(1.0);
    EXPECT_NEAR(static_cast<int>(fx->particles().size()), 100, 3);
    engine::Time::timeScale = 0.f;
    const auto before = fx->particles();
    w.Run(1.0);
    ASSERT_EQ(fx->particles().size(), before.size());
    EXPECT_EQ(fx->particles()[0].position, before[0].position);
    engine::Time::timeScale = 1.f;
    // Another 100 would make 200, so the cap of 150 holds.
    w.Run(1.0);
    EXPECT_EQ(fx->particles().size(), 150u);
    fx->Stop();
    EXPECT_FALSE(fx->emitting());
    EXPECT_TRUE(fx->alive());
}

TEST(ParticleEffect, AOneOffEmitsForItsDurationOnly) {
    wktest::World w(1, false);
    auto* fx = Make(w, {{"rate", 60}, {"duration", 0.5}, {"lifetimeMin", 0.2}, {"lifetimeMax", 0.2}});
    w.Run(0.6);
    EXPECT_FALSE(fx->emitting());
    // The last particle leaves by 0.5 and lives 0.2, so none remain at 0.9.
    w.Run(0.3);
    EXPECT_FALSE(fx->alive());
    EXPECT_NE(w.Find("Fx"), nullptr) << "kept unless asked to go";
}
