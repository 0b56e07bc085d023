// Keyboard and pad navigation through the real frame loop: a screen of buttons, a modal pop-up
// over it with a text field, and the level's kind of controls that navigation leaves alone.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/Reflect.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/GUI.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UINavigation.h"
#include "support/World.h"

namespace {

using nlohmann::json;

// An immediate-mode screen of three buttons in a column, counting presses.
class GuiColumn : public engine::Behaviour {
  public:
    int pressed[3] = {0, 0, 0};
    void OnGUI() override {
        // The buttons start at y 100, 180 and 260, and a focused button is recognised by that y.
        for (int i = 0; i < 3; ++i)
            if (engine::GUI::Button(engine::Rect{100.f, 100.f + 80.f * static_cast<float>(i), 200.f, 60.f},
                                    ""))
                ++pressed[i];
    }
    static void Reflect(engine::TypeInfo<GuiColumn>&) {}
};
ENGINE_COMPONENT(GuiColumn);

json Rect(float x, float y, float w, float h) {
    return {{"type", "RectTransform"}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}

// Without a role the control gets no FocusRole at all, which makes it an ordinary target for
// navigation.
json Control(const std::string& name, float x, float y, json role = nullptr) {
    json o = {{"name", name},
              {"components", {Rect(x, y, 200, 80), {{"type", "Image"}}, {{"type", "Button"}}}}};
    if (!role.is_null()) o["components"].push_back(role);
    return o;
}

json Role(bool primary, bool cancel = false, bool skip = false) {
    return {{"type", "FocusRole"}, {"primary", primary}, {"cancel", cancel}, {"skip", skip}};
}

// A 2 x 2 menu (Play primary) with the level's kind of controls below it, and a pop-up over
// everything: a dimmed backdrop, a name field (primary), OK under it and Close (cancel).
json Scene() {
    // Dim is the first child, so it lies under the field and the two buttons but over the menu,
    // because the pop-up itself is the last child of UI. Moving either in its list changes what
    // the backdrop covers. The pop-up starts inactive, so the menu has the focus first.
    json popup = {{"name", "Popup"},
                  {"active", false},
                  {"components", {Rect(0, 0, 800, 500)}},
                  {"children",
                   {{{"name", "Dim"}, {"components", {Rect(0, 0, 8000, 8000), {{"type", "Image"}}}}},
                    {{"name", "Field"},
                     {"components",
                      {Rect(0, 100, 400, 80),
                       {{"type", "Image"}},
                       {{"type", "Text"}},
                       {{"type", "InputField"}, {"textComponent", {{"ref", "UI/Popup/Field"}}}},
                       Role(true)}}},
                    Control("OK", 0, -50),
                    Control("Close", 300, 200, Role(false, true))}}};
    // Positions have y pointing up: Play and Shop at 300 form the upper row, Help and Quit at 100
    // the lower. The skip role is on Actions, the parent, and has to cover its child Jump as well.
    return {{"objects",
             {{{"name", "UI"},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {Control("Play", -300, 300, Role(true)),
                 Control("Shop", 300, 300),
                 Control("Help", -300, 100),
                 Control("Quit", 300, 100),
                 {{"name", "Actions"},
                  {"components", {Rect(0, -300, 1000, 200), Role(false, false, true)}},
                  {"children", {Control("Jump", 0, 0)}}},
                 popup}}}}}};
}

// Loads the scene, counts clicks by each button's path below "UI/", such as "Popup/OK", and drives
// the focus with scripted input. The listeners capture this, so a Nav must stay where it was built
// and not be copied.
struct Nav {
    wktest::World w;
    std::map<std::string, int> clicks;
    Nav() {
        EXPECT_TRUE(w.Load(Scene()));
        for (const char* b : {"Play", "Shop", "Help", "Quit", "Actions/Jump", "Popup/OK", "Popup/Close"})
            w.Get<engine::Button>(std::string("UI/") + b)->onClick.AddListener([this, b] { ++clicks[b]; });
        // Gives navigation its first frames, so that each test starts with the focus already on
        // the primary control.
        w.Step(2);
    }
    // An empty string stands for no focus, so a comparison with a path fails with a readable
    // message instead of reading through null.
    std::string Focused() const {
        const engine::SceneObject* o = engine::UINavigation::Focused();
        return o ? o->Path() : "";
    }
    // Holds the axis for 0.05 s, about three frames, and runs six, so the axis is back at rest
    // when the call returns. Without that rest the next push could count as the same held
    // direction instead of a new step.
    void Push(float x, float y) {
        const float now = engine::Time::unscaledTime;
        if (x != 0.f) engine::ScriptedInput::HoldAxis("UI Horizontal", x, now, 0.05f);
        if (y != 0.f) engine::ScriptedInput::HoldAxis("UI Vertical", y, now, 0.05f);
        w.Step(6);
    }
    // The release is timed 0.02 s after the press, and three frames cover both, so no key is left
    // held for the next action.
    void Tap(engine::KeyCode key) {
        engine::ScriptedInput::KeyDown(key, engine::Time::unscaledTime);
        engine::ScriptedInput::KeyUp(key, engine::Time::unscaledTime + 0.02f);
        w.Step(3);
    }
};

TEST(UINavigation, ArrowsMoveToTheNearestControlThatWayAndReturnPressesIt) {
    Nav n;
    EXPECT_EQ(n.Focused(), "UI/Play") << "the screen's primary control has the focus";
    struct Move {
        float x, y;
        const char* to;
    };
    // Each move starts where the one before ended, so the order matters. From Play the focus goes
    // right to Shop, down to Quit, left to Help, stays there because Jump is skipped, goes up to
    // Play, and stays again.
    const Move moves[] = {
        {1, 0, "UI/Shop"},  {0, -1, "UI/Quit"},
        {-1, 0, "UI/Help"}, {0, -1, "UI/Help"},  // the level's action buttons below are not navigated to
        {0, 1, "UI/Play"},  {0, 1, "UI/Play"},   // nothing above: the focus stays
    };
    for (const Move& m : moves) {
        n.Push(m.x, m.y);
        EXPECT_EQ(n.Focused(), m.to) << "after (" << m.x << ", " << m.y << ")";
    }
    n.Tap(engine::KeyCode::Return);
    EXPECT_EQ(n.clicks["Play"], 1);
    EXPECT_EQ(n.clicks["Actions/Jump"], 0);
    // A held direction repeats after a delay.
    engine::ScriptedInput::HoldAxis("UI Horizontal", 1, engine::Time::unscaledTime, 0.2f);
    n.w.Step(14);
    EXPECT_EQ(n.Focused(), "UI/Shop") << "one step until the repeat delay";
}

TEST(UINavigation, AModalPopUpTakesTheFocusTypingAndTheBackKey) {
    Nav n;
    n.Push(1, 0);  // Shop
    // The pop-up opens while the focus is on Shop, a control that is not the menu's primary one;
    // this matters when the pop-up closes again.
    n.w.Find("UI/Popup")->SetActive(true);
    n.w.Step(2);
    ASSERT_EQ(n.Focused(), "UI/Popup/Field") << "the pop-up's primary control takes the focus";
    auto* field = n.w.Get<engine::InputField>("UI/Popup/Field");
    EXPECT_TRUE(field->isFocused()) << "a focused text field takes typing";
    // No ActivateInputField call is needed here: getting the navigation focus is enough to make
    // the field take text.
    engine::Input::QueueText("Kit");
    n.w.Step();
    EXPECT_EQ(field->text, "Kit");
    // The backdrop hides the menu: only the pop-up's own controls are reached.
    n.Push(-1, 0);
    EXPECT_EQ(n.Focused(), "UI/Popup/Field") << "Help, to the left, is under the backdrop";
    // Close is up and 300 to the right of the field. Nothing lies straight above, so a control off
    // to the side still counts as being that way.
    n.Push(0, 1);
    EXPECT_EQ(n.Focused(), "UI/Popup/Close");
    EXPECT_FALSE(field->isFocused()) << "a field stops taking typing once the focus leaves it";
    n.Push(0, -1);
    ASSERT_EQ(n.Focused(), "UI/Popup/Field");
    // One key press has two effects to check: the field stops taking typing with its text kept,
    // and the focus moves to OK. If the same press also reached OK, its click count would be 1.
    n.Tap(engine::KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text, "Kit");
    EXPECT_EQ(n.Focused(), "UI/Popup/OK") << "Return ends the entry and goes on to the control below";
    EXPECT_EQ(n.clicks["Popup/OK"], 0) << "that same Return presses nothing";
    // Escape presses the cancel control, and is then taken.
    engine::ScriptedInput::KeyDown(engine::KeyCode::Escape, engine::Time::unscaledTime);
    n.w.Step();
    engine::ScriptedInput::KeyUp(engine::KeyCode::Escape, engine::Time::unscaledTime);
    bool back = false;
    n.w.Step();
    // Read after the same two frames as in the check with the pop-up closed below, where the
    // answer is true, so the open pop-up is what makes the difference.
    back = engine::UINavigation::BackPressed();
    // The listener on Close only counts, so the pop-up stays open until the test hides it.
    EXPECT_EQ(n.clicks["Popup/Close"], 1);
    EXPECT_FALSE(back);
    // Closed: the focus falls back to the screen's primary control; Escape now reaches the screen.
    n.w.Find("UI/Popup")->SetActive(false);
    n.w.Step(2);
    // The focus was on Shop when the pop-up opened, but closing it leads to the primary control,
    // not back to where the focus had been.
    EXPECT_EQ(n.Focused(), "UI/Play");
    engine::ScriptedInput::KeyDown(engine::KeyCode::Escape, engine::Time::unscaledTime);
    n.w.Step();
    engine::ScriptedInput::KeyUp(engine::KeyCode::Escape, engine::Time::unscaledTime);
    n.w.Step();
    EXPECT_TRUE(engine::UINavigation::BackPressed());
}

TEST(UINavigation, PadButtonsAndThePointerMoveTheSameFocus) {
    Nav n;
    // Goes in through the device layer instead of the script, with frames between press and
    // release so that both are seen. Down from Play is Help.
    engine::Input::Device().OnControllerButton("dpdown", true);
    n.w.Step(2);
    engine::Input::Device().OnControllerButton("dpdown", false);
    n.w.Step(2);
    EXPECT_EQ(n.Focused(), "UI/Help");
    // Presses whatever has the focus, so the click on Help also shows that the pad moved the same
    // focus that it presses.
    engine::Input::Device().OnControllerButton("a", true);
    n.w.Step(2);
    engine::Input::Device().OnControllerButton("a", false);
    n.w.Step(2);
    EXPECT_EQ(n.clicks["Help"], 1);
    // The point is taken from the control's rect on screen, so the tap lands on Quit whatever the
    // window size is.
    const glm::vec2 quit = engine::ScreenRectOf(n.w.Find("UI/Quit")).center();
    engine::ScriptedInput::Tap(quit.x, quit.y, engine::Time::unscaledTime);
    n.w.Step(3);
    EXPECT_EQ(n.clicks["Quit"], 1);
    EXPECT_EQ(n.Focused(), "UI/Quit") << "a click moves the focus to what was clicked";
}

TEST(UINavigation, ImmediateModeButtonsAreNavigatedOverTheCanvases) {
    Nav n;
    // Added to the running scene while the canvas menu has the focus, so the immediate-mode
    // buttons have to take it over.
    n.w.Find("UI")->AddComponent<GuiColumn>();
    n.w.Step(2);
    ASSERT_TRUE(engine::UINavigation::GuiFocus().has_value());
    EXPECT_EQ(engine::UINavigation::GuiFocus()->y, 100.f) << "the first button";
    // Immediate-mode y grows downwards, the other way from the canvas, yet -1 on the axis still
    // means down the screen: y goes 100, 180, 260 and then stays at 260.
    n.Push(0, -1);  // down the screen: the second button
    n.Push(0, -1);
    n.Push(0, -1);  // no fourth: stays on the third
    EXPECT_EQ(engine::UINavigation::GuiFocus()->y, 260.f);
    n.Tap(engine::KeyCode::Return);
    auto* col = n.w.Get<GuiColumn>("UI");
    // Return must reach only the button that has the focus, not the two that the focus passed on
    // its way.
    EXPECT_EQ(col->pressed[0] + col->pressed[1], 0);
    EXPECT_EQ(col->pressed[2], 1);
    EXPECT_EQ(n.clicks["Play"], 0) << "the canvases behind take no keys meanwhile";
}

}  // namespace
