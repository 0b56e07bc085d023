#pragma once
// Position, rotation and scale in a parent/child hierarchy. Angles at this
// interface are degrees; rotations are quaternions inside.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace engine {

enum class Space { Self, World };

class Transform final : public Component {
  public:
    // The pose relative to the parent. Every change goes through a setter (or one of the
    // operations below), so whoever keeps something built from a pose, like the physics
    // world's static colliders, hears of it instead of comparing every step.
    [[nodiscard]] const glm::vec3& localPosition() const noexcept { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    [[nodiscard]] const glm::quat& localRotation() const noexcept { return localRotation_; }
    void SetLocalRotation(const glm::quat& r);
    [[nodiscard]] const glm::vec3& localScale() const noexcept { return localScale_; }
    void SetLocalScale(const glm::vec3& s);

    [[nodiscard]] glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    [[nodiscard]] glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    [[nodiscard]] glm::vec3 eulerAngles() const;  // degrees, world
    void SetEulerAngles(const glm::vec3& degrees);
    [[nodiscard]] glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    [[nodiscard]] glm::vec3 lossyScale() const;

    [[nodiscard]] glm::vec3 forward() const;
    [[nodiscard]] glm::vec3 right() const;
    [[nodiscard]] glm::vec3 up() const;

    [[nodiscard]] glm::mat4 localToWorldMatrix() const;
    [[nodiscard]] glm::mat4 worldToLocalMatrix() const;
    [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& p) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    [[nodiscard]] glm::vec3 TransformDirection(const glm::vec3& d) const;
    [[nodiscard]] glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

    void Translate(const glm::vec3& delta, Space space = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0.f, 1.f, 0.f});
    void LookAt(const Transform& target, const glm::vec3& worldUp = {0.f, 1.f, 0.f});

    [[nodiscard]] Transform* parent() const noexcept { return parent_; }
    // keepWorld keeps the world position/rotation/scale; otherwise the local values stay.
    void SetParent(Transform* newParent, bool keepWorld = true);
    [[nodiscard]] Transform* root();
    [[nodiscard]] const std::vector<Transform*>& children() const noexcept { return children_; }
    [[nodiscard]] int childCount() const noexcept { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* GetChild(int i) const;
    // A child by name, or a path of child names ("Model/Head"); nullptr when absent.
    [[nodiscard]] Transform* Find(std::string_view nameOrPath) const;
    [[nodiscard]] bool IsChildOf(const Transform* other) const;
    [[nodiscard]] int GetSiblingIndex() const;
    void SetAsLastSibling();

    // --- for the physics world ---------------------------------------------------------
    // `n` more (or fewer) colliders at or below this transform are rebuilt only when their
    // pose changes: a change of this transform or one above it is then noted (see TakeMoved).
    void AddWatched(int n);
    [[nodiscard]] int watched() const noexcept { return watched_; }
    // Every transform with watched colliders at or below it whose pose changed since the last
    // call, each once; the list starts again empty.
    static void TakeMoved(std::vector<Transform*>& out);

  private:
    friend class SceneObject;
    friend class Scene;
    void Moved();
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    int watched_ = 0;     // watched colliders here and below
    bool moved_ = false;  // on the moved list
};

// Euler angles in degrees, applied Z, then X, then Y (the convention of the engine the game was designed
// for).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace engine
