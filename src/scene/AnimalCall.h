#pragma once
// The call of a species: the animal lets it out on its AudioSource now and then (every
// minInterval..maxInterval seconds of game time, first after a random part of that), as
// long as it lives. A paused game is silent.
#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class AnimalCall : public engine::Behaviour {
  public:
    engine::AudioClip call;
    float minInterval = 12.f, maxInterval = 30.f;  // seconds
    float volume = 1.f;                            // 0..1

    // Calls at once (bound to animation events or messages by name).
    void Call();
    [[nodiscard]] int calls() const noexcept { return calls_; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeInfo<AnimalCall>& t);

  private:
    float Draw();  // 0..1
    float wait_ = 0.f;
    int calls_ = 0;
    std::uint32_t rng_ = 1;
};

}  // namespace game
