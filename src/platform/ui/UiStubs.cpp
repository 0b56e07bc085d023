// Temporary bodies so the published headers link; replaced file by file.
#include "platform/core/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenButton.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/VirtualJoystick.h"

namespace engine {
namespace {
// Handed out by reference from GUI::DrawList. No function here appends to it, so the list stays
// empty.
std::vector<GUIDrawCommand> g_gui;
}

// Both sides must be at least 1 or neither changes: 0 by 600 leaves the old height as well as the
// old width.
void Screen::SetSize(int w, int h) {
    if (w >= 1 && h >= 1) {
        width = w;
        height = h;
    }
}
// Leaves fullScreen and antiAliasing as they are.
void Screen::Reset() {
    width = 1280;
    height = 720;
    orientation = ScreenOrientation::LandscapeLeft;
}

// Callers have to cope with a null main camera; allCameras agrees by returning an empty list.
Camera* Camera::main() { return nullptr; }
std::vector<Camera*> Camera::allCameras() { return {}; }
// A zero-size rectangle, for which Rect::Contains is false at every point.
Rect Camera::pixelRect() const { return {}; }
// A square view; 1 keeps a division by the aspect finite.
float Camera::aspect() const { return 1.f; }
Ray Camera::ScreenPointToRay(glm::vec3) const { return {}; }
Ray Camera::ViewportPointToRay(glm::vec3) const { return {}; }
// The empty braces value-initialise the vector, so this and the conversions below give (0, 0, 0)
// whatever point goes in.
glm::vec3 Camera::WorldToScreenPoint(glm::vec3) const { return {}; }
glm::vec3 Camera::WorldToViewportPoint(glm::vec3) const { return {}; }
glm::vec3 Camera::ScreenToWorldPoint(glm::vec3) const { return {}; }
glm::vec3 Camera::ViewportToWorldPoint(glm::vec3) const { return {}; }
glm::vec3 Camera::ScreenToViewportPoint(glm::vec3) const { return {}; }
glm::vec3 Camera::ViewportToScreenPoint(glm::vec3) const { return {}; }
// glm::mat4(1.f) puts 1 on the diagonal only, which is the identity, so a point multiplied by this
// or by the projection comes out unchanged.
glm::mat4 Camera::worldToCameraMatrix() const { return glm::mat4(1.f); }
glm::mat4 Camera::projectionMatrix() const { return glm::mat4(1.f); }
void Camera::OnEnable() {}
void Camera::OnDisable() {}
void Camera::Reflect(TypeInfo<Camera>&) {}

Rect RectTransform::ScreenRect() const { return {}; }
Rect RectTransform::rect() const { return {}; }
Canvas* RectTransform::canvas() const { return nullptr; }
// sizeDelta keeps its value, whatever size is asked for.
void RectTransform::SetSizeWithCurrentAnchors(bool, float) {}
void RectTransform::Reflect(TypeInfo<RectTransform>&) {}
// The same answer the header gives for an object under no canvas, so callers need no special case
// for it.
Rect ScreenRectOf(const SceneObject*) { return {}; }

// One pixel per canvas unit, so sizes in the two units are equal.
float Canvas::scaleFactor() const { return 1.f; }
Rect Canvas::ScreenRect() const { return {}; }
// Each canvas counts as a root, while rootCanvas() below gives null, so code that follows the
// pointer has to test it first.
bool Canvas::isRootCanvas() const { return true; }
Canvas* Canvas::rootCanvas() const { return nullptr; }
std::vector<Canvas*> Canvas::SortedCanvases() { return {}; }
void Canvas::OnEnable() {}
void Canvas::OnDisable() {}
void Canvas::Reflect(TypeInfo<Canvas>&) {}

Rect Graphic::ScreenRect() const { return {}; }
Canvas* Graphic::canvas() const { return nullptr; }
void Graphic::Reflect(TypeInfo<Graphic>&) {}
// The amount is stored as given, without clamping to a range.
void Image::SetFillAmount(float a) { fillAmount_ = a; }
void Image::Reflect(TypeInfo<Image>&) {}
void Text::Reflect(TypeInfo<Text>&) {}

// Reads nothing and reports no error, so the binding keeps whatever it held before the call.
void Codec<ClickBinding>::Load(const nlohmann::json&, ClickBinding&, LoadContext&) {}
// Empty braces select json's default constructor, so the result is null rather than an empty
// object.
nlohmann::json Codec<ClickBinding>::Save(const ClickBinding&) { return {}; }
// The function is dropped and each caller gets the same handle, 0, so a handle does not identify a
// listener; RemoveListener accordingly reports false.
ListenerHandle ClickEvent::AddListener(std::function<void()>) { return 0; }
bool ClickEvent::RemoveListener(ListenerHandle) { return false; }
void ClickEvent::RemoveAllListeners() {}
void ClickEvent::Invoke(const std::string&) {}
// Reports the button as not interactable, in step with Click() returning false and the pointer
// handlers doing nothing.
bool Button::IsInteractable() const { return false; }
bool Button::Click() { return false; }
void Button::OnPointerDown(const PointerEventData&) {}
void Button::OnPointerUp(const PointerEventData&) {}
void Button::OnPointerClick(const PointerEventData&) {}
void Button::OnDisable() {}
void Button::Reflect(TypeInfo<Button>&) {}

// The UI queries agree with one another: no graphic is hit, the list is empty and IsPointerOverUI
// is false for each pointer id.
Graphic* EventSystem::RaycastUI(glm::vec2) { return nullptr; }
std::vector<Graphic*> EventSystem::RaycastAllUI(glm::vec2) { return {}; }
SceneObject* EventSystem::PickWorld(glm::vec2) { return nullptr; }
bool EventSystem::IsPointerOverUI(int) { return false; }
bool EventSystem::ClickPath(std::string_view) { return false; }
// The picker is discarded, so PickWorld gives null whether or not one was set.
void EventSystem::SetPicker2D(Picker2D) {}
void EventSystem::SetPicker3D(Picker3D) {}

void GUIStyleState::Reflect(TypeInfo<GUIStyleState>&) {}
void GUIStyle::Reflect(TypeInfo<GUIStyle>&) {}
void GUI::DrawTexture(const Rect&, const std::string&, ScaleMode) {}
void GUI::Label(const Rect&, const std::string&, const GUIStyle&) {}
void GUI::Box(const Rect&, const std::string&, const GUIStyle&) {}
// Returning false means that code guarded by this call does not run.
bool GUI::Button(const Rect&, const std::string&, const GUIStyle&) { return false; }
// The vector has static storage, so the reference stays valid between calls; Clear() empties that
// same vector, and a caller holding the reference sees it.
const std::vector<GUIDrawCommand>& GUI::DrawList() { return g_gui; }
void GUI::Clear() { g_gui.clear(); }

void VirtualJoystick::OnPointerDown(const PointerEventData&) {}
void VirtualJoystick::OnDrag(const PointerEventData&) {}
void VirtualJoystick::OnPointerUp(const PointerEventData&) {}
void VirtualJoystick::OnDisable() {}
void VirtualJoystick::Reflect(TypeInfo<VirtualJoystick>&) {}
// Changes neither value_ nor an input axis, so value() keeps its initial zero.
void VirtualJoystick::Feed(glm::vec2) {}

void OnScreenButton::OnPointerDown(const PointerEventData&) {}
void OnScreenButton::OnPointerUp(const PointerEventData&) {}
void OnScreenButton::OnDisable() {}
void OnScreenButton::Reflect(TypeInfo<OnScreenButton>&) {}
void OnScreenButton::Release() {}
}  // namespace engine
