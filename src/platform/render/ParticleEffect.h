#pragma once
// Sparks, dust, flames: a cloud of short-lived points the renderer draws as soft unlit
// blobs. A burst emits at once when the effect starts playing; a rate keeps emitting for
// `duration` seconds, or for as long as it plays when it loops. Particles live in the world
// (they stay where they were born when the emitter moves) and are stepped in game time
// in Update, so a pause freezes them. Headless runs simulate them too, nobody draws them.
#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class ParticleEffect : public Behaviour {
  public:
    struct Particle {
        glm::vec3 position{0.f};
        glm::vec3 velocity{0.f};
        float age = 0.f;
        float lifetime = 1.f;
    };

    int burst = 0;         // particles at the start of each play
    float rate = 0.f;      // particles per second while emitting
    float duration = 1.f;  // seconds of emission; ignored when looping
    bool loop = false;
    bool playOnAwake = true;                      // starts when enabled
    bool destroyWhenDone = false;                 // removes its object once the last particle died
    float lifetimeMin = 0.5f, lifetimeMax = 1.f;  // seconds
    float speedMin = 1.f, speedMax = 2.f;         // metres per second
    glm::vec3 direction{0.f, 1.f, 0.f};           // local; particles leave within `spread` of it
    float spread = 180.f;                         // degrees off `direction` (180: every way)
    float radius = 0.f;                           // particles are born inside this sphere
    float gravity = 0.f;                          // metres per second squared, downwards
    float drag = 0.f;                             // per second
    float startSize = 0.2f, endSize = 0.05f;      // metres across, over each particle's life
    float stretch = 0.f;                          // seconds of motion each is drawn along: rain's streaks
    glm::vec4 startColor{1.f, 0.8f, 0.3f, 1.f};
    glm::vec4 endColor{1.f, 0.2f, 0.f, 0.f};
    int maxParticles = 256;

    void Play();
    void Stop();  // no more emission; the living particles finish their lives
    [[nodiscard]] bool emitting() const noexcept { return emitting_; }
    [[nodiscard]] bool alive() const noexcept { return emitting_ || !particles_.empty(); }
    [[nodiscard]] const std::vector<Particle>& particles() const noexcept { return particles_; }
    // Size and colour of a particle at its age.
    [[nodiscard]] float SizeOf(const Particle& p) const;
    [[nodiscard]] glm::vec4 ColorOf(const Particle& p) const;

    void OnEnable() override;
    void Update() override;

    static void Reflect(TypeInfo<ParticleEffect>& t);

  private:
    void Emit(int count);
    float Uniform(float a, float b);

    std::vector<Particle> particles_;
    float emitted_ = 0.f;  // emission time so far in this play
    float owed_ = 0.f;     // fractional particles carried to the next frame
    bool emitting_ = false;
    bool everPlayed_ = false;
    // Its own generator: effects must not shift the game's random draws.
    std::minstd_rand rng_{2024u};
};

}  // namespace engine
