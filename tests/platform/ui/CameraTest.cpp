/*
 * Checks the camera's conversions between world, screen and viewport space, and how the main
 * camera is chosen. Each test loads a small scene and takes its camera from Camera::main(), so the
 * MainCamera tag matters even where selection is not the subject. The conversion tests send points
 * out and back, then pin down known positions; the last test changes the scene step by step and
 * asks again who is main.
 */
#include <cmath>
#include <glm/gtc/epsilon.hpp>
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Camera.h"

using namespace engine;
using nlohmann::json;

namespace {

::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps) {
    // Compares per component, so a single axis that is off by eps or more fails the check.
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(CameraTest, WorldToScreenAndScreenRayRoundTrip) {
    struct Case {
        const char* what;
        json camera;
    };
    const Case cases[] = {
        {"perspective", {{"type", "Camera"}, {"fieldOfView", 60}}},
        {"narrow, right half of the screen",
         {{"type", "Camera"},
          {"fieldOfView", 25},
          {"rect", {{"x", 0.5}, {"y", 0}, {"width", 0.5}, {"height", 1}}}}},
        {"orthographic", {{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 8}}},
    };
    // These points lie in front of the camera, which the depth check below relies on.
    const glm::vec3 points[] = {{0, 0, 0}, {3, 1, 4}, {-6, 2.5f, 10}, {0.5f, -1, 30}};
    for (const Case& c : cases) {
        // A fresh world per case leaves this case's camera as the only candidate for main.
        wktest::World w{1, false};
        ASSERT_TRUE(w.Load({{"objects",
                             {{{"name", "Cam"},
                               {"tag", "MainCamera"},
                               {"position", {1, 5, -10}},
                               {"rotation", {20, 30, 0}},
                               {"components", {c.camera}}}}}}));
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr) << c.what;
        for (glm::vec3 p : points) {
            glm::vec3 s = cam->WorldToScreenPoint(p);
            ASSERT_GT(s.z, 0.f) << c.what;
            Ray ray = cam->ScreenPointToRay(s);
            // The ray through the point's pixel passes through the point.
            float along = glm::dot(p - ray.origin, ray.direction);
            // The dot product gives the distance along the ray only if the direction has unit
            // length, which the next check confirms.
            EXPECT_TRUE(Near(ray.GetPoint(along), p, 1e-3f)) << c.what;
            EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5) << c.what;
            // s.z carries the depth from WorldToScreenPoint; without it a pixel would stand for a
            // whole line of points.
            EXPECT_TRUE(Near(cam->ScreenToWorldPoint(s), p, 1e-3f)) << c.what;
            glm::vec3 v = cam->WorldToViewportPoint(p);
            // The result is in pixels, hence a looser tolerance than for world units.
            EXPECT_TRUE(Near(cam->ViewportToScreenPoint(v), s, 1e-2f)) << c.what;
        }
    }
}

TEST(CameraTest, CentreLooksForwardAndPointsBehindHaveNegativeDepth) {
    wktest::World w{1, false};
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [{"name": "Cam", "tag": "MainCamera", "position": [0, 2, 0],
        "rotation": [0, 90, 0], "components": [{"type": "Camera"}]}]})")));
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Ray centre = cam->ViewportPointToRay({0.5f, 0.5f, 0.f});
    EXPECT_TRUE(Near(centre.direction, {1, 0, 0}, 1e-5f));  // yaw 90: +X
    EXPECT_TRUE(Near(centre.origin, {0.3f, 2, 0}, 1e-5f));  // on the near plane
    glm::vec3 ahead = cam->WorldToScreenPoint({10, 2, 0});
    // The screen is 1280x720 here, so a point straight ahead lands on 640, 360, and its z is the
    // distance of 10 from the camera.
    EXPECT_NEAR(ahead.x, 640.f, 1e-3);
    EXPECT_NEAR(ahead.y, 360.f, 1e-3);
    EXPECT_NEAR(ahead.z, 10.f, 1e-4);
    // The scene sets no field of view, so this relies on a default of 60 degrees: 10 * tan(30) is
    // about 5.77, which puts the point at y = 7.77.
    glm::vec3 above = cam->WorldToViewportPoint({10, 2 + 10 * std::tan(glm::radians(30.f)), 0});
    EXPECT_NEAR(above.y, 1.f, 1e-4);  // the top edge is half the vertical field of view up
    EXPECT_LT(cam->WorldToScreenPoint({-5, 2, 0}).z, 0.f);
    glm::vec3 onCamera = cam->WorldToScreenPoint({0, 2, 0});  // no projection exists; no NaN either
    EXPECT_TRUE(std::isfinite(onCamera.x) && std::isfinite(onCamera.y));
}

TEST(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveObjectTaggedMainCamera) {
    wktest::World w{1, false};
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [
        {"name": "Minimap", "components": [{"type": "Camera", "depth": 5}]},
        {"name": "Off", "tag": "MainCamera", "components": [{"type": "Camera", "enabled": false}]},
        {"name": "Hidden", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]},
        {"name": "Play", "tag": "MainCamera", "components": [{"type": "Camera", "depth": -1}]},
        {"name": "Other", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})")));
    // Minimap lacks the tag, Off is disabled and Hidden is inactive, which leaves Play and Other.
    EXPECT_EQ(Camera::main(), w.Get<Camera>("Play"));
    auto all = Camera::allCameras();
    // Untagged cameras count here, disabled and inactive ones do not. The list runs from low depth
    // to high: Play at -1 comes first, Minimap at 5 last.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front(), w.Get<Camera>("Play"));
    EXPECT_EQ(all.back(), w.Get<Camera>("Minimap"));
    w.Find("Play")->SetActive(false);
    EXPECT_EQ(Camera::main(), w.Get<Camera>("Other"));
    Scene::Active().Destroy(w.Find("Other"));
    EXPECT_EQ(Camera::main(), nullptr);  // going away counts at once
    w.Get<Camera>("Off")->SetEnabled(true);
    EXPECT_EQ(Camera::main(), w.Get<Camera>("Off"));
}
