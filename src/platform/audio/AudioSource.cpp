/*
 * Plays one main clip plus overlapping one-shots through the installed backend, and keeps placed
 * sounds in step with the listener. Play and PlayOneShot pass CanPlay first, then start voices at
 * the volume Mixed gives. heard_ (the distance factor) and pan_ are cached and shared by all
 * voices of a source, so they must be current before Mixed or ApplyPan uses them; Update refreshes
 * them while the source holds voices.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace engine {
namespace {
// Shared by all sources, so a clip that fails to load is tried and logged once, until the Reset
// hook empties the set.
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
    // NaN needs its own test because clamp would let it through.
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
}
}  // namespace

void AudioSource::Reflect(TypeInfo<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .property<float>("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("music", &AudioSource::music)
        .field("spatial", &AudioSource::spatial)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop);
}
ENGINE_COMPONENT(AudioSource);

void AudioSource::SetVolume(float v) {
    volume_ = Sanitize(v);
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.SetVolume(voice_, Mixed(volume_));
    // Each one-shot keeps its own scale: volume 0.8 with scale 0.5 gives 0.4 before distance and
    // mix. Update also calls this with the volume unchanged, to push a new heard_ to the voices.
    for (const OneShot& s : oneShots_) b.SetVolume(s.voice, Mixed(volume_ * s.scale));
}

float AudioSource::Mixed(float v) const {
    return Sanitize(v * heard_ * (music ? AudioListener::musicVolume() : AudioListener::effectsVolume()));
}

float AudioSource::Attenuation() const {
    if (!spatial) return 1.f;
    const AudioListener* listener = AudioListener::Current();
    // With no ear in the scene (a camera switched off for a panel) nothing placed in the world
    // is heard; before, every animal's step and call played at full volume.
    if (!listener || !gameObject()) return 0.f;
    const float d = glm::distance(listener->transform()->position(), transform()->position());
    // Keeps near above 0 and far above near whatever was authored, so the divisions below stay
    // valid.
    const float near = std::max(0.01f, minDistance), far = std::max(near + 0.01f, maxDistance);
    if (!std::isfinite(d) || d >= far) return 0.f;
    if (d <= near) return 1.f;
    // The natural fall-off (half as loud at twice the distance), brought to 0 over the last third.
    return (near / d) * std::clamp((far - d) / (far * 0.33f), 0.f, 1.f);
}

float AudioSource::Pan() const {
    if (!spatial) return 0.f;
    const AudioListener* listener = AudioListener::Current();
    if (!listener || !gameObject()) return 0.f;
    const glm::vec3 to = transform()->position() - listener->transform()->position();
    const float d = glm::length(to);
    if (!(d > 0.5f) || !std::isfinite(d)) return 0.f;  // on top of the listener: both sides
    // Not fully to one side even at 90 degrees: a little of each voice stays in both ears.
    return std::clamp(glm::dot(to / d, listener->transform()->right()) * 0.8f, -0.8f, 0.8f);
}

void AudioSource::ApplyPan(AudioVoice voice) const {
    if (voice && spatial) AudioBackend::Current().SetPan(voice, pan_);
}

void AudioSource::Update() {
    if (!spatial || (!voice_ && oneShots_.empty())) return;
    // Small changes are skipped to spare the backend a call for every voice on every frame.
    if (const float p = Pan(); std::abs(p - pan_) > 0.02f) {
        pan_ = p;
        ApplyPan(voice_);
        for (const OneShot& s : oneShots_) ApplyPan(s.voice);
    }
    const float a = Attenuation();
    // The second test lets the last step to silence through: from 0.005 to 0 is a tiny change, but
    // skipping it would leave the voice faintly audible.
    if (std::abs(a - heard_) < 0.01f && (a > 0.f || heard_ == 0.f)) return;
    heard_ = a;
    SetVolume(volume_);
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
    // Checked before Load, so a bad clip played again and again costs one lookup and no further
    // log lines.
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
    // Playing again restarts the main clip; running one-shots are not touched.
    if (voice_) b.Stop(voice_);
    heard_ = Attenuation();
    pan_ = Pan();
    voice_ = b.Play(clip.name, Mixed(volume_), loop);
    ApplyPan(voice_);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!CanPlay(oneShot, "PlayOneShot")) return;
    Prune();
    const float scale = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
    // Without voices Update returns early, so the cached values may belong to an old position and
    // are measured afresh. Otherwise the new sound shares those of the running voices.
    if (!voice_ && oneShots_.empty()) {
        heard_ = Attenuation();
        pan_ = Pan();
    }
    if (spatial && heard_ <= 0.f) return;  // too far to be heard: no voice is spent on it
    if (AudioVoice v = AudioBackend::Current().Play(oneShot.name, Mixed(volume_ * scale), false)) {
        ApplyPan(v);
        // The scale is stored so that later volume changes can work out this voice's level again.
        oneShots_.push_back({v, scale});
    }
}

void AudioSource::Stop() {
    AudioBackend& b = AudioBackend::Current();
    if (voice_) b.Stop(voice_);
    voice_ = 0;
    for (const OneShot& s : oneShots_) b.Stop(s.voice);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    // voice_ keeps its number after a clip ends by itself, so the backend has to be asked.
    return voice_ && AudioBackend::Current().IsPlaying(voice_);
}

void AudioSource::OnEnable() {
    // Tied to enabling: since OnDisable stops everything, a source switched off and on starts its
    // clip from the beginning.
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
