/*
 * Converts a sound clip to and from JSON, treating null and an empty name alike as no clip.
 */
#include "platform/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include "platform/content/SceneLoader.h"
#include "platform/core/Reflect.h"

namespace engine {

void Codec<AudioClip>::Load(const nlohmann::json& j, AudioClip& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = AudioClip();
        return;
    }
    if (!j.is_string()) ctx.Fail("expected a sound clip name or null, got " + JsonTypeName(j));
    std::string name = j.get<std::string>();
    // An empty string skips the name check and loads as no clip, so saving it again writes null.
    if (!name.empty() && !content::IsSafeContentName(name))
        ctx.Fail("not a valid sound clip name \"" + name + "\"");
    v = AudioClip(std::move(name));
}

void Codec<AudioClip>::Save(const AudioClip& v, nlohmann::json& out) {
    if (v.empty())
        out = nullptr;
    else
        out = v.name;
}

}  // namespace engine
