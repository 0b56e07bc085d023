// The level's navigation mesh: paths round trees and deep water, and a predator that follows one
// through the frame loop.
#include <gtest/gtest.h>

#include "creatures/AIsetC.h"
#include "creatures/AnimalWorld.h"
#include "platform/nav/NavMesh.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// Ground 100 x 100 with its mesh.
json Ground() {
    json g = wktest::FlatGround();
    g["components"].push_back({{"type", "NavMesh"}, {"tileSize", 32}});
    return g;
}

// A row of tree trunks along x = 0 from the ground's edge to z = `end`, closer than any animal
// fits through.
json TreeWall(float end) {
    json trees = json::array();
    int k = 0;
    for (float z = -50.f; z <= end; z += 0.9f, ++k)
        trees.push_back(
            {{"name", "Tree" + std::to_string(k)},
             {"position", {0, 0, z}},
             {"components",
              {{{"type", "CapsuleCollider"}, {"radius", 0.43}, {"height", 4}, {"center", {0, 2, 0}}}}}});
    return {{"name", "Forest"}, {"children", trees}};
}

json Pond(float depth) {
    return {{"name", "Pond"},
            {"tag", "Water"},
            {"position", {0, depth, -15}},
            {"components", {{{"type", "WaterSurface"}, {"size", {12, 80}}}}}};
}

float FarthestZ(const std::vector<glm::vec3>& corners) {
    float z = -1e9f;
    for (const glm::vec3& c : corners) z = std::max(z, c.z);
    return z;
}

}  // namespace

TEST(NavMeshTest, PathsGoRoundTreesAndDeepWaterButThroughAWade) {
    struct Case {
        const char* name;
        json obstacle;
        float detourBeyond;  // the path reaches past this z (the obstacle's end), or none does
        bool detour;
    };
    const Case cases[] = {
        {"a wall of trees", TreeWall(15.f), 15.f, true},
        {"deep water", Pond(1.5f), 25.f, true},
        {"water a hand deep", Pond(0.1f), 25.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wktest::World w;
        ASSERT_TRUE(w.Load({{"objects", {Ground(), c.obstacle}}}));
        w.Step(1);
        const engine::NavMesh* nav = engine::NavMesh::active();
        ASSERT_NE(nav, nullptr);
        std::vector<glm::vec3> corners;
        ASSERT_TRUE(nav->FindPath({-12, 0, -10}, {12, 0, -10}, corners));
        EXPECT_NEAR(corners.back().x, 12.f, 0.5f);
        if (c.detour) {
            EXPECT_GT(FarthestZ(corners), c.detourBeyond);
        } else {
            EXPECT_LT(FarthestZ(corners), 1.f);
        }
    }
}

TEST(NavMeshTest, APredatorChasesRoundAWallOfTreesThatStoodInItsWay) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {Ground(), TreeWall(10.f), wktest::Character("Player", "Player", {8, 0, 0}),
                          wktest::Predator("Wolf", {-8, 0, 0}, {{"detectRange", 30}})}}}));
    const auto* wolf = w.Get<game::AIsetC>("Wolf");
    float nearest = 1e9f;
    for (int frame = 0; frame < 60 * 12 && nearest > 3.f; ++frame) {
        w.Step(1);
        const glm::vec3 d =
            w.Find("Wolf")->transform()->position() - w.Find("Player")->transform()->position();
        nearest = std::min(nearest, glm::length(glm::vec2(d.x, d.z)));
    }
    EXPECT_LE(nearest, 3.f) << "the wolf stayed behind the trees";
    EXPECT_TRUE(wolf->followTarget.get());
}
