#include "platform/input/DeviceInput.h"

#include <nlohmann/json.hpp>

namespace engine {
bool DeviceInput::LoadBindings(const nlohmann::json&, std::string*) { return false; }
bool DeviceInput::LoadBindingsFile(const std::filesystem::path&, std::string*) { return false; }
void DeviceInput::LoadDefaultBindings() {}
void DeviceInput::OnKey(std::string_view, bool) {}
void DeviceInput::OnMouseMove(glm::vec2, glm::vec2) {}
void DeviceInput::OnMouseButton(int, bool) {}
void DeviceInput::OnWheel(float) {}
void DeviceInput::OnControllerAxis(std::string_view, float) {}
void DeviceInput::OnControllerButton(std::string_view, bool) {}
void DeviceInput::OnTouch(int, glm::vec2, bool, bool) {}
void DeviceInput::OnFocusLost() {}
bool DeviceInput::PhysicalHeld(std::string_view) const { return false; }
float DeviceInput::PadAxis(std::string_view) const { return 0.f; }
glm::vec2 DeviceInput::TakeMouseDelta() { return {}; }
float DeviceInput::TakeWheel() { return 0.f; }
void DeviceInput::Clear() {}
void DeviceInput::Physical(const std::string&, bool) {}
}  // namespace engine
