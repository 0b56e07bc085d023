/*
 * Binds a tree's kind, measurements, colours, seed and fade to the text names reflection knows
 * them by; no geometry is built here.
 */
#include "platform/render/Tree.h"

#include "platform/core/Reflect.h"

namespace engine {

void Tree::Reflect(TypeInfo<Tree>& t) {
    t.field("kind", &Tree::kind)
        .field("height", &Tree::height)
        .field("crownRadius", &Tree::crownRadius)
        .field("trunkRadius", &Tree::trunkRadius)
        .field("trunkColor", &Tree::trunkColor)
        .field("leafColor", &Tree::leafColor)
        .field("seed", &Tree::seed)
        .field("fade", &Tree::fade);
}

ENGINE_COMPONENT(Tree);

}  // namespace engine
