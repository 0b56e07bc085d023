#pragma once
// A sprite: a texture by name (a file under content/textures, or one the game
// made at run time and registered with the renderer under that name).
// Authored as the name, or null for none.
#include <string>

#include "platform/content/SceneLoader.h"
#include "platform/core/Reflect.h"

namespace engine {

struct Sprite {
    std::string name;
    [[nodiscard]] bool empty() const noexcept { return name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

template <>
struct Codec<Sprite> {
    static void Load(const nlohmann::json& j, Sprite& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.name.clear();
        } else if (j.is_string()) {
            // The name becomes a file path under content/textures.
            if (!content::IsSafeContentName(j.get<std::string>()))
                ctx.Fail("sprite name \"" + j.get<std::string>() + "\" is not a plain content name");
            v.name = j.get<std::string>();
        } else {
            ctx.Fail("expected a sprite name or null, got " + JsonTypeName(j));
        }
    }
    static nlohmann::json Save(const Sprite& v) {
        return v.name.empty() ? nlohmann::json(nullptr) : nlohmann::json(v.name);
    }
    static void Visit(Sprite&, const RefVisitor&) {}
};

}  // namespace engine
