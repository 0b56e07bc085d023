#pragma once
// The device source: the window code reports raw keyboard, mouse, touch and game
// controller events; bindings (content/input.json) turn them into logical keys,
// buttons and axes. Events may arrive at any time between frames; they take
// effect in the next frame's Input phase.
//
// Physical names: keys by their scancode name ("A", "J", "Space", "Left Shift",
// "Escape", "Left", "1"), case-insensitive; mouse buttons "Mouse0" (left),
// "Mouse1" (right), "Mouse2" (middle); controller buttons and axes with a "Pad "
// prefix and the controller's name for them ("Pad a", "Pad start", "Pad leftx").
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/KeyCode.h"

namespace engine {

class DeviceInput {
  public:
    static constexpr std::size_t kMaxFingers = 10;

    // --- bindings -----------------------------------------------------------
    struct AxisBinding {
        std::string name;
        std::vector<std::string> positive, negative;                // physical keys/buttons
        std::vector<std::string> positiveButtons, negativeButtons;  // logical buttons ("Jump")
        std::string mouse;                                          // "x", "y" or "wheel": a delta axis
        std::string padAxis;                                        // "Pad leftx", ...
        bool padInvert = false;
        float padDead = 0.f;                     // stick values below this read 0
        float gravity = 3.f, sensitivity = 3.f;  // per second; sensitivity scales delta axes
        bool snap = true;                        // reversing jumps through 0 at once
        friend bool operator==(const AxisBinding&, const AxisBinding&) = default;
    };
    struct Bindings {
        std::map<KeyCode, std::vector<std::string>> keys;  // logical key <- physical inputs
        std::map<std::string, std::vector<std::string>, std::less<>> buttons;
        std::vector<AxisBinding> axes;
        friend bool operator==(const Bindings&, const Bindings&) = default;
    };

    // Replaces the bindings from a JSON text / file. On any error returns false with a
    // message naming what is wrong, and keeps the previous bindings.
    bool LoadBindings(const nlohmann::json& j, std::string* error = nullptr);
    bool LoadBindingsFile(const std::filesystem::path& file, std::string* error = nullptr);
    // content/input.json; the built-in defaults (the shipped file's contents) if it is missing
    // or broken.
    void LoadDefaultBindings();
    // The bindings built into the program, for when content/input.json cannot be used.
    void LoadBuiltInBindings();
    [[nodiscard]] const Bindings& bindings() const noexcept { return bindings_; }
    // The holder id under which a physical input holds keys and buttons.
    [[nodiscard]] static std::uint64_t SourceId(std::string_view physicalName);

    // --- events from the window ----------------------------------------------
    void OnKey(std::string_view scancodeName, bool down);
    // Pixels with a bottom-left origin; delta is the relative motion, y up (also when locked).
    void OnMouseMove(glm::vec2 position, glm::vec2 delta);
    void OnMouseButton(int button, bool down);                    // 0 left, 1 right, 2 middle
    void OnWheel(float dy);                                       // notches, up positive
    void OnControllerAxis(std::string_view axis, float value);    // -1..1 ("leftx", "righttrigger")
    void OnControllerButton(std::string_view button, bool down);  // "a", "back", ...
    // Touch screen fingers (any id the device uses); position in pixels, bottom-left origin.
    // They reach the game as fingers 1 and up; at most kMaxFingers at once.
    void OnTouch(int fingerId, glm::vec2 position, bool down, bool moved);
    void OnFocusLost();  // everything held is released

    // --- for the Input module --------------------------------------------------
    // Held now, or pressed since the last ClearTaps(): a tap between two frames still
    // counts for one frame (on a slow renderer a quick tap falls between frames).
    [[nodiscard]] bool PhysicalHeld(std::string_view name) const;
    void ClearTaps() { tapped_.clear(); }
    // Presses so far (keys, mouse and pad buttons, sticks pushed past half, fingers landing):
    // the attract mode hands control back to the person when this moves.
    [[nodiscard]] std::uint64_t presses() const noexcept { return presses_; }
    // The physical input (lower case) last pressed since the previous call, or "" (rebinding).
    std::string TakeLastPressed();
    // Replaces the bindings with ones already checked (the player's rebinding).
    void SetBindings(Bindings b) { bindings_ = std::move(b); }
    [[nodiscard]] float PadAxis(std::string_view name) const;
    [[nodiscard]] glm::vec2 mousePosition() const noexcept { return mousePos_; }
    // Mouse motion and wheel since the last call.
    glm::vec2 TakeMouseDelta();
    float TakeWheel();
    void Clear();  // state and bindings back to defaults (Engine::Reset)

  private:
    void Physical(const std::string& name, bool down);
    Bindings bindings_;
    std::uint64_t presses_ = 0;
    std::set<std::string, std::less<>> held_;        // lower-case physical names
    std::set<std::string, std::less<>> tapped_;      // pressed since the last frame's axes
    std::map<std::string, float, std::less<>> pad_;  // "pad leftx" -> value
    glm::vec2 mousePos_{0.f}, mouseDelta_{0.f};
    float wheel_ = 0.f;
    std::string lastPressed_;
    bool mouseDown_ = false;
    std::map<int, int> fingers_;  // device finger id -> pointer id
};

}  // namespace engine
