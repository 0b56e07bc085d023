#pragma once
// Inside the input service: the order of its steps in the Input phase, shared with
// the UI event system that runs between them.
#include <vector>

#include "platform/input/Input.h"

namespace engine {

// Input phase: scripted events and pointer transitions are applied first, the event
// system then delivers pointer events (on-screen controls press keys there), and
// keys, buttons and axes are fixed last.
constexpr int kInputBeginOrder = 0;
constexpr int kEventSystemOrder = 50;
constexpr int kInputFinishOrder = 100;

namespace input_detail {
void BeginFrame();
void FinishFrame();
void RunScript();  // ScriptedInput: applies the events that are due
void ClearScript();
// The pointers this frame whether or not the game's input is captured (the event system).
const std::vector<Touch>& AllTouches();
}  // namespace input_detail

}  // namespace engine
