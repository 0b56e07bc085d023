/*
 * Each LateUpdate poses the parent's model twice, at rest and with its current clips, and applies
 * the joint's movement between the two to this object's local transform. If the parent, model or
 * joint is missing, the transform is left untouched.
 */
#include "platform/render/ModelJoint.h"

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/AnimalModel.h"
#include "platform/render/Model.h"

namespace engine {

void ModelJoint::Reflect(TypeInfo<ModelJoint>& t) {
    t.field("joint", &ModelJoint::joint).field("offset", &ModelJoint::offset);
}

ENGINE_COMPONENT(ModelJoint);

void ModelJoint::LateUpdate() {
    Transform* parent = transform()->parent();
    const AnimalModel* animal = parent ? parent->gameObject()->GetComponent<AnimalModel>() : nullptr;
    const Model* model = animal ? animal->asset() : nullptr;
    if (!model) return;
    const int node = model->FindNode(joint);
    if (node < 0) return;
    ClipSample samples[2];
    const int n = animal->ClipSamples(samples);
    thread_local std::vector<glm::mat4> rest, posed;
    // No samples means the rest pose. Both buffers are reused between calls.
    model->NodeMatrices({}, rest);
    model->NodeMatrices({samples, static_cast<std::size_t>(n)}, posed);
    const auto i = static_cast<std::size_t>(node);
    // How the joint moved from its rest pose; upright at rest stays upright on the joint.
    const glm::mat4 moved = posed[i] * glm::inverse(rest[i]);
    // With the joint at (0, 1, 0) at rest and an offset of (0, 0.2, 0), the point (0, 1.2, 0) is
    // carried along, so the offset turns with the joint.
    transform()->SetLocalPosition(glm::vec3(moved * glm::vec4(glm::vec3(rest[i][3]) + offset, 1.f)));
    transform()->SetLocalRotation(glm::normalize(glm::quat_cast(glm::mat3(moved))));
}

}  // namespace engine
