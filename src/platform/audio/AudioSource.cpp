#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

namespace engine {
namespace {
std::set<std::string>& FailedClips() {
    static std::set<std::string> s;
    return s;
}

[[maybe_unused]] const bool g_reset = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { FailedClips().clear(); }, "audio sources");
    return true;
}();

float Sanitize(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
}
}  // namespace

void AudioSource::Reflect(TypeInfo<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .property<float>("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("music", &AudioSource::music)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop);
}
ENGINE_COMPONENT(AudioSource);

void AudioSource::SetVolume(float v) {
    volume_ = Sanitize(v);
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.SetVolume(voice_, Mixed(volume_));
    for (const OneShot& s : oneShots_) b.SetVolume(s.voice, Mixed(volume_ * s.scale));
}

float AudioSource::Mixed(float v) const {
    return Sanitize(v * (music ? AudioListener::musicVolume() : AudioListener::effectsVolume()));
}

bool AudioSource::CanPlay(const AudioClip& c, const char* what) {
    if (c.empty()) return false;
    if (!isActiveAndEnabled()) {
        if (!warnedDisabled_) {
            warnedDisabled_ = true;
            Log::Warning(std::string("AudioSource on \"") + (gameObject() ? gameObject()->Path() : "?") +
                         "\": " + what + " on a disabled or inactive source is ignored");
        }
        return false;
    }
    if (FailedClips().count(c.name)) return false;
    std::string err;
    if (!AudioBackend::Current().Load(c.name, &err)) {
        FailedClips().insert(c.name);
        Log::Warning("Sound clip \"" + c.name + "\" cannot be played: " + err);
        return false;
    }
    return true;
}

void AudioSource::Prune() {
    AudioBackend& b = AudioBackend::Current();
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&](const OneShot& s) { return !b.IsPlaying(s.voice); }),
                    oneShots_.end());
}

void AudioSource::Play() {
    if (!CanPlay(clip, "Play")) return;
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.Stop(voice_);
    voice_ = b.Play(clip.name, Mixed(volume_), loop);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!CanPlay(oneShot, "PlayOneShot")) return;
    Prune();
    const float scale = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
    if (AudioVoice v = AudioBackend::Current().Play(oneShot.name, Mixed(volume_ * scale), false))
        oneShots_.push_back({v, scale});
}

void AudioSource::Stop() {
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.Stop(voice_);
    voice_ = 0;
    for (const OneShot& s : oneShots_) b.Stop(s.voice);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    return voice_ && AudioBackend::Current().IsPlaying(voice_);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
