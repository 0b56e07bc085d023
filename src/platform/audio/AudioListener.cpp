#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace engine {
namespace {
float g_volume = 1.f;
float g_master = 1.f, g_music = 1.f, g_effects = 1.f;

float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
}

// After the backend's own reset (order 0), so a device backend hears the default again;
// a fresh recording backend already starts at 1.
[[maybe_unused]] const bool g_reset = [] {
    Engine::AddHook(
        Phase::Reset, 1,
        [] {
            g_volume = 1.f;
            g_master = g_music = g_effects = 1.f;
            if (!RecordingAudioBackend::Installed()) AudioBackend::Current().SetMasterVolume(1.f);
        },
        "audio listener");
    return true;
}();
}  // namespace

ENGINE_COMPONENT(AudioListener);

float AudioListener::volume() noexcept {
    return g_volume;
}

void AudioListener::SetVolume(float v) {
    g_volume = Clamp01(v);
    AudioBackend::Current().SetMasterVolume(g_volume * g_master);
}

void AudioListener::SetMix(float master, float music, float effects) {
    g_master = Clamp01(master);
    g_music = Clamp01(music);
    g_effects = Clamp01(effects);
    AudioBackend::Current().SetMasterVolume(g_volume * g_master);
    for (AudioSource* s : Scene::Active().FindObjectsOfType<AudioSource>(true)) s->SetVolume(s->volume());
}

float AudioListener::masterVolume() noexcept {
    return g_master;
}
float AudioListener::musicVolume() noexcept {
    return g_music;
}
float AudioListener::effectsVolume() noexcept {
    return g_effects;
}

}  // namespace engine
