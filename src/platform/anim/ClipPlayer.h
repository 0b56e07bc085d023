#pragma once
// The clip player: named clips played directly, without a state machine, with
// cross-fades, layers and mixing transforms (an attack on the upper body over a walk).
//
// Every frame, in Phase::AfterUpdate, each active and enabled player moves its fades on
// and then the time of every playing clip by Time::deltaTime * the clip's speed, applying
// its wrap mode. At time scale 0 nothing moves.
//
// How clips share a bone (BoneWeights): clips on higher layers take their weight first,
// lower layers share what is left; within a layer weights above 1 in total are scaled
// down to 1. A clip with mixing transforms counts only for the bones under them.
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/anim/AnimationState.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

enum class PlayMode {
    StopSameLayer,  // other clips of the target's layer stop (or fade out)
    StopAll,        // every other clip stops (or fades out)
};

struct BoneWeight {
    std::string clip;
    float weight = 0.f;  // share of the bone's pose, 0..1
    int layer = 0;
};

class ClipPlayer : public Behaviour {
  public:
    std::vector<AnimationClipDef> clips;
    std::string clip;               // the default clip
    bool playAutomatically = true;  // play the default clip when enabled, unless something plays

    static void Reflect(TypeInfo<ClipPlayer>& t);

    // The clip's state (settable: speed, layer, time, weight, wrap mode); nullptr when absent.
    [[nodiscard]] AnimationState* state(std::string_view name);
    [[nodiscard]] const AnimationState* state(std::string_view name) const;
    [[nodiscard]] AnimationState* operator[](std::string_view name) { return state(name); }
    [[nodiscard]] int stateCount() const;
    [[nodiscard]] const AnimationState& stateAt(int i) const;
    // Calls f(state) for each playing clip, in the order of the list, without reading the
    // stopped ones (the frame's passes over thousands of players stay in cache).
    template <class F>
    void ForEachPlaying(F&& f) const;
    // Adds a clip at run time; nullptr (logged) when the name is taken or the definition is bad.
    AnimationState* AddClip(const AnimationClipDef& def);

    // Plays at once with weight 1, stopping the others of its layer (or all). A clip that is
    // already playing goes on from where it is. False, logged once, for an unknown clip.
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    bool Play();  // the default clip
    // Fades the clip in and the others of its layer (or all) out over `fadeLength` seconds;
    // the faded-out clips stop, so afterwards only the target plays. A clip already fading
    // in keeps its fade, so calling this every frame is fine.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    void Stop();
    void Stop(std::string_view name);
    void Rewind(std::string_view name);
    [[nodiscard]] bool IsPlaying(std::string_view name) const;
    [[nodiscard]] bool isPlaying() const;

    // Which playing clips pose the bone at `bonePath` (from this object; "" is the object
    // itself) and how much, largest first.
    [[nodiscard]] std::vector<BoneWeight> BoneWeights(std::string_view bonePath) const;
    // The clip with the largest share of that bone, or "" when none plays there.
    [[nodiscard]] std::string DrivingClip(std::string_view bonePath) const;
    // The path of `bone` from this object, or nothing when it is not in this hierarchy.
    [[nodiscard]] std::optional<std::string> BonePath(const Transform* bone) const;

    // The frame loop's step; public for tools that scrub animation.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

  private:
    void Build() const;
    void Warn(const std::string& key, const std::string& text) const;
    AnimationState* Find(std::string_view name) const;
    static void StopState(AnimationState& s);
    static void AdvanceState(AnimationState& s, float dt);
    static void StartIfStopped(AnimationState& s);

    void PlayOp(std::string name) { Play(name); }
    void CrossFadeOp(std::string name) { CrossFade(name); }
    void StopOp() { Stop(); }

    // Built from `clips` on first use.
    mutable bool built_ = false;
    mutable std::vector<std::unique_ptr<AnimationState>> states_;
    // Bit i: states_[i] plays, for the first 64; the rest are looked at one by one.
    static constexpr std::size_t kMasked = 64;
    std::uint64_t playing_ = 0;
    mutable std::unordered_set<std::string> warned_;
};

template <class F>
void ClipPlayer::ForEachPlaying(F&& f) const {
    Build();
    for (std::uint64_t m = playing_; m; m &= m - 1)
        f(*states_[static_cast<std::size_t>(std::countr_zero(m))]);
    for (std::size_t i = kMasked; i < states_.size(); ++i)
        if (states_[i]->enabled) f(*states_[i]);
}

}  // namespace engine
