#pragma once
// The touch-input service: what the game reads each frame.
//
// Sources feed it between frames or during the Input phase: the device source
// (keyboard, mouse, game controller through content/input.json), the on-screen
// controls (VirtualJoystick, OnScreenButton) and ScriptedInput. The state the
// game sees is fixed once per frame, in Engine Phase::Input; it does not change
// while behaviours update.
//
// Guarantees:
//  - GetKeyDown/GetButtonDown are true on exactly one frame per press, GetKeyUp/
//    GetButtonUp on exactly one frame per release. A press and release that both
//    arrive within one frame are not lost: down (and held) this frame, up the next.
//  - GetKey/GetButton are true from the down frame up to, not including, the up frame.
//  - GetAxisRaw is the strongest source this frame (keys give -1, 0 or 1; sticks and
//    the on-screen joystick their analog value). GetAxis moves toward the raw value
//    by the axis's sensitivity per second and back to 0 by its gravity per second, in
//    unscaled time (so it still settles while the game is paused); delta axes ("Mouse X",
//    "Mouse Y", "Mouse ScrollWheel") are not smoothed. Unknown axis or button names
//    read as 0 / false and are logged once.
//  - Screen positions are pixels with the origin at the bottom-left of the window.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/KeyCode.h"

namespace engine {

class DeviceInput;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};       // pixels, bottom-left origin
    glm::vec2 deltaPosition{0.f};  // since last frame
    glm::vec2 rawPosition{0.f};    // where it began
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class CursorLockMode { None, Locked, Confined };

// The front end applies these to the window every frame.
struct Cursor {
    static inline CursorLockMode lockState = CursorLockMode::None;
    static inline bool visible = true;
};

class Input {
  public:
    [[nodiscard]] static float GetAxis(std::string_view name);
    [[nodiscard]] static float GetAxisRaw(std::string_view name);

    [[nodiscard]] static bool GetButton(std::string_view name);
    [[nodiscard]] static bool GetButtonDown(std::string_view name);
    [[nodiscard]] static bool GetButtonUp(std::string_view name);

    [[nodiscard]] static bool GetKey(KeyCode key);
    [[nodiscard]] static bool GetKeyDown(KeyCode key);
    [[nodiscard]] static bool GetKeyUp(KeyCode key);
    [[nodiscard]] static bool anyKey();
    [[nodiscard]] static bool anyKeyDown();

    // 0 left (and the first finger), 1 right, 2 middle.
    [[nodiscard]] static bool GetMouseButton(int button);
    [[nodiscard]] static bool GetMouseButtonDown(int button);
    [[nodiscard]] static bool GetMouseButtonUp(int button);
    [[nodiscard]] static glm::vec2 mousePosition();
    [[nodiscard]] static glm::vec2 mouseScrollDelta();

    // Fingers down this frame, including ones that ended this frame, in the order they
    // began. Finger 0 is the left mouse button (and the scripted pointer), so tap logic
    // works on a desktop; touch-screen fingers are 1 and up.
    [[nodiscard]] static int touchCount();
    [[nodiscard]] static Touch GetTouch(int index);  // a default Touch when out of range
    [[nodiscard]] static const std::vector<Touch>& touches();

    // Text typed this frame (UTF-8), for text fields.
    [[nodiscard]] static const std::string& inputString();
    static void QueueText(std::string_view utf8);

    // The player's look settings: a factor on pointer look ("Mouse X", "Mouse Y") and
    // whether "Mouse Y" is inverted (pointer and stick alike).
    static void SetLook(float sensitivity, bool invertY);
    [[nodiscard]] static float lookSensitivity();
    [[nodiscard]] static bool invertLook();

    // Clears held keys, buttons and axes (e.g. when the window loses focus).
    static void ResetInputAxes();

    // --- sources ------------------------------------------------------------
    // The device source the front end feeds.
    static DeviceInput& Device();

    // On-screen controls and scripts. `source` tells holders apart: a key stays held
    // while any source holds it. A press made and released before the frame's state
    // is fixed still counts (see above).
    static void PressKey(std::uint64_t source, KeyCode key);
    static void ReleaseKey(std::uint64_t source, KeyCode key);
    static void PressButton(std::uint64_t source, std::string_view button);
    static void ReleaseButton(std::uint64_t source, std::string_view button);
    // An analog value for an axis from this source until cleared (or set to 0).
    static void SetAxisSource(std::uint64_t source, std::string_view axis, float value);
    static void ClearAxisSource(std::uint64_t source, std::string_view axis);
    // Pointer transitions (fingerId >= 0). Several down/up changes queued before one frame
    // are spread over successive frames, one phase change per frame.
    static void PointerDown(int fingerId, glm::vec2 position);
    static void PointerMove(int fingerId, glm::vec2 position);
    static void PointerUp(int fingerId, glm::vec2 position, bool canceled = false);

    // Drops every hold and queued change from `source`. The event system uses it so that
    // a left click that lands on the UI does not also press what the left button is bound to.
    static void SuppressSource(std::uint64_t source);

    // A click on a UI object by its path, for the event system to deliver this frame
    // (ScriptedInput::Click). The UI module drains these.
    static void QueueUiClick(std::string path);
    [[nodiscard]] static std::vector<std::string> TakeUiClicks();

    // Source ids for callers without an object of their own.
    static constexpr std::uint64_t kScriptSource = ~std::uint64_t{0};
    static constexpr std::uint64_t kDeviceSource = ~std::uint64_t{0} - 1;
};

}  // namespace engine
