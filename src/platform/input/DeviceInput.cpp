/*
 * Turns raw window events into presses of logical keys and buttons, and into pointer events, for
 * Input. Keyboard, mouse button and controller events meet in Physical, which tracks what is held
 * under lower-case names and looks up the bindings. Mouse motion, wheel and controller axis values
 * are only stored here, to be read or taken later. Bindings come from JSON through Parse, which
 * either yields a complete set or throws, so a bad file leaves the current set in place. Touches
 * skip the bindings and go to Input as numbered pointers.
 */
#include "platform/input/DeviceInput.h"

#include <utility>

#include "platform/content/SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/input/Input.h"

namespace engine {
namespace {

using nlohmann::json;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char may hold.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Kept identical to content/input.json, for a missing or broken file.
constexpr const char* kDefaultBindings = R"({
  "keys": {
    "A": ["J", "Mouse0", "Pad x"], "Alpha1": ["1", "Pad y"], "Alpha2": ["2", "Pad leftshoulder"],
    "Alpha3": ["3", "Pad rightshoulder"], "R": ["R", "Pad dpup"], "P": ["P"],
    "M": ["M", "Tab", "Pad back"], "E": ["E", "Pad dpdown"], "Q": ["Q"],
    "F": ["F", "Pad dpright"], "G": ["G", "Pad dpleft"], "H": ["H"],
    "Escape": ["Escape", "Pad start"], "Space": ["Space"], "Return": ["Return"], "Backspace": ["Backspace"],
    "UpArrow": ["Up"], "DownArrow": ["Down"], "LeftArrow": ["Left"], "RightArrow": ["Right"],
    "LeftShift": ["Left Shift"]
  },
  "buttons": {"Jump": ["Space", "Pad a"], "Fire2": ["K", "Mouse1", "Pad b"],
              "Senses": ["V", "Left Alt", "Pad rightstick"], "Stalk": ["C", "Pad leftstick"],
              "Submit": ["Keypad Enter", "Pad a"], "Cancel": ["Pad b"],
              "Rest": ["X", "Pad dpdown"], "Carry": ["Q", "Pad righttrigger"], "Mark": ["T"],
              "MateOrder": ["B", "Pad lefttrigger"]},
  "axes": {
    "Horizontal": {"negative": ["A", "Left"], "positive": ["D", "Right"], "pad": "Pad leftx", "padDead": 0.19,
                   "gravity": 3, "sensitivity": 3, "snap": true},
    "Vertical": {"negative": ["S", "Down"], "positive": ["W", "Up"], "pad": "Pad lefty", "padInvert": true,
                 "padDead": 0.19, "gravity": 3, "sensitivity": 3, "snap": true},
    "Jump": {"positiveButtons": ["Jump"], "gravity": 1000, "sensitivity": 1000},
    "Mouse X": {"mouse": "x", "sensitivity": 0.1, "pad": "Pad rightx"},
    "Mouse Y": {"mouse": "y", "sensitivity": 0.1, "pad": "Pad righty", "padInvert": true},
    "Mouse ScrollWheel": {"mouse": "wheel", "sensitivity": 0.1},
    "UI Horizontal": {"negative": ["Left", "Pad dpleft"], "positive": ["Right", "Pad dpright"], "pad": "Pad leftx",
                      "padDead": 0.19, "gravity": 1000, "sensitivity": 1000},
    "UI Vertical": {"negative": ["Down", "Pad dpdown"], "positive": ["Up", "Pad dpup"], "pad": "Pad lefty",
                    "padInvert": true, "padDead": 0.19, "gravity": 1000, "sensitivity": 1000}
  }
})";

// Thrown by the parsing helpers and caught in LoadBindings. The text starts with the path to the
// bad entry where there is one, such as "keys/A/1: expected an input name".
struct BindingError {
    std::string what;
};

// Names are lower-cased here because Physical compares them exactly with lower-case input names.
// An empty array is accepted and leaves the entry with no inputs.
std::vector<std::string> Names(const json& j, const std::string& where) {
    if (!j.is_array()) throw BindingError{where + ": expected an array of input names"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string() || j[i].get<std::string>().empty())
            throw BindingError{where + "/" + std::to_string(i) + ": expected an input name"};
        out.push_back(Lower(j[i].get<std::string>()));
    }
    return out;
}

float Number(const json& j, const std::string& where, float lo, float hi) {
    if (!j.is_number()) throw BindingError{where + ": expected a number"};
    // The range is checked as a double, before narrowing, and both ends are allowed: a gravity of
    // 1e6 passes, 2e6 throws.
    double v = j.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi)
        throw BindingError{where + ": " + j.dump() + " is outside " + std::to_string(lo) + ".." +
                           std::to_string(hi)};
    return static_cast<float>(v);
}

bool Flag(const json& j, const std::string& where) {
    if (!j.is_boolean()) throw BindingError{where + ": expected true or false"};
    return j.get<bool>();
}

// Each section may be absent and is then left empty; nothing is filled in from the built-in
// bindings.
DeviceInput::Bindings Parse(const json& j) {
    DeviceInput::Bindings b;
    if (!j.is_object()) throw BindingError{"expected an object with keys, buttons and axes"};
    // A first pass over the sections, so a misspelt name is an error and not silently ignored, and
    // the loops below can rely on each section being an object.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& section = it.key();
        if (section != "keys" && section != "buttons" && section != "axes")
            throw BindingError{"unknown section \"" + section + "\""};
        if (!it->is_object()) throw BindingError{section + ": expected an object"};
    }
    // The contains test must come first: on a const json, operator[] with a missing key is
    // undefined.
    if (j.contains("keys")) {
        for (auto it = j["keys"].begin(); it != j["keys"].end(); ++it) {
            auto code = KeyCodeFromName(it.key());
            // KeyCode::None is refused as well, although it is a valid code, since it stands for
            // no key.
            if (!code || *code == KeyCode::None) throw BindingError{"keys/" + it.key() + ": unknown key"};
            b.keys[*code] = Names(*it, "keys/" + it.key());
        }
    }
    if (j.contains("buttons")) {
        // Any button name is accepted and keeps its case; only the physical inputs bound to it are
        // lower-cased.
        for (auto it = j["buttons"].begin(); it != j["buttons"].end(); ++it)
            b.buttons[it.key()] = Names(*it, "buttons/" + it.key());
    }
    if (j.contains("axes")) {
        for (auto it = j["axes"].begin(); it != j["axes"].end(); ++it) {
            const std::string where = "axes/" + it.key();
            if (!it->is_object()) throw BindingError{where + ": expected an object"};
            // Fields the JSON leaves out keep the defaults of AxisBinding, such as gravity 3 and
            // snap on.
            DeviceInput::AxisBinding a;
            a.name = it.key();
            for (auto f = it->begin(); f != it->end(); ++f) {
                const std::string& k = f.key();
                const std::string w = where + "/" + k;
                if (k == "positive")
                    a.positive = Names(*f, w);
                else if (k == "negative")
                    a.negative = Names(*f, w);
                else if (k == "positiveButtons" || k == "negativeButtons") {
                    if (!f->is_array()) throw BindingError{w + ": expected an array of button names"};
                    std::vector<std::string> v;
                    for (const auto& n : *f) {
                        if (!n.is_string()) throw BindingError{w + ": expected button names"};
                        // These are logical button names, so they keep their case like the keys of
                        // the buttons section. Whether such a button exists is not checked.
                        v.push_back(n.get<std::string>());
                    }
                    (k == "positiveButtons" ? a.positiveButtons : a.negativeButtons) = std::move(v);
                } else if (k == "mouse") {
                    if (!f->is_string()) throw BindingError{w + ": expected \"x\", \"y\" or \"wheel\""};
                    a.mouse = Lower(f->get<std::string>());
                    if (a.mouse != "x" && a.mouse != "y" && a.mouse != "wheel")
                        throw BindingError{w + ": expected \"x\", \"y\" or \"wheel\""};
                } else if (k == "pad") {
                    if (!f->is_string() || f->get<std::string>().empty())
                        throw BindingError{w + ": expected a controller axis name"};
                    a.padAxis = Lower(f->get<std::string>());
                } else if (k == "padInvert")
                    a.padInvert = Flag(*f, w);
                else if (k == "padDead")
                    a.padDead = Number(*f, w, 0.f, 0.99f);
                else if (k == "gravity")
                    a.gravity = Number(*f, w, 0.f, 1e6f);
                else if (k == "sensitivity")
                    a.sensitivity = Number(*f, w, 0.f, 1e6f);
                else if (k == "snap")
                    a.snap = Flag(*f, w);
                else
                    throw BindingError{w + ": unknown field"};
            }
            // The json type sorts object members by name, so the axes arrive in that order, not in
            // the order of the file.
            b.axes.push_back(std::move(a));
        }
    }
    return b;
}

bool Contains(const std::vector<std::string>& v, std::string_view name) {
    return std::find(v.begin(), v.end(), name) != v.end();
}

}  // namespace

std::uint64_t DeviceInput::SourceId(std::string_view physicalName) {
    // FNV-1a, marked by the top bit so it never meets an object's id.
    std::uint64_t h = 1469598103934665603ull;
    // Lower-casing first gives "Mouse0" and "mouse0" the same id.
    for (char c : Lower(physicalName)) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // The shift clears the two top bits before bit 63 is set, so bit 62 is 0 in every id made
    // here.
    return (std::uint64_t{1} << 63) | (h >> 2);
}

bool DeviceInput::LoadBindings(const nlohmann::json& j, std::string* error) {
    Bindings parsed;
    try {
        // Parsed into a local, so an error part way through leaves bindings_ untouched.
        parsed = Parse(j);
    } catch (const BindingError& e) {
        if (error) *error = e.what;
        return false;
    }
    // Let go of what the old bindings held, so nothing stays pressed.
    std::vector<std::string> held(held_.begin(), held_.end());
    // Works on a copy because Physical erases from held_. It must run before the new bindings go
    // in, since Physical finds the logical keys to release through the old ones. A key still down
    // on the device then counts as up until its next down event.
    for (const auto& h : held) Physical(h, false);
    bindings_ = std::move(parsed);
    return true;
}

bool DeviceInput::LoadBindingsFile(const std::filesystem::path& file, std::string* error) {
    json j;
    if (!content::ReadJsonFile(file, j, error)) return false;
    std::string err;
    if (!LoadBindings(j, &err)) {
        // A failed read passes on its own message; errors in the bindings get the file's path put
        // in front.
        if (error) *error = file.string() + ": " + err;
        return false;
    }
    return true;
}

void DeviceInput::LoadDefaultBindings() {
    std::string err;
    auto file = Paths::ContentDir() / "input.json";
    if (LoadBindingsFile(file, &err)) return;
    Log::Error("Input bindings: " + err + "; using the built-in bindings");
    LoadBuiltInBindings();
}

void DeviceInput::LoadBuiltInBindings() {
    // json::parse throws on malformed text, so the built-in string must stay valid JSON.
    LoadBindings(json::parse(kDefaultBindings), nullptr);
}

std::string DeviceInput::TakeLastPressed() {
    // Reads and empties in one step, so a press is reported once. Of several presses between two
    // calls, only the last is kept.
    return std::exchange(lastPressed_, {});
}

// Takes a change of one physical input, updates the held state and passes it to every logical key
// and button bound to it. One input can serve several: in the built-in bindings "q" presses both
// the key Q and the button Carry.
void DeviceInput::Physical(const std::string& name, bool down) {
    std::string n = Lower(name);
    bool was = held_.count(n) != 0;
    if (was == down) return;  // key repeat, or a release we never saw pressed
    if (down) {
        held_.insert(n);
        // Stays in the set after the release until ClearTaps, so a press and release between two
        // frames is still seen by PhysicalHeld.
        tapped_.insert(n);
        lastPressed_ = n;
        ++presses_;
    } else {
        held_.erase(n);
    }
    // Each physical input presses under its own id. With J and Mouse0 both bound to A, the release
    // of one can be told apart from the other still holding it.
    std::uint64_t src = SourceId(n);
    for (const auto& [code, names] : bindings_.keys) {
        if (!Contains(names, n)) continue;
        if (down)
            Input::PressKey(src, code);
        else
            Input::ReleaseKey(src, code);
    }
    for (const auto& [button, names] : bindings_.buttons) {
        if (!Contains(names, n)) continue;
        if (down)
            Input::PressButton(src, button);
        else
            Input::ReleaseButton(src, button);
    }
}

void DeviceInput::OnKey(std::string_view scancodeName, bool down) {
    // A key without a name could match no binding, so it is dropped.
    if (!scancodeName.empty()) Physical(std::string(scancodeName), down);
}

void DeviceInput::OnMouseMove(glm::vec2 position, glm::vec2 delta) {
    // Position and delta are checked separately, so one bad value does not cost the other. A NaN
    // added to mouseDelta_ would stay there until the sum is next taken.
    if (std::isfinite(position.x) && std::isfinite(position.y)) mousePos_ = position;
    if (std::isfinite(delta.x) && std::isfinite(delta.y)) mouseDelta_ += delta;
    // Moves reach Input only while the left button is down; hovering just updates mousePos_.
    if (mouseDown_) Input::PointerMove(0, mousePos_);
}

void DeviceInput::OnMouseButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    Physical("mouse" + std::to_string(button), down);
    // All three buttons can be bound, but only the left one also acts as pointer 0. A release that
    // arrives after OnFocusLost has already lifted the pointer stops here.
    if (button != 0 || down == mouseDown_) return;
    mouseDown_ = down;
    if (down)
        Input::PointerDown(0, mousePos_);
    else
        Input::PointerUp(0, mousePos_);
}

void DeviceInput::OnWheel(float dy) {
    // Adds up until TakeWheel, so several notches within one frame all count.
    if (std::isfinite(dy)) wheel_ += dy;
}

// Stores the value for PadAxis and also treats the axis as a button, held while it is more than
// half way in either direction. A trigger at 0.7 is stored and pressed; at 0.4 it is stored and
// released.
void DeviceInput::OnControllerAxis(std::string_view axis, float value) {
    // A non-finite reading counts as centred, which also releases the axis if it was held as a
    // button.
    if (!std::isfinite(value)) value = 0.f;
    std::string n = "pad " + Lower(axis);
    pad_[n] = std::clamp(value, -1.f, 1.f);
    // Triggers (and sticks) can stand in for buttons when bound as one.
    Physical(n, std::abs(value) > 0.5f);
}

void DeviceInput::OnControllerButton(std::string_view button, bool down) {
    if (!button.empty()) Physical("pad " + Lower(button), down);
}

void DeviceInput::OnTouch(int fingerId, glm::vec2 position, bool down, bool moved) {
    // Touch screens name fingers with arbitrary ids; the game sees small ones from 1 up
    // (pointer 0 is the mouse), reused once a finger lifts.
    auto it = fingers_.find(fingerId);
    if (it == fingers_.end()) {
        if (!down) return;  // a finger we never saw land
        // Fingers beyond the limit are not recorded, so their moves and lifts match nothing.
        if (fingers_.size() >= kMaxFingers) return;
        // Touches do not pass through Physical, so the press is counted here.
        ++presses_;
        // Finds the lowest free number: with 1, 2 and 3 down, lifting 2 gives the next finger 2
        // again. Fewer than kMaxFingers are down at this point, so the result never exceeds
        // kMaxFingers.
        int slot = 1;
        while (
            std::any_of(fingers_.begin(), fingers_.end(), [slot](const auto& f) { return f.second == slot; }))
            ++slot;
        it = fingers_.emplace(fingerId, slot).first;
        Input::PointerDown(slot, position);
        return;
    }
    // Copied out because the erase below invalidates the iterator.
    int slot = it->second;
    if (!down) {
        fingers_.erase(it);
        Input::PointerUp(slot, position);
    } else if (moved) {
        Input::PointerMove(slot, position);
    } else {
        Input::PointerDown(slot, position);  // a repeated landing: a move
    }
}

void DeviceInput::OnFocusLost() {
    // A copy, because each release erases from held_.
    std::vector<std::string> held(held_.begin(), held_.end());
    for (const auto& h : held) Physical(h, false);
    // Axes read 0 from here until the controller reports a new value.
    pad_.clear();
    // Touch positions are not stored, so the lifts are sent with the last mouse position.
    for (const auto& [id, slot] : fingers_) Input::PointerUp(slot, mousePos_, true);
    fingers_.clear();
    if (mouseDown_) {
        mouseDown_ = false;
        Input::PointerUp(0, mousePos_, true);
    }
}

bool DeviceInput::PhysicalHeld(std::string_view name) const {
    // Names must be given in lower case, as they are stored. An input let go by OnFocusLost can
    // still read as held through tapped_ until ClearTaps.
    return held_.count(name) != 0 || tapped_.count(name) != 0;
}

// Expects the full lower-case name, such as "pad leftx". An axis that has not reported reads 0;
// dead zone and inversion from the bindings are not applied here.
float DeviceInput::PadAxis(std::string_view name) const {
    auto it = pad_.find(name);
    return it == pad_.end() ? 0.f : it->second;
}

glm::vec2 DeviceInput::TakeMouseDelta() {
    // Taking resets the sum, so a second call before the next motion returns zero.
    return std::exchange(mouseDelta_, glm::vec2(0.f));
}
float DeviceInput::TakeWheel() {
    return std::exchange(wheel_, 0.f);
}

// Drops the state without sending releases to Input, unlike OnFocusLost. The bindings end up
// empty, so a set must be loaded before events press anything again. presses_ is left alone, so a
// count noted earlier can still be compared.
void DeviceInput::Clear() {
    bindings_ = {};
    held_.clear();
    tapped_.clear();
    pad_.clear();
    mousePos_ = mouseDelta_ = glm::vec2(0.f);
    wheel_ = 0.f;
    mouseDown_ = false;
    fingers_.clear();
    lastPressed_.clear();
}

}  // namespace engine
