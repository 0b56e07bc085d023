#pragma once
// Impact sounds chosen by what was hit, from the hit object's name.
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class AudioSource;
}

namespace game {

class SoundManager : public engine::Behaviour {
  public:
    static inline engine::Ref<SoundManager> ins;

    engine::AudioClip MetalSound, WoodSound, GrassSound, TreeSound, BuildingHitSound, CarHitSound;
    engine::Ref<engine::AudioSource> AS;

    void Start() override;
    void OnDestroy() override;
    void PlaySound(std::string name);
    // The clip for a hit object's name, or nullptr when nothing matches.
    [[nodiscard]] const engine::AudioClip* ClipFor(const std::string& name) const;

    static void Reflect(engine::TypeInfo<SoundManager>& t);
};

}  // namespace game
