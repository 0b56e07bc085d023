/*
 * Maps points between world, viewport and screen space, builds picking rays, and supplies the
 * renderer's matrices. The screen functions are the viewport ones with pixelRect applied. Both
 * directions and the matrices read lens values through the clamping helpers at the top, which
 * keeps picking in step with the picture. Enabling and disabling maintain a shared list that main
 * and allCameras filter.
 */
#include "platform/ui/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/EnableOrder.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Screen.h"

namespace engine {
namespace {

// Out-of-range authored values would divide by zero or flip the picture; use the nearest sane one.
float Fov(const Camera& c) {
    // 0 degrees would make the tangent 0 and divide by it; at 180 the half angle reaches 90, where
    // the tangent has no finite value.
    return glm::radians(std::clamp(c.fieldOfView, 1e-3f, 179.f));
}
float Near(const Camera& c) {
    return std::max(c.nearClipPlane, 1e-4f);
}
float Far(const Camera& c) {
    // Keeps the far plane beyond the near one, so the projection's depth range is not empty: near
    // 0.3 with far 0.1 gives 0.3003.
    return std::max(c.farClipPlane, Near(c) * 1.001f);
}
float OrthoSize(const Camera& c) {
    return std::max(std::abs(c.orthographicSize), 1e-4f);
}

// A depth of exactly 0 has no projection; nudge it, keeping the side.
float SafeDepth(float z) {
    if (std::abs(z) >= 1e-6f) return z;
    return z < 0.f ? -1e-6f : 1e-6f;
}

// Removal waits for the end of the frame; a camera on its way out no longer counts.
bool Gone(const Component* c) {
    return c->destroyPending() || c->gameObject()->destroyPending();
}

}  // namespace

Camera* Camera::main() {
    for (Camera* c : EnableOrder<Camera>::Live())
        if (!Gone(c) && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : EnableOrder<Camera>::Live())
        if (!Gone(c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() {
    EnableOrder<Camera>::Add(this);
}
void Camera::OnDisable() {
    EnableOrder<Camera>::Remove(this);
}

Rect Camera::pixelRect() const {
    // The edges are clamped, not the width, so a rect hanging off the screen is cut: x -0.25 and
    // width 0.5 on an 800 pixel wide screen cover pixels 0 to 200. A negative width comes out as
    // 0.
    float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    float x1 = std::clamp(rect.x + rect.width, 0.f, 1.f), y1 = std::clamp(rect.y + rect.height, 0.f, 1.f);
    auto w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    return {x0 * w, y0 * h, std::max(0.f, x1 - x0) * w, std::max(0.f, y1 - y0) * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rect reports 1, since callers divide by this.
    return r.width > 0.f && r.height > 0.f ? r.width / r.height : 1.f;
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const Transform* t = transform();
    // For a unit rotation the conjugate is its inverse, so q is the point in camera space; the
    // object's scale plays no part.
    glm::vec3 q = glm::conjugate(t->rotation()) * (world - t->position());
    glm::vec2 ndc;
    if (orthographic) {
        float s = OrthoSize(*this);
        ndc = {q.x / (s * aspect()), q.y / s};
    } else {
        float tn = std::tan(Fov(*this) * 0.5f);
        // Only the divisor is nudged; the returned z is the true depth. Callers need its sign,
        // because a point behind the camera still gets a position, mirrored. At 60 degrees a point
        // 10 ahead and 5.77 up gives ndc.y 1, the top edge.
        float z = SafeDepth(q.z);
        ndc = {q.x / (z * tn * aspect()), q.y / (z * tn)};
    }
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, q.z};
}

glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::ScreenToViewportPoint(glm::vec3 s) const {
    Rect r = pixelRect();
    return {r.width > 0.f ? (s.x - r.x) / r.width : 0.f, r.height > 0.f ? (s.y - r.y) / r.height : 0.f, s.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 v) const {
    const Transform* t = transform();
    glm::vec2 ndc{v.x * 2.f - 1.f, v.y * 2.f - 1.f};
    glm::vec3 local;
    if (orthographic) {
        float s = OrthoSize(*this);
        local = {ndc.x * s * aspect(), ndc.y * s, v.z};
    } else {
        float tn = std::tan(Fov(*this) * 0.5f);
        // Offsets grow with depth, undoing the divide in WorldToViewportPoint; at z 0 every
        // viewport point maps to the camera's own position.
        local = {ndc.x * tn * aspect() * v.z, ndc.y * tn * v.z, v.z};
    }
    return t->position() + t->rotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

Ray Camera::ViewportPointToRay(glm::vec3 v) const {
    const Transform* t = transform();
    glm::quat rot = t->rotation();
    glm::vec2 ndc{v.x * 2.f - 1.f, v.y * 2.f - 1.f};
    float n = Near(*this);
    Ray ray;
    if (orthographic) {
        float s = OrthoSize(*this);
        ray.origin = t->position() + rot * glm::vec3(ndc.x * s * aspect(), ndc.y * s, n);
        ray.direction = glm::normalize(rot * glm::vec3(0.f, 0.f, 1.f));
    } else {
        float tn = std::tan(Fov(*this) * 0.5f);
        // With z left at 1, d * n lies at depth n exactly; normalising first would put off-centre
        // origins short of the near plane.
        glm::vec3 d{ndc.x * tn * aspect(), ndc.y * tn, 1.f};
        ray.origin = t->position() + rot * (d * n);  // on the near plane
        ray.direction = glm::normalize(rot * d);
    }
    return ray;
}

Ray Camera::ScreenPointToRay(glm::vec3 s) const {
    return ViewportPointToRay(ScreenToViewportPoint(s));
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    return glm::mat4_cast(glm::conjugate(t->rotation())) * glm::translate(glm::mat4(1.f), -t->position());
}

glm::mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        float s = OrthoSize(*this), a = aspect();
        // LH_NO means left-handed with depth -1 to 1, matching +Z forward and OpenGL clip space.
        // The size is half the height, so the half width is size times aspect.
        return glm::orthoLH_NO(-s * a, s * a, -s, s, Near(*this), Far(*this));
    }
    return glm::perspectiveLH_NO(Fov(*this), aspect(), Near(*this), Far(*this));
}

void Camera::Reflect(TypeInfo<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("cullingMask", &Camera::cullingMask);
}

ENGINE_COMPONENT(Camera);

}  // namespace engine
