/*
 * Sets the texture offset from total game time instead of adding to it, so no error builds up: at
 * 0.5 per second, three seconds give 1.5.
 */
#include "scene/Scroll_Uv.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void Scroll_Uv::Reflect(engine::TypeInfo<Scroll_Uv>& t) {
    t.field("scrollSpeed_X", &Scroll_Uv::scrollSpeed_X).field("scrollSpeed_Y", &Scroll_Uv::scrollSpeed_Y);
}

void Scroll_Uv::Update() {
    auto* mesh = gameObject()->GetComponent<engine::MeshRenderer>();
    if (!mesh) return;
    const float t = engine::Time::time;
    mesh->material.mainTextureOffset = {t * scrollSpeed_X, t * scrollSpeed_Y};
}

ENGINE_COMPONENT(Scroll_Uv);

}  // namespace game
