/*
 * Start fills Quest with the QuestManager instance, or with one found in the scene when the
 * instance is not set.
 */
#include "creatures/Findable.h"

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "quest/QuestManager.h"

namespace game {

void Findable::Reflect(engine::TypeInfo<Findable>& t) {
    t.field("Temp", &Findable::Temp).field("Quest", &Findable::Quest);
}

void Findable::Start() {
    Quest = QuestManager::ins.get() ? QuestManager::ins.get() : engine::FindObjectOfType<QuestManager>();
}

ENGINE_COMPONENT(Findable);

}  // namespace game
