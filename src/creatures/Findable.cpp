/*
 * Gives its object a reference to the quest flow: Start takes the current one and searches the
 * scene only when there is none.
 */
#include "creatures/Findable.h"

#include "combat/QuestFlow.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void Findable::Reflect(engine::TypeInfo<Findable>& t) {
    t.field("Temp", &Findable::Temp).field("Quest", &Findable::Quest);
}

void Findable::Start() {
    Quest = QuestFlow::current.get() ? QuestFlow::current.get() : engine::FindObjectOfType<QuestFlow>();
}

ENGINE_COMPONENT(Findable);

}  // namespace game
