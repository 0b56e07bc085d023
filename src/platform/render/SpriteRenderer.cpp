/*
 * Keeps the list of enabled sprites, works out their corners in the world and tells 2D physics
 * their draw order. OnEnable and OnDisable must stay paired, since Live returns just what they
 * added and not yet removed.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/EnableOrder.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics2D.h"

namespace engine {

void SpriteRenderer::Reflect(TypeInfo<SpriteRenderer>& t) {
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("shape", &SpriteRenderer::shape)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);
}
ENGINE_COMPONENT(SpriteRenderer);

std::vector<SpriteRenderer*> SpriteRenderer::Live() {
    return EnableOrder<SpriteRenderer>::Live();
}
void SpriteRenderer::OnEnable() {
    EnableOrder<SpriteRenderer>::Add(this);
}
void SpriteRenderer::OnDisable() {
    EnableOrder<SpriteRenderer>::Remove(this);
}

std::array<glm::vec3, 4> SpriteRenderer::WorldCorners() const {
    const glm::mat4 m = transform()->localToWorldMatrix();
    // The object's origin is the picture's centre: size (2, 1) gives local corners at x -1 and 1,
    // y -0.5 and 0.5.
    const glm::vec2 h = 0.5f * size;
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.f, 1.f)); };
    return {at(-h.x, -h.y), at(h.x, -h.y), at(h.x, h.y), at(-h.x, h.y)};
}

namespace {
// Objects without a sprite count as order 0, level with a sprite left at its default.
int DrawOrder(const SceneObject& o) {
    auto* s = o.GetComponent<SpriteRenderer>();
    return s ? s->sortingOrder : 0;
}
// Installed at program start and again on every engine reset.
[[maybe_unused]] const bool g_hooks = [] {
    Physics2D::SetDrawOrderSource(DrawOrder);
    Engine::AddHook(
        Phase::Reset, 5, [] { Physics2D::SetDrawOrderSource(DrawOrder); }, "render.sprites.reset");
    return true;
}();
}  // namespace

}  // namespace engine
