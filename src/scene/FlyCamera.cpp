/*
 * Flies a camera on unscaled time. Each Update reads the current angles, turns them by mouse or
 * stick, moves along the new heading and finally confines the position to the active terrain, if
 * there is one.
 */
#include "scene/FlyCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"

namespace game {

using engine::DeviceInput;
using engine::Input;
using engine::KeyCode;
using engine::TerrainCollider;
using engine::Time;
using engine::Transform;
using engine::TypeInfo;

void FlyCamera::Reflect(TypeInfo<FlyCamera>& t) {
    t.field("moveSpeed", &FlyCamera::moveSpeed)
        .field("lookSpeed", &FlyCamera::lookSpeed)
        .field("climbSpeed", &FlyCamera::climbSpeed)
        .field("minHeight", &FlyCamera::minHeight);
}

ENGINE_COMPONENT(FlyCamera);

void FlyCamera::Update() {
    // Real time, so the view can still be moved while the game is paused.
    const float dt = Time::unscaledDeltaTime;
    Transform* t = transform();
    glm::vec3 e = t->eulerAngles();
    // Brings the pitch into -180..180 so the clamp below works: 350 becomes -10, where clamping
    // 350 itself would give 80.
    float pitch = std::remainder(e.x, 360.f), yaw = e.y;
    if (Input::GetButton("Fire2")) {
        // Mouse axes already give the movement of this frame, so no dt here; the stick gives a
        // rate and needs it.
        yaw += Input::GetAxisRaw("Mouse X") * lookSpeed * 0.1f;
        pitch -= Input::GetAxisRaw("Mouse Y") * lookSpeed * 0.1f;
    } else {
        // The stick reads through the look axes too; without the button only it turns the view.
        DeviceInput& pad = Input::Device();
        yaw += pad.PadAxis("Pad rightx") * lookSpeed * dt;
        pitch += pad.PadAxis("Pad righty") * lookSpeed * dt;
    }
    pitch = std::clamp(pitch, -80.f, 80.f);
    t->SetEulerAngles({pitch, yaw, 0.f});

    const float run = Input::GetKey(KeyCode::LeftShift) ? 2.5f : 1.f;
    // The heading ignores pitch, so looking down does not sink the camera. At yaw 0 forward is +z
    // and right is +x.
    const glm::vec3 fwd(std::sin(glm::radians(yaw)), 0.f, std::cos(glm::radians(yaw)));
    const glm::vec3 right(fwd.z, 0.f, -fwd.x);
    glm::vec3 p = t->position();
    p += (fwd * Input::GetAxis("Vertical") + right * Input::GetAxis("Horizontal")) * moveSpeed * run * dt;
    p.y += Input::GetAxisRaw("Mouse ScrollWheel") * climbSpeed;
    if (const TerrainCollider* ground = TerrainCollider::activeTerrain();
        ground && ground->resolution() >= 2) {
        const glm::vec3 base = ground->transform()->position(), size = ground->terrain.size;
        // Clamp x and z first, so the height is sampled inside the terrain. Over ground 12 m above
        // the base, a minHeight of 1.5 keeps the camera at least 13.5 m above it.
        p.x = std::clamp(p.x, base.x, base.x + size.x);
        p.z = std::clamp(p.z, base.z, base.z + size.z);
        p.y = std::max(p.y, base.y + ground->SampleHeight(p.x, p.z) + minHeight);
    }
    t->SetPosition(p);
}

}  // namespace game
