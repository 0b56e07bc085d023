/*
 * Turns an animal's movement into footfall sounds: LateUpdate works out when a foot lands, and
 * Step decides whether it is heard, which clip plays and how loud. With an AnimalModel the gait
 * phase sets the beat; otherwise horizontal distance builds up in travelled_ until a step is due.
 * Both ways go through Step, so they share its minimum gap and hearing limit.
 */
#include "scene/Footsteps.h"

#include <cmath>

#include "combat/PlayerInputControllerC.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/AnimalModel.h"

namespace game {

using engine::AnimalAction;

void Footsteps::Reflect(engine::TypeInfo<Footsteps>& t) {
    t.field("walk", &Footsteps::walk)
        .field("run", &Footsteps::run)
        .field("walkVolume", &Footsteps::walkVolume)
        .field("runVolume", &Footsteps::runVolume)
        .field("stepLength", &Footsteps::stepLength)
        .field("runSpeed", &Footsteps::runSpeed)
        .field("minGap", &Footsteps::minGap)
        .field("hearing", &Footsteps::hearing);
}
ENGINE_COMPONENT(Footsteps);

void Footsteps::Start() {
    // Its own little generator: which step sound plays must not move the game's random draws.
    rng_ = static_cast<std::uint32_t>(GetInstanceID()) * 2654435761u + 1u;
}

void Footsteps::Step(bool running) {
    const auto& clips = running && !run.empty() ? run : walk;
    if (clips.empty() || engine::Time::time - lastStep_ < minGap) return;
    // Stored before the hearing check, so a step too far off to be heard still holds back the next
    // one for minGap seconds, though steps_ does not count it.
    lastStep_ = engine::Time::time;
    const auto* ear = engine::AudioListener::Current();
    if (!ear || glm::distance(ear->transform()->position(), transform()->position()) > hearing) return;
    rng_ = rng_ * 1664525u + 1013904223u;
    // The upper bits choose the clip because the low bits of such a generator repeat in short
    // cycles.
    const engine::AudioClip& c = clips[(rng_ >> 16) % clips.size()];
    float volume = running ? runVolume : walkVolume;
    // A stalking player sets its feet down softly.
    if (game::PlayerInputControllerC::stalking && GetComponent<game::PlayerInputControllerC>())
        volume *= 0.3f;
    if (auto* s = source_.Get(gameObject())) s->PlayOneShot(c, volume);
    ++steps_;
}

void Footsteps::LateUpdate() {
    const float dt = engine::Time::deltaTime;
    const glm::vec3 p = transform()->position();
    const glm::vec3 moved = haveLast_ ? p - last_ : glm::vec3(0.f);
    last_ = p;
    haveLast_ = true;
    if (dt <= 0.f) return;
    if (auto* cc = controller_.Get(gameObject()); cc && !cc->isGrounded()) {
        travelled_ = 0.f;
        return;
    }
    if (auto* model = model_.Get(gameObject())) {
        const AnimalAction a = model->shownAction();
        const float phase = model->gaitPhase();
        // Going from phase 0.9 to 0.1 is a wrap and gives one footfall; going from 0.48 to 0.52
        // passes the middle and gives the other.
        if (a == AnimalAction::Walk || a == AnimalAction::Run) {
            // A footfall at the start and in the middle of each stride.
            const bool crossed = (phase < lastPhase_) || (lastPhase_ < 0.5f && phase >= 0.5f);
            if (crossed) Step(a == AnimalAction::Run);
        }
        lastPhase_ = phase;
        return;
    }
    const float flat = std::sqrt(moved.x * moved.x + moved.z * moved.z);
    if (flat / dt < 0.3f) {
        travelled_ = 0.f;
        return;
    }
    // With stepLength 0.8 and 0.07 metres moved per frame, the step falls on the twelfth frame, at
    // 0.84; the excess is dropped.
    travelled_ += flat;
    if (travelled_ >= stepLength) {
        travelled_ = 0.f;
        Step(flat / dt >= runSpeed);
    }
}

}  // namespace game
