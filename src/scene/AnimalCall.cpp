/*
 * Lets an animal call at random intervals on a private random generator. Start seeds it from the
 * instance ID and draws the first wait, Update counts that down in game time and draws the next,
 * and Call plays the clip.
 */
#include "scene/AnimalCall.h"

#include <algorithm>

#include "combat/StatusC.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace game {

void AnimalCall::Reflect(engine::TypeInfo<AnimalCall>& t) {
    t.field("call", &AnimalCall::call)
        .field("minInterval", &AnimalCall::minInterval)
        .field("maxInterval", &AnimalCall::maxInterval)
        .field("volume", &AnimalCall::volume)
        .op("Call", &AnimalCall::Call);
}
ENGINE_COMPONENT(AnimalCall);

// Dividing the upper 24 bits by 2^24 keeps the result below 1 and exact in a float.
float AnimalCall::Draw() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void AnimalCall::Start() {
    // Its own generator, so the calls never move the game's random draws; the herd does not call in chorus.
    rng_ = static_cast<std::uint32_t>(GetInstanceID()) * 2654435761u + 7u;
    wait_ = Draw() * std::max(minInterval, maxInterval);
}

void AnimalCall::Call() {
    // A dead animal stays silent and uncounted, though its timer runs on.
    if (auto* st = GetComponent<StatusC>(); st && (st->dead || st->health <= 0)) return;
    if (auto* s = GetComponent<engine::AudioSource>()) s->PlayOneShot(call, volume);
    ++calls_;
}

void AnimalCall::Update() {
    wait_ -= engine::Time::deltaTime;
    if (wait_ > 0.f) return;
    // Swapped limits still work, and the 0.5 s floor prevents a call every frame. With 12 and 30,
    // a draw of 0.5 waits 21 s.
    const float lo = std::max(0.5f, std::min(minInterval, maxInterval));
    const float hi = std::max(lo, std::max(minInterval, maxInterval));
    wait_ = lo + (hi - lo) * Draw();
    Call();
}

}  // namespace game
