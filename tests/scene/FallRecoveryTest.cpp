// Putting a walker back where it last stood when it drops through the ground.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "scene/FallRecovery.h"
#include "support/World.h"

namespace {

using nlohmann::json;

// The capsule is 1.2 high with its centre at 0.6, so its bottom sits at the object's own position
// and that y can be compared with the ground height directly. Without a controller the object
// carries only FallRecovery.
json Walker(glm::vec3 at, bool controller) {
    json comps = json::array();
    if (controller)
        comps.push_back(
            {{"type", "CharacterController"}, {"height", 1.2}, {"radius", 0.4}, {"center", {0, 0.6, 0}}});
    comps.push_back({{"type", "FallRecovery"}});
    return {{"name", "Walker"}, {"position", {at.x, at.y, at.z}}, {"components", comps}};
}

TEST(FallRecovery, ThroughTheTerrainItIsPutBackWhereItLastStood) {
    wktest::World w;
    ASSERT_TRUE(w.Load(
        {{"objects",
          {{{"name", "Ground"},
            {"position", {-20, 3, -20}},
            {"components",
             {{{"type", "TerrainCollider"},
               {"terrain", {{"size", {40, 4, 40}}, {"resolution", 17}, {"seed", 3}, {"octaves", 2}}}}}}},
           Walker({2, 12, 2}, true)}}}));
    auto* terrain = w.Get<engine::TerrainCollider>("Ground");
    auto* walker = w.Get<game::FallRecovery>("Walker");
    auto* cc = w.Get<engine::CharacterController>("Walker");
    ASSERT_TRUE(terrain && walker && cc);
    // Each pass sinks the walker 0.3 and then steps the world, so the component sees the new
    // position before grounding is tested again. The cap of 120 passes allows 36 units of descent,
    // plenty from a start at 12, and ends the loop if no ground is met.
    for (int i = 0; i < 120 && !cc->isGrounded(); ++i) {
        cc->Move({0.f, -0.3f, 0.f});
        w.Step();
    }
    ASSERT_TRUE(cc->isGrounded());
    // SampleHeight counts from the terrain object, which stands at y 3, so that offset is added to
    // get a world height.
    const float ground = 3.f + terrain->SampleHeight(2.f, 2.f);
    EXPECT_NEAR(walker->LastStood().y, ground, 0.1f);

    // A little under the surface (a step down a steep bank) is not a fall.
    walker->transform()->SetPosition({2.f, ground - 1.f, 2.f});
    w.Step();
    EXPECT_EQ(walker->recoveries, 0);

    // Dropped through, somewhere else: back on the spot where it stood, a little above it.
    walker->transform()->SetPosition({10.f, ground - 6.f, -8.f});
    w.Step();
    EXPECT_EQ(walker->recoveries, 1);
    const glm::vec3 back = walker->transform()->position();
    // The fall was at x 10, z -8, so finding 2 and 2 here shows that the remembered spot is used,
    // not the surface above the place of the fall.
    EXPECT_NEAR(back.x, 2.f, 0.01f);
    EXPECT_NEAR(back.z, 2.f, 0.01f);
    EXPECT_NEAR(back.y, ground + walker->lift, 0.15f);
    w.Step(5);
    EXPECT_EQ(walker->recoveries, 1) << "it stays put once back";
}

TEST(FallRecovery, WithoutATerrainTheFloorHeightCounts) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {Walker({5, 0, 5}, false)}}}));
    auto* walker = w.Get<game::FallRecovery>("Walker");
    ASSERT_NE(walker, nullptr);
    w.Step();
    walker->transform()->SetPosition({30.f, -40.f, 5.f});
    // This step also makes (30, -40, 5) the last good spot, which the fall to -140 further down
    // relies on.
    w.Step();
    EXPECT_EQ(walker->recoveries, 0) << "above the floor";
    walker->transform()->SetPosition({30.f, -140.f, 5.f});
    w.Step();
    EXPECT_EQ(walker->recoveries, 1);
    EXPECT_NEAR(walker->transform()->position().x, 30.f, 0.01f) << "the last spot above the floor";
    EXPECT_NEAR(walker->transform()->position().y, -40.f + walker->lift, 0.01f);
}

}  // namespace
