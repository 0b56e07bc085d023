#pragma once
// One clip of a ClipPlayer: what was authored (AnimationClipDef) and how it plays now
// (AnimationState: time, speed, weight, layer, enabled, mixing transforms).
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ReflectFwd.h"
#include "platform/core/Slab.h"

namespace engine {

class ClipPlayer;
class Transform;

enum class WrapMode {
    Once,          // stops (and rewinds) when it reaches its end
    Loop,          // starts over
    ClampForever,  // holds its last frame and keeps playing
};

template <>
struct EnumNames<WrapMode> {
    static constexpr std::array<const char*, 3> names{"Once", "Loop", "ClampForever"};
};

// {"name": "Bite", "length": 0.6, "layer": 15, "speed": 1, "wrapMode": "Once",
//  "mixingTransforms": ["Spine/Chest"]}
struct AnimationClipDef {
    std::string name;
    float length = 1.f;  // seconds at speed 1
    int layer = 0;
    float speed = 1.f;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<std::string>
        mixingTransforms;  // bone paths below the player's object, each with its sub-tree

    static void Reflect(TypeInfo<AnimationClipDef>& t);
};

// A clip list: names unique and not empty, lengths above 0, speeds finite.
template <>
struct Codec<std::vector<AnimationClipDef>> {
    static void Load(const nlohmann::json& j, std::vector<AnimationClipDef>& v, LoadContext& ctx);
    static void Save(const std::vector<AnimationClipDef>& v, nlohmann::json& out);
    static void Visit(std::vector<AnimationClipDef>&, const RefVisitor&) {}
};

struct MixingTransform {
    std::string path;  // from the player's object: "" is the object itself, "Spine/Chest" a bone below it
    bool recursive = true;
};

class AnimationState {
  public:
    AnimationState(ClipPlayer* owner, const AnimationClipDef& def);

    // Beside the other players' clips, in the order they were made: the frame's clip pass
    // reads them one after another.
    static void* operator new(std::size_t size) { return detail::SlabAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::SlabFree(p, size); }

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] float length() const noexcept { return length_; }

    float time = 0.f;      // seconds into the clip
    float speed = 1.f;     // negative plays backwards
    float weight = 0.f;    // 0..1 within its layer
    int layer = 0;         // higher layers take their weight first
    bool enabled = false;  // playing
    WrapMode wrapMode = WrapMode::Once;

    [[nodiscard]] float normalizedTime() const noexcept { return length_ > 0.f ? time / length_ : 0.f; }
    void SetNormalizedTime(float t) { time = t * length_; }

    // From now on this clip moves only `path` (and, when recursive, the bones below it).
    // Without mixing transforms a clip moves every bone.
    void AddMixingTransform(std::string path, bool recursive = true);
    // A bone inside the player's hierarchy; one outside it is refused and logged.
    void AddMixingTransform(const Transform* bone, bool recursive = true);
    void RemoveMixingTransform(std::string_view path);
    [[nodiscard]] const std::vector<MixingTransform>& mixingTransforms() const noexcept { return mixing_; }
    [[nodiscard]] bool Affects(std::string_view bonePath) const;

    // Fades, driven by the player's CrossFade.
    [[nodiscard]] bool fading() const noexcept { return fadeRate_ > 0.f; }

  private:
    friend class ClipPlayer;
    ClipPlayer* owner_;
    std::size_t index_ = 0;  // in the owner's list
    std::string name_;
    float length_;
    std::vector<MixingTransform> mixing_;
    float fadeTarget_ = 0.f;
    float fadeRate_ = 0.f;  // weight per second; 0: not fading
    bool stopWhenFaded_ = false;
};

}  // namespace engine
