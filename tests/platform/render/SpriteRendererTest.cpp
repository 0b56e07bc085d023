/*
 * Checks the world-space corners of a sprite against hand-worked positions in a table of parent
 * and child transforms. Each row is merged into a two-object scene document, loaded into a fresh
 * world, and the resulting corners are compared axis by axis within a small tolerance.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"
#include "support/World.h"

using nlohmann::json;

// The corners a sprite is drawn on follow its object's turn and its parents' scale and turn.
TEST(SpriteRenderer, CornersFollowRotationScaleAndParents) {
    struct Case {
        const char* what;
        json parent, child;
        glm::vec3 bottomLeft, topRight;
    };
    // With size 2 by 1 the bottom left starts at (-1, -0.5). In the third row the child's quarter
    // turn makes it (0.5, -1), and the parent's x scale of 2 then gives (1, -1); scaling before
    // turning would give (0.5, -2) instead.
    const Case cases[] = {
        {"upright", json::object(), json::object(), {-1.f, -0.5f, 0.f}, {1.f, 0.5f, 0.f}},
        {"turned a quarter",
         json::object(),
         {{"rotation", {0, 0, 90}}},
         {0.5f, -1.f, 0.f},
         {-0.5f, 1.f, 0.f}},
        {"turned, parent stretched in x",
         {{"scale", {2, 1, 1}}},
         {{"rotation", {0, 0, 90}}},
         {1.f, -1.f, 0.f},
         {-1.f, 1.f, 0.f}},
        {"parent turned and moved",
         {{"position", {10, 5, 0}}, {"rotation", {0, 0, 180}}},
         {{"position", {1, 0, 0}}},
         {10.f, 5.5f, 0.f},
         {8.f, 4.5f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wktest::World w(1, false);
        json child = c.child;
        child["name"] = "Picture";
        child["components"] = {{{"type", "SpriteRenderer"}, {"size", {2, 1}}}};
        json parent = c.parent;
        parent["name"] = "Screen";
        parent["children"] = json::array({child});
        ASSERT_TRUE(w.Load({{"objects", json::array({parent})}}));
        const auto corners = w.Get<engine::SpriteRenderer>("Screen/Picture")->WorldCorners();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(corners[0][i], c.bottomLeft[i], 1e-5f) << "bottom left " << i;
            EXPECT_NEAR(corners[2][i], c.topRight[i], 1e-5f) << "top right " << i;
        }
    }
}
