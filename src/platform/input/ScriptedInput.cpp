#include "platform/input/ScriptedInput.h"

namespace engine {
void ScriptedInput::HoldAxis(std::string_view, float, float, float) {}
void ScriptedInput::KeyDown(KeyCode, float) {}
void ScriptedInput::KeyUp(KeyCode, float) {}
void ScriptedInput::Press(std::string_view, float) {}
void ScriptedInput::Tap(float, float, float) {}
void ScriptedInput::Pointer(float, float, bool, float) {}
void ScriptedInput::Click(std::string_view, float) {}
std::size_t ScriptedInput::pending() { return 0; }
void ScriptedInput::Clear() {}
}  // namespace engine
