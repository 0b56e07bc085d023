#pragma once
// Scripted input for headless runs and tests: a queue of timed events.
//
// Times are seconds since the run started (Time::unscaledTime), not scaled game
// time: a paused game (time scale 0) must still be able to take the click that
// resumes it. An event is applied in the Input phase of the first frame whose
// start time is at or after its time; events due in the same frame apply in the
// order they were queued. One line of a text script maps onto one call:
//
//   HoldAxis(name, value, fromTime, seconds)  axis `name` reads `value` (raw) from
//                                             fromTime for `seconds` (then 0)
//   KeyDown(code, time) / KeyUp(code, time)   a logical key goes down / up
//   Press(button, time)                       a button ("Jump", "Fire2") down at
//                                             `time`, up the next frame
//   HoldButton(button, time, seconds)         a button held down from `time` for `seconds`
//   Tap(x, y, time)                           finger 0 down at (x, y) (pixels, bottom-left
//                                             origin), up the next frame; reaches the UI
//                                             and the world like a real tap
//   Pointer(x, y, down, time)                 finger 0 moves to (x, y) and goes down or
//                                             up (for drags: down, moves, up)
//   Click(uiPath, time)                       a click on the UI object at `uiPath`
//                                             ("Canvas/Pause/Resume"), through the event
//                                             system: nothing happens (and a warning is
//                                             logged) if the object is missing, inactive,
//                                             covered by another UI object or not
//                                             interactable
//
// The queue belongs to the input service and is cleared by Engine::Reset.
#include <functional>
#include <string>
#include <string_view>

#include "platform/input/KeyCode.h"

namespace engine {

class ScriptedInput {
  public:
    static void HoldAxis(std::string_view name, float value, float fromTime, float seconds);
    static void KeyDown(KeyCode code, float time);
    static void KeyUp(KeyCode code, float time);
    static void Press(std::string_view button, float time);
    static void HoldButton(std::string_view button, float time, float seconds);
    static void Tap(float x, float y, float time);
    static void Pointer(float x, float y, bool down, float time);
    static void Click(std::string_view uiPath, float time);
    static void Call(std::string_view what, float time, std::function<void()> fn);

    // Events not yet applied.
    [[nodiscard]] static std::size_t pending();
    static void Clear();
};

}  // namespace engine
