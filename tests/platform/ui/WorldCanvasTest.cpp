#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using nlohmann::json;

namespace {

// A camera at the origin looking along +Z with a 90 degree view, and a bar 1.2 m wide
// (120 units of 1 cm) hanging at `at`.
json Scene(glm::vec3 at) {
    return {{"objects",
             {{{"name", "Cam"},
               {"tag", "MainCamera"},
               {"components", {{{"type", "Camera"}, {"fieldOfView", 90}}}}},
              {{"name", "Bar"},
               {"position", {at.x, at.y, at.z}},
               {"components",
                {{{"type", "Canvas"}, {"renderMode", "WorldSpace"}, {"worldScale", 0.01}},
                 {{"type", "RectTransform"}, {"sizeDelta", {120, 20}}}}},
               {"children",
                {{{"name", "Fill"},
                  {"components",
                   {{{"type", "RectTransform"},
                     {"anchorMin", {0, 0}},
                     {"anchorMax", {0.5, 1}},
                     {"sizeDelta", {0, 0}}},
                    {{"type", "Image"}}}}}}}}}}};
}

using WorldCanvas = uitest::UiTest;

}  // namespace

TEST_F(WorldCanvas, AWorldCanvasHangsAtItsPointAndShrinksWithDistance) {
    ASSERT_TRUE(w.Load(Scene({0, 0, 5})));
    w.Step();
    // At 5 m a 90 degree view spans 10 m over 1080 pixels: 108 px per metre.
    const engine::Rect near = engine::ScreenRectOf(w.Find("Bar"));
    EXPECT_NEAR(near.center().x, 960.f, 0.5f);
    EXPECT_NEAR(near.center().y, 540.f, 0.5f);
    EXPECT_NEAR(near.width, 1.2f * 108.f, 0.5f);
    const engine::Rect fill = engine::ScreenRectOf(w.Find("Bar/Fill"));
    EXPECT_NEAR(fill.width, near.width / 2.f, 0.5f);
    EXPECT_NEAR(fill.min().x, near.min().x, 0.5f);

    w.Find("Bar")->transform()->SetPosition({0, 0, 10});
    const engine::Rect far = engine::ScreenRectOf(w.Find("Bar"));
    EXPECT_NEAR(far.width, near.width / 2.f, 0.5f);
    EXPECT_EQ(engine::Canvas::SortedCanvases().size(), 1u);
}

// Behind the camera, or so near in front of it that the bar would cover the screen.
TEST_F(WorldCanvas, AWorldCanvasBehindOrRightBesideTheCameraIsNeitherDrawnNorHit) {
    for (const glm::vec3 at : {glm::vec3(0, 0, -5), glm::vec3(0.3f, -0.2f, 1.2f)}) {
        SCOPED_TRACE(at.z);
        ASSERT_TRUE(w.Load(Scene(at)));
        w.Step();
        EXPECT_TRUE(engine::Canvas::SortedCanvases().empty());
        EXPECT_EQ(engine::ScreenRectOf(w.Find("Bar")).width, 0.f);
    }
}

TEST_F(WorldCanvas, AWorldCanvasLiesUnderTheScreenInterfaceWhateverItsSortingOrder) {
    json scene = Scene({0, 0, 5});
    scene["objects"][1]["components"][0]["sortingOrder"] = 5;
    scene["objects"].push_back(
        {{"name", "HUD"}, {"components", {{{"type", "Canvas"}, {"sortingOrder", 0}}}}});
    ASSERT_TRUE(w.Load(scene));
    w.Step();
    // The bar appears after the interface (an animal spawned later), and still goes under it.
    w.Find("Bar")->SetActive(false);
    w.Find("Bar")->SetActive(true);
    const auto order = engine::Canvas::SortedCanvases();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0]->gameObject()->name, "Bar");
    EXPECT_EQ(order[1]->gameObject()->name, "HUD");
    // Even below the world's sorting order, the screen stays on top.
    w.Find("HUD")->GetComponent<engine::Canvas>()->sortingOrder = -20;
    EXPECT_EQ(engine::Canvas::SortedCanvases()[0]->gameObject()->name, "Bar");
}
