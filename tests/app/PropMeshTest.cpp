// Trees and rocks built from their models (content/models/Pine.glb, ...): each stands in the
// size its component gives, the leaves take the tree's leaf colour and the trunk its bark,
// the far build is the coarser one, and trees of one kind do not stand in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/render/Procedural.h"
#include "platform/render/Rock.h"
#include "platform/render/Tree.h"
#include "support/World.h"

namespace {
using wildkin::render::MeshData;

struct Extent {
    glm::vec3 min{1e30f}, max{-1e30f};
    float radius = 0.f;  // the farthest any vertex is from the vertical axis
};

Extent Measure(const MeshData& m) {
    Extent e;
    for (const auto& v : m.vertices) {
        e.min = glm::min(e.min, v.position);
        e.max = glm::max(e.max, v.position);
        e.radius = std::max(e.radius, std::hypot(v.position.x, v.position.z));
    }
    return e;
}

std::size_t Triangles(const MeshData& m) {
    return (m.indices.empty() ? m.vertices.size() : m.indices.size()) / 3;
}

class PropMeshTest : public ::testing::Test {
  protected:
    wktest::World world;  // points the engine at the content folder
};

TEST_F(PropMeshTest, TreesStandInTheirSizeWithLeavesAboveTheTrunk) {
    struct Case {
        engine::TreeKind kind;
        float height, crown, narrower;
    };
    const Case cases[] = {{engine::TreeKind::Pine, 10.f, 2.6f, 1.f},
                          {engine::TreeKind::Broadleaf, 8.f, 2.1f, 1.f},
                          {engine::TreeKind::Birch, 9.f, 1.8f, 0.8f},
                          {engine::TreeKind::Bush, 1.6f, 1.3f, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        engine::Tree t;
        t.kind = c.kind;
        t.height = c.height;
        t.crownRadius = c.crown;
        t.leafColor = {0.1f, 0.6f, 0.1f};
        t.trunkColor = {0.5f, 0.3f, 0.1f};
        t.seed = 4;
        const MeshData near = wildkin::render::TreeMesh(t, 0), far = wildkin::render::TreeMesh(t, 1);
        ASSERT_FALSE(near.vertices.empty());
        EXPECT_LT(Triangles(far), Triangles(near));
        for (const MeshData* m : {&near, &far}) {
            const Extent e = Measure(*m);
            EXPECT_NEAR(e.min.y, 0.f, 0.02f * c.height);
            EXPECT_NEAR(e.max.y, c.height, 0.02f * c.height);
            EXPECT_NEAR(e.radius, c.crown * c.narrower, 0.05f * c.crown);
        }
        // The top of the crown is leaves; a trunk (not the bush's) meets the ground in bark.
        auto top = std::max_element(near.vertices.begin(), near.vertices.end(),
                                    [](const auto& a, const auto& b) { return a.position.y < b.position.y; });
        EXPECT_GT(top->color.g, top->color.r * 2) << "leaves at the top";
        if (c.kind == engine::TreeKind::Bush) continue;
        auto foot =
            std::min_element(near.vertices.begin(), near.vertices.end(), [](const auto& a, const auto& b) {
                return a.position.y + std::hypot(a.position.x, a.position.z) <
                       b.position.y + std::hypot(b.position.x, b.position.z);
            });
        EXPECT_GT(foot->color.r, foot->color.g) << "bark at the foot";
    }
}

TEST_F(PropMeshTest, TreesOfOneKindAreTurnedTheirOwnWays) {
    engine::Tree a, b;
    a.seed = 1;
    b.seed = 2;
    const MeshData ma = wildkin::render::TreeMesh(a), mb = wildkin::render::TreeMesh(b);
    ASSERT_EQ(ma.vertices.size(), mb.vertices.size());
    float moved = 0.f;
    for (std::size_t i = 0; i < ma.vertices.size(); ++i)
        moved = std::max(moved, glm::length(ma.vertices[i].position - mb.vertices[i].position));
    EXPECT_GT(moved, 0.3f);
}

TEST_F(PropMeshTest, RocksFillTheirBoxInTheirColour) {
    for (int seed = 0; seed < 3; ++seed) {  // one of each stone
        SCOPED_TRACE(seed);
        engine::Rock r;
        r.seed = seed;
        r.size = {2.f, 1.f, 1.5f};
        r.color = {0.6f, 0.5f, 0.4f};
        for (int detail : {0, 1}) {
            const Extent e = Measure(wildkin::render::RockMesh(r, detail));
            EXPECT_NEAR(e.max.y, r.size.y, 0.05f);
            EXPECT_LT(e.min.y, 0.f) << "set into the ground";
            // Turned about the vertical, its footprint stays within the box's diagonal.
            EXPECT_LE(std::max(e.max.x - e.min.x, e.max.z - e.min.z), std::hypot(r.size.x, r.size.z) + 0.05f);
            EXPECT_GE(std::max(e.max.x - e.min.x, e.max.z - e.min.z), std::min(r.size.x, r.size.z) * 0.9f);
        }
        // Shaded or mossy, never brighter than its own colour.
        int brightest = 0;
        for (const auto& v : wildkin::render::RockMesh(r).vertices)
            brightest = std::max<int>(brightest, v.color.r);
        EXPECT_LE(brightest, 154);
        EXPECT_GT(brightest, 100);
    }
}

}  // namespace
