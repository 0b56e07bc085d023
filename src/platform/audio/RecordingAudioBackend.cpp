/*
 * Simulates playback with a table of live voices that count down real seconds, and logs plays,
 * stops and volume changes as events. Play settles a clip's length and peak, then enters the voice
 * in voices_ and mix_ under one id. Stop and Update take it out of both, so the table and the mix
 * hold the same ids. Pans are kept on the voice alone and leave no event.
 */
#include "platform/audio/RecordingAudioBackend.h"

#include <algorithm>

#include "platform/audio/WavFile.h"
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

// plays_ is raised before the oldest event is dropped, so a Play pushed out of the log later still
// counts.
void RecordingAudioBackend::Record(Event e) {
    if (e.kind == Kind::Play) ++plays_;
    if (events_.size() == kKeptEvents) events_.pop_front();
    events_.push_back(std::move(e));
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

// Each clip's file is looked up once and the result kept, including the defaults used when there
// is no readable file. The returned reference stays valid as other clips are added, because
// std::map doesn't move its entries.
const RecordingAudioBackend::FileInfo& RecordingAudioBackend::Info(const std::string& clip) {
    auto it = files_.find(clip);
    if (it != files_.end()) return it->second;
    FileInfo info{1.0, 1.f};
    WavData wav;
    if (auto file = FindClipFile(clip); !file.empty() && ReadWav(file, wav, nullptr))
        info = {wav.seconds(), PeakOf16Bit(wav.samples.data(), wav.samples.size() * 2)};
    return files_[clip] = info;
}

AudioVoice RecordingAudioBackend::Play(const std::string& clip, float volume, bool loop) {
    if (!Load(clip, nullptr)) return 0;
    AudioVoice id = nextVoice_++;
    const FileInfo& info = Info(clip);
    auto len = lengths_.find(clip);
    // A length from SetClipLength wins over the file's, and is read here once: changing it later
    // leaves voices already playing as they are.
    voices_[id] = {clip, len == lengths_.end() ? info.seconds : len->second, loop};
    Record({Kind::Play, clip, id, volume, loop});
    mix_.Add(id, volume, info.peak);
    highestPeak_ = std::max(highestPeak_, mix_.Peak());
    mostVoices_ = std::max(mostVoices_, mix_.Voices());
    return id;
}

void RecordingAudioBackend::Stop(AudioVoice voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // The event is recorded before the erase because it copies the clip name out of the entry.
    Record({Kind::Stop, it->second.clip, voice, 0.f, it->second.loop});
    voices_.erase(it);
    mix_.Remove(voice);
}

void RecordingAudioBackend::SetVolume(AudioVoice voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Record({Kind::Volume, it->second.clip, voice, volume, it->second.loop});
    mix_.SetVolume(voice, volume);
    highestPeak_ = std::max(highestPeak_, mix_.Peak());
}

void RecordingAudioBackend::SetPan(AudioVoice voice, float pan) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.pan = pan;
}

float RecordingAudioBackend::Pan(AudioVoice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.f : it->second.pan;
}

bool RecordingAudioBackend::IsPlaying(AudioVoice voice) const {
    return voices_.count(voice) != 0;
}

void RecordingAudioBackend::SetMasterVolume(float volume) {
    master_ = volume;
    mix_.SetMaster(volume);
    Record({Kind::MasterVolume, {}, 0, volume, false});
}

// A voice that runs out leaves no Stop event. A 1 s clip stepped by 0.25 ends on the fourth call,
// when remaining reaches 0. The mix updates last, so the limiter recovers against the sum without
// the ended voices.
void RecordingAudioBackend::Update(double realSeconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->second.loop) it->second.remaining -= realSeconds;
        if (!it->second.loop && it->second.remaining <= 0.0) {
            mix_.Remove(it->first);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    mix_.Update(realSeconds);
}

void RecordingAudioBackend::StopAll() {
    while (!voices_.empty()) Stop(voices_.begin()->first);
}

}  // namespace engine
