/*
 * Checks the damage popup through the draw commands it leaves behind. A small JSON scene with a
 * camera and a popup is loaded, frames are stepped, and the label is found in the GUI draw list by
 * its text. One test follows the label's place, fade and removal, the other puts the popup behind
 * the camera.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/DamagePopupC.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Screen.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// Returns an element of the draw list, not a copy, or null if no label has this text. Copy values
// that must outlast further frames, as y0 and a0 are below.
const engine::GUIDrawCommand* LabelWith(const std::string& text) {
    for (const auto& c : engine::GUI::DrawList())
        if (c.kind == engine::GUIDrawCommand::Kind::Label && c.text == text) return &c;
    return nullptr;
}

json Scene(float popupZ) {
    return {{"objects",
             {{{"name", "Cam"},
               {"tag", "MainCamera"},
               {"position", {0, 0, -10}},
               {"components", {{{"type", "Camera"}}}}},
              {{"name", "Popup"},
               {"position", {0, 0, popupZ}},
               {"components", {{{"type", "DamagePopupC"}, {"damage", "12"}, {"duration", 0.5}}}}}}}};
}

}  // namespace

TEST(DamagePopup, GlidesUpFadesAndGoes) {
    wktest::World w;
    ASSERT_TRUE(w.Load(Scene(0.f)));
    w.Step();
    auto* p = w.Get<game::DamagePopupC>("Popup");
    ASSERT_NE(p, nullptr);
    const auto* first = LabelWith("12");
    ASSERT_NE(first, nullptr);
    const float y0 = first->rect.y;
    const float a0 = first->style.normal.textColor.a;
    // The camera looks straight at it: the label sits at the screen centre, 50 px up, 6 px left.
    EXPECT_NEAR(first->rect.x, engine::Screen::width / 2.f - 6.f, 0.5f);
    EXPECT_NEAR(y0, engine::Screen::height / 2.f - 50.f, 2.5f);
    EXPECT_EQ(first->rect.width, 200.f);
    EXPECT_EQ(first->rect.height, 50.f);

    w.Run(0.3);
    const int glide = p->glide;
    // From 50, between 8 and 10 steps of 2 fit into 0.3 s, so glide lies between 66 and 70.
    EXPECT_GE(glide, 50 + 2 * 8);
    EXPECT_LE(glide, 50 + 2 * 10);
    const auto* later = LabelWith("12");
    ASSERT_NE(later, nullptr);
    EXPECT_LT(later->rect.y, y0);
    EXPECT_LT(later->style.normal.textColor.a, a0);

    // 0.3 s and 0.25 s together pass the duration of 0.5 s, so the whole object must be gone.
    w.Run(0.25);
    EXPECT_EQ(w.Find("Popup"), nullptr);
}

TEST(DamagePopup, NothingDrawnBehindTheCamera) {
    wktest::World w;
    // The camera sits at z -10 and looks along +z, so z -20 is 10 units behind it.
    ASSERT_TRUE(w.Load(Scene(-20.f)));
    w.Step(3);
    EXPECT_EQ(LabelWith("12"), nullptr);
}
