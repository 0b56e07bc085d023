/*
 * Tests the input state a game reads once per frame: keys, buttons, smoothed axes and touches.
 * Events enter from ScriptedInput, which queues them by time, from DeviceInput, which translates
 * physical keys, mouse, controller and fingers through bindings, or from Input's own press and
 * release calls. The next world step turns them into down, held and up states, so tests raise
 * events, step, then read. Several tests depend on the exact frame in which an event lands,
 * counted in 1/60 s steps. Others cover loading bindings from JSON and the built-in fallback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/World.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60.0;

// One frame's view of a key: down, held, up.
struct KeyFrame {
    bool down, held, up;
    bool operator==(const KeyFrame&) const = default;
};

// Reads the three states after each step, so entry 0 is the first frame stepped after the call.
std::vector<KeyFrame> RecordKey(wktest::World& w, KeyCode k, int frames) {
    std::vector<KeyFrame> out;
    for (int i = 0; i < frames; ++i) {
        w.Step(1, kDt);
        out.push_back({Input::GetKeyDown(k), Input::GetKey(k), Input::GetKeyUp(k)});
    }
    return out;
}

int Count(const std::vector<KeyFrame>& v, bool KeyFrame::*f) {
    int n = 0;
    for (const auto& k : v) n += (k.*f) ? 1 : 0;
    return n;
}

}  // namespace

// The arguments of HoldAxis are axis, value, start and duration. At 60 fps a rate of 3 per second
// moves the smoothed value by 0.05 a frame: 20 frames reach 1, while the raw value jumps there at
// once. After the hold it falls by the same 0.05, to 0.95 on the first frame.
TEST(ScriptedInputTest, HeldAxisRampsBySensitivityAndFallsByGravity) {
    wktest::World w{1, false};
    // Horizontal: sensitivity and gravity 3 per second (content/input.json).
    ScriptedInput::HoldAxis("Horizontal", 1.f, 0.f, 0.5f);
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 3.f * kDt, 1e-5);
    w.Step(19, kDt);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.f, 1e-4);  // 20 frames at 0.05
    w.Step(9, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);  // never overshoots
    w.Step(1, kDt);                                      // frame 30 starts at 0.5 s: the hold is over
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.f - 3.f * kDt, 1e-4);
    w.Step(30, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);  // settles exactly, so "== 0" tests work
}

TEST(ScriptedInputTest, ReversingSnapsThroughZero) {
    wktest::World w{1, false};
    ScriptedInput::HoldAxis("Vertical", 1.f, 0.f, 1.f);
    ScriptedInput::HoldAxis("Vertical", -1.f, 1.f, 1.f);
    // The first hold covers 0 to 1 s and the second takes over at 1 s, so the sixtieth step is the
    // first with the axis reversed.
    w.Step(59, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.f);
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.f);
    // From 1 the smoothed value restarts at 0 and takes one step, giving -0.05; a plain ramp would
    // still show 0.95.
    EXPECT_NEAR(Input::GetAxis("Vertical"), -3.f * kDt, 1e-4);
}

TEST(ScriptedInputTest, OverlappingHoldsEndIndependentlyAndTheStrongestWins) {
    wktest::World w{1, false};
    ScriptedInput::HoldAxis("Vertical", 0.4f, 0.f, 1.f);
    ScriptedInput::HoldAxis("Vertical", -0.8f, 0.2f, 0.3f);
    // At 0.3 s both holds are on, and the larger magnitude wins: -0.8, not the sum -0.4. The
    // second ends at 0.5 s, so by 0.6 s the first, which lasts to 1 s, shows again.
    w.Run(0.3, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -0.8f);
    w.Run(0.3, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.4f);
}

TEST(ScriptedInputTest, KeyDownAndUpAreTrueOnExactlyOneFrameEach) {
    wktest::World w{1, false};
    ScriptedInput::KeyDown(KeyCode::A, 0.05f);
    ScriptedInput::KeyUp(KeyCode::A, 0.2f);
    auto frames = RecordKey(w, KeyCode::A, 30);
    EXPECT_EQ(Count(frames, &KeyFrame::down), 1);
    EXPECT_EQ(Count(frames, &KeyFrame::up), 1);
    // Held from the down frame up to, not including, the up frame.
    int downAt = -1, upAt = -1;
    for (int i = 0; i < 30; ++i) {
        if (frames[i].down) downAt = i;
        if (frames[i].up) upAt = i;
    }
    // If neither edge was seen, both indices are still -1 and the test stops here.
    ASSERT_LT(downAt, upAt);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(frames[i].held, i >= downAt && i < upAt) << "frame " << i;
}

// Both events are due at 0 s, yet the press takes the first frame and the release the second, so
// code that polls once a frame sees the key go down before it goes up.
TEST(ScriptedInputTest, APressAndReleaseBetweenTwoFramesIsNotLost) {
    wktest::World w{1, false};
    ScriptedInput::KeyDown(KeyCode::Escape, 0.f);
    ScriptedInput::KeyUp(KeyCode::Escape, 0.f);
    ScriptedInput::Press("Jump", 0.f);
    auto frames = RecordKey(w, KeyCode::Escape, 3);
    EXPECT_EQ(frames,
              (std::vector<KeyFrame>{{true, true, false}, {false, false, true}, {false, false, false}}));
    // The button, pressed the same way, went the same road.
    EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST(ScriptedInputTest, PressedButtonDrivesTheJumpAxisForItsFrame) {
    wktest::World w{1, false};
    ScriptedInput::Press("Jump", 0.f);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_GT(Input::GetAxis("Jump"), 0.f);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Jump"), 0.f);
}

TEST(ScriptedInputTest, RunsWhileTheGameIsPaused) {
    // A paused game must still take the input that resumes it.
    wktest::World w{1, false};
    Time::timeScale = 0.f;
    ScriptedInput::KeyDown(KeyCode::P, 0.5f);
    // Scripted times count real seconds: with game time stopped, 0.49 s is just short of the press
    // at 0.5 s, and a further 0.05 s passes it.
    w.Run(0.49, kDt);
    EXPECT_FALSE(Input::GetKey(KeyCode::P));
    w.Run(0.05, kDt);
    EXPECT_TRUE(Input::GetKey(KeyCode::P));
}

TEST(ScriptedInputTest, InvalidTimesAndValuesAreSkipped) {
    wktest::World w{1, false};
    const float nan = std::nanf("");
    // In turn: a NaN time, a negative time, a NaN value, a negative duration and an infinite time.
    // Each is dropped when it is scheduled, so nothing stays pending.
    ScriptedInput::KeyDown(KeyCode::A, nan);
    ScriptedInput::KeyDown(KeyCode::A, -1.f);
    ScriptedInput::HoldAxis("Horizontal", nan, 0.f, 1.f);
    ScriptedInput::HoldAxis("Horizontal", 1.f, 0.f, -1.f);
    ScriptedInput::Tap(1.f, 1.f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(ScriptedInput::pending(), 0u);
}

TEST(ScriptedInputTest, ResetDropsPendingEventsAndHeldKeys) {
    {
        wktest::World w{1, false};
        ScriptedInput::KeyDown(KeyCode::R, 0.f);
        ScriptedInput::KeyDown(KeyCode::M, 5.f);
        // R is held and M is still waiting for 5 s when this world ends; neither may reach the
        // next one.
        w.Step(1, kDt);
        ASSERT_TRUE(Input::GetKey(KeyCode::R));
    }
    wktest::World w{1, false};
    EXPECT_EQ(ScriptedInput::pending(), 0u);
    w.Step(1, kDt);
    EXPECT_FALSE(Input::GetKey(KeyCode::R));
}

TEST(InputTest, KeyHeldBySeveralSourcesIsReleasedByTheLast) {
    wktest::World w{1, false};
    // The first argument is the source. A key stays held while one source holds it, so releasing
    // source 1 gives no up edge, and the release by source 2 does.
    Input::PressKey(1, KeyCode::A);
    Input::PressKey(2, KeyCode::A);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    Input::ReleaseKey(1, KeyCode::A);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::A));
    Input::ReleaseKey(2, KeyCode::A);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
}

TEST(InputTest, TapShowsBeganThenEndedThenNoTouch) {
    wktest::World w{1, false};
    // A tap is a press and a release at the same time, spread over two frames like a key's, and it
    // also acts as mouse button 0.
    ScriptedInput::Tap(100.f, 200.f, 0.f);
    w.Step(1, kDt);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100.f, 200.f));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    w.Step(1, kDt);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    w.Step(1, kDt);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);  // out of range: a default touch, no crash
}

TEST(InputTest, DragReportsMovedThenStationaryWithDeltas) {
    wktest::World w{1, false};
    ScriptedInput::Pointer(10.f, 10.f, true, 0.f);
    ScriptedInput::Pointer(30.f, 15.f, true, 0.02f);
    ScriptedInput::Pointer(30.f, 15.f, false, 0.1f);
    // The samples are due at 0, 0.02 and 0.1 s. The first step shows the landing, the second the
    // move by (20, 5), and the third has no new sample, so the finger is stationary. rawPosition
    // keeps the landing point.
    w.Step(1, kDt);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    w.Step(1, kDt);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(20.f, 5.f));
    w.Step(1, kDt);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).rawPosition, glm::vec2(10.f, 10.f));
    w.Step(4, kDt);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(DeviceInputTest, AttackKeyIsABindingSoWasdStaysMovement) {
    wktest::World w{1, false};
    DeviceInput& d = Input::Device();
    d.OnKey("A", true);  // physical A walks left
    w.Step(1, kDt);
    // KeyCode::A is what the game reads for an attack; the physical A key is bound to the
    // Horizontal axis and leaves it alone.
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.f);
    d.OnKey("A", false);
    d.OnKey("j", true);  // J attacks; names are case-insensitive
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);
    d.OnKey("J", false);
    d.OnMouseButton(0, true);  // and so does the left mouse button, away from the UI
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));  // J let go: one key, so up before down again
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
}

// A key pressed and let go between two frames (a quick tap on a slow renderer) moves its axis
// for the next frame, then the axis is back at rest: menus step once per tap.
TEST(DeviceInputTest, AKeyTappedBetweenFramesMovesItsAxisForOneFrame) {
    wktest::World w{1, false};
    DeviceInput& d = Input::Device();
    d.OnKey("Down", true);
    d.OnKey("Down", false);
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("UI Vertical"), -1.f);
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("UI Vertical"), 0.f);
}

TEST(DeviceInputTest, KeyRepeatGivesOneDownAndFocusLossReleases) {
    wktest::World w{1, false};
    DeviceInput& d = Input::Device();
    d.OnKey("Space", true);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    d.OnKey("Space", true);  // auto-repeat
    w.Step(1, kDt);
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    // No release event follows for the held key, so losing focus must let it go, or Jump would
    // stay down.
    d.OnFocusLost();
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

// The attract mode hands over when this count moves: presses only, never repeats or releases.
TEST(DeviceInputTest, PressesCountKeysButtonsAndLandingFingers) {
    wktest::World w{1, false};
    DeviceInput& d = Input::Device();
    const auto start = d.presses();
    d.OnKey("Space", true);
    d.OnKey("Space", true);  // auto-repeat
    d.OnKey("Space", false);
    d.OnMouseMove({10.f, 10.f}, {3.f, 0.f});
    // One press so far; the mouse button and the landing finger then bring it to three, while the
    // finger's move and the loss of focus add none.
    EXPECT_EQ(d.presses(), start + 1);
    d.OnMouseButton(1, true);
    d.OnTouch(7, {5.f, 5.f}, true, false);
    d.OnTouch(7, {6.f, 5.f}, true, true);  // the same finger moving
    EXPECT_EQ(d.presses(), start + 3);
    d.OnFocusLost();
    EXPECT_EQ(d.presses(), start + 3);
}

TEST(DeviceInputTest, ControllerStickHasADeadZoneAndMouseMotionIsADeltaAxis) {
    wktest::World w{1, false};
    DeviceInput& d = Input::Device();
    d.OnControllerAxis("leftx", 0.1f);
    d.OnControllerAxis("lefty", -0.6f);                          // stick down: backwards
    engine::Cursor::lockState = engine::CursorLockMode::Locked;  // the mouse looks only while captured
    d.OnMouseMove({300.f, 200.f}, {12.f, -4.f});
    // 0.1 lies inside the dead zone and reads 0, while -0.6 comes out as 0.6: the sign is turned
    // and the size is not rescaled for the dead zone. Mouse motion is scaled by 0.1, so (12, -4)
    // becomes 1.2 and -0.4.
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.6f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.2f);  // not smoothed
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.4f);
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);  // motion is per frame
}

TEST(DeviceInputTest, ShippedBindingsLoad) {
    DeviceInput d;
    std::string err;
    ASSERT_TRUE(d.LoadBindingsFile(std::string(WILDKIN_CONTENT_DIR) + "/input.json", &err)) << err;
    EXPECT_EQ(d.bindings().keys.at(KeyCode::A).front(), "j");
    EXPECT_EQ(d.bindings().axes.size(), 8u);
    // The fallback for a missing file plays the same.
    DeviceInput builtIn;
    builtIn.LoadBuiltInBindings();
    // The shipped file and the built-in table must be changed together, or this comparison fails.
    EXPECT_TRUE(builtIn.bindings() == d.bindings());
}

TEST(DeviceInputTest, BrokenBindingsAreRefusedAndChangeNothing) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {R"([1, 2])", "expected an object"},
        {R"({"keyz": {}})", "keyz"},
        {R"({"keys": {"Attack": ["J"]}})", "keys/Attack"},
        {R"({"keys": {"A": "J"}})", "keys/A"},
        {R"({"keys": {"A": [""]}})", "keys/A/0"},
        {R"({"buttons": {"Jump": [7]}})", "buttons/Jump/0"},
        {R"({"axes": {"Horizontal": {"sensitivity": -1}}})", "axes/Horizontal/sensitivity"},
        {R"({"axes": {"Horizontal": {"gravity": "fast"}}})", "axes/Horizontal/gravity"},
        {R"({"axes": {"Mouse X": {"mouse": "z"}}})", "axes/Mouse X/mouse"},
        {R"({"axes": {"Vertical": {"invert": true}}})", "axes/Vertical/invert"},
        {R"({"axes": {"Vertical": {"padDead": 1.5}}})", "axes/Vertical/padDead"},
    };
    DeviceInput d;
    std::string err;
    // A valid binding is loaded first, so that each refused load has something it could damage.
    ASSERT_TRUE(d.LoadBindings(nlohmann::json::parse(R"({"keys": {"A": ["J"]}})"), &err)) << err;
    for (const Case& c : cases) {
        // Cleared so that an earlier row's message can't satisfy the search.
        err.clear();
        EXPECT_FALSE(d.LoadBindings(nlohmann::json::parse(c.json), &err)) << c.json;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.json << " -> " << err;
        ASSERT_EQ(d.bindings().keys.count(KeyCode::A), 1u) << c.json;
        EXPECT_EQ(d.bindings().keys.at(KeyCode::A), std::vector<std::string>{"j"});
    }
}

TEST(DeviceInputTest, MissingBindingsFileFallsBackToBuiltInOnes) {
    wktest::World w{1, false};
    auto dir = wktest::MakeTempDir("wildkin-input");
    Paths::SetContentDir(dir);  // no input.json here
    // The reset comes after the folder change so that the bindings are looked up in the empty
    // folder, and the device is fetched after the reset.
    Engine::Reset();
    Input::Device().OnControllerButton("x", true);
    w.Step(1, kDt);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    // The content folder is shared by the whole process, so later tests need it put back.
    Paths::SetContentDir(WILDKIN_CONTENT_DIR);
    std::filesystem::remove_all(dir);
}

TEST(InputTest, UnknownNamesReadAsNothing) {
    wktest::World w{1, false};
    w.Step(1, kDt);
    EXPECT_FLOAT_EQ(Input::GetAxis("Fire9"), 0.f);
    EXPECT_FALSE(Input::GetButton("Fire9"));
    EXPECT_FALSE(Input::GetButtonDown("Fire9"));
    Input::ReleaseButton(1, "NeverPressed");  // no crash, no state
    w.Step(1, kDt);
    EXPECT_FALSE(Input::GetButtonUp("NeverPressed"));
}

TEST(DeviceInputTest, TouchFingersGetSmallIdsThatAreReused) {
    wktest::World w{1, false};
    DeviceInput& d = Input::Device();
    d.OnTouch(918273645, {10, 10}, true, false);  // devices use large, arbitrary ids
    d.OnTouch(-7, {20, 20}, true, false);
    w.Step(1, kDt);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    d.OnTouch(918273645, {12, 10}, false, false);
    d.OnTouch(5, {30, 30}, true, false);  // a new finger takes the free id
    // The lifted touch shows once more as ended, so a second step leaves just the two fingers that
    // are down.
    w.Step(1, kDt);
    w.Step(1, kDt);
    ASSERT_EQ(Input::touchCount(), 2);
    // The list is not sorted by id: the older finger 2 comes before the new finger that took id 1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(30, 30));
    d.OnTouch(99, {0, 0}, false, true);  // never landed: ignored
    // Two fingers are down already, so twenty more exceed the limit; the extra ones are dropped
    // and the count stops at kMaxFingers.
    for (int i = 0; i < 20; ++i) d.OnTouch(100 + i, {1, 1}, true, false);
    w.Step(1, kDt);
    EXPECT_EQ(Input::touchCount(), static_cast<int>(DeviceInput::kMaxFingers));
    // Losing focus reports the touches as Canceled for one frame, not as Ended, and then they are
    // gone.
    d.OnFocusLost();
    w.Step(1, kDt);
    for (const Touch& t : Input::touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
    w.Step(1, kDt);
    EXPECT_EQ(Input::touchCount(), 0);
}
