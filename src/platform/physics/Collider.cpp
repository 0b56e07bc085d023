/*
 * Ties colliders to the physics world and builds the sphere, box and capsule shapes. Enabling a
 * collider registers it, disabling unregisters it, and destruction makes the world forget it. The
 * shape classes turn transform and settings into a world-space shape in BuildShape, and
 * ShapeSettings lists the settings used. The queries (bounds, ClosestPoint, Raycast) don't build
 * anything: they read the shape held in the world's proxy, so a later change of transform or size
 * shows only once that proxy is updated.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/World.h"

namespace engine {

namespace physics {
std::uint64_t& ColliderSerial() {
    static std::uint64_t serial = 0;
    return serial;
}
}  // namespace physics

bool Bounds::Contains(const glm::vec3& p) const {
    glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Boxes that just touch count as intersecting: with centres 3 apart on x and half sizes 1 and 2,
// the test is 3 <= 3.
bool Bounds::Intersects(const Bounds& o) const {
    glm::vec3 d = glm::abs(o.center - center), e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

// The increment comes first, so serials start at 1 and grow with each collider constructed.
Collider::Collider() : serial_(++physics::ColliderSerial()) {}

Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::SettingsChanged() {
    physics::World::Get().SettingsChanged(this);
}

Bounds Collider::bounds() const {
    const physics::Proxy* p = physics::World::Get().ProxyOf(this);
    if (!p || !p->hasShape) return {};
    return {(p->shape.lo + p->shape.hi) * 0.5f, (p->shape.hi - p->shape.lo) * 0.5f};
}

namespace {
bool CurrentShape(const Collider& c, physics::Shape& s) {
    const physics::Proxy* p = physics::World::Get().ProxyOf(&c);
    if (!p || !p->hasShape) return false;
    s = p->shape;
    return true;
}
}  // namespace

glm::vec3 Collider::ClosestPoint(const glm::vec3& p) const {
    physics::Shape s;
    // Without a shape in the world the answer is `p` itself, the same as for a point inside the
    // collider.
    if (!CurrentShape(*this, s)) return p;
    return physics::ClosestPoint(s, p);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    physics::Shape s;
    float len = glm::length(ray.direction);
    // Written as a negated comparison so that a NaN length is rejected along with a zero one.
    if (!CurrentShape(*this, s) || !(len > 1e-12f)) return false;
    // RayShape needs a unit direction; this also keeps maxDistance and hit.distance in world units
    // however long ray.direction is.
    glm::vec3 d = ray.direction / len;
    float t;
    glm::vec3 n;
    if (!physics::RayShape(s, ray.origin, d, maxDistance, t, n)) return false;
    hit.collider = const_cast<Collider*>(this);
    hit.distance = t;
    hit.point = ray.origin + d * t;
    hit.normal = n;
    return true;
}

void Collider::OnEnable() {
    physics::World::Get().Register(this);
}
// An override has to call this one, as CharacterController::OnDisable does, or the collider stays
// registered.
void Collider::OnDisable() {
    physics::World::Get().Unregister(this);
}
void Collider::OnDestroy() {
    physics::World::Get().Forget(this);
}

// Normally OnDestroy has already let go; this covers a collider freed without one.
Collider::~Collider() {
    // The derived part is already destroyed here, so BuildShape and the other overrides can no
    // longer be reached through this object.
    if (proxy_ >= 0) physics::World::Get().Forget(this, true);
}

void Collider::Reflect(TypeInfo<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger);
}

Transform* Collision::transform() const {
    return gameObject ? gameObject->transform() : nullptr;
}

// --- shapes ----------------------------------------------------------------------------------

namespace {
float MaxAbs(const glm::vec3& v) {
    return std::max(std::abs(v.x), std::max(std::abs(v.y), std::abs(v.z)));
}
}  // namespace

// Kinds that don't override this, such as CharacterController, report no settings, and the buffer
// is left unwritten.
int Collider::ShapeSettings(float*) const {
    return 0;
}

bool SphereCollider::BuildShape(physics::Shape& out) const {
    Transform* t = transform();
    out.type = physics::ShapeType::Sphere;
    // Most spheres sit at their object's origin: no need to turn the offset.
    out.a = out.b = center == glm::vec3(0.f) ? t->position() : t->TransformPoint(center);
    // A sphere stays round under uneven scale: radius 0.5 with scale (1, -3, 2) gives 1.5.
    out.radius = std::abs(radius) * MaxAbs(t->lossyScale());
    return true;
}

// Any further field that BuildShape comes to read belongs here too, or the world could take a
// changed shape for an unchanged one.
int SphereCollider::ShapeSettings(float* out) const {
    out[0] = center.x;
    out[1] = center.y;
    out[2] = center.z;
    out[3] = radius;
    return 4;
}

void SphereCollider::Reflect(TypeInfo<SphereCollider>& t) {
    t.base<Collider>().field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

bool BoxCollider::BuildShape(physics::Shape& out) const {
    Transform* t = transform();
    out.type = physics::ShapeType::Box;
    out.center = t->TransformPoint(center);
    // mat3_cast yields a pure rotation only for a unit quaternion, hence the normalize.
    out.axes = glm::mat3_cast(glm::normalize(t->rotation()));
    out.half = glm::abs(size * t->lossyScale()) * 0.5f;
    return true;
}

int BoxCollider::ShapeSettings(float* out) const {
    out[0] = center.x;
    out[1] = center.y;
    out[2] = center.z;
    out[3] = size.x;
    out[4] = size.y;
    out[5] = size.z;
    return 6;
}

void BoxCollider::Reflect(TypeInfo<BoxCollider>& t) {
    t.base<Collider>().field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

bool CapsuleCollider::BuildShape(physics::Shape& out) const {
    Transform* t = transform();
    // The axis indexes vectors below, so an out-of-range direction is clamped: 5 acts as Z.
    int axis = std::clamp(direction, 0, 2);
    glm::vec3 s = glm::abs(t->lossyScale());
    float across = 0.f;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, s[i]);
    float r = std::abs(radius) * across;
    // `half` runs from the centre to the middle of an end cap. With direction 1, radius 0.5,
    // height 2 and scale (2, 1, 3), r is 1.5 and 1 - 1.5 is negative, so it becomes 0 and the
    // capsule is a sphere.
    float half = std::max(0.f, std::abs(height) * s[axis] * 0.5f - r);
    glm::vec3 local(0.f);
    local[axis] = 1.f;
    // Only rotated, not scaled, because `half` already includes the scale.
    glm::vec3 dir = glm::normalize(t->rotation()) * local;
    glm::vec3 c = t->TransformPoint(center);
    out.type = physics::ShapeType::Capsule;
    out.a = c - dir * half;
    out.b = c + dir * half;
    out.radius = r;
    return true;
}

int CapsuleCollider::ShapeSettings(float* out) const {
    out[0] = center.x;
    out[1] = center.y;
    out[2] = center.z;
    out[3] = radius;
    out[4] = height;
    out[5] = static_cast<float>(direction);
    return 6;
}

void CapsuleCollider::Reflect(TypeInfo<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

ENGINE_COMPONENT(SphereCollider);
ENGINE_COMPONENT(BoxCollider);
ENGINE_COMPONENT(CapsuleCollider);

}  // namespace engine
