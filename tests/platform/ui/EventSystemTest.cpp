/*
 * Follows pointer input from the screen to whatever reacts to it: a UI graphic, a button's
 * bindings or an object in the world. Most scenes are built as JSON and pair buttons with a
 * Receiver that records the operations it is sent, so a test can tell which button fired and with
 * what argument. Input is queued by script or fed in as device events, and takes effect only as
 * the world is stepped. Where no UI is hit, presses go to world objects found by a picker. The
 * remaining tests cover how binding arguments are passed on and how malformed bindings stop a
 * scene from loading.
 */
#include <functional>
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/content/SceneLoader.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

using namespace engine;
using nlohmann::json;
using uitest::CanvasObject;
using uitest::kDt;
using uitest::Receiver;
using uitest::Widget;

namespace {

// A null arg leaves the key out altogether, so the default yields a binding without an argument
// rather than one that passes null.
json Binding(const std::string& op, json arg = nullptr) {
    json b = {{"target", {{"ref", "Receiver"}}}, {"op", op}};
    if (!arg.is_null()) b["arg"] = arg;
    return b;
}

json ButtonWidget(const std::string& name, const std::string& op, json extra = json::array()) {
    return Widget(name, {0, 0}, {200, 200},
                  {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", {Binding(op)}}}}, extra);
}

// Two canvases over the screen centre (960, 540):
//   HUD (order 0):  Under (button, SetLevel 7), Attack (button, Count) with a Label child,
//                   Cover (an inactive image, a later sibling)
//   Popup (order 5): Panel (a 400x400 image)
json HudScene() {
    // Under is 100 wider than Attack, which leaves a 50-pixel rim on each side where a tap reaches
    // it alone. Its operation differs from Attack's so that the receiver shows which of the two
    // fired.
    json under = Widget("Under", {0, 0}, {300, 300},
                        {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", {Binding("SetLevel", 7)}}}});
    json label = Widget("Label", {0, 0}, {100, 50}, {{{"type", "Text"}, {"text", "Attack"}}});
    json attack = ButtonWidget("Attack", "Count", json::array({label}));
    json cover = Widget("Cover", {0, 0}, {250, 250}, {{{"type", "Image"}}});
    cover["active"] = false;
    json panel = Widget("Panel", {0, 0}, {400, 400}, {{{"type", "Image"}}});
    return {{"objects",
             {{{"name", "Receiver"}, {"components", {{{"type", "Receiver"}}}}},
              CanvasObject("HUD", 0, {under, attack, cover}),
              CanvasObject("Popup", 5, json::array({panel}))}}};
}

// Gives an empty string when nothing is hit, so the cases can compare plain paths and a failure
// prints what was struck.
std::string HitPath(glm::vec2 p) {
    Graphic* g = EventSystem::RaycastUI(p);
    return g ? g->gameObject()->Path() : "";
}

}  // namespace

// Starts with the popup covering the HUD buttons, so a test that wants to reach them switches
// Popup off first.
class EventSystemTest : public uitest::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(w.Load(HudScene()));
    }
    Receiver& receiver() { return *w.Get<Receiver>("Receiver"); }
};

TEST(EventSystemHitTest, TopmostGraphicWinsAndInactiveOrSilentOnesArePassedOver) {
    uitest::ReferenceScreen screen;
    struct Case {
        const char* what;
        std::function<void(wktest::World&)> setup;
        const char* expected;
    };
    // Every setup changes one aspect of a fresh scene. Once the popup is out of the way the
    // topmost graphic is the Label, because it is drawn over its parent Attack, which in turn
    // comes after Under.
    const Case cases[] = {
        {"the higher canvas covers the lower", [](wktest::World&) {}, "Popup/Panel"},
        {"an inactive canvas is passed over", [](wktest::World& w) { w.Find("Popup")->SetActive(false); },
         "HUD/Attack/Label"},
        {"an image that does not catch the pointer",
         [](wktest::World& w) { w.Get<Image>("Popup/Panel")->raycastTarget = false; }, "HUD/Attack/Label"},
        {"a disabled image", [](wktest::World& w) { w.Get<Image>("Popup/Panel")->SetEnabled(false); },
         "HUD/Attack/Label"},
        {"a disabled canvas", [](wktest::World& w) { w.Get<Canvas>("Popup")->SetEnabled(false); },
         "HUD/Attack/Label"},
        {"sorting order, not load order, decides",
         [](wktest::World& w) { w.Get<Canvas>("Popup")->sortingOrder = -1; }, "HUD/Attack/Label"},
        {"a child draws over its parent, a later sibling over both",
         [](wktest::World& w) {
             w.Find("Popup")->SetActive(false);
             // Cover comes after Attack in the canvas, so it also lies over Attack's child Label.
             w.Find("HUD/Cover")->SetActive(true);
         },
         "HUD/Cover"},
        {"a label that lets the pointer through",
         [](wktest::World& w) {
             w.Find("Popup")->SetActive(false);
             // Only the label stops catching the pointer; the image of its parent takes the hit
             // instead.
             w.Get<Graphic>("HUD/Attack/Label")->raycastTarget = false;
         },
         "HUD/Attack"},
    };
    for (const Case& c : cases) {
        wktest::World fresh{1, false};
        ASSERT_TRUE(fresh.Load(HudScene()));
        c.setup(fresh);
        EXPECT_EQ(HitPath({960, 540}), c.expected) << c.what;
        // Nothing reaches this corner: the largest widget, the 400x400 panel, spans 760 to 1160
        // across and 340 to 740 down. A canvas alone does not count as a hit.
        EXPECT_EQ(HitPath({5, 5}), "") << c.what;
    }
}

TEST_F(EventSystemTest, TapClicksTheButtonUnderALabelButNotThroughACover) {
    // Panel has no button, yet it ends the search: a press on it does not fall through to the
    // canvas below.
    ScriptedInput::Tap(960, 540, 0.f);
    w.Step(3, kDt);
    EXPECT_EQ(receiver().clicks, 0);  // the popup panel took it
    EXPECT_TRUE(receiver().levels.empty());

    w.Find("Popup")->SetActive(false);
    ScriptedInput::Tap(960, 540, 0.1f);
    w.Step(10, kDt);
    EXPECT_EQ(receiver().clicks, 1);  // the label passed the click to its button
    // Under lies beneath the same pixel, so an entry here would mean that the click had gone on
    // past Attack.
    EXPECT_TRUE(receiver().levels.empty());
}

TEST_F(EventSystemTest, NonInteractableButtonDoesNothingAndStillBlocks) {
    w.Find("Popup")->SetActive(false);
    w.Get<Button>("HUD/Attack")->interactable = false;
    ScriptedInput::Tap(960, 540, 0.f);
    w.Step(3, kDt);
    EXPECT_EQ(receiver().clicks, 0);
    EXPECT_TRUE(receiver().levels.empty());  // the button beneath did not get it either
    // Outside Attack's 200x200 but inside Under's 300x300.
    ScriptedInput::Tap(960 + 130, 540, 0.1f);
    // x = 1090 is past Attack's right edge at 1060 but within Under's at 1110, so Under gets this
    // tap and reports level 7.
    w.Step(10, kDt);
    EXPECT_EQ(receiver().levels, std::vector<int>{7});
}

TEST_F(EventSystemTest, ReleasingAwayFromThePressedButtonIsNoClick) {
    w.Find("Popup")->SetActive(false);
    // Press, move and release are separate events so that the release can land somewhere other
    // than the press. The point 100, 100 is outside all the widgets.
    ScriptedInput::Pointer(960, 540, true, 0.f);
    ScriptedInput::Pointer(100, 100, true, 0.05f);
    ScriptedInput::Pointer(100, 100, false, 0.1f);
    w.Step(12, kDt);
    EXPECT_EQ(receiver().clicks, 0);
    // Back over the button before letting go: a click.
    ScriptedInput::Pointer(960, 540, true, 0.3f);
    // Event times keep rising across Step calls: this second gesture begins at 0.3, after the
    // release at 0.1.
    ScriptedInput::Pointer(100, 100, true, 0.35f);
    // The release is five pixels off the press on both axes; a click needs the same button, not
    // the same pixel.
    ScriptedInput::Pointer(955, 545, true, 0.4f);
    ScriptedInput::Pointer(955, 545, false, 0.45f);
    w.Step(30, kDt);
    EXPECT_EQ(receiver().clicks, 1);
}

TEST(EventSystemHitTest, ScriptedClickByPathGoesThroughTheEventSystem) {
    uitest::ReferenceScreen screen;
    struct Case {
        const char* what;
        std::function<void(wktest::World&)> setup;
        const char* path;
        int clicks;
    };
    // The path names the object to click, but the click still has to win the hit test, which is
    // why the popup can block it. Paths that lead to no usable button give zero clicks rather than
    // an error.
    const Case cases[] = {
        {"covered by the popup", [](wktest::World&) {}, "HUD/Attack", 0},
        {"clear", [](wktest::World& w) { w.Find("Popup")->SetActive(false); }, "HUD/Attack", 1},
        {"a label path clicks its button", [](wktest::World& w) { w.Find("Popup")->SetActive(false); },
         "HUD/Attack/Label", 1},
        {"inactive",
         [](wktest::World& w) {
             w.Find("Popup")->SetActive(false);
             w.Find("HUD/Attack")->SetActive(false);
         },
         "HUD/Attack", 0},
        {"not interactable",
         [](wktest::World& w) {
             w.Find("Popup")->SetActive(false);
             w.Get<Button>("HUD/Attack")->interactable = false;
         },
         "HUD/Attack", 0},
        {"disabled button",
         [](wktest::World& w) {
             w.Find("Popup")->SetActive(false);
             w.Get<Button>("HUD/Attack")->SetEnabled(false);
         },
         "HUD/Attack", 0},
        {"no such object", [](wktest::World& w) { w.Find("Popup")->SetActive(false); }, "HUD/Nope", 0},
        {"not on a canvas", [](wktest::World& w) { w.Find("Popup")->SetActive(false); }, "Receiver", 0},
    };
    for (const Case& c : cases) {
        wktest::World fresh{1, false};
        ASSERT_TRUE(fresh.Load(HudScene()));
        c.setup(fresh);
        // The script entry must be queued before the world is stepped, since Step is what delivers
        // it.
        ScriptedInput::Click(c.path, 0.f);
        fresh.Step(2, kDt);
        EXPECT_EQ(fresh.Get<Receiver>("Receiver")->clicks, c.clicks) << c.what;
        // With Attack inactive, Under would be the topmost button at that spot. The empty list
        // shows that a click meant for a missing target is not handed to whatever lies beneath.
        EXPECT_TRUE(fresh.Get<Receiver>("Receiver")->levels.empty()) << c.what;
    }
}

TEST_F(EventSystemTest, LeftClickOnTheUiDoesNotAlsoPressTheAttackKey) {
    // The left mouse button is bound to the attack key; over a button it only clicks.
    w.Find("Popup")->SetActive(false);
    // Raw mouse events are used here because the test is about a mouse button that doubles as a
    // key.
    DeviceInput& d = Input::Device();
    d.OnMouseMove({960, 540}, {0, 0});
    d.OnMouseButton(0, true);
    w.Step(1, kDt);
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    // Only the bound key is held back; the mouse button itself still reports its press.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    d.OnMouseButton(0, false);
    w.Step(2, kDt);
    // A key that never went down must not report a release either, or code waiting for key-up
    // would react to a UI click.
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::A));
    EXPECT_EQ(receiver().clicks, 1);
    d.OnMouseMove({50, 50}, {0, 0});  // away from the UI it attacks
    d.OnMouseButton(0, true);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(EventSystemTest, WorldObjectsGetMouseDownDragUpWhenNoUiIsHit) {
    ASSERT_TRUE(
        w.Load(json::parse(R"({"objects": [{"name": "Rock", "components": [{"type": "MouseProbe"}]}]})")));
    SceneObject* rock = w.Find("Rock");
    // The right half of the screen shows the rock (physics picking is tested with colliders).
    EventSystem::SetPicker3D([rock](glm::vec2 p) { return p.x > 1200.f ? rock : nullptr; });
    auto& probe = *w.Get<uitest::MouseProbe>("Rock");

    ScriptedInput::Pointer(1500, 100, true, 0.f);
    ScriptedInput::Pointer(1400, 120, true, 0.03f);
    ScriptedInput::Pointer(100, 120, false, 0.07f);  // let go far away: still its OnMouseUp
    w.Step(10, kDt);
    EXPECT_EQ(probe.down, 1);
    EXPECT_EQ(probe.drag, 3);  // every held frame after the press
    // The release at x = 100 is outside the picker's range, so the up event follows the object
    // that was pressed and not the one under the pointer.
    EXPECT_EQ(probe.up, 1);

    ScriptedInput::Tap(960, 540, 0.3f);  // on the UI: the world is not reached
    ScriptedInput::Tap(300, 100, 0.4f);  // on nothing
    w.Step(20, kDt);
    // The total is still that of the first press; neither tap added to it.
    EXPECT_EQ(probe.down, 1);

    Input::PointerDown(3, {1500, 100});  // a second finger: UI only
    w.Step(1, kDt);
    Input::PointerUp(3, {1500, 100});
    w.Step(2, kDt);
    EXPECT_EQ(probe.down, 1);

    // The picker still returns the rock, but a disabled component is not told about the press.
    w.Get<uitest::MouseProbe>("Rock")->SetEnabled(false);
    ScriptedInput::Tap(1500, 100, 0.8f);
    w.Step(20, kDt);
    EXPECT_EQ(probe.down, 1);
}

TEST(ClickBindingTest, ArgumentsReachTheOperation) {
    struct Case {
        const char* what;
        json binding;
        std::function<void(const Receiver&)> check;
    };
    // Covers both numeric conversions and a mismatch: an integer is accepted by a float operation,
    // while a string sent to an int operation leaves the receiver untouched.
    const Case cases[] = {
        {"int", Binding("SetLevel", 3), [](const Receiver& r) { EXPECT_EQ(r.levels, std::vector<int>{3}); }},
        {"negative int", Binding("SetLevel", -2),
         [](const Receiver& r) { EXPECT_EQ(r.levels, std::vector<int>{-2}); }},
        {"float to a float op", Binding("Scale", 0.5),
         [](const Receiver& r) { EXPECT_EQ(r.scales, std::vector<float>{0.5f}); }},
        {"int to a float op", Binding("Scale", 2),
         [](const Receiver& r) { EXPECT_EQ(r.scales, std::vector<float>{2.f}); }},
        {"string", Binding("Named", "Wolf"),
         [](const Receiver& r) { EXPECT_EQ(r.names, std::vector<std::string>{"Wolf"}); }},
        {"no argument", Binding("Count"), [](const Receiver& r) { EXPECT_EQ(r.clicks, 1); }},
        {"a string to an int op is skipped", Binding("SetLevel", "three"),
         [](const Receiver& r) { EXPECT_TRUE(r.levels.empty()); }},
    };
    uitest::ReferenceScreen screen;
    for (const Case& c : cases) {
        wktest::World w{1, false};
        // The binding under test comes first and a plain Count second, so the second one shows
        // whether the list was carried through to its end.
        json button =
            Widget("Go", {0, 0}, {200, 200},
                   {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", {c.binding, Binding("Count")}}}});
        ASSERT_TRUE(w.Load({{"objects",
                             {{{"name", "Receiver"}, {"components", {{{"type", "Receiver"}}}}},
                              CanvasObject("UI", 0, json::array({button}))}}}))
            << c.what;
        ScriptedInput::Click("UI/Go", 0.f);
        w.Step(1, kDt);
        Receiver& r = *w.Get<Receiver>("Receiver");
        // The binding after it always runs: one bad binding does not stop the others.
        int trailing = c.binding["op"] == "Count" ? 2 : 1;
        // When the tested operation is itself Count, both bindings raise the counter and the total
        // is 2; otherwise only the trailing one does.
        EXPECT_EQ(r.clicks, trailing) << c.what;
        // Takes out the trailing Count so that check sees only the tested binding's effect: 2
        // becomes 1 for the Count case, 1 becomes 0 for the rest.
        r.clicks -= 1;
        c.check(r);
    }
}

TEST(ClickBindingTest, MalformedBindingsStopTheLoad) {
    // Each entry breaks one rule: op must be present and not empty, arg may not be a list or an
    // integer beyond 32 bits (4000000000 is above 2147483647), unknown keys are refused, target
    // must be a reference that resolves, and the binding itself must be an object.
    const char* cases[] = {
        R"({"target": {"ref": "Receiver"}})",
        R"({"target": {"ref": "Receiver"}, "op": ""})",
        R"({"target": {"ref": "Receiver"}, "op": "Count", "arg": [1]})",
        R"({"target": {"ref": "Receiver"}, "op": "Count", "arg": 4000000000})",
        R"({"target": {"ref": "Receiver"}, "op": "Count", "when": 1})",
        R"({"target": "Receiver", "op": "Count"})",
        R"({"op": "Count"})",
        R"({"target": {"ref": "Nobody"}, "op": "Count"})",
        R"("Count")",
    };
    for (const char* c : cases) {
        wktest::World w{1, false};
        json scene = {
            {"objects",
             {{{"name", "Receiver"}, {"components", {{{"type", "Receiver"}}}}},
              {{"name", "Go"}, {"components", {{{"type", "Button"}, {"onClick", {json::parse(c)}}}}}}}}};
        std::string err;
        // Goes through the loader directly to get at the error text, which has to name the onClick
        // field so that an author can find the mistake.
        EXPECT_FALSE(content::LoadSceneJson(scene, "inline", &err)) << c;
        EXPECT_NE(err.find("onClick"), std::string::npos) << c << " -> " << err;
        // Receiver is valid and listed before the faulty button, so finding it here would mean
        // that objects created before the failure had been left behind.
        EXPECT_EQ(Scene::Active().Find("Receiver"), nullptr) << c;  // nothing half-loaded
    }
}

TEST(WorldPickingTest, TapsReach2dVolumesFirstThenSolid3dColliders) {
    wktest::World w{1, false};
    // The camera looks down +Z from z = -10. A 2D toy sits in the z = 0 plane, a rock
    // behind it to the right, and an invisible trigger zone in front of everything.
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "Toy", "components": [{"type": "BoxCollider2D", "size": [1, 1]}, {"type": "MouseProbe"}]},
        {"name": "Rock", "position": [3, 0, 5], "components": [{"type": "BoxCollider", "size": [2, 2, 2]},
                                                              {"type": "MouseProbe"}]},
        {"name": "Zone", "position": [0, 0, -5], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [50, 50, 1]}, {"type": "MouseProbe"}]}]})")));
    w.Step(3, kDt);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // Pixels are derived from world positions through the camera, so the test does not depend on
    // the screen size.
    glm::vec3 toy = cam->WorldToScreenPoint({0, 0, 0});
    // The line of sight to the rock crosses the z = 0 plane at x = 2, well clear of the toy, which
    // ends at 0.5.
    glm::vec3 rock = cam->WorldToScreenPoint({3, 0, 5});
    // Zone is nearer to the camera than both targets, so a pick that counted triggers would return
    // it instead.
    EXPECT_EQ(EventSystem::PickWorld(toy), w.Find("Toy"));
    EXPECT_EQ(EventSystem::PickWorld(rock), w.Find("Rock"));
    // At its distance the 50x50 zone fills the whole view, corner included, so a null result also
    // confirms that triggers are skipped.
    EXPECT_EQ(EventSystem::PickWorld({5, 5}), nullptr);  // past everything solid

    // The same two pixels are now tapped through the event system, to check that a press arrives
    // at the object the pick reported.
    ScriptedInput::Tap(rock.x, rock.y, 0.1f);
    ScriptedInput::Tap(toy.x, toy.y, 0.2f);
    w.Step(20, kDt);
    EXPECT_EQ(w.Get<uitest::MouseProbe>("Rock")->down, 1);
    EXPECT_EQ(w.Get<uitest::MouseProbe>("Rock")->up, 1);
    EXPECT_EQ(w.Get<uitest::MouseProbe>("Toy")->down, 1);
    // Zone has a probe of its own, so a trigger that took either tap would show up here.
    EXPECT_EQ(w.Get<uitest::MouseProbe>("Zone")->down, 0);

    w.Find("Cam")->SetActive(false);  // no main camera: nothing to aim with
    // The pixel that found the rock a moment ago now gives null, so callers must expect no result
    // while no camera is active.
    EXPECT_EQ(EventSystem::PickWorld(rock), nullptr);
}
