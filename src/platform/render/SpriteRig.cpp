/*
 * Poses sprite parts from the clips an Animator is playing. Start records every named part's rest
 * pose through RestOf. LateUpdate then gathers clip weights, sums the weighted waves per part and
 * writes rest plus sum to the transforms, switching sprites on or off as it goes. The per-frame
 * maps are keyed by pointers into rest_, so rest_ must not grow while they are in use.
 */
#include "platform/render/SpriteRig.h"

#include <cmath>
#include <unordered_map>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

void RigMotion::Reflect(TypeInfo<RigMotion>& t) {
    t.field("part", &RigMotion::part)
        .field("move", &RigMotion::move)
        .field("turn", &RigMotion::turn)
        .field("grow", &RigMotion::grow)
        .field("cycles", &RigMotion::cycles)
        .field("phase", &RigMotion::phase)
        .field("wave", &RigMotion::wave);
}

void RigClip::Reflect(TypeInfo<RigClip>& t) {
    t.field("clip", &RigClip::clip)
        .field("motions", &RigClip::motions)
        .field("show", &RigClip::show)
        .field("hide", &RigClip::hide);
}

void SpriteRig::Reflect(TypeInfo<SpriteRig>& t) {
    t.field("clips", &SpriteRig::clips);
}
ENGINE_COMPONENT(SpriteRig);

// Finds the entry for a path or captures the part's current local transform as its rest pose, so
// the first call must come before any motion has been applied.
SpriteRig::Rest* SpriteRig::RestOf(const std::string& path) {
    for (auto& [p, r] : rest_)
        if (p == path) return &r;
    Transform* part = path.empty() ? transform() : transform()->Find(path);
    if (!part) {
        Log::Warning("SpriteRig on \"" + gameObject()->name + "\": no part \"" + path +
                     "\"; its motions are skipped");
        // An empty entry is stored for a missing part too: later calls find it, so the warning is
        // not repeated, and LateUpdate skips it.
        rest_.emplace_back(path, Rest{});
        return &rest_.back().second;
    }
    Rest r{Ref<Transform>(part), part->localPosition(), part->localRotation(), part->localScale()};
    rest_.emplace_back(path, r);
    return &rest_.back().second;
}

// Visits motions, show and hide alike, so that LateUpdate's lookups find existing entries. A path
// added to the clips later would grow rest_ and could move the entries the maps point to.
void SpriteRig::Start() {
    for (const RigClip& c : clips) {
        for (const RigMotion& m : c.motions) RestOf(m.part);
        for (const std::string& s : c.show) RestOf(s);
        for (const std::string& s : c.hide) RestOf(s);
    }
    started_ = true;
}

void SpriteRig::LateUpdate() {
    if (!started_) return;
    const Animator* anim = gameObject()->GetComponent<Animator>();
    // What plays, by clip name, with its weight and how far through it is.
    struct Playing {
        float weight = 0.f, normalized = 0.f;
    };
    std::unordered_map<std::string, Playing> playing;
    if (anim) {
        // At transition progress 0.25 the current state's clips count for 0.75 of their weight and
        // the next state's for 0.25.
        const float fade = anim->IsInTransition() ? anim->transitionProgress() : 0.f;
        auto add = [&](const std::vector<AnimatorClipInfo>& list, float share) {
            for (const AnimatorClipInfo& c : list) {
                Playing& p = playing[c.clip];
                p.weight += c.weight * share;
                // A clip playing in both states adds up its weights, but its progress is the one
                // written last, the next state's.
                p.normalized = c.length > 0.f ? c.time / c.length : 0.f;
            }
        };
        add(anim->GetCurrentAnimatorClipInfo(), 1.f - fade);
        if (fade > 0.f) add(anim->GetNextAnimatorClipInfo(), fade);
    }

    struct Pose {
        glm::vec2 move{0.f};
        float turn = 0.f;
        glm::vec2 grow{0.f};
    };
    std::unordered_map<const Rest*, Pose> poses;
    std::unordered_map<const Rest*, bool> shown;   // by the clips that show them
    std::unordered_map<const Rest*, bool> hidden;  // by the clips that hide them
    for (const RigClip& c : clips) {
        auto it = playing.find(c.clip);
        const Playing p = it == playing.end() ? Playing{} : it->second;
        for (const std::string& s : c.show) {
            // The lookup creates the entry even for a clip that is not playing, which is how its
            // part gets switched off. This must stay ahead of the zero-weight skip below.
            bool& on = shown[RestOf(s)];
            on = on || p.weight > 0.5f;
        }
        for (const std::string& s : c.hide) {
            bool& off = hidden[RestOf(s)];
            off = off || p.weight > 0.5f;
        }
        if (p.weight <= 0.f) continue;
        for (const RigMotion& m : c.motions) {
            // With cycles 3, phase 0 and a clip a quarter through, the angle is three quarters of
            // a turn: Sine gives -1, Bounce gives 1.
            const float a = 6.2831853f * (m.cycles * p.normalized + m.phase);
            const float v = (m.wave == RigWave::Bounce ? std::abs(std::sin(a)) : std::sin(a)) * p.weight;
            Pose& pose = poses[RestOf(m.part)];
            pose.move += m.move * v;
            pose.turn += m.turn * v;
            pose.grow += m.grow * v;
        }
    }
    // Every part is rebuilt from its rest pose, so offsets never pile up and a part without motion
    // returns to rest. Local changes made elsewhere to these transforms are overwritten.
    for (auto& [path, r] : rest_) {
        Transform* t = r.part.get();
        if (!t) continue;
        const auto pi = poses.find(&r);
        const Pose pose = pi == poses.end() ? Pose{} : pi->second;
        t->SetLocalPosition(r.position + glm::vec3(pose.move, 0.f));
        t->SetLocalRotation(r.rotation * glm::angleAxis(glm::radians(pose.turn), glm::vec3(0.f, 0.f, 1.f)));
        t->SetLocalScale(r.scale * glm::vec3(1.f + pose.grow.x, 1.f + pose.grow.y, 1.f));
        const auto si = shown.find(&r);
        const auto hi = hidden.find(&r);
        if (si == shown.end() && hi == hidden.end()) continue;
        // A part under both lists follows show alone.
        const bool visible = si != shown.end() ? si->second : !hi->second;
        if (auto* sprite = t->gameObject()->GetComponent<SpriteRenderer>()) sprite->SetEnabled(visible);
    }
}

}  // namespace engine
