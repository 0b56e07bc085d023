#include "platform/audio/RecordingAudioBackend.h"

#include "platform/content/SceneLoader.h"

namespace engine {

RecordingAudioBackend* RecordingAudioBackend::Installed() {
    return dynamic_cast<RecordingAudioBackend*>(&AudioBackend::Current());
}

void RecordingAudioBackend::SetClipLength(const std::string& clip, double seconds) {
    lengths_[clip] = seconds;
}
void RecordingAudioBackend::SetMissing(const std::string& clip) {
    missing_.insert(clip);
}

std::vector<std::string> RecordingAudioBackend::Played() const {
    std::vector<std::string> out;
    for (const Event& e : events_)
        if (e.kind == Kind::Play) out.push_back(e.clip);
    return out;
}

std::vector<std::string> RecordingAudioBackend::PlayingClips() const {
    std::vector<std::string> out;
    for (const auto& [id, v] : voices_) out.push_back(v.clip);
    return out;
}

bool RecordingAudioBackend::Load(const std::string& clip, std::string* error) {
    if (!content::IsSafeContentName(clip) || missing_.count(clip)) {
        if (error) *error = "no sound clip \"" + clip + "\"";
        return false;
    }
    return true;
}

AudioVoice RecordingAudioBackend::Play(const std::string& clip, float volume, bool loop) {
    if (!Load(clip, nullptr)) return 0;
    AudioVoice id = nextVoice_++;
    auto len = lengths_.find(clip);
    voices_[id] = {clip, len == lengths_.end() ? 1.0 : len->second, loop};
    events_.push_back({Kind::Play, clip, id, volume, loop});
    return id;
}

void RecordingAudioBackend::Stop(AudioVoice voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    events_.push_back({Kind::Stop, it->second.clip, voice, 0.f, it->second.loop});
    voices_.erase(it);
}

void RecordingAudioBackend::SetVolume(AudioVoice voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    events_.push_back({Kind::Volume, it->second.clip, voice, volume, it->second.loop});
}

bool RecordingAudioBackend::IsPlaying(AudioVoice voice) const {
    return voices_.count(voice) != 0;
}

void RecordingAudioBackend::SetMasterVolume(float volume) {
    master_ = volume;
    events_.push_back({Kind::MasterVolume, {}, 0, volume, false});
}

void RecordingAudioBackend::Update(double realSeconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->second.loop) it->second.remaining -= realSeconds;
        if (!it->second.loop && it->second.remaining <= 0.0)
            it = voices_.erase(it);
        else
            ++it;
    }
}

void RecordingAudioBackend::StopAll() {
    while (!voices_.empty()) Stop(voices_.begin()->first);
}

}  // namespace engine
