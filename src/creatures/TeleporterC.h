#pragma once
// Loads another scene when the player walks into it, placing the player at the named
// spawn point there.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Collider;
}

namespace game {

class TeleporterC : public engine::Behaviour {
  public:
    std::string teleportToMap = "Level1";
    std::string spawnPointName = "PlayerSpawn1";
    bool allowMountEnter = true;

    void OnTriggerEnter(engine::Collider* other) override;
    void ChangeMap();

    static void Reflect(engine::TypeInfo<TeleporterC>& t);
};

}  // namespace game
