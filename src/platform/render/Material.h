#pragma once
// What a surface looks like: a texture from content/textures, a tint and a
// texture offset (scrolling water, animated signs).
#include <array>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/ReflectFwd.h"

namespace engine {

struct Material {
    std::string mainTexture;  // content/textures/<name>.png; empty: plain colour
    glm::vec4 color{1.f};
    glm::vec2 mainTextureOffset{0.f};
    glm::vec2 mainTextureScale{1.f};

    static void Reflect(TypeInfo<Material>& t);
};

}  // namespace engine
