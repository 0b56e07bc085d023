#pragma once
// Sits at a level's spawn point. When the level starts it creates the player animal from
// its template, or moves the player that is already there (carried over from the last
// scene, or placed in the level) to the spawn point its StatusC.spawnPointName names, and
// records where the player stands.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class SpawnPlayerC : public engine::Behaviour {
  public:
    // True: the player keeps its position instead of moving to the spawn point (a loaded
    // game). Cleared after use.
    static inline bool onLoadGame = false;

    engine::Ref<engine::SceneObject> player;  // template of the player animal
    engine::Ref<engine::Transform> mainCam;

    void Start() override;

    static void Reflect(engine::TypeInfo<SpawnPlayerC>& t);

  private:
    void PlaceExisting(engine::SceneObject& p);
    void CreatePlayer();
};

}  // namespace game
