#pragma once
// A sound clip, named by its content path (content/sounds/<name>.ogg or .wav). The
// backend loads it on first use; an empty name is "no clip".
#include <string>

#include "platform/core/ReflectFwd.h"

namespace engine {

struct AudioClip {
    std::string name;

    AudioClip() = default;
    explicit AudioClip(std::string n) : name(std::move(n)) {}
    [[nodiscard]] bool empty() const noexcept { return name.empty(); }
    explicit operator bool() const noexcept { return !name.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

// Authored as the clip's content name ("sounds/wolf_hurt" without extension) or null.
template <>
struct Codec<AudioClip> {
    static void Load(const nlohmann::json& j, AudioClip& v, LoadContext& ctx);
    static void Save(const AudioClip& v, nlohmann::json& out);
    static void Visit(AudioClip&, const RefVisitor&) {}
};

}  // namespace engine
