// Temporary bodies so the published headers link; replaced as the module fills in.
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Shape.h"
#include "platform/core/SceneObject.h"

namespace engine {
namespace {
// One counter feeds the constructors of both Collider and Collider2D, so 3D and 2D volumes draw
// from a single sequence and no two share a serial. It is a plain integer, so colliders have to be
// constructed on one thread.
std::uint64_t g_serial = 0;
}
// Taking the absolute offset from the centre folds both sides of each axis into one test. The
// faces count as inside: with centre 5 and extent 2 on x, a point at 3 gives 2 and passes, while
// 2.9 gives 2.1 and fails. A negative extent contains nothing.
bool Bounds::Contains(const glm::vec3& p) const {
    glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}
// Two boxes overlap when, on every axis, their centres are no further apart than the sum of their
// extents. Touching counts: centres 0 and 3 with extents 1 and 2 give 3 <= 3. One separated axis
// is enough to return false.
bool Bounds::Intersects(const Bounds& o) const {
    glm::vec3 d = glm::abs(o.center - center), e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}
// The increment comes before the read, so the first serial is 1 and a larger serial means a later
// construction.
Collider::Collider() : serial_(++g_serial) {}
// Looked up afresh on each call and not cached, so a collider moved under another parent reports
// its new body. The result is null without an owning object or without a body on it or above it.
Rigidbody* Collider::attachedRigidbody() const { return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr; }
Bounds Collider::bounds() const { return {}; }
glm::vec3 Collider::ClosestPoint(const glm::vec3& p) const { return p; }
// The hit is left unwritten when this returns false, so callers must test the result before
// reading it.
bool Collider::Raycast(const Ray&, RaycastHit&, float) const { return false; }
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void Collider::OnDestroy() {}
// Derived colliders reach this field through base<Collider>(), so a field added here shows up in
// each of them.
void Collider::Reflect(TypeInfo<Collider>& t) { t.field("isTrigger", &Collider::isTrigger); }
bool SphereCollider::BuildShape(physics::Shape&) const { return false; }
void SphereCollider::Reflect(TypeInfo<SphereCollider>& t) { t.base<Collider>().field("center", &SphereCollider::center).field("radius", &SphereCollider::radius); }
bool BoxCollider::BuildShape(physics::Shape&) const { return false; }
void BoxCollider::Reflect(TypeInfo<BoxCollider>& t) { t.base<Collider>().field("center", &BoxCollider::center).field("size", &BoxCollider::size); }
bool CapsuleCollider::BuildShape(physics::Shape&) const { return false; }
void CapsuleCollider::Reflect(TypeInfo<CapsuleCollider>& t) { t.base<Collider>().field("center", &CapsuleCollider::center).field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height).field("direction", &CapsuleCollider::direction); }
void TerrainSource::Reflect(TypeInfo<TerrainSource>& t) { t.field("size", &TerrainSource::size).field("resolution", &TerrainSource::resolution); }
// The nested type gets its body ahead of the constructor and destructor below, so both are defined
// where it is complete.
struct TerrainCollider::Field {};
TerrainCollider::TerrainCollider() = default;
TerrainCollider::~TerrainCollider() = default;
// Height 0 at all coordinates describes a level surface, which agrees with the straight-up unit
// normal returned by SampleNormal.
float TerrainCollider::SampleHeight(float, float) const { return 0.f; }
glm::vec3 TerrainCollider::SampleNormal(float, float) const { return {0, 1, 0}; }
bool TerrainCollider::SetHeights(int, const std::vector<float>&) { return false; }
bool TerrainCollider::Rebuild() { return false; }
int TerrainCollider::resolution() const { return 0; }
// The function returns a reference, so the vector needs static storage; a local one would dangle.
// All terrain colliders share this one empty vector, whose size matches the resolution of 0.
const std::vector<float>& TerrainCollider::heights() const { static std::vector<float> v; return v; }
TerrainCollider* TerrainCollider::activeTerrain() { return nullptr; }
void TerrainCollider::Awake() {}
void TerrainCollider::OnEnable() {}
void TerrainCollider::OnDisable() {}
void TerrainCollider::Reflect(TypeInfo<TerrainCollider>& t) { t.base<Collider>().field("terrain", &TerrainCollider::terrain); }
bool TerrainCollider::BuildShape(physics::Shape&) const { return false; }
std::string ValidateTerrainSource(const TerrainSource&) { return {}; }
// Loading and saving both walk the field table that TerrainSource::Reflect fills, so a field
// registered there is covered in both directions without a change here. Load writes into the
// caller's object in place.
void Codec<TerrainSource>::Load(const nlohmann::json& j, TerrainSource& v, LoadContext& ctx) { LoadRecordFields(TypeOf<TerrainSource>(), &v, j, ctx); }
nlohmann::json Codec<TerrainSource>::Save(const TerrainSource& v) { return SaveRecordFields(TypeOf<TerrainSource>(), &v); }
// A contact without an object yields null here instead of a null dereference, so callers must
// check before using the transform.
Transform* Collision::transform() const { return gameObject ? gameObject->transform() : nullptr; }
Transform* ControllerColliderHit::transform() const { return gameObject ? gameObject->transform() : nullptr; }
CollisionFlags CharacterController::Move(const glm::vec3&) { return CollisionFlags::None; }
bool CharacterController::SimpleMove(const glm::vec3&) { return false; }
void CharacterController::OnDisable() {}
void CharacterController::Reflect(TypeInfo<CharacterController>& t) { t.base<Collider>().field("height", &CharacterController::height); }
bool CharacterController::BuildShape(physics::Shape&) const { return false; }
void Rigidbody::AddForce(const glm::vec3&, ForceMode) {}
void Rigidbody::MovePosition(const glm::vec3&) {}
void Rigidbody::OnEnable() {}
void Rigidbody::OnDisable() {}
void Rigidbody::Reflect(TypeInfo<Rigidbody>& t) { t.field("useGravity", &Rigidbody::useGravity).field("isKinematic", &Rigidbody::isKinematic); }
// This accessor and the two after it derive from collider, so a hit without one answers null to
// each. The rigidbody can be null even when the collider is set, because static geometry has no
// body above it.
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
SceneObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
glm::vec3 Physics::gravity() { return {0, -9.81f, 0}; }
void Physics::SetGravity(const glm::vec3&) {}
std::optional<RaycastHit> Physics::Raycast(const Ray&, float, int, QueryTriggerInteraction) { return std::nullopt; }
bool Physics::Raycast(const glm::vec3&, const glm::vec3&, RaycastHit&, float, int, QueryTriggerInteraction) { return false; }
bool Physics::Raycast(const glm::vec3&, const glm::vec3&, float, int, QueryTriggerInteraction) { return false; }
std::vector<RaycastHit> Physics::RaycastAll(const Ray&, float, int, QueryTriggerInteraction) { return {}; }
bool Physics::Linecast(const glm::vec3&, const glm::vec3&, RaycastHit&, int, QueryTriggerInteraction) { return false; }
bool Physics::Linecast(const glm::vec3&, const glm::vec3&, int, QueryTriggerInteraction) { return false; }
bool Physics::SphereCast(const glm::vec3&, float, const glm::vec3&, RaycastHit&, float, int, QueryTriggerInteraction) { return false; }
std::vector<Collider*> Physics::OverlapSphere(const glm::vec3&, float, int, QueryTriggerInteraction) { return {}; }
// Clearing first means a vector reused between queries carries no results over from an earlier
// call, and the returned count agrees with its size.
int Physics::OverlapSphere(const glm::vec3&, float, std::vector<Collider*>& out, int, QueryTriggerInteraction) { out.clear(); return 0; }
bool Physics::CheckSphere(const glm::vec3&, float, int, QueryTriggerInteraction) { return false; }
void Physics::IgnoreCollision(Collider*, Collider*, bool) {}
bool Physics::GetIgnoreCollision(const Collider*, const Collider*) { return false; }
void Physics::SyncTransforms() {}
void Physics::Simulate(float) {}
// 2D
Collider2D::Collider2D() : serial_(++g_serial) {}
// The search is for Rigidbody2D alone, so a 3D Rigidbody on the same object or a parent is not
// found.
Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject() ? gameObject()->GetComponentInParent<Rigidbody2D>() : nullptr; }
bool Collider2D::OverlapPoint(const glm::vec2&) const { return false; }
void Collider2D::OnEnable() {}
void Collider2D::OnDisable() {}
void Collider2D::OnDestroy() {}
// Box and circle volumes pull in both of these through base<Collider2D>() and add just their own
// dimensions.
void Collider2D::Reflect(TypeInfo<Collider2D>& t) { t.field("offset", &Collider2D::offset).field("isTrigger", &Collider2D::isTrigger); }
void BoxCollider2D::Reflect(TypeInfo<BoxCollider2D>& t) { t.base<Collider2D>().field("size", &BoxCollider2D::size); }
void CircleCollider2D::Reflect(TypeInfo<CircleCollider2D>& t) { t.base<Collider2D>().field("radius", &CircleCollider2D::radius); }
void Rigidbody2D::MovePosition(const glm::vec2&) {}
void Rigidbody2D::OnEnable() {}
void Rigidbody2D::OnDisable() {}
void Rigidbody2D::Reflect(TypeInfo<Rigidbody2D>& t) { t.field("bodyType", &Rigidbody2D::bodyType); }
Transform* Collision2D::transform() const { return gameObject ? gameObject->transform() : nullptr; }
glm::vec2 Physics2D::gravity() { return {0, -9.81f}; }
void Physics2D::SetGravity(const glm::vec2&) {}
// Null means that no volume was picked, so callers must check before dereferencing.
Collider2D* Physics2D::OverlapPoint(const glm::vec2&, int) { return nullptr; }
std::vector<Collider2D*> Physics2D::OverlapPointAll(const glm::vec2&, int) { return {}; }
std::vector<Collider2D*> Physics2D::OverlapCircleAll(const glm::vec2&, float, int) { return {}; }
void Physics2D::SetDrawOrderSource(DrawOrderSource) {}
void Physics2D::IgnoreCollision(Collider2D*, Collider2D*, bool) {}

// The concrete component types are registered here, while the bases Collider and Collider2D are
// left out; Collider2D has a protected constructor and cannot be created on its own. TerrainSource
// is absent too, since it is read and written as a record through its Codec.
ENGINE_COMPONENT(SphereCollider);
ENGINE_COMPONENT(BoxCollider);
ENGINE_COMPONENT(CapsuleCollider);
ENGINE_COMPONENT(TerrainCollider);
ENGINE_COMPONENT(CharacterController);
ENGINE_COMPONENT(Rigidbody);
ENGINE_COMPONENT(BoxCollider2D);
ENGINE_COMPONENT(CircleCollider2D);
ENGINE_COMPONENT(Rigidbody2D);
}  // namespace engine
