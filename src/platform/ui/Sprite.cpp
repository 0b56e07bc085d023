/*
 * Reads and writes a sprite as its bare name in JSON, with null standing for no sprite in both
 * directions.
 */
#include "platform/ui/Sprite.h"

#include "platform/content/SceneLoader.h"
#include "platform/core/Json.h"

namespace engine {

void Codec<Sprite>::Load(const nlohmann::json& j, Sprite& v, LoadContext& ctx) {
    if (j.is_null()) {
        // Clears a name that `v` already held, so null overrides a default.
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

void Codec<Sprite>::Save(const Sprite& v, nlohmann::json& out) {
    // An empty name is written as null, never as an empty string.
    out = v.name.empty() ? nlohmann::json(nullptr) : nlohmann::json(v.name);
}

}  // namespace engine
