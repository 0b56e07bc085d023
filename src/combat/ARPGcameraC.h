#pragma once
// The third-person camera behind the player animal: follows a look point at a set
// distance, turns with the steering and look axes, turns the animal to its yaw while
// the player steers or aims, keeps the aiming rotation the attacks use, and pulls in
// when a wall, the ground, a trunk or a rock stands between the animal and the camera, or
// when it would sit inside a tree's crown.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace engine {
class Tree;
}

namespace game {

class ARPGcameraC : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> target;      // the object tagged "Player" when not set
    engine::Ref<engine::Transform> targetBody;  // the body turned; target when not set
    float targetHeight = 1.2f;                  // look point above target
    float distance = 4.f;                       // behind the look point
    float maxDistance = 6.f;
    float minDistance = 1.f;
    float xSpeed = 20.f;
    float ySpeed = 120.f;
    float yMinLimit = -10.f;  // aiming pitch, degrees
    float yMaxLimit = 70.f;
    float zoomRate = 80.f;
    float rotationDampening = 3.f;  // how fast the camera's yaw follows the target's
    float TurnSpeed = 30.f;
    float heightDamping = 3.f;
    float x = 20.f;         // yaw of the aim and of the body, degrees
    float y = 0.f;          // pitch of the aim, degrees
    float lookAngle = 0.f;  // camera pitch, degrees
    glm::quat aim{1.f, 0.f, 0.f, 0.f};
    float aimAngle = 8.f;  // taken off y in the aim
    bool lockOn = false;   // keep the body turned to x without input
    engine::RaycastHit hit;

    // Wall pull-in leaves this much room in front of the wall.
    static constexpr float kWallMargin = 0.28f;
    static constexpr float kCrownReach = 6.f;   // metres around the camera searched for trees
    static constexpr float kCrownFrom = 0.35f;  // of a tree's height, where its crown starts
    static constexpr float kCrownStep = 0.25f;
    static constexpr float kFaded = 0.3f;    // a crown in the way is drawn this opaque
    static constexpr float kFadeRate = 3.f;  // opacity per second, fading and coming back

    void Start() override;
    void LateUpdate() override;

    // Brings angle into -360..360 once, then clamps it to min..max.
    static float ClampAngle(float angle, float min, float max);

    static void Reflect(engine::TypeInfo<ARPGcameraC>& t);

  private:
    void TakeAnglesFrom(const engine::Transform& t);
    // The camera's spot pulled in front of anything that would hide the animal from it.
    [[nodiscard]] glm::vec3 KeepInView(glm::vec3 lookPoint, glm::vec3 position);
    std::vector<engine::Collider*> near_;  // reused by the crown search
    std::vector<const engine::Tree*> trees_;
    // Crowns between the camera and the animal fade; they come back once out of the way.
    void FadeFoliage(glm::vec3 lookPoint, glm::vec3 position);
    std::vector<engine::Ref<engine::Tree>> fading_;
    std::vector<engine::Tree*> inTheWay_;  // reused every frame
    engine::InstanceId anglesFrom_ = 0;    // the target whose heading x and y were taken from
};

}  // namespace game
