/*
 * Drives on-screen buttons and a virtual joystick with scripted and direct pointer input and
 * checks what game code would read from Input: keys, logical buttons and axes. The fixture loads
 * one canvas with three controls; its tests then place pointers at screen positions or click a
 * control by its path, step frames and query Input. Edges such as GetKeyDown last a single frame,
 * so the number of frames between two checks matters. The last test only loads scenes, to see
 * which key values are accepted.
 */
#include "UiFixture.h"
#include "platform/content/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/VirtualJoystick.h"

#include <nlohmann/json.hpp>

using namespace engine;
using nlohmann::json;
using uitest::kDt;

namespace {

// An attack button at the screen centre and a stick at (300, 300), both 200x200.
class OnScreenControlsTest : public uitest::UiTest {
  protected:
    void SetUp() override {
        json attack = uitest::Widget("Attack", {0, 0}, {200, 200},
                                     {{{"type", "Image"}}, {{"type", "OnScreenButton"}, {"key", "A"}}});
        json jump = uitest::Widget("Jump", {400, 0}, {200, 200},
                                   {{{"type", "Image"}}, {{"type", "OnScreenButton"}, {"button", "Jump"}}});
        // Widget offsets count from the canvas centre, so screen point (300, 300) is (-660, -240)
        // from (960, 540).
        json stick =
            uitest::Widget("Stick", {300 - 960, 300 - 540}, {200, 200},
                           {{{"type", "Image"}}, {{"type", "VirtualJoystick"}, {"movementRange", 100}}});
        ASSERT_TRUE(w.Load({{"objects", {uitest::CanvasObject("Controls", 0, {attack, jump, stick})}}}));
    }
};

}  // namespace

TEST_F(OnScreenControlsTest, TappingTheAttackButtonPressesKeyAForOneFrame) {
    // The press lands in the first step and the release in the second, so this tap holds the key
    // for one whole frame.
    ScriptedInput::Tap(960, 540, 0.f);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    w.Step(1, kDt);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::A));
}

TEST_F(OnScreenControlsTest, HoldingKeepsTheKeyDownUntilTheFingerLifts) {
    ScriptedInput::Pointer(960, 540, true, 0.f);
    ScriptedInput::Pointer(960, 540, false, 0.5f);
    int downs = 0, held = 0, ups = 0;
    // Forty frames run well past the release at 0.5 s, so a missing or repeated key-up would show
    // in the counts.
    for (int i = 0; i < 40; ++i) {
        w.Step(1, kDt);
        downs += Input::GetKeyDown(KeyCode::A);
        held += Input::GetKey(KeyCode::A);
        ups += Input::GetKeyUp(KeyCode::A);
    }
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(held, 29);  // frames 1..29; the finger lifts in frame 30
}

TEST_F(OnScreenControlsTest, ButtonControlFeedsTheLogicalButton) {
    ScriptedInput::Click("Controls/Jump", 0.f);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

TEST_F(OnScreenControlsTest, DeactivatingAHeldControlReleasesItsKey) {
    ScriptedInput::Pointer(960, 540, true, 0.f);
    w.Step(2, kDt);
    ASSERT_TRUE(Input::GetKey(KeyCode::A));
    w.Find("Controls/Attack")->SetActive(false);  // e.g. the controls hide for a cut scene
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    // The finger lifts after the control is gone; this late release must not bring the key back.
    ScriptedInput::Pointer(960, 540, false, 0.1f);
    w.Step(10, kDt);
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    w.Find("Controls/Attack")->SetActive(true);
    w.Step(1, kDt);
    EXPECT_FALSE(Input::GetKey(KeyCode::A));  // nothing stuck from before
}

TEST_F(OnScreenControlsTest, StickSteersWhileAnotherFingerAttacks) {
    // (350 - 300) / 100 gives 0.5. Pointer 1 steers, which leaves pointer 0 free for the tap.
    Input::PointerDown(1, {350, 300});  // half right
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.f);
    ScriptedInput::Tap(960, 540, 0.05f);  // finger 0 on the attack button
    // 200 pixels over a range of 100 would be 2; the stick stops at 1.
    Input::PointerMove(1, {300, 500});    // far up: limited to full deflection
    w.Step(3, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.f);
    EXPECT_GT(Input::GetAxis("Vertical"), 0.f);
    // This offset has length 100, exactly the range, so both axes keep their share of 0.7071.
    Input::PointerMove(1, {300 - 70.7107f, 300 - 70.7107f});
    w.Step(1, kDt);
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), -0.707107f, 1e-4);
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), -0.707107f, 1e-4);
    Input::PointerUp(1, {300, 300});
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.f);
    EXPECT_FALSE(w.Get<VirtualJoystick>("Controls/Stick")->held());
}

TEST(OnScreenButtonTest, KeyIsAuthoredByNameOrCode) {
    // A key may be a name or a number, but an unknown name, an unknown number or a boolean makes
    // the load fail.
    const std::pair<json, bool> cases[] = {{"A", true}, {97, true},  {"escape", true}, {"Attack", false},
                                           {5, false},  {-1, false}, {true, false}};
    for (const auto& [key, ok] : cases) {
        wktest::World w{1, false};
        json scene = {
            {"objects", {{{"name", "B"}, {"components", {{{"type", "OnScreenButton"}, {"key", key}}}}}}}};
        std::string err;
        EXPECT_EQ(content::LoadSceneJson(scene, "inline", &err), ok) << key.dump() << " " << err;
    }
}
