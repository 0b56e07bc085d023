/*
 * Simulates simple particles in world space, so those already flying do not follow the object.
 * Play emits the burst and starts the steady flow; Update then moves and ages particles, removes
 * the dead and emits what the rate owes. Every new particle passes through Emit, which holds the
 * total to maxParticles. SizeOf and ColorOf derive the look from age alone.
 */
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

void ParticleEffect::Reflect(TypeInfo<ParticleEffect>& t) {
    t.field("burst", &ParticleEffect::burst)
        .field("rate", &ParticleEffect::rate)
        .field("duration", &ParticleEffect::duration)
        .field("loop", &ParticleEffect::loop)
        .field("playOnAwake", &ParticleEffect::playOnAwake)
        .field("destroyWhenDone", &ParticleEffect::destroyWhenDone)
        .field("lifetimeMin", &ParticleEffect::lifetimeMin)
        .field("lifetimeMax", &ParticleEffect::lifetimeMax)
        .field("speedMin", &ParticleEffect::speedMin)
        .field("speedMax", &ParticleEffect::speedMax)
        .field("direction", &ParticleEffect::direction)
        .field("spread", &ParticleEffect::spread)
        .field("radius", &ParticleEffect::radius)
        .field("gravity", &ParticleEffect::gravity)
        .field("drag", &ParticleEffect::drag)
        .field("startSize", &ParticleEffect::startSize)
        .field("endSize", &ParticleEffect::endSize)
        .field("stretch", &ParticleEffect::stretch)
        .field("startColor", &ParticleEffect::startColor)
        .field("endColor", &ParticleEffect::endColor)
        .field("maxParticles", &ParticleEffect::maxParticles)
        .op("Play", &ParticleEffect::Play)
        .op("Stop", &ParticleEffect::Stop);
}

float ParticleEffect::Uniform(float a, float b) {
    // Accepts the bounds in either order, so swapped minimum and maximum settings still work.
    if (b < a) std::swap(a, b);
    return a + (b - a) * std::uniform_real_distribution<float>(0.f, 1.f)(rng_);
}

void ParticleEffect::OnEnable() {
    // Re-enabling a looping effect (a burning object) carries on; a one-off plays once.
    if (playOnAwake && (!everPlayed_ || loop)) Play();
}

// Restarts the emission clock but leaves living particles alone, so playing again adds to them.
void ParticleEffect::Play() {
    everPlayed_ = true;
    emitting_ = true;
    emitted_ = 0.f;
    owed_ = 0.f;
    Emit(burst);
    // A burst alone has nothing more to emit.
    if (rate <= 0.f) emitting_ = false;
}

void ParticleEffect::Stop() {
    // Living particles still finish their lives in Update.
    emitting_ = false;
}

void ParticleEffect::Emit(int count) {
    Transform* tr = transform();
    const glm::vec3 origin = tr->position();
    const glm::quat rot = tr->rotation();
    // A direction of almost no length cannot be normalized, so up is used instead.
    glm::vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0.f, 1.f, 0.f);
    axis = rot * axis;
    // Any vector not along the axis gives the two directions across it.
    const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(1.f, 0.f, 0.f);
    const glm::vec3 u = glm::normalize(glm::cross(axis, helper));
    // Already of unit length, since axis and u are unit vectors at right angles.
    const glm::vec3 w = glm::cross(axis, u);
    // A spread of 0 sends everything along the axis, 60 gives a lower bound of 0.5, and 180 covers
    // the whole sphere.
    const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.f, 180.f)));
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Uniform over the spherical cap around the axis.
        const float c = Uniform(cosMax, 1.f);
        const float s = std::sqrt(std::max(0.f, 1.f - c * c));
        const float phi = Uniform(0.f, 6.2831853f);
        const glm::vec3 dir = axis * c + (u * std::cos(phi) + w * std::sin(phi)) * s;
        p.velocity = dir * Uniform(speedMin, speedMax);
        p.position = origin;
        if (radius > 0.f) {
            glm::vec3 q;
            // Draws points in a cube until one falls inside the unit ball, which fills the ball
            // evenly; about half the draws succeed.
            do {
                q = {Uniform(-1.f, 1.f), Uniform(-1.f, 1.f), Uniform(-1.f, 1.f)};
            } while (glm::dot(q, q) > 1.f);
            p.position += q * radius;
        }
        // Kept above zero because SizeOf and ColorOf divide by it.
        p.lifetime = std::max(1e-3f, Uniform(lifetimeMin, lifetimeMax));
        particles_.push_back(p);
    }
}

void ParticleEffect::Update() {
    const float dt = Time::deltaTime;
    if (dt <= 0.f) return;
    const glm::vec3 fall{0.f, -gravity, 0.f};
    // The part of the velocity that survives this step: drag 2 and dt 0.1 keep 0.8. The floor of 0
    // stops a long frame from reversing the motion.
    const float keep = std::max(0.f, 1.f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + fall * dt) * keep;
        p.position += p.velocity * dt;
    }
    // Comes before emission, so the dead make room under maxParticles and new particles start at
    // age 0.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (emitting_) {
        if (rate > 0.f) {
            // Carries the fraction over: rate 25 and dt 0.1 owe 2.5, so 2 are emitted and 0.5
            // stays; the next such frame emits 3.
            owed_ += rate * dt;
            const int n = static_cast<int>(owed_);
            owed_ -= static_cast<float>(n);
            Emit(n);
        }
        emitted_ += dt;
        if (!loop && emitted_ >= duration) emitting_ = false;
    }
    // everPlayed_ spares an effect still waiting for its first Play.
    if (destroyWhenDone && everPlayed_ && !alive()) Destroy(gameObject());
}

float ParticleEffect::SizeOf(const Particle& p) const {
    const float k = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    return startSize + (endSize - startSize) * k;
}

glm::vec4 ParticleEffect::ColorOf(const Particle& p) const {
    const float k = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    return startColor + (endColor - startColor) * k;
}

ENGINE_COMPONENT(ParticleEffect);

}  // namespace engine
