#pragma once
// Watches a level for what the field guide and the achievements record: a wild animal in
// sight and on screen marks its species seen, a kill counts for its species, and the game's
// moments (a quest done, a meal, a swim, a morning, a close stalk) unlock achievements.
// One per level, in the level interface.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace game {

class ProgressWatch : public engine::Behaviour {
  public:
    float sightRange = 80.f;    // metres from the camera within which an animal on screen is seen
    float stalkDistance = 5.f;  // how close a stalk must come to prey that has not noticed
    float interval = 0.25f;     // game seconds between two looks around

    // An animal the camera shows: in front of it, inside the picture, near enough and not
    // hidden behind the ground or anything solid.
    [[nodiscard]] bool InSight(const engine::Camera& cam, engine::SceneObject& animal) const;
    // Looks around once now.
    void Look();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(engine::TypeInfo<ProgressWatch>& t);

  private:
    engine::Subscription died_, swims_, quest_, ate_, drank_, morning_, cub_, seen_, hunted_;
    double nextLook_ = 0.0;
};

}  // namespace game
