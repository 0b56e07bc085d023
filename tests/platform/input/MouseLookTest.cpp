/*
 * Checks when mouse motion reaches the look axes and how it is scaled, by sending device motion,
 * stepping once and reading that frame's axis.
 */
#include <gtest/gtest.h>

#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "support/World.h"

using engine::Input;

namespace {
// The pointer position is the same on each call; the delta alone decides the result. Motion lasts
// one frame, so the axis is read straight after the step.
float LookAfterMove(wktest::World& w, glm::vec2 delta) {
    Input::Device().OnMouseMove({400.f, 300.f}, delta);
    w.Step();
    return Input::GetAxis("Mouse X");
}
}  // namespace

TEST(MouseLook, OnlyWhileThePointerIsCapturedOrTheRightButtonHeld) {
    wktest::World w;
    w.Step();
    EXPECT_EQ(LookAfterMove(w, {50.f, 0.f}), 0.f) << "moving to a button turns nothing";
    Input::Device().OnMouseButton(1, true);
    w.Step();
    // 50 units of motion times 0.1 give 5.
    EXPECT_NEAR(LookAfterMove(w, {50.f, 0.f}), 5.f, 1e-4f);
    Input::Device().OnMouseButton(1, false);
    w.Step();
    EXPECT_EQ(LookAfterMove(w, {50.f, 0.f}), 0.f);
    engine::Cursor::lockState = engine::CursorLockMode::Locked;
    EXPECT_NEAR(LookAfterMove(w, {50.f, 0.f}), 5.f, 1e-4f);
    // The wheel is not look.
    engine::Cursor::lockState = engine::CursorLockMode::None;
    Input::Device().OnWheel(1.f);
    w.Step();
    EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.1f, 1e-4f);
}

// 10 units give 10 * 0.1 * 2 = 2, and inverting turns the sign of the vertical axis alone. A
// sensitivity that is not a number falls back to 1.
TEST(MouseLook, SensitivityAndInvertedLook) {
    wktest::World w;
    engine::Cursor::lockState = engine::CursorLockMode::Locked;
    Input::SetLook(2.f, true);
    Input::Device().OnMouseMove({400.f, 300.f}, {10.f, 10.f});
    w.Step();
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 2.f, 1e-4f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -2.f, 1e-4f);
    Input::SetLook(std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_EQ(Input::lookSensitivity(), 1.f);
}
