#pragma once
// Shakes the camera it sits on. The offset is added to the local position only while the
// frame is drawn (from Phase::GUIBegin to the next frame's Phase::Input), so camera code
// in Update and LateUpdate always sees and sets the steady position. It decays over
// `duration` seconds of real time, so a shake started just before a pause still ends.
#include <glm/glm.hpp>
#include <random>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class CameraShake : public Behaviour {
  public:
    float duration = 0.3f;    // seconds
    float magnitude = 0.15f;  // world units at the start of a shake

    static void Reflect(TypeInfo<CameraShake>& t);

    // Starts a shake, or starts the running one again at full strength.
    void Shake();
    [[nodiscard]] bool shaking() const noexcept { return remaining_ > 0.f; }
    [[nodiscard]] glm::vec3 offset() const noexcept { return applied_; }

    void OnDisable() override;

    // Frame loop.
    void ApplyOffset(float realDelta);
    void RemoveOffset();

  private:
    float remaining_ = 0.f;
    glm::vec3 applied_{0.f};
    glm::vec3 base_{0.f}, shaken_{0.f};  // the position before and after the offset went on
    // Its own generator: shaking must not shift the game's random draws.
    std::minstd_rand rng_{12345u};
};

}  // namespace engine
