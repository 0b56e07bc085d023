// The scenery roamer, through the engine's real frame loop on a generated terrain.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/AnimalModel.h"
#include "scene/Wander.h"
#include "support/World.h"

namespace {

TEST(WanderTest, StaysOnTheGroundNearHomeAndOutOfTheWater) {
    wktest::World world;
    // The ground is loaded on its own first, because the deer's minGroundHeight is worked out from
    // the finished terrain.
    ASSERT_TRUE(world.Load(
        {{"objects",
          {{{"name", "Ground"},
            {"components",
             {{{"type", "TerrainCollider"},
               {"terrain", {{"size", {60, 8, 60}}, {"resolution", 33}, {"seed", 4}, {"octaves", 3}}}}}}}}}}));
    auto* terrain = world.Get<engine::TerrainCollider>("Ground");
    ASSERT_NE(terrain, nullptr);
    // Ground a little below home counts as the lake shore it must not walk into.
    const float shore = terrain->SampleHeight(30.f, 30.f) - 0.3f;
    // This load adds the deer to the same world, so the terrain fetched above stays in use.
    ASSERT_TRUE(world.Load({{"objects",
                             {{{"name", "Deer"},
                               {"position", {30, 0, 30}},
                               {"components",
                                {{{"type", "AnimalModel"}},
                                 {{"type", "Wander"},
                                  {"radius", 8},
                                  {"minPause", 0.2},
                                  {"maxPause", 0.5},
                                  {"minGroundHeight", shore}}}}}}}}));
    auto* deer = world.Get<engine::AnimalModel>("Deer");
    ASSERT_NE(deer, nullptr);
    // A deer that never left home would pass every check in the loop, so movement is tracked
    // separately.
    bool moved = false;
    // Twenty passes of half a second sample ten seconds of roaming.
    for (int s = 0; s < 20; ++s) {
        world.Run(0.5);
        const glm::vec3 p = deer->transform()->position();
        const float ground = terrain->SampleHeight(p.x, p.z);
        EXPECT_NEAR(p.y, ground, 0.01f) << "feet on the ground at " << s;
        EXPECT_GE(ground, shore - 0.05f) << "out of the water at " << s;
        // The distance is measured on the flat, with 0.5 of slack over the radius of 8. At (33,
        // 34) the deer is 3 and 4 units off, so 5 from home, which is within bounds and counts as
        // moved.
        EXPECT_LE(glm::length(glm::vec2(p.x - 30.f, p.z - 30.f)), 8.5f);
        if (glm::length(glm::vec2(p.x - 30.f, p.z - 30.f)) > 0.5f) moved = true;
    }
    EXPECT_TRUE(moved);
}

}  // namespace
