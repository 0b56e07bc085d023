/*
 * Stores each transform's pose relative to its parent and works out world values by climbing the
 * parent chain on every read, with nothing cached. World setters convert into the parent's space
 * and end in the three local setters, which report the change through Moved. Transforms with
 * watched colliders at or below them then land on a shared list of ids, which TakeMoved empties.
 * For that test to be one comparison, watched_ holds a sum over the whole subtree, kept right by
 * AddWatched and by SetParent.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine {

// A product of quaternions acts from right to left, so Z turns first and Y last. QuatToEuler takes
// apart this same order; the two must change together.
glm::quat EulerToQuat(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

// fmod keeps the sign, so -90 stays -90 and becomes 270. Rounding noise just below zero would
// otherwise read as almost 360; the last test turns it into 0.
static float Wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    if (a >= 359.9999f) a = 0.f;
    return a;
}

// Reads the angles out of the matrix of Y * X * Z, indexed column first. X comes from asin and so
// lies within 90 degrees of level: 120, 0, 0 reads back as 60, 180, 180, the same rotation in
// other numbers.
glm::vec3 QuatToEuler(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine just past 1, where asin gives NaN.
    float sx = std::clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With X at 90 degrees, Y and Z turn about the same line and only their combination can be
        // recovered. Z is set to 0 and Y takes it all: 90, 30, 10 reads back as 90, 20, 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

namespace {
// Holds ids, not pointers, so TakeMoved can skip an entry whose object is no longer found. The
// static flag exists to register the Reset hook once, on first use.
std::vector<InstanceId>& MovedList() {
    static std::vector<InstanceId> ids;
    [[maybe_unused]] static const bool hooked = [] {
        Engine::AddHook(
            Phase::Reset, 0, [] { ids.clear(); }, "moved transforms");
        return true;
    }();
    return ids;
}
}  // namespace

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Moved();
}

void Transform::SetLocalRotation(const glm::quat& r) {
    localRotation_ = r;
    Moved();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Moved();
}

void Transform::Moved() {
    // moved_ stays set until TakeMoved, so many changes make one entry. Only the changed transform
    // is listed, not its children, whose world poses change with it.
    if (watched_ <= 0 || moved_) return;
    moved_ = true;
    MovedList().push_back(GetInstanceID());
}

void Transform::AddWatched(int n) {
    // Ancestors count too, because moving one of them moves the colliders below it.
    for (Transform* t = this; t; t = t->parent_) t->watched_ += n;
}

void Transform::TakeMoved(std::vector<Transform*>& out) {
    out.clear();
    auto& ids = MovedList();
    for (InstanceId id : ids) {
        if (auto* t = static_cast<Transform*>(detail::LookupObject(id))) {
            // Cleared so that the next change puts the transform on the list again.
            t->moved_ = false;
            out.push_back(t);
        }
    }
    ids.clear();
}

glm::vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    // World is parent * local, so the parent's inverse goes on the left. Normalizing keeps
    // rounding from building up over repeated turns.
    SetLocalRotation(glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world));
}

glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& d) {
    SetRotation(EulerToQuat(d));
}
glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    SetLocalRotation(EulerToQuat(d));
}

// Multiplies axis by axis and ignores rotations in between. Under a parent scaled (2, 1, 1), a
// child turned 90 degrees about Z still reads (2, 1, 1), though its own y axis is the stretched
// one.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

// Scale, then rotation, then offset, the same order as localToWorldMatrix. With position (1, 0,
// 0), scale 2 and no rotation, (3, 0, 0) becomes (7, 0, 0) in the parent's space.
glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    glm::vec3 w = localRotation_ * (localScale_ * p) + localPosition_;
    return parent_ ? parent_->TransformPoint(w) : w;
}

// Undoes TransformPoint from the root downwards, each level in reverse order: 7 - 1 = 6, then 6 /
// 2 = 3. An axis scaled to zero yields 0 instead of infinity.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    glm::vec3 l = parent_ ? parent_->InverseTransformPoint(p) : p;
    glm::vec3 s = localScale_;
    auto safe = [](float v) { return std::abs(v) < 1e-12f ? 0.f : 1.f / v; };
    return glm::vec3(safe(s.x), safe(s.y), safe(s.z)) * (glm::inverse(localRotation_) * (l - localPosition_));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::Translate(const glm::vec3& delta, Space space) {
    // Self follows the object's own axes, but the length is in world units, as TransformDirection
    // leaves scale out.
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    glm::quat r = EulerToQuat(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(glm::normalize(localRotation_ * r));
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
    // An axis of no length cannot be normalized; the rotation stays as it is.
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self)
        SetLocalRotation(glm::normalize(localRotation_ * r));
    else
        SetRotation(r * rotation());
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Carries the position round the point, then turns the object by the same amount: 90 degrees
    // about Y through the origin takes (0, 0, 1) to (1, 0, 0).
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector nearly parallel to the view direction fixes no roll, as when looking straight
    // up with the default up.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::LookAt(const Transform& target, const glm::vec3& worldUp) {
    LookAt(target.position(), worldUp);
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // The world pose must be read before the links change, since it is computed through the old
    // parent.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        // The whole subtree's count leaves the old chain here and joins the new one below: with 3
        // watched colliders, each old ancestor drops by 3 and each new one gains 3.
        for (Transform* t = parent_; t; t = t->parent_) t->watched_ -= watched_;
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        for (Transform* t = parent_; t; t = t->parent_) t->watched_ += watched_;
    }
    Moved();  // a new parent is a new pose, whatever the local numbers
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.f);
        // World scale 6 under a parent of 2 gives a local 3. Where the parent's scale is zero, the
        // world value is used undivided.
        auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
        SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    SceneObject* o = gameObject();
    // A transform without a parent counts as having an active one.
    if (o) o->RefreshActive(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int i) const {
    return (i >= 0 && i < static_cast<int>(children_.size())) ? children_[i] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // Only direct children are compared with the first name. If the rest of the path fails below
    // one match, later siblings of the same name are still tried.
    for (Transform* c : children_) {
        if (c->gameObject()->name != first) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& v = parent_->children_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// Changes order only, not pose, so Moved is not called.
void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
}

}  // namespace engine
