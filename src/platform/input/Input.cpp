#include "platform/input/Input.h"

#include "platform/input/DeviceInput.h"

namespace engine {
namespace {
DeviceInput g_device;
const std::vector<Touch> g_noTouches;
}  // namespace

float Input::GetAxis(std::string_view) { return 0.f; }
float Input::GetAxisRaw(std::string_view) { return 0.f; }
bool Input::GetButton(std::string_view) { return false; }
bool Input::GetButtonDown(std::string_view) { return false; }
bool Input::GetButtonUp(std::string_view) { return false; }
bool Input::GetKey(KeyCode) { return false; }
bool Input::GetKeyDown(KeyCode) { return false; }
bool Input::GetKeyUp(KeyCode) { return false; }
bool Input::anyKey() { return false; }
bool Input::anyKeyDown() { return false; }
bool Input::GetMouseButton(int) { return false; }
bool Input::GetMouseButtonDown(int) { return false; }
bool Input::GetMouseButtonUp(int) { return false; }
glm::vec2 Input::mousePosition() { return {}; }
glm::vec2 Input::mouseScrollDelta() { return {}; }
int Input::touchCount() { return 0; }
Touch Input::GetTouch(int) { return {}; }
const std::vector<Touch>& Input::touches() { return g_noTouches; }
void Input::ResetInputAxes() {}
DeviceInput& Input::Device() { return g_device; }
void Input::PressKey(std::uint64_t, KeyCode) {}
void Input::ReleaseKey(std::uint64_t, KeyCode) {}
void Input::PressButton(std::uint64_t, std::string_view) {}
void Input::ReleaseButton(std::uint64_t, std::string_view) {}
void Input::SetAxisSource(std::uint64_t, std::string_view, float) {}
void Input::ClearAxisSource(std::uint64_t, std::string_view) {}
void Input::PointerDown(int, glm::vec2) {}
void Input::PointerMove(int, glm::vec2) {}
void Input::PointerUp(int, glm::vec2, bool) {}
void Input::QueueUiClick(std::string) {}
std::vector<std::string> Input::TakeUiClicks() { return {}; }

}  // namespace engine
