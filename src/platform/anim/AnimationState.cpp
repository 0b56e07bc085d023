/*
 * Reads and writes animation clip definitions and keeps, for each clip, the list of bones it may
 * move. Loading checks each clip's name, length and speed; an AnimationState then copies one
 * definition and turns its mixing paths into entries. Affects compares a bone's path with those
 * entries, and an empty list means the clip moves every bone, so adding the first entry narrows
 * the clip and removing the last widens it again.
 */
#include "platform/anim/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace engine {

void AnimationClipDef::Reflect(TypeInfo<AnimationClipDef>& t) {
    t.field("name", &AnimationClipDef::name)
        .field("length", &AnimationClipDef::length)
        .field("layer", &AnimationClipDef::layer)
        .field("speed", &AnimationClipDef::speed)
        .field("wrapMode", &AnimationClipDef::wrapMode)
        .field("mixingTransforms", &AnimationClipDef::mixingTransforms);
}

void Codec<std::vector<AnimationClipDef>>::Load(const nlohmann::json& j, std::vector<AnimationClipDef>& v,
                                                LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array of clips, got " + JsonTypeName(j));
    // Clips are read into a separate vector and moved into v after the loop, so v is not changed
    // while entries are still being checked.
    std::vector<AnimationClipDef> out(j.size());
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope s(ctx, std::to_string(i));
        Codec<AnimationClipDef>::Load(j[i], out[i], ctx);
        const AnimationClipDef& d = out[i];
        if (d.name.empty()) ctx.Fail("a clip needs a \"name\"");
        if (!names.insert(d.name).second) ctx.Fail("a second clip named \"" + d.name + "\"");
        // Written as a negated "above 0" so that NaN fails too; a plain "<= 0" test would let it
        // through. Infinity is caught by the second half. Speed below is only required to be
        // finite, so zero and negative values pass.
        if (!(d.length > 0.f) || !std::isfinite(d.length))
            ctx.Fail("clip \"" + d.name + "\": length must be above 0 seconds");
        if (!std::isfinite(d.speed)) ctx.Fail("clip \"" + d.name + "\": speed must be a finite number");
    }
    v = std::move(out);
}

void Codec<std::vector<AnimationClipDef>>::Save(const std::vector<AnimationClipDef>& v, nlohmann::json& out) {
    // Starting from an explicit array makes an empty list save as [] rather than null, which Load
    // would reject.
    auto a = nlohmann::json::array();
    for (const auto& d : v) a.push_back(Saved(d));
    out = std::move(a);
}

AnimationState::AnimationState(ClipPlayer* owner, const AnimationClipDef& def)
    : speed(def.speed),
      layer(def.layer),
      wrapMode(def.wrapMode),
      owner_(owner),
      name_(def.name),
      length_(def.length) {
    for (const auto& p : def.mixingTransforms) AddMixingTransform(p);
}

// One entry per path: adding a path again can turn recursive on but never off. To narrow an entry
// to the bone alone, remove it first.
void AnimationState::AddMixingTransform(std::string path, bool recursive) {
    for (auto& m : mixing_) {
        if (m.path == path) {
            m.recursive = m.recursive || recursive;
            return;
        }
    }
    mixing_.push_back({std::move(path), recursive});
}

// The bone is turned into a path through the owner. Without an owner or a path the list stays as
// it was, so a clip with no entries still moves every bone.
void AnimationState::AddMixingTransform(const Transform* bone, bool recursive) {
    std::optional<std::string> path = owner_ ? owner_->BonePath(bone) : std::nullopt;
    if (!path) {
        Log::Warning("ClipPlayer clip \"" + name_ +
                     "\": mixing transform is not part of the player's hierarchy; ignored");
        return;
    }
    AddMixingTransform(std::move(*path), recursive);
}

// Matches the exact path only; entries for bones below it remain.
void AnimationState::RemoveMixingTransform(std::string_view path) {
    mixing_.erase(std::remove_if(mixing_.begin(), mixing_.end(),
                                 [&](const MixingTransform& m) { return m.path == path; }),
                  mixing_.end());
}

// A recursive entry "Spine/Arm" covers "Spine/Arm/Hand", whose character at index 9 is a slash,
// but not "Spine/Arm2", where it is "2".
bool AnimationState::Affects(std::string_view bone) const {
    if (mixing_.empty()) return true;
    for (const auto& m : mixing_) {
        if (bone == m.path) return true;
        if (!m.recursive) continue;
        // An empty recursive path stands for the whole hierarchy. It needs its own test because
        // the prefix check below would expect a slash at index 0.
        if (m.path.empty()) return true;
        // The size comparison comes first so that reading the character just past the prefix stays
        // in bounds.
        if (bone.size() > m.path.size() && bone.substr(0, m.path.size()) == m.path &&
            bone[m.path.size()] == '/')
            return true;
    }
    return false;
}

}  // namespace engine
