/*
 * Shakes a camera by adding a random offset to its local position and taking it off again. Shake
 * lists the component in Shaking; the GUIBegin hook applies a fresh offset and drops finished
 * entries, and the Input hook removes it. Code that moves the camera between Input and GUIBegin
 * therefore works on the unshaken position.
 */
#include "platform/services/CameraShake.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {
namespace {
std::vector<Ref<CameraShake>>& Shaking() {
    static std::vector<Ref<CameraShake>> v;
    return v;
}

[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::Input, -1000,
        [] {
            for (const auto& r : Shaking())
                if (CameraShake* s = r.get()) s->RemoveOffset();
        },
        "camera shake");
    Engine::AddHook(
        Phase::GUIBegin, -1000,
        [] {
            auto& v = Shaking();
            for (const auto& r : v)
                if (CameraShake* s = r.get()) s->ApplyOffset(Time::unscaledDeltaTime);
            // Pruned after the loop, because ApplyOffset is what runs the remaining time down.
            v.erase(std::remove_if(v.begin(), v.end(),
                                   [](const Ref<CameraShake>& r) { return !r.get() || !r->shaking(); }),
                    v.end());
        },
        "camera shake");
    Engine::AddHook(
        Phase::Reset, 0, [] { Shaking().clear(); }, "camera shake");
    return true;
}();
}  // namespace

void CameraShake::Reflect(TypeInfo<CameraShake>& t) {
    t.field("duration", &CameraShake::duration)
        .field("magnitude", &CameraShake::magnitude)
        .op("Shake", &CameraShake::Shake);
}
ENGINE_COMPONENT(CameraShake);

void CameraShake::Shake() {
    // Written as a negated comparison so that a NaN duration is refused as well.
    if (!isActiveAndEnabled() || !(duration > 0.f)) return;
    if (!shaking()) Shaking().push_back(Ref<CameraShake>(this));
    remaining_ = duration;
}

void CameraShake::RemoveOffset() {
    // (p + a) - a is not always p in floats: a camera nobody moved gets its position back as it
    // was, so shakes never make it drift.
    if (Transform* t = transform(); t && applied_ != glm::vec3(0.f))
        t->SetLocalPosition(t->localPosition() == shaken_ ? base_ : t->localPosition() - applied_);
    applied_ = glm::vec3(0.f);
}

void CameraShake::ApplyOffset(float realDelta) {
    // Takes off the previous offset first, so offsets never stack and the last one is gone when
    // time runs out.
    RemoveOffset();
    if (!shaking()) return;
    remaining_ = std::max(0.f, remaining_ - realDelta);
    if (!shaking()) return;
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    // Fades linearly: magnitude 0.2 with half the duration left gives at most 0.1 per axis.
    const float strength = duration > 0.f ? magnitude * (remaining_ / duration) : 0.f;
    applied_ = glm::vec3(unit(rng_), unit(rng_), unit(rng_)) * strength;
    if (Transform* t = transform()) {
        base_ = t->localPosition();
        t->SetLocalPosition(t->localPosition() + applied_);
        shaken_ = t->localPosition();
    }
}

void CameraShake::OnDisable() {
    // Without this, disabling in mid-shake could leave the camera displaced.
    RemoveOffset();
    remaining_ = 0.f;
}

}  // namespace engine
