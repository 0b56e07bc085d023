#pragma once
// A primitive mesh drawn with a material at its object's transform. Unit sizes:
// a 1 m box, a 1 m sphere, a capsule 2 m tall and 1 m wide, a cylinder 2 m tall
// and 1 m wide, a 10 m plane; the transform's scale sizes them.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/render/Material.h"

namespace engine {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane };

template <>
struct EnumNames<PrimitiveMesh> {
    static constexpr std::array<const char*, 5> names{"Box", "Sphere", "Capsule", "Cylinder", "Plane"};
};

class MeshRenderer : public Behaviour {
  public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Material material;
    bool castShadows = true;

    static void Reflect(TypeInfo<MeshRenderer>& t);
};

}  // namespace engine
