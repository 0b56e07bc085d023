#include "feeding/FoodScript.h"

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Collider.h"
#include "platform/store/SavedProgress.h"

namespace game {

void FoodScript::Reflect(engine::TypeInfo<FoodScript>& t) {
    t.field("Eat", &FoodScript::Eat);
}

void FoodScript::Start() {
    Eat = GetComponent<engine::ClipPlayer>();
}

void FoodScript::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    // Nothing writes "currentQuest" (the quest index lives in "CurrentQuest"), so this
    // plays while that key is absent.
    if (engine::SavedProgress::GetInt("currentQuest", 0) != 0) return;
    if (auto* clips = Eat.get()) clips->Play("Kang|IdleB");
}

ENGINE_COMPONENT(FoodScript);

}  // namespace game
