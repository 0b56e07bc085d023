/*
 * Holds the global volume and mix levels, and tracks which listener is current. Volume changes are
 * stored first and then pushed to the backend, and a mix change also goes through the scene's
 * sources. Listeners join and leave a shared list as they are enabled and disabled.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
// Kept in order of enabling, so the newest listener is at the back.
std::vector<Ref<AudioListener>>& Enabled() {
    static std::vector<Ref<AudioListener>> v;
    return v;
}

float Clamp01(float v) {
    // NaN and infinities become 0, so a bad value gives silence rather than full volume.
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
            Enabled().clear();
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
    // The two levels multiply: volume 0.5 with master 0.8 sends 0.4.
    AudioBackend::Current().SetMasterVolume(g_volume * g_master);
}

void AudioListener::SetMix(float master, float music, float effects) {
    g_master = Clamp01(master);
    g_music = Clamp01(music);
    g_effects = Clamp01(effects);
    AudioBackend::Current().SetMasterVolume(g_volume * g_master);
    // Setting each source's volume to its own value runs its setter again, which is why the new
    // levels are stored before this loop.
    for (AudioSource* s : Scene::Active().FindObjectsOfType<AudioSource>(true)) s->SetVolume(s->volume());
}

AudioListener* AudioListener::Current() {
    auto& v = Enabled();
    while (!v.empty() && !v.back().get()) v.pop_back();
    return v.empty() ? nullptr : v.back().get();
}

void AudioListener::OnEnable() {
    Enabled().push_back(Ref<AudioListener>(this));
}

void AudioListener::OnDisable() {
    auto& v = Enabled();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [this](const Ref<AudioListener>& r) { return !r.get() || r.get() == this; }),
            v.end());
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
