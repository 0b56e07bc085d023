#pragma once
// A tree prop, built by the renderer as a low-poly trunk and crown. `seed`
// varies the shape so a forest of one prefab does not look copied.
#include <array>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

enum class TreeKind { Pine, Broadleaf, Birch, Bush };

template <>
struct EnumNames<TreeKind> {
    static constexpr std::array<const char*, 4> names{"Pine", "Broadleaf", "Birch", "Bush"};
};

class Tree : public Behaviour {
  public:
    TreeKind kind = TreeKind::Pine;
    float height = 6.f;        // metres, ground to top
    float crownRadius = 1.8f;  // metres
    float trunkRadius = 0.2f;
    glm::vec3 trunkColor{0.4f, 0.28f, 0.18f};
    glm::vec3 leafColor{0.2f, 0.45f, 0.22f};
    int seed = 0;
    // How opaque it is drawn, 0..1: the follow camera fades a crown that stands between it and
    // the animal it follows.
    float fade = 1.f;

    static void Reflect(TypeInfo<Tree>& t);
};

}  // namespace engine
