#pragma once
// A sound source on a scene object: one main clip (Play/Stop, optionally looping) and any
// number of one-shots on top. Only an active, enabled source sounds; disabling it or
// deactivating its object stops everything it plays. Sound ignores the time scale.
// A spatial source is heard fully within minDistance of the AudioListener and fades to
// nothing at maxDistance; a plain one is heard the same everywhere (the interface, music).
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class AudioSource : public Behaviour {
  public:
    AudioClip clip;
    bool loop = false;
    bool playOnAwake = false;  // play `clip` whenever the source becomes enabled
    bool music = false;        // follows the music volume, else the effects volume
    bool spatial = false;
    float minDistance = 3.f;   // metres heard at full volume
    float maxDistance = 45.f;  // metres from which it is silent

    static void Reflect(TypeInfo<AudioSource>& t);

    [[nodiscard]] float volume() const noexcept { return volume_; }
    void SetVolume(float v);  // clamped to 0..1; also changes what is playing

    // Restarts `clip` from its beginning. Logged (once) and ignored on a disabled source;
    // a clip that cannot be loaded is logged once per run.
    void Play();
    // Plays `oneShot` once at volume * volumeScale without touching the main clip.
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.f);
    void Stop();                           // the main clip and every one-shot
    [[nodiscard]] bool isPlaying() const;  // the main clip

    // 0..1: how much of the source reaches the listener from where it stands.
    [[nodiscard]] float Attenuation() const;
    // -1..1: how far to the listener's left or right it stands (0 when not spatial).
    [[nodiscard]] float Pan() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;  // follows the distance to the listener

  private:
    bool CanPlay(const AudioClip& c, const char* what);
    [[nodiscard]] float Mixed(float v) const;  // scaled by the music or effects volume
    void Prune();

    float volume_ = 1.f;
    float heard_ = 1.f;  // the attenuation the playing voices were given
    float pan_ = 0.f;    // and their place between the speakers
    void ApplyPan(AudioVoice voice) const;
    AudioVoice voice_ = 0;
    struct OneShot {
        AudioVoice voice;
        float scale;
    };
    std::vector<OneShot> oneShots_;
    bool warnedDisabled_ = false;
};

}  // namespace engine
