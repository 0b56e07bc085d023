#pragma once
// The headless backend: plays nothing, records everything. Every clip with a valid name
// loads unless marked missing; a voice lasts its clip's length in real time (the length
// set, else its file's, else 1 s), a looping one until stopped. It mixes like the device
// (VoiceMix), with each clip's peak read from its file (full scale when there is none),
// so tests can read the levels and the limiter.
//
// Only the latest kKeptEvents events are kept: a long headless run changes volumes every frame,
// and a record of all of them grew without end. The counts cover the whole run.
#include <cstddef>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/VoiceMix.h"

namespace engine {

class RecordingAudioBackend final : public AudioBackend {
  public:
    enum class Kind { Play, Stop, Volume, MasterVolume };
    struct Event {
        Kind kind;
        std::string clip;  // Play, Stop, Volume
        AudioVoice voice = 0;
        float volume = 0.f;
        bool loop = false;
    };

    static constexpr std::size_t kKeptEvents = 4096;

    // The installed backend when it is a recording one, else nullptr.
    static RecordingAudioBackend* Installed();

    void SetClipLength(const std::string& clip, double seconds);
    void SetMissing(const std::string& clip);

    // The latest events, oldest first.
    [[nodiscard]] const std::deque<Event>& events() const noexcept { return events_; }
    // The clips of the kept Play events, in order.
    [[nodiscard]] std::vector<std::string> Played() const;
    // Every Play since the backend was made (or its events were cleared), kept or not.
    [[nodiscard]] std::size_t playCount() const noexcept { return plays_; }
    [[nodiscard]] std::vector<std::string> PlayingClips() const;
    [[nodiscard]] float masterVolume() const noexcept { return master_; }
    // The mix of what plays now: each voice's output level, the limiter, the loudest possible sum.
    [[nodiscard]] const VoiceMix& mix() const noexcept { return mix_; }
    // The highest VoiceMix::Peak and voice count seen since the backend was made.
    [[nodiscard]] float highestPeak() const noexcept { return highestPeak_; }
    [[nodiscard]] int mostVoices() const noexcept { return mostVoices_; }
    void ClearEvents() {
        events_.clear();
        plays_ = 0;
    }

    bool Load(const std::string& clip, std::string* error) override;
    AudioVoice Play(const std::string& clip, float volume, bool loop) override;
    void Stop(AudioVoice voice) override;
    void SetVolume(AudioVoice voice, float volume) override;
    void SetPan(AudioVoice voice, float pan) override;
    // The pan last given to a playing voice (0 when none was).
    [[nodiscard]] float Pan(AudioVoice voice) const;
    [[nodiscard]] bool IsPlaying(AudioVoice voice) const override;
    void SetMasterVolume(float volume) override;
    void Update(double realSeconds) override;
    void StopAll() override;

  private:
    struct Voice {
        std::string clip;
        double remaining;
        bool loop;
        float pan = 0.f;
    };
    void Record(Event e);
    std::deque<Event> events_;
    std::size_t plays_ = 0;
    std::map<AudioVoice, Voice> voices_;
    std::map<std::string, double> lengths_;
    struct FileInfo {
        double seconds;
        float peak;
    };
    const FileInfo& Info(const std::string& clip);
    std::map<std::string, FileInfo> files_;
    VoiceMix mix_;
    float highestPeak_ = 0.f;
    int mostVoices_ = 0;
    std::set<std::string> missing_;
    AudioVoice nextVoice_ = 1;
    float master_ = 1.f;
};

}  // namespace engine
