/*
 * Loads small canvas scenes at chosen screen sizes and compares the resulting screen rectangles,
 * canvas scale factors and image properties with worked-out values. The layout cases share one
 * table and one loop: each row becomes RectTransform JSON, is placed in a canvas directly or under
 * a panel, and is read back as a rectangle in screen pixels with y counted from the bottom. Screen
 * size is global state, so the tests that change it set it to 1280x720 at their end.
 */
#include <cmath>
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace engine;
using nlohmann::json;

namespace {

// One table row; panelScale has an effect only when underPanel is set, because the panel is
// otherwise left out of the scene.
struct LayoutCase {
    const char* what;
    int screenW, screenH;
    json rect;  // RectTransform fields of the object under a 400x400 centred panel (or the canvas)
    bool underPanel;
    float panelScale;
    Rect expected;
};

}  // namespace

TEST(RectTransformTest, ScreenRectsFromAnchorsPivotPositionSizeAndScale) {
    // A rectangle starts at the anchor point plus the offset, minus the pivot's share of the size.
    // Centred: 960 - 200/2 = 860 and 540 - 100/2 = 490. The panel spans 760..1160 by 340..740, so
    // its top-right child starts at 1160 - 50 = 1110 and 740 - 50 = 690. At 2x the child's offset
    // and size both double: 960 + 20 - 10 = 970. On a 960x540 screen the scale is 0.5, so the 20
    // units taken off by sizeDelta become 10 pixels, 5 on each side.
    const LayoutCase cases[] = {
        {"centred", 1920, 1080, {{"sizeDelta", {200, 100}}}, false, 1.f, {860, 490, 200, 100}},
        {"offset from the centre",
         1920,
         1080,
         {{"sizeDelta", {200, 100}}, {"anchoredPosition", {100, -50}}},
         false,
         1.f,
         {960, 440, 200, 100}},
        {"stretched with a margin",
         1920,
         1080,
         {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-20, -20}}},
         false,
         1.f,
         {10, 10, 1900, 1060}},
        {"bottom-left corner",
         1920,
         1080,
         {{"anchorMin", {0, 0}},
          {"anchorMax", {0, 0}},
          {"pivot", {0, 0}},
          {"anchoredPosition", {10, 20}},
          {"sizeDelta", {50, 60}}},
         false,
         1.f,
         {10, 20, 50, 60}},
        {"top-right corner",
         1920,
         1080,
         {{"anchorMin", {1, 1}},
          {"anchorMax", {1, 1}},
          {"pivot", {1, 1}},
          {"anchoredPosition", {-10, -10}},
          {"sizeDelta", {100, 100}}},
         false,
         1.f,
         {1810, 970, 100, 100}},
        {"top-right of a panel",
         1920,
         1080,
         {{"anchorMin", {1, 1}}, {"anchorMax", {1, 1}}, {"pivot", {1, 1}}, {"sizeDelta", {50, 50}}},
         true,
         1.f,
         {1110, 690, 50, 50}},
        {"inside a panel scaled 2x",
         1920,
         1080,
         {{"anchoredPosition", {10, 0}}, {"sizeDelta", {10, 10}}},
         true,
         2.f,
         {970, 530, 20, 20}},
        {"screen smaller than the reference",
         1280,
         720,
         {{"sizeDelta", {200, 100}}},
         false,
         1.f,
         {1280.f / 2 - 200.f / 3, 720.f / 2 - 100.f / 3, 400.f / 3, 200.f / 3}},
        {"a margin scales with the screen",
         960,
         540,
         {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-20, -20}}},
         false,
         1.f,
         {5, 5, 950, 530}},
    };
    for (const LayoutCase& c : cases) {
        wktest::World w{1, false};
        // Set before the load, so that the scene is laid out for this case's screen and not the
        // previous one's.
        Screen::SetSize(c.screenW, c.screenH);
        json rt = c.rect;
        rt["type"] = "RectTransform";
        json item = {{"name", "Item"}, {"components", {rt}}};
        json panel = {{"name", "Panel"},
                      {"scale", {c.panelScale, c.panelScale, 1}},
                      {"components", {{{"type", "RectTransform"}, {"sizeDelta", {400, 400}}}}},
                      {"children", json::array({item})}};
        json canvas = uitest::CanvasObject("UI", 0, json::array({c.underPanel ? panel : item}));
        ASSERT_TRUE(w.Load({{"objects", {canvas}}})) << c.what;
        Rect r = ScreenRectOf(w.Find(c.underPanel ? "UI/Panel/Item" : "UI/Item"));
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.what;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3) << c.what;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3) << c.what;
    }
    Screen::SetSize(1280, 720);
}

TEST(RectTransformTest, ObjectsOutsideACanvasHaveNoRectangle) {
    wktest::World w{1, false};
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [{"name": "Loose", "components": [
        {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"}]}]})")));
    // Without a canvas above it the object gets a default Rect, whatever its sizeDelta says.
    EXPECT_EQ(ScreenRectOf(w.Find("Loose")), Rect{});
}

TEST(CanvasTest, ScaleMixesWidthAndHeightRatios) {
    wktest::World w{1, false};
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [
        {"name": "Width", "components": [{"type": "Canvas", "matchWidthOrHeight": 0}]},
        {"name": "Height", "components": [{"type": "Canvas", "matchWidthOrHeight": 1}]},
        {"name": "Mid", "components": [{"type": "Canvas"}]},
        {"name": "Pixels", "components": [{"type": "Canvas", "scaleWithScreenSize": false}]}]})")));
    Screen::SetSize(1920, 1200);  // 16:10
    EXPECT_FLOAT_EQ(w.Get<Canvas>("Width")->scaleFactor(), 1.f);
    EXPECT_FLOAT_EQ(w.Get<Canvas>("Height")->scaleFactor(), 1200.f / 1080.f);
    // The default mix is the geometric mean of both ratios: sqrt(1 * 1.1111) = 1.0541, where a
    // plain average would give 1.0556.
    EXPECT_NEAR(w.Get<Canvas>("Mid")->scaleFactor(), std::sqrt(1200.f / 1080.f), 1e-5);
    EXPECT_FLOAT_EQ(w.Get<Canvas>("Pixels")->scaleFactor(), 1.f);
    Screen::SetSize(0, 0);  // a minimised window: ignored
    EXPECT_EQ(Screen::width, 1920);
    Screen::SetSize(1280, 720);
}

TEST(ImageTest, FillAmountStaysInRange) {
    // NaN fails every ordered comparison, so a clamp built from comparisons alone could let it
    // through; it has to end as 0.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-1.f, 0.f}, {2.f, 1.f}, {std::nanf(""), 0.f}};
    Image img;
    for (auto [in, out] : cases) {
        img.SetFillAmount(in);
        EXPECT_FLOAT_EQ(img.fillAmount(), out) << in;
    }
    // The limit also holds for a value that comes in through the scene: 3 becomes 1.
    wktest::World w{1, false};
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [{"name": "Ring", "components": [
        {"type": "Image", "imageType": "Filled", "fillAmount": 3, "fillMethod": "Radial360", "sprite": "ring"}]}]})")));
    EXPECT_FLOAT_EQ(w.Get<Image>("Ring")->fillAmount(), 1.f);
    EXPECT_EQ(w.Get<Image>("Ring")->sprite.name, "ring");
    EXPECT_EQ(w.Get<Image>("Ring")->type, Image::Type::Filled);
}

TEST(ImageTest, SpriteNamesMustStayInsideTheContent) {
    // A null sprite is allowed, while climbing paths, absolute paths, empty names and numbers make
    // the whole load fail.
    const std::pair<json, bool> cases[] = {{"ui/ring", true}, {nullptr, true}, {"../../etc/passwd", false},
                                           {"/abs", false},   {"", false},     {7, false}};
    for (const auto& [sprite, ok] : cases) {
        wktest::World w{1, false};
        json scene = {
            {"objects", {{{"name", "I"}, {"components", {{{"type", "Image"}, {"sprite", sprite}}}}}}}};
        std::string err;
        EXPECT_EQ(content::LoadSceneJson(scene, "inline", &err), ok) << sprite.dump() << " " << err;
    }
}
