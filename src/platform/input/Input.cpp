/*
 * Collects input changes from several sources and turns them, once per frame, into the steady
 * state the getters report. Press, release and pointer calls only append to queues in one shared
 * State. BeginFrame runs the script, applies pointer events and publishes typed text; FinishFrame
 * then settles keys, buttons and mouse buttons before it computes axes, because axes read button
 * state. Axis source values are stored at once but reach GetAxis through that same last step.
 * While captured is set the frame steps still run, but the axis, button, key and touch getters
 * report nothing.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/InputModule.h"

namespace engine {
namespace {

// A held control (key or button): who holds it, and the holder changes not yet seen.
struct Control {
    // Hold keeps each source in here at most once; the control is held while this is not empty.
    std::vector<std::uint64_t> holders;
    std::deque<std::pair<std::uint64_t, bool>> queue;  // source, down
    bool held = false, down = false, up = false;
};

// raw is the strongest input of the frame and value is what GetAxis returns as it follows raw.
// Each source id has one slot in sources, so a new value from it replaces its last one.
struct AxisState {
    float raw = 0.f, value = 0.f;
    std::map<std::uint64_t, float> sources;  // on-screen controls and scripts
};

// One queued pointer change. Events stay in arrival order, because BeginPointers decides from the
// current down state whether each is a transition.
struct PointerEvent {
    enum Kind { Down, Move, Up, Cancel } kind;
    glm::vec2 pos;
};

struct Pointer {
    bool down = false;    // after this frame's transition
    bool listed = false;  // reported as a touch this frame
    // framePos is the position at the start of the frame, for the delta; pressPos is where the
    // last press landed.
    glm::vec2 pos{0.f}, framePos{0.f}, pressPos{0.f};
    TouchPhase phase = TouchPhase::Ended;
    // Taken from State::touchSeq at each press, so a lower number means an earlier touch.
    std::uint64_t beganSeq = 0;
    std::deque<PointerEvent> queue;
};

struct State {
    DeviceInput device;
    bool bindingsLoaded = false;
    std::map<int, Control> keys;
    std::map<std::string, Control, std::less<>> buttons;
    std::map<std::string, AxisState, std::less<>> axes;
    std::map<int, Pointer> pointers;
    std::vector<Touch> touches;
    std::uint64_t touchSeq = 0;
    Control mouseButtons[3];
    glm::vec2 scroll{0.f};
    std::vector<std::string> uiClicks;
    std::set<std::string, std::less<>> warned;
    bool anyKeyDown = false;
    bool captured = false;
    // QueueText appends to pendingText; BeginFrame moves it to frameText, which stays fixed for
    // the frame.
    std::string pendingText, frameText;
    // The device's button state as last seen, so that FinishFrame queues only changes. Index 0 is
    // not used there, as the left button comes from pointer 0.
    bool deviceMouse[3] = {false, false, false};
    float lookSensitivity = 1.f;
    bool invertLook = false;
};

// The one shared state, built on first use, so it exists even for a caller that runs during static
// initialization.
State& S() {
    static State s;
    return s;
}

void EnsureBindings() {
    State& s = S();
    // The flag is set before the load, so a call that comes back here during loading returns at
    // once.
    if (s.bindingsLoaded) return;
    s.bindingsLoaded = true;
    s.device.LoadDefaultBindings();
}

// insert reports whether the text was new, so a getter polled each frame with a bad name logs it
// once until ResetAll.
void WarnOnce(const std::string& what) {
    if (S().warned.insert(what).second) Log::Warning("Input: " + what);
}

// Repeated presses by one source count once, so a single release ends them. A release from a
// source that holds nothing is ignored.
void Hold(Control& c, std::uint64_t source, bool down) {
    auto it = std::find(c.holders.begin(), c.holders.end(), source);
    if (down && it == c.holders.end()) c.holders.push_back(source);
    if (!down && it != c.holders.end()) c.holders.erase(it);
}

// Applies queued holder changes until the control's held state flips once; the rest
// waits for the next frame, so a press and release between two frames are both seen.
void Settle(Control& c) {
    bool prev = c.held;
    c.down = c.up = false;
    while (!c.queue.empty()) {
        auto [source, down] = c.queue.front();
        Hold(c, source, down);
        bool after = !c.holders.empty();
        // Example: from rest with A-down, A-up queued, the first event flips the state, so down is
        // reported now and the release waits for the next frame. If B already holds the control,
        // neither event flips it and both are consumed in one pass.
        if (after != prev) {
            c.queue.pop_front();
            break;
        }
        c.queue.pop_front();
    }
    c.held = !c.holders.empty();
    c.down = c.held && !prev;
    c.up = !c.held && prev;
}

// Returns the target itself once it is within one step, so the value cannot overshoot or jitter
// around it. From 0 toward 1 with step 0.25 gives 0.25.
float MoveToward(float from, float to, float step) {
    if (std::abs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

// Drains each pointer's queue up to its second transition, then rebuilds the touch list. With
// Down, Up, Down queued, three frames report Began, Ended, Began. Moves are all absorbed, so only
// the last position before the stop counts.
void BeginPointers() {
    State& s = S();
    for (auto it = s.pointers.begin(); it != s.pointers.end();) {
        Pointer& p = it->second;
        p.framePos = p.pos;
        bool transitioned = false;
        bool wasDown = p.down;
        while (!p.queue.empty()) {
            PointerEvent e = p.queue.front();
            // A Down while already down, or an Up while not down, is no transition: it only
            // updates the position.
            bool isTransition = (e.kind == PointerEvent::Down && !p.down) ||
                                ((e.kind == PointerEvent::Up || e.kind == PointerEvent::Cancel) && p.down);
            if (isTransition && transitioned) break;
            p.queue.pop_front();
            p.pos = e.pos;
            if (!isTransition) continue;
            transitioned = true;
            if (e.kind == PointerEvent::Down) {
                p.down = true;
                p.pressPos = e.pos;
                p.phase = TouchPhase::Began;
                p.beganSeq = ++s.touchSeq;
            } else {
                p.down = false;
                p.phase = e.kind == PointerEvent::Cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            }
        }
        if (!transitioned) {
            if (p.down) p.phase = p.pos != p.framePos ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        // Listed while down, and on the frame it ended.
        p.listed = p.down || (transitioned && wasDown);
        // An ended pointer survives its last frame and is erased on the next, unless new events
        // arrived. A pointer that only moved without being pressed is erased in the same pass.
        if (!p.listed && p.queue.empty()) {
            it = s.pointers.erase(it);
            continue;
        }
        ++it;
    }
    s.touches.clear();
    std::vector<std::pair<std::uint64_t, Touch>> order;
    for (auto& [id, p] : s.pointers) {
        if (!p.listed) continue;
        Touch t;
        t.fingerId = id;
        t.position = p.pos;
        // A new touch has no earlier position to compare with, so its delta is zero even if moves
        // followed the press in the same frame.
        t.deltaPosition = p.phase == TouchPhase::Began ? glm::vec2(0.f) : p.pos - p.framePos;
        t.rawPosition = p.pressPos;
        t.phase = p.phase;
        order.emplace_back(p.beganSeq, t);
    }
    // The map iterates by finger id; sorting by sequence number restores the order in which
    // touches began.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [seq, t] : order) s.touches.push_back(t);

    // The left mouse button is finger 0.
    Control& m0 = s.mouseButtons[0];
    // down and up come from comparing with the last frame, as in Settle, but this button has
    // pointer 0 as its source instead of a queue.
    bool prev = m0.held;
    auto p0 = s.pointers.find(0);
    m0.held = p0 != s.pointers.end() && p0->second.down;
    m0.down = m0.held && !prev;
    m0.up = !m0.held && prev;
}

void UpdateAxes() {
    State& s = S();
    const auto& b = s.device.bindings();
    float dt = Time::unscaledDeltaTime;
    // Read once before the loop, so that all axes bound to the mouse work from the same movement.
    glm::vec2 mouse = s.device.TakeMouseDelta();
    float wheel = s.device.TakeWheel();
    s.scroll = {0.f, wheel};
    std::set<std::string, std::less<>> bound;
    for (const auto& a : b.axes) {
        bound.insert(a.name);
        AxisState& st = s.axes[a.name];
        float raw = 0.f;
        // Keeps the value with the largest magnitude and its sign: 0.4 and then -0.9 leaves -0.9.
        // Sources compete and are not added up, and on a tie the earlier one stays.
        auto strongest = [&raw](float v) {
            if (std::abs(v) > std::abs(raw)) raw = v;
        };
        bool delta = !a.mouse.empty();
        const bool look = a.mouse == "x" || a.mouse == "y";
        if (delta) {
            // Moving the pointer to a button must not turn the camera: the mouse looks
            // only while the pointer is captured or the right button is held.
            const bool looking = Cursor::lockState == CursorLockMode::Locked || s.mouseButtons[1].held;
            float d = a.mouse == "x" ? mouse.x : a.mouse == "y" ? mouse.y : wheel;
            // The wheel is not a look axis, so it passes without the capture test or the player's
            // sensitivity factor.
            if (look) d = looking ? d * s.lookSensitivity : 0.f;
            strongest(d * a.sensitivity);
        }
        // The break lets several held keys on one side count once, and opposite keys cancel: 1 - 1
        // = 0.
        float keys = 0.f;
        for (const auto& k : a.positive)
            if (s.device.PhysicalHeld(k)) {
                keys += 1.f;
                break;
            }
        for (const auto& k : a.negative)
            if (s.device.PhysicalHeld(k)) {
                keys -= 1.f;
                break;
            }
        for (const auto& n : a.positiveButtons)
            if (Input::GetButton(n)) {
                keys = std::max(keys, 1.f);
                break;
            }
        for (const auto& n : a.negativeButtons)
            if (Input::GetButton(n)) {
                keys = std::min(keys, -1.f);
                break;
            }
        strongest(keys);
        if (!a.padAxis.empty()) {
            float v = s.device.PadAxis(a.padAxis);
            if (a.padInvert) v = -v;
            // Below the dead zone the stick reads 0; above it the value is not rescaled. With
            // padDead 0.2, 0.19 becomes 0 and 0.25 stays 0.25.
            if (std::abs(v) < a.padDead) v = 0.f;
            strongest(v);
        }
        for (auto& [src, v] : st.sources) strongest(v);
        // Delta axes carry movement per frame, which may well exceed 1, so they are not clamped.
        if (!delta) raw = std::clamp(raw, -1.f, 1.f);
        // Applied after the strongest value is chosen, so it flips whichever source won.
        if (a.mouse == "y" && s.invertLook) raw = -raw;
        st.raw = raw;
        if (delta) {
            st.value = raw;
        } else if (raw != 0.f) {
            // With snap, a reversal starts from 0 instead of unwinding the old value: from 0.8
            // toward -1 with a step of 0.3 it gives -0.3, not 0.5.
            if (a.snap && st.value != 0.f && (raw > 0.f) != (st.value > 0.f)) st.value = 0.f;
            st.value = MoveToward(st.value, raw, a.sensitivity * dt);
        } else {
            st.value = MoveToward(st.value, 0.f, a.gravity * dt);
        }
    }
    s.device.ClearTaps();
    // Axes only on-screen controls or scripts feed: smoothed with the usual rates.
    for (auto& [name, st] : s.axes) {
        // Bound axes were already advanced above; moving them again would double their speed.
        if (bound.count(name)) continue;
        float raw = 0.f;
        for (auto& [src, v] : st.sources)
            if (std::abs(v) > std::abs(raw)) raw = v;
        st.raw = std::clamp(raw, -1.f, 1.f);
        st.value = MoveToward(st.value, st.raw, 3.f * dt);
    }
}

// Settling comes before UpdateAxes, which reads both the named buttons and the right mouse
// button's held state.
void FinishFrame() {
    State& s = S();
    s.anyKeyDown = false;
    for (auto& [code, c] : s.keys) {
        Settle(c);
        s.anyKeyDown = s.anyKeyDown || c.down;
    }
    for (auto& [name, c] : s.buttons) Settle(c);
    // The right and middle buttons as the device holds them (the left one is pointer 0).
    for (int i = 1; i < 3; ++i) {
        const bool held = s.device.PhysicalHeld(i == 1 ? "mouse1" : "mouse2");
        if (held != s.deviceMouse[i]) s.mouseButtons[i].queue.emplace_back(Input::kDeviceSource, held);
        s.deviceMouse[i] = held;
        Settle(s.mouseButtons[i]);
    }
    UpdateAxes();
}

// Clearing bindingsLoaded makes the next EnsureBindings call load the bindings again.
void ResetAll() {
    State& s = S();
    s.device.Clear();
    s.bindingsLoaded = false;
    s.keys.clear();
    s.buttons.clear();
    s.axes.clear();
    s.pointers.clear();
    s.touches.clear();
    s.touchSeq = 0;
    for (auto& m : s.mouseButtons) m = Control{};
    for (bool& m : s.deviceMouse) m = false;
    s.scroll = {0.f, 0.f};
    s.uiClicks.clear();
    s.warned.clear();
    s.anyKeyDown = false;
    s.captured = false;
    s.pendingText.clear();
    s.frameText.clear();
    s.lookSensitivity = 1.f;
    s.invertLook = false;
    input_detail::ClearScript();
    Cursor::lockState = CursorLockMode::None;
    Cursor::visible = true;
}

// Initializing this constant registers the hooks; its value does not matter. The two order
// constants leave room for the event system between begin and finish, so keys it presses still
// count in the same frame.
[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::Input, kInputBeginOrder, [] { input_detail::BeginFrame(); }, "input.begin");
    Engine::AddHook(
        Phase::Input, kInputFinishOrder, [] { input_detail::FinishFrame(); }, "input.finish");
    Engine::AddHook(
        Phase::Reset, 0, [] { ResetAll(); }, "input.reset");
    return true;
}();

}  // namespace

namespace input_detail {
// The script runs first so that its pointer events and text are taken in this frame. Text queued
// after the swap waits for the next one.
void BeginFrame() {
    EnsureBindings();
    RunScript();
    BeginPointers();
    S().frameText = std::exchange(S().pendingText, {});
}
void FinishFrame() {
    // The engine:: prefix is needed: without it the name would find this function and recurse.
    engine::FinishFrame();
}
const std::vector<Touch>& AllTouches() {
    return S().touches;
}
}  // namespace input_detail

void Input::SetCaptured(bool captured) {
    S().captured = captured;
}
bool Input::captured() {
    return S().captured;
}

float Input::GetAxis(std::string_view name) {
    State& s = S();
    if (s.captured) return 0.f;
    auto it = s.axes.find(name);
    if (it == s.axes.end()) {
        EnsureBindings();
        // An axis gets its entry in the first UpdateAxes, so a bound name asked for earlier reads
        // 0 without a warning.
        bool known = false;
        for (const auto& a : s.device.bindings().axes) known = known || a.name == name;
        if (!known) WarnOnce("unknown axis \"" + std::string(name) + "\" reads 0");
        return 0.f;
    }
    return it->second.value;
}

float Input::GetAxisRaw(std::string_view name) {
    State& s = S();
    if (s.captured) return 0.f;
    auto it = s.axes.find(name);
    if (it == s.axes.end()) {
        (void)GetAxis(name);  // for the warning
        return 0.f;
    }
    return it->second.raw;
}

namespace {
// Null means captured, unknown or not pressed yet, and callers read it as false. Only a name that
// has neither an entry nor a binding is warned about.
const Control* FindButton(std::string_view name) {
    State& s = S();
    if (s.captured) return nullptr;
    auto it = s.buttons.find(name);
    if (it != s.buttons.end()) return &it->second;
    EnsureBindings();
    if (!s.device.bindings().buttons.count(name))
        WarnOnce("unknown button \"" + std::string(name) + "\" reads false");
    return nullptr;
}
const Control* FindKey(KeyCode key) {
    if (S().captured) return nullptr;
    auto& keys = S().keys;
    auto it = keys.find(static_cast<int>(key));
    return it == keys.end() ? nullptr : &it->second;
}
}  // namespace

bool Input::GetButton(std::string_view name) {
    const Control* c = FindButton(name);
    return c && c->held;
}
bool Input::GetButtonDown(std::string_view name) {
    const Control* c = FindButton(name);
    return c && c->down;
}
bool Input::GetButtonUp(std::string_view name) {
    const Control* c = FindButton(name);
    return c && c->up;
}

bool Input::GetKey(KeyCode key) {
    const Control* c = FindKey(key);
    return c && c->held;
}
bool Input::GetKeyDown(KeyCode key) {
    const Control* c = FindKey(key);
    return c && c->down;
}
bool Input::GetKeyUp(KeyCode key) {
    const Control* c = FindKey(key);
    return c && c->up;
}
bool Input::anyKey() {
    if (S().captured) return false;
    for (auto& [code, c] : S().keys)
        if (c.held) return true;
    return false;
}
bool Input::anyKeyDown() {
    return S().anyKeyDown && !S().captured;
}

bool Input::GetMouseButton(int button) {
    // The range test comes before the array access and must stay there.
    return !S().captured && button >= 0 && button < 3 && S().mouseButtons[button].held;
}
bool Input::GetMouseButtonDown(int button) {
    return !S().captured && button >= 0 && button < 3 && S().mouseButtons[button].down;
}
bool Input::GetMouseButtonUp(int button) {
    return !S().captured && button >= 0 && button < 3 && S().mouseButtons[button].up;
}

// A tracked pointer 0 takes priority over the device's position. This getter does not depend on
// captured.
glm::vec2 Input::mousePosition() {
    State& s = S();
    auto it = s.pointers.find(0);
    if (it != s.pointers.end()) return it->second.pos;
    return s.device.mousePosition();
}
glm::vec2 Input::mouseScrollDelta() {
    return S().captured ? glm::vec2(0.f) : S().scroll;
}

int Input::touchCount() {
    return static_cast<int>(touches().size());
}
Touch Input::GetTouch(int index) {
    const auto& t = touches();
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::touches() {
    // An empty list that outlives the call, since a reference is returned. The real list is
    // rebuilt by BeginPointers, so copy touches that must last beyond the frame.
    static const std::vector<Touch> none;
    return S().captured ? none : S().touches;
}

// Sets held to false directly instead of queueing releases, so the next Settle sees no change and
// reports no up.
void Input::ResetInputAxes() {
    State& s = S();
    for (auto* m : {&s.keys}) {
        for (auto& [code, c] : *m) {
            c.holders.clear();
            c.queue.clear();
            c.held = c.down = c.up = false;
        }
    }
    for (auto& [name, c] : s.buttons) {
        c.holders.clear();
        c.queue.clear();
        c.held = c.down = c.up = false;
    }
    for (auto& [name, a] : s.axes) {
        a.sources.clear();
        a.raw = a.value = 0.f;
    }
    s.device.OnFocusLost();
}

DeviceInput& Input::Device() {
    EnsureBindings();
    return S().device;
}

// Only queues; GetKey changes when FinishFrame settles the key. Each press needs a release with
// the same source id.
void Input::PressKey(std::uint64_t source, KeyCode key) {
    S().keys[static_cast<int>(key)].queue.emplace_back(source, true);
}
void Input::ReleaseKey(std::uint64_t source, KeyCode key) {
    S().keys[static_cast<int>(key)].queue.emplace_back(source, false);
}
void Input::PressButton(std::uint64_t source, std::string_view button) {
    auto& b = S().buttons;
    auto it = b.find(button);
    if (it == b.end()) it = b.emplace(std::string(button), Control{}).first;
    it->second.queue.emplace_back(source, true);
}
void Input::ReleaseButton(std::uint64_t source, std::string_view button) {
    auto& b = S().buttons;
    auto it = b.find(button);
    // With no entry there was no press, so there is nothing to release and no entry is made.
    if (it == b.end()) return;
    it->second.queue.emplace_back(source, false);
}

void Input::SetAxisSource(std::uint64_t source, std::string_view axis, float value) {
    // An infinite value would otherwise beat all other sources in the strongest-value comparison.
    if (!std::isfinite(value)) value = 0.f;
    auto& a = S().axes;
    auto it = a.find(axis);
    if (it == a.end()) it = a.emplace(std::string(axis), AxisState{}).first;
    it->second.sources[source] = value;
}
void Input::ClearAxisSource(std::uint64_t source, std::string_view axis) {
    auto& a = S().axes;
    auto it = a.find(axis);
    if (it != a.end()) it->second.sources.erase(source);
}

void Input::PointerDown(int fingerId, glm::vec2 position) {
    if (fingerId < 0) return;
    S().pointers[fingerId].queue.push_back({PointerEvent::Down, position});
}
void Input::PointerMove(int fingerId, glm::vec2 position) {
    if (fingerId < 0) return;
    S().pointers[fingerId].queue.push_back({PointerEvent::Move, position});
}
void Input::PointerUp(int fingerId, glm::vec2 position, bool canceled) {
    if (fingerId < 0) return;
    auto& p = S().pointers;
    auto it = p.find(fingerId);
    if (it == p.end()) return;
    it->second.queue.push_back({canceled ? PointerEvent::Cancel : PointerEvent::Up, position});
}

// Leaves held untouched on purpose of order: a press dropped before Settle is never seen, while
// one already reported makes the next Settle find no holders and report up, unless another source
// holds on.
void Input::SuppressSource(std::uint64_t source) {
    State& s = S();
    auto drop = [source](Control& c) {
        std::erase_if(c.queue, [source](const auto& e) { return e.first == source; });
        auto it = std::find(c.holders.begin(), c.holders.end(), source);
        if (it != c.holders.end()) c.holders.erase(it);
    };
    for (auto& [code, c] : s.keys) drop(c);
    for (auto& [name, c] : s.buttons) drop(c);
}

void Input::QueueUiClick(std::string path) {
    S().uiClicks.push_back(std::move(path));
}
void Input::QueueText(std::string_view utf8) {
    S().pendingText += utf8;
}
const std::string& Input::inputString() {
    return S().frameText;
}

void Input::SetLook(float sensitivity, bool invertY) {
    State& s = S();
    // NaN would pass through clamp, so it is caught first and becomes the neutral factor 1.
    s.lookSensitivity = std::isfinite(sensitivity) ? std::clamp(sensitivity, 0.05f, 10.f) : 1.f;
    s.invertLook = invertY;
}
float Input::lookSensitivity() {
    return S().lookSensitivity;
}
bool Input::invertLook() {
    return S().invertLook;
}

// Hands over the list and leaves it empty, so each click is taken once.
std::vector<std::string> Input::TakeUiClicks() {
    return std::exchange(S().uiClicks, {});
}

}  // namespace engine
