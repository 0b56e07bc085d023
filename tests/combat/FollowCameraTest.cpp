// The follow camera and the aim mode switch, stepped through the frame loop.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/ARPGcameraC.h"
#include "combat/AttackTriggerC.h"
#include "combat/SwitchAimModeC.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Tree.h"
#include "support/Cases.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// Steps a camera and a bare player body frame by frame and compares where they end up. The camera
// both follows the player and turns it, so input is checked by its effect on the two yaws, and
// obstacles by the camera's final position. Scenes come from PlayerAt and Cam, with walls, trees
// or rocks added between or around the two. The closing test toggles the aim mode and checks that
// the attack controller and the camera change together.
constexpr double kDt = 0.02;
constexpr std::uint64_t kSrc = 7002;

// The body has no motor and no character controller, so nothing pushes it about. The Zoom child,
// half a unit to its right, is what the camera follows in aim mode.
json PlayerAt(float yaw) {
    return {{"name", "Player"},
            {"tag", "Player"},
            {"rotation", {0, yaw, 0}},
            {"components",
             {{{"type", "AttackTriggerC"},
               {"Maincam", {{"ref", "Cam"}}},
               {"cameraZoomPoint", {{"ref", "Player/Zoom"}}}},
              {{"type", "SwitchAimModeC"}}}},
            {"children", {{{"name", "Zoom"}, {"position", {0.5, 0, 0}}}}}};
}

// Settings passed in are merged into the camera component, and the type is added here so that
// callers need not name it.
json Cam(json follow = json::object()) {
    follow["type"] = "ARPGcameraC";
    return {{"name", "Cam"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}, follow}}};
}

float Yaw(const engine::SceneObject* o) {
    return o->transform()->eulerAngles().y;
}

TEST(FollowCameraTest, FullSteeringTurnsTheAnimalThreeDegreesPerFrame) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {PlayerAt(0.f), Cam()}}}));
    auto* cam = w.Get<game::ARPGcameraC>("Cam");
    engine::Input::SetAxisSource(kSrc, "Horizontal", 1.f);
    w.Run(0.5, kDt);  // the axis is at 1 after a third of a second
    ASSERT_FLOAT_EQ(engine::Input::GetAxis("Horizontal"), 1.f);
    // Read only once the axis is at full, so the slower frames while it eased in are not counted.
    const float x0 = cam->x;
    w.Step(10, kDt);
    // Ten frames at 3 degrees each make 30; the step is per frame and is not scaled by time.
    EXPECT_NEAR(cam->x - x0, 30.f, 1e-3f);
    EXPECT_NEAR(Yaw(w.Find("Player")), cam->x, 1e-2f);
}

TEST(FollowCameraTest, WithoutInputTheAnimalKeepsItsYawAndTheCameraDriftsToIt) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {PlayerAt(90.f), Cam()}}}));
    auto* cam = w.Find("Cam");
    w.Step(1, kDt);
    // The camera starts at yaw 0 and covers 3 times 0.02, or 6 percent, of the 90 degrees in one
    // frame: about 5.4, inside the two bounds.
    const float first = Yaw(cam);
    EXPECT_GT(first, 0.f);
    EXPECT_LT(first, 10.f);  // 3 per second of the way
    w.Run(3.0, kDt);
    // The drift goes one way: the camera comes round to the body, and the body must not turn to
    // meet it.
    EXPECT_NEAR(Yaw(w.Find("Player")), 90.f, 1e-3f);
    EXPECT_NEAR(Yaw(cam), 90.f, 1.f);
}

struct WallCase {
    const char* tag;
    float behind;  // camera distance behind the look point
};
void PrintTo(const WallCase& c, std::ostream* os) {
    *os << c.tag;
}

class WallPullIn : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallPullIn, OnlyWallsPullTheCameraIn) {
    wktest::World w;
    // Its face 2 units behind the look point.
    json wall = {{"name", "Wall"},
                 {"tag", GetParam().tag},
                 {"position", {0, 1, -2.25}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {10, 6, 0.5}}}}}};
    ASSERT_TRUE(w.Load({{"objects", {PlayerAt(0.f), Cam(), wall}}}));
    w.Step(2, kDt);
    const glm::vec3 cam = w.Find("Cam")->transform()->position();
    // The wall's near face is at -2.25 plus half its depth of 0.5, so at -2. The camera stops at
    // 1.72, which is 0.28 in front of it. The same box without the tag leaves the camera at its
    // full distance of 4.
    EXPECT_NEAR(cam.z, -GetParam().behind, 1e-3f);
    EXPECT_NEAR(cam.y, 1.2f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, WallPullIn,
                         ::testing::Values(WallCase{"Wall", 1.72f}, WallCase{"Untagged", 4.f}),
                         [](const auto& info) { return std::string(info.param.tag); });

// Trees and rocks never hide the animal: the camera comes in front of a trunk or a rock on
// its line and out of a crown it would sit in.
TEST(FollowCameraTest, TreesAndRocksNeverHideTheAnimal) {
    struct Case {
        const char* what;
        json thing;
    };
    // The collider stands for the trunk alone. The crown has none, so a raycast cannot find it and
    // the camera has to work from the tree's own height and radius.
    const auto tree = [](glm::vec3 at, float height, float crown) {
        return json{{"name", "Tree"},
                    {"position", {at.x, at.y, at.z}},
                    {"components",
                     {{{"type", "Tree"}, {"height", height}, {"crownRadius", crown}, {"trunkRadius", 0.3}},
                      {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 4}, {"center", {0, 2, 0}}}}}};
    };
    // The unhindered camera would be at about (0, 1.2, -4). The second tree reaches from -2 to 2
    // in height, and its axis is 1.58 away from that spot sideways, less than the crown radius of
    // 2, so the camera would sit in the leaves while the trunk stays off the line.
    const Case cases[] = {
        {"a trunk on the line", tree({0, 0, -2.5f}, 8.f, 2.f)},
        {"a crown around the camera", tree({1.5f, -2.f, -4.5f}, 4.f, 2.f)},
        {"a rock on the line",
         {{"name", "Rock"},
          {"position", {0, 1, -3}},
          {"components", {{{"type", "Rock"}}, {{"type", "BoxCollider"}, {"size", {3, 2, 0.6}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wktest::World w;
        ASSERT_TRUE(w.Load({{"objects", {PlayerAt(0.f), Cam(), c.thing}}}));
        w.Step(2, kDt);
        const glm::vec3 cam = w.Find("Cam")->transform()->position();
        const glm::vec3 look(0.f, 1.2f, 0.f);
        // Moving in front of an obstacle must not carry the camera into the animal or past it.
        EXPECT_LT(cam.z, -0.5f) << "still behind the animal";
        engine::RaycastHit hit;
        // The message is evaluated only when the check fails, which is when the cast has filled in
        // the hit.
        EXPECT_FALSE(engine::Physics::Linecast(look, cam, hit)) << "hidden behind " << hit.gameObject()->name;
        // The rock scene has no tree, so the lookup gives null and the crown check is skipped.
        if (const auto* t = w.Get<engine::Tree>("Tree")) {
            const glm::vec3 base = t->transform()->position();
            const bool inCrown = cam.y > base.y + t->height * game::ARPGcameraC::kCrownFrom &&
                                 cam.y < base.y + t->height &&
                                 glm::length(glm::vec2(cam.x - base.x, cam.z - base.z)) < t->crownRadius;
            EXPECT_FALSE(inCrown) << "in the leaves at " << cam.x << ", " << cam.y << ", " << cam.z;
        }
    }
}

TEST(FollowCameraTest, ACrownInTheWayFadesAndComesBackWhenTheAnimalMoves) {
    wktest::World w;
    // A crown low over the line between the animal and the camera; its trunk stands aside.
    json tree = {{"name", "Tree"},
                 {"position", {1.2, -3, -2}},
                 {"components",
                  {{{"type", "Tree"}, {"height", 6}, {"crownRadius", 2}, {"trunkRadius", 0.3}},
                   {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 4}, {"center", {0, 2, 0}}}}}};
    // An identical tree far to the side shows that only a crown in the way fades, not every tree
    // in the scene.
    json far = tree;
    far["name"] = "FarTree";
    far["position"] = {20, -3, 0};
    ASSERT_TRUE(w.Load({{"objects", {PlayerAt(0.f), Cam(), tree, far}}}));
    w.Step(30, kDt);
    EXPECT_LE(w.Get<engine::Tree>("Tree")->fade, game::ARPGcameraC::kFaded + 1e-4f);
    EXPECT_EQ(w.Get<engine::Tree>("FarTree")->fade, 1.f);
    w.Find("Player")->transform()->SetPosition({-8, 0, 0});
    w.Step(30, kDt);
    // Compared exactly: the fade must arrive at 1 and not merely come close to it.
    EXPECT_EQ(w.Get<engine::Tree>("Tree")->fade, 1.f);
}

TEST(FollowCameraTest, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    // 400 becomes 40 and -370 becomes -10 by one turn of 360. 300 is within a full turn, so it is
    // not wrapped and is cut to the upper limit of 70; -20 is likewise raised to -10.
    for (const Case& c : {Case{400.f, -360.f, 360.f, 40.f}, Case{-370.f, -360.f, 360.f, -10.f},
                          Case{400.f, -10.f, 70.f, 40.f}, Case{-370.f, -10.f, 70.f, -10.f},
                          Case{300.f, -10.f, 70.f, 70.f}, Case{-20.f, -10.f, 70.f, -10.f}})
        EXPECT_FLOAT_EQ(game::ARPGcameraC::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

TEST(FollowCameraTest, ATargetSetLaterDoesNotSwingTheAnimalToTheOldHeading) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {Cam()}}}));
    w.Step(1, kDt);
    auto* cam = w.Get<game::ARPGcameraC>("Cam");
    ASSERT_EQ(cam->target.get(), nullptr);
    // The second load adds to the world, so the camera from the first is still there and has
    // already run a frame without a target.
    ASSERT_TRUE(w.Load({{"objects", {{{"name", "Player"}, {"rotation", {0, 120, 0}}}}}}));
    cam->target = w.Find("Player")->transform();
    // Forward input makes the body take the camera's heading. If the camera had not taken over the
    // new target's 120 degrees, this one frame would swing the animal round to the old heading.
    engine::Input::SetAxisSource(kSrc, "Vertical", 1.f);
    w.Step(1, kDt);
    EXPECT_NEAR(Yaw(w.Find("Player")), 120.f, 1e-2f);
}

TEST(SwitchAimModeTest, KeyPTogglesTargetHeightAndLockOn) {
    wktest::World w;
    json follow = {{"targetBody", {{"ref", "Player"}}}};
    ASSERT_TRUE(w.Load({{"objects", {PlayerAt(0.f), Cam(follow)}}}));
    w.Step(1, kDt);
    auto* cam = w.Get<game::ARPGcameraC>("Cam");
    auto* attack = w.Get<game::AttackTriggerC>("Player");
    // Press and release each get a frame of their own, so the next tap counts as a new press.
    auto tapP = [&] {
        engine::Input::PressKey(kSrc, engine::KeyCode::P);
        w.Step(1, kDt);
        engine::Input::ReleaseKey(kSrc, engine::KeyCode::P);
        w.Step(1, kDt);
    };

    tapP();
    EXPECT_EQ(attack->aimingType, game::AimType::Raycast);
    // In aim mode the camera follows the Zoom child; the second tap has to put it back on the body
    // itself.
    EXPECT_EQ(cam->target.get(), w.Find("Player/Zoom")->transform());
    EXPECT_FLOAT_EQ(cam->targetHeight, 1.2f);
    EXPECT_TRUE(cam->lockOn);
    // Locked on, the body follows the aim without any input.
    cam->x = 45.f;
    w.Step(1, kDt);
    EXPECT_NEAR(Yaw(w.Find("Player")), 45.f, 1e-2f);

    tapP();
    EXPECT_EQ(attack->aimingType, game::AimType::Normal);
    EXPECT_EQ(cam->target.get(), w.Find("Player")->transform());
    // Each mode writes its own height, 1.2 when aiming and 1.6 when not.
    EXPECT_FLOAT_EQ(cam->targetHeight, 1.6f);
    EXPECT_FALSE(cam->lockOn);
}

}  // namespace
