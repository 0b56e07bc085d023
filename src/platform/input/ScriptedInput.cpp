#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"

namespace engine {
namespace {

struct Event {
    double time;
    std::uint64_t seq;
    std::function<void()> apply;
};

// Min-heap order: the earliest event on top, ties in the order they were queued.
bool Later(const Event& a, const Event& b) {
    return a.time > b.time || (a.time == b.time && a.seq > b.seq);
}

struct Script {
    std::vector<Event> events;  // a heap by Later: queuing and applying stay O(log n) however long the script
    std::uint64_t seq = 0;
    std::uint64_t holdSource = 0;
};

Script& Q() {
    static Script s;
    return s;
}

// Times that are not numbers would sort anywhere; they are refused instead.
bool ValidTime(float t, std::string_view what) {
    if (std::isfinite(t) && t >= 0.f) return true;
    Log::Warning("ScriptedInput: " + std::string(what) + " at an invalid time skipped");
    return false;
}

void Add(double time, std::function<void()> fn) {
    Script& q = Q();
    q.events.push_back(Event{time, q.seq++, std::move(fn)});
    std::push_heap(q.events.begin(), q.events.end(), Later);
}

// Scripted holds stack like separate fingers, so overlapping holds end independently.
constexpr std::uint64_t kHoldSourceBase = std::uint64_t{1} << 62;

}  // namespace

void ScriptedInput::HoldAxis(std::string_view name, float value, float fromTime, float seconds) {
    if (!ValidTime(fromTime, "HoldAxis") || !std::isfinite(seconds) || seconds < 0.f ||
        !std::isfinite(value)) {
        Log::Warning("ScriptedInput: HoldAxis with an invalid value or duration skipped");
        return;
    }
    std::uint64_t source = kHoldSourceBase + Q().holdSource++;
    std::string axis(name);
    Add(fromTime, [source, axis, value] { Input::SetAxisSource(source, axis, value); });
    Add(static_cast<double>(fromTime) + seconds, [source, axis] { Input::ClearAxisSource(source, axis); });
}

void ScriptedInput::KeyDown(KeyCode code, float time) {
    if (ValidTime(time, "KeyDown")) Add(time, [code] { Input::PressKey(Input::kScriptSource, code); });
}

void ScriptedInput::KeyUp(KeyCode code, float time) {
    if (ValidTime(time, "KeyUp")) Add(time, [code] { Input::ReleaseKey(Input::kScriptSource, code); });
}

void ScriptedInput::Press(std::string_view button, float time) {
    if (!ValidTime(time, "Press")) return;
    std::string b(button);
    // Released in the same breath: the input service shows it down this frame, up the next.
    Add(time, [b] {
        Input::PressButton(Input::kScriptSource, b);
        Input::ReleaseButton(Input::kScriptSource, b);
    });
}

void ScriptedInput::HoldButton(std::string_view button, float time, float seconds) {
    if (!ValidTime(time, "HoldButton") || !ValidTime(time + seconds, "HoldButton")) return;
    std::string b(button);
    Add(time, [b] { Input::PressButton(Input::kScriptSource, b); });
    Add(time + seconds, [b] { Input::ReleaseButton(Input::kScriptSource, b); });
}

void ScriptedInput::Tap(float x, float y, float time) {
    if (!ValidTime(time, "Tap")) return;
    Add(time, [x, y] {
        Input::PointerDown(0, {x, y});
        Input::PointerUp(0, {x, y});
    });
}

void ScriptedInput::Pointer(float x, float y, bool down, float time) {
    if (!ValidTime(time, "Pointer")) return;
    Add(time, [x, y, down] {
        if (down) {
            Input::PointerDown(0, {x, y});  // a move when already down
        } else {
            Input::PointerMove(0, {x, y});
            Input::PointerUp(0, {x, y});
        }
    });
}

void ScriptedInput::Click(std::string_view uiPath, float time) {
    if (!ValidTime(time, "Click")) return;
    std::string path(uiPath);
    Add(time, [path] { Input::QueueUiClick(path); });
}

void ScriptedInput::Call(std::string_view what, float time, std::function<void()> fn) {
    if (ValidTime(time, what) && fn) Add(time, std::move(fn));
}

std::size_t ScriptedInput::pending() {
    return Q().events.size();
}

void ScriptedInput::Clear() {
    input_detail::ClearScript();
}

namespace input_detail {

void RunScript() {
    Script& q = Q();
    // A small tolerance: frame times are sums of floats.
    double now = static_cast<double>(Time::unscaledTime) + 1e-4;
    std::vector<Event> due;
    while (!q.events.empty() && q.events.front().time <= now) {
        std::pop_heap(q.events.begin(), q.events.end(), Later);
        due.push_back(std::move(q.events.back()));
        q.events.pop_back();
    }
    for (Event& e : due) e.apply();
}

void ClearScript() {
    Q() = Script{};
}

}  // namespace input_detail
}  // namespace engine
