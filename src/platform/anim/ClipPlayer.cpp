/*
 * Moves the fades and playback times of named clips forward once per frame and works out each
 * clip's share of a bone. A hook walks the enabled players and calls Advance, which hands each
 * playing state to AdvanceState. Play, CrossFade and Stop only set weights, rates and flags; later
 * steps carry the fades out. The first 64 states mirror their enabled flag in the playing_ mask,
 * so StartIfStopped and StopState change both together.
 */
#include "platform/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/EnableOrder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {
namespace {
[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::AfterUpdate, 1,
        [] {
            const float dt = Time::deltaTime;
            if (dt <= 0.f) return;
            // Found again only when a player came or went (a destroyed one is disabled first, and
            // a reset starts over); the walk fetches the players a few places ahead.
            static std::vector<ClipPlayer*> live;
            static std::uint64_t version = 0;
            // The first run finds an empty list and fetches it whatever the version says, so the
            // starting 0 needs no special meaning.
            if (live.empty() || version != EnableOrder<ClipPlayer>::Version()) {
                live = EnableOrder<ClipPlayer>::Live();
                version = EnableOrder<ClipPlayer>::Version();
            }
            constexpr std::size_t kFetchAhead = 4;
            for (std::size_t i = 0; i < live.size(); ++i) {
                // The bound keeps the index inside the list: with 10 players the last fetch is at
                // i = 5, for player 9.
                if (i + kFetchAhead < live.size()) __builtin_prefetch(live[i + kFetchAhead]);
                ClipPlayer* p = live[i];
                if (p->isActiveAndEnabled()) p->Advance(dt);  // an earlier one may have disabled it
            }
        },
        "clip players");
    return true;
}();

// A reversed clip starts at its end: length 2 at speed -1 starts at 2. From 0, a Once clip would
// stop on its first step.
float StartTime(const AnimationState& s) {
    return s.speed < 0.f ? s.length() : 0.f;
}
}  // namespace

void ClipPlayer::Reflect(TypeInfo<ClipPlayer>& t) {
    // The Op wrappers are needed because a plain member pointer to Play or Stop is ambiguous
    // between overloads and carries no default arguments.
    t.field("clips", &ClipPlayer::clips)
        .field("clip", &ClipPlayer::clip)
        .field("playAutomatically", &ClipPlayer::playAutomatically)
        .op("Play", &ClipPlayer::PlayOp)
        .op("CrossFade", &ClipPlayer::CrossFadeOp)
        .op("Stop", &ClipPlayer::StopOp);
}
ENGINE_COMPONENT(ClipPlayer);

void ClipPlayer::OnEnable() {
    EnableOrder<ClipPlayer>::Add(this);
    if (playAutomatically && !clip.empty() && !isPlaying()) Play(clip);
}

// States are left as they are, so the frame hook merely stops moving them and they go on from the
// same time and weight when enabled again.
void ClipPlayer::OnDisable() {
    EnableOrder<ClipPlayer>::Remove(this);
}

void ClipPlayer::Warn(const std::string& key, const std::string& text) const {
    // Each key is logged once per player. The "clip " and "add " prefixes keep two different
    // problems with the same name apart.
    if (!warned_.insert(key).second) return;
    const std::string where = gameObject() ? gameObject()->Path() : std::string("(detached)");
    Log::Warning("ClipPlayer on \"" + where + "\": " + text);
}

// Runs once, so later edits to `clips` do not reach states_; use AddClip for those. A repeated
// name keeps its first definition, so states_ can be shorter than `clips`.
void ClipPlayer::Build() const {
    if (built_) return;
    built_ = true;
    for (const auto& d : clips) {
        if (Find(d.name)) continue;  // content is checked on load; code-built lists may repeat
        states_.push_back(std::make_unique<AnimationState>(const_cast<ClipPlayer*>(this), d));
        states_.back()->index_ = states_.size() - 1;
    }
}

// Does not call Build, because Build itself uses it to spot repeats; other callers must build
// first.
AnimationState* ClipPlayer::Find(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

AnimationState* ClipPlayer::state(std::string_view name) {
    Build();
    return Find(name);
}

const AnimationState* ClipPlayer::state(std::string_view name) const {
    Build();
    return Find(name);
}

int ClipPlayer::stateCount() const {
    Build();
    return static_cast<int>(states_.size());
}

const AnimationState& ClipPlayer::stateAt(int i) const {
    Build();
    // A negative index turns into a huge unsigned one, so at() throws for it as it does for one
    // past the end.
    return *states_.at(static_cast<std::size_t>(i));
}

AnimationState* ClipPlayer::AddClip(const AnimationClipDef& def) {
    Build();
    // Written as !(length > 0) so that NaN is refused too. A zero length would make the fmod of a
    // looping clip NaN.
    if (def.name.empty() || Find(def.name) || !(def.length > 0.f) || !std::isfinite(def.length) ||
        !std::isfinite(def.speed)) {
        Warn("add " + def.name, "AddClip(\"" + def.name +
                                    "\") refused: the name is empty or taken, or the length or speed is bad");
        return nullptr;
    }
    states_.push_back(std::make_unique<AnimationState>(this, def));
    states_.back()->index_ = states_.size() - 1;
    return states_.back().get();
}

void ClipPlayer::StopState(AnimationState& s) {
    s.enabled = false;
    // States from index 64 on have no bit, and shifting a 64-bit value that far is undefined.
    if (s.index_ < kMasked) s.owner_->playing_ &= ~(std::uint64_t{1} << s.index_);
    s.time = 0.f;
    s.weight = 0.f;
    s.fadeRate_ = 0.f;
    s.stopWhenFaded_ = false;
}

// A running state is left untouched, which lets Play continue it and CrossFade start from its
// present weight.
void ClipPlayer::StartIfStopped(AnimationState& s) {
    if (s.enabled) return;
    s.enabled = true;
    if (s.index_ < kMasked) s.owner_->playing_ |= std::uint64_t{1} << s.index_;
    s.time = StartTime(s);
    s.weight = 0.f;
}

bool ClipPlayer::Play(std::string_view name, PlayMode mode) {
    AnimationState* target = state(name);
    if (!target) {
        Warn("clip " + std::string(name), "no clip named \"" + std::string(name) + "\"");
        return false;
    }
    for (auto& s : states_)
        if (s.get() != target && s->enabled && (mode == PlayMode::StopAll || s->layer == target->layer))
            StopState(*s);
    StartIfStopped(*target);
    // Snaps a half-faded clip to full weight and cancels any pending fade-out, which would
    // otherwise go on lowering the weight and finally stop it.
    target->weight = 1.f;
    target->fadeRate_ = 0.f;
    target->stopWhenFaded_ = false;
    return true;
}

bool ClipPlayer::Play() {
    if (clip.empty()) {
        Warn("no default", "Play() without a default clip");
        return false;
    }
    return Play(clip);
}

bool ClipPlayer::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
    // Zero, negative, NaN and infinite lengths all switch at once, which also keeps the division
    // below valid.
    if (!(fadeLength > 0.f) || !std::isfinite(fadeLength)) return Play(name, mode);
    AnimationState* target = state(name);
    if (!target) {
        Warn("clip " + std::string(name), "no clip named \"" + std::string(name) + "\"");
        return false;
    }
    // Weight change per second: a fade of 0.25 s gives 4, so a clip at weight 0.5 reaches 0 after
    // 0.125 s.
    const float rate = 1.f / fadeLength;
    for (auto& s : states_) {
        if (s.get() == target || !s->enabled || !(mode == PlayMode::StopAll || s->layer == target->layer))
            continue;
        // It keeps its earlier rate, so repeated calls cannot stretch a fade-out.
        if (s->stopWhenFaded_) continue;  // already on its way out
        s->fadeTarget_ = 0.f;
        s->fadeRate_ = rate;
        s->stopWhenFaded_ = true;
    }
    StartIfStopped(*target);
    target->stopWhenFaded_ = false;
    // A full clip stays full and one already fading in keeps its rate. Otherwise the clip climbs
    // from where it is: one caught fading out at 0.4 rises from 0.4, without a jump.
    if (target->weight >= 1.f) {
        target->weight = 1.f;
        target->fadeRate_ = 0.f;
    } else if (!(target->fadeRate_ > 0.f && target->fadeTarget_ == 1.f)) {
        target->fadeTarget_ = 1.f;
        target->fadeRate_ = rate;
    }
    return true;
}

void ClipPlayer::Stop() {
    Build();
    for (auto& s : states_) StopState(*s);
}

void ClipPlayer::Stop(std::string_view name) {
    if (AnimationState* s = state(name)) StopState(*s);
}

void ClipPlayer::Rewind(std::string_view name) {
    if (AnimationState* s = state(name)) s->time = StartTime(*s);
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
    const AnimationState* s = state(name);
    return s && s->enabled;
}

bool ClipPlayer::isPlaying() const {
    Build();
    // Past the mask the flags are read directly; the min keeps the start iterator in range when
    // there are fewer than 64 states.
    return playing_ != 0 ||
           std::any_of(states_.begin() + static_cast<std::ptrdiff_t>(std::min(kMasked, states_.size())),
                       states_.end(), [](const auto& s) { return s->enabled; });
}

void ClipPlayer::Advance(float dt) {
    Build();
    if (!(dt > 0.f)) return;
    // Only the playing clips are visited, in list order; stopping one clears its bit, not the
    // copy walked.
    for (std::uint64_t m = playing_; m; m &= m - 1)
        AdvanceState(*states_[static_cast<std::size_t>(std::countr_zero(m))], dt);
    for (std::size_t i = kMasked; i < states_.size(); ++i)
        if (states_[i]->enabled) AdvanceState(*states_[i], dt);
}

void ClipPlayer::AdvanceState(AnimationState& s, float dt) {
    // Fades come before time, so a clip whose fade-out ends in this step stops without its time
    // moving first.
    if (s.fadeRate_ > 0.f) {
        const float stepW = s.fadeRate_ * dt;
        // Within one step of the target the weight lands exactly on it and cannot overshoot: at
        // weight 0.95, rate 4 and dt 0.016 the step is 0.064, so it becomes 1.
        if (std::abs(s.fadeTarget_ - s.weight) <= stepW) {
            s.weight = s.fadeTarget_;
            s.fadeRate_ = 0.f;
            if (s.stopWhenFaded_ && s.weight <= 0.f) {
                StopState(s);
                return;
            }
        } else {
            s.weight += s.fadeTarget_ > s.weight ? stepW : -stepW;
        }
    }
    s.time += dt * s.speed;
    const float len = s.length();
    switch (s.wrapMode) {
        case WrapMode::Once:
            // StopState also resets the time, so a finished clip reads 0 afterwards, not its
            // length.
            if ((s.speed >= 0.f && s.time >= len) || (s.speed < 0.f && s.time <= 0.f)) StopState(s);
            break;
        case WrapMode::Loop:
            s.time = std::fmod(s.time, len);
            // fmod keeps the sign, so a reversed clip of length 2 at time -0.5 is brought to 1.5.
            if (s.time < 0.f) s.time += len;
            break;
        case WrapMode::ClampForever:
            s.time = std::clamp(s.time, 0.f, len);
            break;
    }
}

std::vector<BoneWeight> ClipPlayer::BoneWeights(std::string_view bonePath) const {
    Build();
    std::vector<const AnimationState*> on;
    for (const auto& s : states_)
        if (s->enabled && s->weight > 0.f && s->Affects(bonePath)) on.push_back(s.get());
    // Highest layer first, as the loop below needs equal layers side by side; the stable sort
    // keeps list order within a layer.
    std::stable_sort(on.begin(), on.end(),
                     [](const AnimationState* a, const AnimationState* b) { return a->layer > b->layer; });

    std::vector<BoneWeight> out;
    float remaining = 1.f;
    for (std::size_t i = 0; i < on.size() && remaining > 0.f;) {
        std::size_t end = i;
        float sum = 0.f;
        while (end < on.size() && on[end]->layer == on[i]->layer) sum += on[end++]->weight;
        // Totals below 1 are not scaled up; the rest passes to lower layers. With 0.6 on layer 1
        // and two clips of weight 1 on layer 0, the first gets 0.6 and the others 1 * 0.5 * 0.4 =
        // 0.2 each.
        const float scale = sum > 1.f ? 1.f / sum : 1.f;
        for (std::size_t k = i; k < end; ++k)
            out.push_back({on[k]->name(), on[k]->weight * scale * remaining, on[k]->layer});
        remaining *= 1.f - std::min(sum, 1.f);
        i = end;
    }
    // Ties keep their order, so DrivingClip prefers the higher layer, then the earlier clip.
    std::stable_sort(out.begin(), out.end(),
                     [](const BoneWeight& a, const BoneWeight& b) { return a.weight > b.weight; });
    out.erase(std::remove_if(out.begin(), out.end(), [](const BoneWeight& w) { return w.weight <= 0.f; }),
              out.end());
    return out;
}

std::string ClipPlayer::DrivingClip(std::string_view bonePath) const {
    auto w = BoneWeights(bonePath);
    return w.empty() ? std::string() : w.front().clip;
}

// Climbs from the bone, putting each parent's name in front, until it meets this object. The
// object itself gives an empty path, which differs from the nullopt for a bone elsewhere.
std::optional<std::string> ClipPlayer::BonePath(const Transform* bone) const {
    const Transform* root = transform();
    if (!bone || !root) return std::nullopt;
    std::string path;
    for (const Transform* t = bone; t; t = t->parent()) {
        if (t == root) return path;
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    }
    return std::nullopt;
}

}  // namespace engine
