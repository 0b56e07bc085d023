/*
 * Looks up the object's Animator in Start and, while that exists, asks it for the same named clip
 * every frame.
 */
#include "scene/playAnimation.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

namespace game {

void playAnimation::Reflect(engine::TypeInfo<playAnimation>& t) {
    t.field("anim", &playAnimation::anim);
}

void playAnimation::Start() {
    anim = gameObject()->GetComponent<engine::Animator>();
}

void playAnimation::Update() {
    if (auto* a = anim.get()) a->Play("Dov|Stand1B1");
}

ENGINE_COMPONENT(playAnimation);

}  // namespace game
