/*
 * Loads one small scene through the engine's JSON loader and checks which marker objects a Minimap
 * shows around its target, and where. Each test names the player as the target, changes one thing,
 * and reads the blips again through Shown(). A blip's position is the marker's offset from the
 * target in x and z, divided by the map radius, so 1 is the edge of the map. The same scene holds
 * the camera object that the map moves along with the target.
 */
#include "platform/services/Minimap.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Transform.h"
#include "platform/services/MinimapMarker.h"
#include "support/World.h"

using engine::Minimap;
using engine::MinimapMarker;
using nlohmann::json;

namespace {

class MinimapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.Load(json::parse(R"({"objects": [
          {"name": "Player", "position": [100, 0, 100]},
          {"name": "MapPanel", "components": [{"type": "Minimap", "radius": 80, "mapCamera": {"ref": "MapCam"}}]},
          {"name": "MapCam"},
          {"name": "East", "position": [140, 5, 100], "components": [{"type": "MinimapMarker", "icon": "deer"}]},
          {"name": "South", "position": [100, 0, 60], "components": [{"type": "MinimapMarker"}]},
          {"name": "Far", "position": [400, 0, 100], "components": [{"type": "MinimapMarker"}]},
          {"name": "FarClamped", "position": [100, 0, 400], "components": [{"type": "MinimapMarker", "clampToEdge": true}]},
          {"name": "Carcass", "position": [110, 0, 100], "children": [{"name": "Icon", "components": [{"type": "MinimapMarker"}]}]},
          {"name": "Sleeping", "active": false, "position": [100, 0, 110], "components": [{"type": "MinimapMarker"}]}
        ]})")));
        map = world.Get<Minimap>("MapPanel");
        ASSERT_TRUE(map);
    }
    // Marker object name -> map position.
    std::map<std::string, glm::vec2> Shown() const {
        // Keyed by object name, so two markers on objects of the same name would collapse into one
        // entry; the names in the scene must stay distinct.
        std::map<std::string, glm::vec2> out;
        for (const auto& b : map->Blips()) out[b.marker->gameObject()->name] = b.position;
        return out;
    }

    wktest::World world;
    Minimap* map = nullptr;
};

TEST_F(MinimapTest, MarkersAroundTheFollowedObject) {
    EXPECT_TRUE(map->Blips().empty());  // nothing followed yet
    EXPECT_EQ(Minimap::Main(), map);
    world.Find("MapPanel")->SendMessage("SetTarget", static_cast<engine::Object*>(world.Find("Player")));

    struct Case {
        const char* marker;
        bool shown;
        glm::vec2 at;
    };
    // The player stands at (100, 0, 100) and the radius is 80. East is 40 units off, so 40 / 80 =
    // 0.5, and its height of 5 plays no part. FarClamped is 300 units north, 3.75 radii, and is
    // pulled back to 1. Icon takes its place from its parent: 10 / 80 = 0.125.
    const Case cases[] = {
        {"East", true, {0.5f, 0.f}},      {"South", true, {0.f, -0.5f}}, {"Far", false, {}},
        {"FarClamped", true, {0.f, 1.f}}, {"Icon", true, {0.125f, 0.f}}, {"Sleeping", false, {}},
    };
    auto shown = Shown();
    for (const Case& c : cases) {
        // The count has to be checked first: operator[] below would add a zero position for a
        // missing marker.
        ASSERT_EQ(shown.count(c.marker), c.shown ? 1u : 0u) << c.marker;
        if (!c.shown) continue;
        EXPECT_NEAR(shown[c.marker].x, c.at.x, 1e-5) << c.marker;
        EXPECT_NEAR(shown[c.marker].y, c.at.y, 1e-5) << c.marker;
    }
}

TEST_F(MinimapTest, AHiddenMarkerLeavesTheMap) {
    map->SetTarget(world.Find("Player"));
    // As eating does: the marker found on the touched object or its children.
    world.Find("Carcass")->GetComponentInChildren<MinimapMarker>()->Hide();
    EXPECT_EQ(Shown().count("Icon"), 0u);
    world.Find("Carcass/Icon")->SendMessage("Show");
    EXPECT_EQ(Shown().count("Icon"), 1u);
}

TEST_F(MinimapTest, TurningWithTheTargetPutsItsFacingUp) {
    map->SetTarget(world.Find("Player"));
    map->rotateWithTarget = true;
    // With the view turned by 90 degrees, East's (0.5, 0) becomes (0, 0.5) and South's (0, -0.5)
    // becomes (0.5, 0).
    world.Find("Player")->transform()->SetEulerAngles({0.f, 90.f, 0.f});  // facing east
    auto shown = Shown();
    EXPECT_NEAR(shown["East"].x, 0.f, 1e-5);
    EXPECT_NEAR(shown["East"].y, 0.5f, 1e-5);
    EXPECT_NEAR(shown["South"].x, 0.5f, 1e-5);  // south is on the right when facing east
}

TEST_F(MinimapTest, TheMapCameraStaysAboveTheTarget) {
    map->SetTarget(world.Find("Player"));
    world.Step();
    // Moved after a first frame, so a camera placed only once would be caught.
    world.Find("Player")->transform()->SetPosition({10, 2, -5});
    world.Step();
    const glm::vec3 p = world.Find("MapCam")->transform()->position();
    EXPECT_NEAR(p.x, 10.f, 1e-5);
    // The target's height of 2 plus 60, a distance the scene does not set.
    EXPECT_NEAR(p.y, 62.f, 1e-5);
    EXPECT_NEAR(p.z, -5.f, 1e-5);
    EXPECT_NEAR(world.Find("MapCam")->transform()->forward().y, -1.f, 1e-4);  // looking down
}

}  // namespace
