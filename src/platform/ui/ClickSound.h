#pragma once
// The sound of the interface: every button click (retained buttons and the immediate-mode
// GUI's) plays `clip` once on the AudioSource beside the scene's ClickSound. A scene
// without one clicks silently.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class ClickSound : public Behaviour {
  public:
    AudioClip clip;

    // Plays the click of the ClickSound enabled last, if any.
    static void Play();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<ClickSound>& t);
};

}  // namespace engine
