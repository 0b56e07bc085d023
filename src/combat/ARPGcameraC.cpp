/*
 * Each LateUpdate turns the look, steering and zoom axes into x, y and distance, then derives two
 * separate rotations: the camera's own, whose yaw trails the target, and aim, built from x and y,
 * which AttackTriggerC copies onto its attack point. The camera's spot starts behind the look
 * point and is corrected in a fixed order: wall, KeepInView, water surface. FadeFoliage comes last
 * because it needs the final spot. KeepInView and FadeFoliage both refill near_, so its contents
 * do not outlive either call.
 */
#include "combat/ARPGcameraC.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Rock.h"
#include "platform/render/Tree.h"
#include "platform/render/WaterSurface.h"

namespace game {

namespace {
constexpr float kAboveWater = 0.4f;
// Look axes and steering are per frame, not per second: full steering turns 3 degrees a frame.
constexpr float kMouseXStep = 0.04f;
constexpr float kSteerStep = 0.1f;
constexpr float kMouseYStep = 0.02f;

// The fmod comes first so that a single correction is enough for any finite angle: 350 gives -10,
// 540 gives 180 and -190 gives 170.
float Signed(float degrees) {
    degrees = std::fmod(degrees, 360.f);
    if (degrees > 180.f) degrees -= 360.f;
    if (degrees < -180.f) degrees += 360.f;
    return degrees;
}

// Turns the short way round: from 350 to 10 the difference of -340 becomes 20, so halfway is 360
// and not 180. The result may lie outside 0..360. Clamping t keeps a long frame from overshooting.
float LerpAngle(float from, float to, float t) {
    return from + Signed(to - from) * std::clamp(t, 0.f, 1.f);
}
}  // namespace

void ARPGcameraC::Reflect(engine::TypeInfo<ARPGcameraC>& t) {
    using C = ARPGcameraC;
    t.field("target", &C::target)
        .field("targetBody", &C::targetBody)
        .field("targetHeight", &C::targetHeight)
        .field("distance", &C::distance)
        .field("maxDistance", &C::maxDistance)
        .field("minDistance", &C::minDistance)
        .field("xSpeed", &C::xSpeed)
        .field("ySpeed", &C::ySpeed)
        .field("yMinLimit", &C::yMinLimit)
        .field("yMaxLimit", &C::yMaxLimit)
        .field("zoomRate", &C::zoomRate)
        .field("rotationDampening", &C::rotationDampening)
        .field("TurnSpeed", &C::TurnSpeed)
        .field("heightDamping", &C::heightDamping)
        .field("x", &C::x)
        .field("y", &C::y)
        .field("lookAngle", &C::lookAngle)
        .field("aim", &C::aim)
        .field("aimAngle", &C::aimAngle)
        .field("lockOn", &C::lockOn);
}

float ARPGcameraC::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    // The inner max keeps the clamp defined when the limits are swapped; the result is then min.
    return std::clamp(angle, min, std::max(min, max));
}

void ARPGcameraC::TakeAnglesFrom(const engine::Transform& t) {
    const glm::vec3 e = t.eulerAngles();
    x = e.y;
    // A nose-down pitch reads as 350; as an aim it is -10.
    y = Signed(e.x);
    anglesFrom_ = t.GetInstanceID();
}

// Pitch is taken over only here; a later change of target in LateUpdate renews x and leaves y
// alone.
void ARPGcameraC::Start() {
    if (!target.get())
        if (auto* player = engine::FindWithTag("Player")) target = player->transform();
    if (auto* t = target.get()) TakeAnglesFrom(*t);
}

void ARPGcameraC::LateUpdate() {
    engine::Transform* tgt = target.get();
    // At a time scale of zero nothing below runs, so look input does not pile up in x and y during
    // a pause.
    if (!tgt || engine::Time::timeScale == 0.f) return;
    engine::Transform* body = targetBody.get() ? targetBody.get() : tgt;
    // A new target (placement, aim mode) would otherwise be swung round to the old heading
    // the moment the player touches the stick.
    if (tgt->GetInstanceID() != anglesFrom_) {
        // The yaw comes from the body, since that is the transform x is written back to; target
        // may be a separate zoom point.
        x = body->eulerAngles().y;
        anglesFrom_ = tgt->GetInstanceID();
    }
    engine::Transform* cam = transform();

    const float mouseX = engine::Input::GetAxis("Mouse X");
    const float steer = engine::Input::GetAxis("Horizontal");
    const float forward = engine::Input::GetAxis("Vertical");
    x += mouseX * xSpeed * kMouseXStep;
    x += steer * TurnSpeed * kSteerStep;
    y -= engine::Input::GetAxis("Mouse Y") * ySpeed * kMouseYStep;
    // fmod keeps the sign, so x stays between -360 and 360 however long the player turns one way.
    x = std::fmod(x, 360.f);

    // The zoom step is proportional to the distance: a scroll of 0.1 in a 0.02 s frame at zoomRate
    // 80 changes it by 16 percent, which is 0.64 at a distance of 4.
    distance -=
        engine::Input::GetAxis("Mouse ScrollWheel") * engine::Time::deltaTime * zoomRate * std::abs(distance);
    distance = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));

    y = ClampAngle(y, yMinLimit, yMaxLimit);

    // Each frame closes a share of the remaining angle, 6 percent at a dampening of 3 and a 0.02 s
    // frame. The camera follows the target's heading rather than x, so it swings round after the
    // body has turned.
    const float yaw =
        LerpAngle(cam->eulerAngles().y, tgt->eulerAngles().y, rotationDampening * engine::Time::deltaTime);
    const glm::quat rotation = engine::EulerToQuat({lookAngle, yaw, 0.f});
    cam->SetRotation(rotation);

    // Uses x and not the trailing yaw, so the aim answers input at once. With y at 0 and aimAngle
    // at 8 the pitch is -8.
    aim = engine::EulerToQuat({y - aimAngle, x, 0.f});

    // Vertical look and zoom do not turn the body. Its own pitch and roll are kept; only the yaw
    // is replaced.
    if (mouseX != 0.f || steer != 0.f || forward != 0.f || lockOn) {
        const glm::vec3 e = body->eulerAngles();
        body->SetEulerAngles({e.x, x, e.z});
    }

    const glm::vec3 lookPoint = tgt->position() + glm::vec3(0.f, targetHeight, 0.f);
    const glm::vec3 back = rotation * glm::vec3(0.f, 0.f, 1.f);
    glm::vec3 position = lookPoint - back * distance;
    engine::RaycastHit wall;
    // A wall hit 3 units from the look point puts the camera at 2.72. Hits on objects with other
    // tags are left to KeepInView.
    if (engine::Physics::Linecast(lookPoint, position, wall) && wall.gameObject() &&
        wall.gameObject()->CompareTag("Wall")) {
        hit = wall;
        position = lookPoint - back * (glm::distance(lookPoint, wall.point) - kWallMargin);
    }
    // Works on the spot already shortened by the wall, and can only bring it closer to the look
    // point.
    position = KeepInView(lookPoint, position);
    // Over water the camera stays above the surface, also when a swimmer looks upwards.
    if (const std::optional<float> surface = engine::WaterSurface::SurfaceAt(position.x, position.z))
        position.y = std::max(position.y, *surface + kAboveWater);
    cam->SetPosition(position);
    FadeFoliage(lookPoint, position);
}

glm::vec3 ARPGcameraC::KeepInView(glm::vec3 lookPoint, glm::vec3 position) {
    const glm::vec3 line = position - lookPoint;
    const float length = glm::length(line);
    // Too short a line has no usable direction, and dividing by its length could give NaN.
    if (length < 1e-3f) return position;
    const glm::vec3 dir = line / length;
    // The ground, a trunk or a rock between the animal and the camera: the camera comes in
    // front of it (other things in the way, characters above all, do not move it).
    for (const engine::RaycastHit& h : engine::Physics::RaycastAll({lookPoint, dir}, length)) {
        const engine::SceneObject* o = h.gameObject();
        if (!o || !(o->GetComponent<engine::TerrainCollider>() || o->GetComponent<engine::Tree>() ||
                    o->GetComponent<engine::Rock>()))
            continue;
        // The first matching hit in the returned order decides. The max stops the camera at the
        // look point: a hit at 0.2 would otherwise place it 0.08 behind.
        position = lookPoint + dir * std::max(0.f, h.distance - kWallMargin);
        break;
    }
    // Inside a tree's crown it would see only leaves: it moves towards the animal until it
    // is out of every crown around it.
    engine::Physics::OverlapSphere(position, kCrownReach, near_);
    trees_.clear();
    for (engine::Collider* c : near_)
        if (const auto* t = c->gameObject()->GetComponent<engine::Tree>()) trees_.push_back(t);
    // A crown is treated as an upright cylinder. A tree 10 high at scale 1 has its crown between
    // 3.5 and 10; the vertical scale is applied to the radius too.
    const auto inCrown = [&](glm::vec3 p) {
        for (const engine::Tree* t : trees_) {
            const glm::vec3 base = t->transform()->position();
            const float scale = t->transform()->lossyScale().y;
            const float bottom = base.y + t->height * scale * kCrownFrom, top = base.y + t->height * scale;
            const float r = t->crownRadius * scale;
            if (p.y > bottom && p.y < top && glm::length(glm::vec2(p.x - base.x, p.z - base.z)) < r)
                return true;
        }
        return false;
    };
    // Ends even when the animal itself stands in a crown, because it stops within kCrownStep of
    // the look point. The tree list is the one gathered around the starting spot.
    while (!trees_.empty() && inCrown(position) && glm::distance(position, lookPoint) > kCrownStep)
        position -= dir * kCrownStep;
    return position;
}

void ARPGcameraC::FadeFoliage(glm::vec3 lookPoint, glm::vec3 position) {
    // Unscaled time keeps the fade at the same pace in slow motion: from 1 down to 0.3 takes about
    // 0.23 s.
    const float step = kFadeRate * engine::Time::unscaledDeltaTime;
    const glm::vec3 line = lookPoint - position;
    const float length = glm::length(line);
    // The sphere encloses the whole line, and the extra reach finds trees standing beside it whose
    // crowns lean into it.
    engine::Physics::OverlapSphere((position + lookPoint) * 0.5f, length * 0.5f + kCrownReach, near_);
    std::vector<engine::Tree*>& inTheWay = inTheWay_;
    inTheWay.clear();
    for (engine::Collider* c : near_) {
        auto* t = c->gameObject()->GetComponent<engine::Tree>();
        if (!t || std::find(inTheWay.begin(), inTheWay.end(), t) != inTheWay.end()) continue;
        const glm::vec3 base = t->transform()->position();
        const float scale = t->transform()->lossyScale().y;
        const float bottom = base.y + t->height * scale * kCrownFrom, top = base.y + t->height * scale;
        const float r = t->crownRadius * scale;
        // Points along the line every half metre, the animal's end included.
        const int n = std::max(1, static_cast<int>(length / 0.5f));
        // A line of 4 gives n = 8 and nine samples. n is at least 1, so the division holds for a
        // very short line.
        for (int k = 0; k <= n; ++k) {
            const glm::vec3 p = position + line * (static_cast<float>(k) / static_cast<float>(n));
            if (p.y > bottom && p.y < top && glm::length(glm::vec2(p.x - base.x, p.z - base.z)) < r) {
                inTheWay.push_back(t);
                break;
            }
        }
    }
    for (engine::Tree* t : inTheWay) {
        // A tree enters the list while still opaque and leaves it once opaque again, so a
        // half-faded one is not added twice.
        if (t->fade >= 1.f) fading_.emplace_back(t);
        t->fade = std::max(kFaded, t->fade - step);
    }
    // Destroyed trees are dropped before their fade is touched; those still in the way stay
    // listed, and the others regain opacity until they reach 1.
    std::erase_if(fading_, [&](const engine::Ref<engine::Tree>& ref) {
        engine::Tree* t = ref.get();
        if (!t) return true;
        if (std::find(inTheWay.begin(), inTheWay.end(), t) != inTheWay.end()) return false;
        t->fade = std::min(1.f, t->fade + step);
        return t->fade >= 1.f;
    });
}

ENGINE_COMPONENT(ARPGcameraC);

}  // namespace game
