#pragma once
// The listener: the global volume every sound is scaled by. The component marks where
// the player hears from (a camera); the volume is one for the whole game and starts at 1
// each run, it is not saved.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class AudioListener : public Behaviour {
  public:
    [[nodiscard]] static float volume() noexcept;
    static void SetVolume(float v);  // clamped to 0..1

    // The player's mix (settings): master scales everything on top of the listener volume,
    // music and effects scale the sources marked as music or not. Each is clamped to 0..1
    // and applies at once to what is playing.
    static void SetMix(float master, float music, float effects);
    [[nodiscard]] static float masterVolume() noexcept;
    [[nodiscard]] static float musicVolume() noexcept;
    [[nodiscard]] static float effectsVolume() noexcept;

    // Where sound is heard from: the listener enabled last that is still enabled, or nullptr.
    [[nodiscard]] static AudioListener* Current();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<AudioListener>&) {}
};

}  // namespace engine
