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
    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};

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

  private:
    friend class SceneObject;
    friend class Scene;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

// Euler angles in degrees, applied Z, then X, then Y (the convention of the engine the game was designed
// for).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace engine
