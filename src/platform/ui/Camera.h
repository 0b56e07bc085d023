#pragma once
// A perspective (or orthographic) camera looking along its object's +Z, with +Y up
// and +X to the right of the picture.
//
// Screen points are pixels with a bottom-left origin (Screen::width x height);
// viewport points run 0..1 across the camera's `rect`. A point's z in
// WorldToScreenPoint / WorldToViewportPoint is its depth in world units in front
// of the camera (negative behind it).
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/physics/Physics.h"  // Ray
#include "platform/ui/Rect.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
  public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;              // cameras draw in increasing depth
    Rect rect{0.f, 0.f, 1.f, 1.f};  // viewport on the screen, 0..1
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view height, world units
    int cullingMask = -1;          // layers drawn

    // The enabled camera on an active object tagged "MainCamera" (the first one enabled
    // when several are), or nullptr.
    [[nodiscard]] static Camera* main();
    // Enabled cameras on active objects, in increasing depth (enable order for equal depth).
    [[nodiscard]] static std::vector<Camera*> allCameras();

    [[nodiscard]] Rect pixelRect() const;
    [[nodiscard]] float aspect() const;

    [[nodiscard]] Ray ScreenPointToRay(glm::vec3 screenPoint) const;  // z ignored
    [[nodiscard]] Ray ViewportPointToRay(glm::vec3 viewportPoint) const;
    [[nodiscard]] glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    [[nodiscard]] glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    // z is the depth in front of the camera.
    [[nodiscard]] glm::vec3 ScreenToWorldPoint(glm::vec3 screenPoint) const;
    [[nodiscard]] glm::vec3 ViewportToWorldPoint(glm::vec3 viewportPoint) const;
    [[nodiscard]] glm::vec3 ScreenToViewportPoint(glm::vec3 screenPoint) const;
    [[nodiscard]] glm::vec3 ViewportToScreenPoint(glm::vec3 viewportPoint) const;

    // For the renderer: world -> camera space (+Z forward, left-handed) and camera space ->
    // OpenGL clip space.
    [[nodiscard]] glm::mat4 worldToCameraMatrix() const;
    [[nodiscard]] glm::mat4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<Camera>& t);
};

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::array<const char*, 4> names{"Skybox", "SolidColor", "Depth", "Nothing"};
};

}  // namespace engine
