#pragma once
// A simple roamer for scenery animals: walks (now and then runs) to random points
// within `radius` of where it started, pauses, sometimes grazes, and keeps its feet
// on the terrain. Game animals have their own behaviours; this one is for showcases.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class Wander : public engine::Behaviour {
  public:
    float radius = 12.f;     // metres around the start point
    float walkSpeed = 1.4f;  // metres per second
    float runSpeed = 5.f;
    float runChance = 0.2f;    // of a leg of the journey being run
    float grazeChance = 0.4f;  // of a pause being spent eating
    float minPause = 1.5f;     // seconds
    float maxPause = 5.f;
    float turnSpeed = 160.f;        // degrees per second
    float minGroundHeight = -1e9f;  // world height it will not walk below (the lake)

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeInfo<Wander>& t);

  private:
    void PickTarget();
    [[nodiscard]] float GroundAt(glm::vec3 p, bool* known = nullptr) const;

    glm::vec3 home_{0.f};
    glm::vec3 target_{0.f};
    float pause_ = 0.f;
    bool running_ = false;
    bool moving_ = false;
    float stuck_ = 0.f;
};

}  // namespace game
