#pragma once
// A sprite: a texture by name (a file under content/textures, or one the game
// made at run time and registered with the renderer under that name).
// Authored as the name, or null for none.
#include <string>

#include "platform/core/ReflectFwd.h"

namespace engine {

struct Sprite {
    std::string name;
    [[nodiscard]] bool empty() const noexcept { return name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

template <>
struct Codec<Sprite> {
    static void Load(const nlohmann::json& j, Sprite& v, LoadContext& ctx);
    static void Save(const Sprite& v, nlohmann::json& out);
    static void Visit(Sprite&, const RefVisitor&) {}
};

}  // namespace engine
