#include "creatures/SpawnSystem.h"

#include "platform/core/Reflect.h"

namespace game {

void SpawnSystem::Reflect(engine::TypeInfo<SpawnSystem>& t) {
    t.op("CheckEnemiesLeft", &SpawnSystem::CheckEnemiesLeft);
}

void SpawnSystem::Start() {
    ins = this;
}

void SpawnSystem::OnDestroy() {
    if (ins.get() == this) ins.reset();
}

// Refilling the zones comes with the spawn waves.
void SpawnSystem::CheckEnemiesLeft() {}

ENGINE_COMPONENT(SpawnSystem);

}  // namespace game
