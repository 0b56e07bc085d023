// What the camera draws and at which detail: frustum edges, the camera inside a box,
// the distance bands of the detail levels and the view distance.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "app/render/Culling.h"

namespace {
using wildkin::render::DistanceToBox;
using wildkin::render::Frustum;
using wildkin::render::GridCell;
using wildkin::render::LodRanges;
using wildkin::render::SelectLod;
using wildkin::render::ViewDistance;

// A camera at the origin looking down -Z, 90 degrees wide and high, 1..100 m: the side
// planes run along x = +-z and y = +-z, which keeps the cases easy to reason about.
Frustum TestFrustum() {
    const glm::mat4 proj = glm::perspective(glm::radians(90.f), 1.f, 1.f, 100.f);
    return Frustum::FromViewProj(proj);
}

TEST(Culling, SpheresAgainstTheFrustum) {
    const Frustum f = TestFrustum();
    struct Case {
        const char* what;
        glm::vec3 centre;
        float radius;
        bool visible;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, -10}, 1.f, true},
        {"centre just outside the right edge, but straddling it", {10.5f, 0, -10}, 1.f, true},
        {"wholly outside the right edge", {12.f, 0, -10}, 1.f, false},
        {"wholly outside the top edge", {0, 12.f, -10}, 1.f, false},
        {"behind the camera", {0, 0, 5}, 1.f, false},
        {"around the camera", {0, 0, 0.5f}, 2.f, true},
        {"beyond the far plane", {0, 0, -102}, 1.f, false},
        {"straddling the far plane", {0, 0, -100.5f}, 1.f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(f.SphereVisible(c.centre, c.radius), c.visible) << c.what;
}

TEST(Culling, BoxesAgainstTheFrustum) {
    const Frustum f = TestFrustum();
    struct Case {
        const char* what;
        glm::vec3 min, max;
        bool visible;
    };
    const Case cases[] = {
        {"ahead", {-1, -1, -11}, {1, 1, -9}, true},
        // Only one corner pokes in past the left edge: its centre is far outside.
        {"a long box with one corner in view", {-60, -1, -21}, {-19, 1, -20}, true},
        {"beside the view", {-60, -1, -21}, {-22, 1, -20}, false},
        {"the camera inside it", {-5, -5, -5}, {5, 5, 5}, true},
        {"behind the camera", {-5, -5, 2}, {5, 5, 8}, false},
        // Every corner is outside some side plane, but no one plane has them all behind it.
        {"a thin wall wider than the view", {-200, -200, -50}, {200, 200, -49}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(f.BoxVisible(c.min, c.max), c.visible) << c.what;
}

TEST(Culling, DistanceToABox) {
    const glm::vec3 lo(0, 0, 0), hi(10, 4, 10);
    EXPECT_FLOAT_EQ(DistanceToBox({5, 2, 5}, lo, hi), 0.f);    // inside
    EXPECT_FLOAT_EQ(DistanceToBox({10, 4, 10}, lo, hi), 0.f);  // on a corner
    EXPECT_FLOAT_EQ(DistanceToBox({15, 2, 5}, lo, hi), 5.f);   // off a face
    EXPECT_FLOAT_EQ(DistanceToBox({13, 8, 10}, lo, hi), 5.f);  // off an edge: 3-4-5
    // Corners given the wrong way round mean the same box.
    EXPECT_FLOAT_EQ(DistanceToBox({5, 2, 5}, hi, lo), 0.f);
}

TEST(Culling, DetailByDistance) {
    const LodRanges r{40.f, 250.f};
    struct Case {
        float distance;
        int lod;
    };
    const Case cases[] = {
        {0.f, 0},   // the camera inside the thing
        {40.f, 0},  // the near band includes its edge
        {40.01f, 1},
        {250.f, 1},    // a far tree is coarse but drawn
        {250.5f, -1},  // past the view distance
        {std::numeric_limits<float>::infinity(), -1},
        {std::numeric_limits<float>::quiet_NaN(), -1},  // a broken transform draws nothing
    };
    for (const Case& c : cases) EXPECT_EQ(SelectLod(c.distance, r), c.lod) << c.distance;
}

TEST(Culling, ViewDistanceFollowsFarPlaneAndFog) {
    EXPECT_FLOAT_EQ(ViewDistance(1000.f, 300.f), 330.f);  // the fog ends it first
    EXPECT_FLOAT_EQ(ViewDistance(200.f, 300.f), 200.f);   // the far plane does
    EXPECT_FLOAT_EQ(ViewDistance(500.f, 0.f), 500.f);     // no fog
    EXPECT_FLOAT_EQ(ViewDistance(10.f, 5.f), 50.f);       // never shorter than the minimum
}

TEST(Culling, GridCellsRoundDownAcrossZero) {
    EXPECT_EQ(GridCell(0.f, 0.f, 48.f), glm::ivec2(0, 0));
    EXPECT_EQ(GridCell(47.9f, 48.f, 48.f), glm::ivec2(0, 1));
    EXPECT_EQ(GridCell(-0.1f, -48.f, 48.f), glm::ivec2(-1, -1));
}

}  // namespace
