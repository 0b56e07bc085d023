#pragma once
// The audio device: plays clips through SDL2_mixer. Clips are content files
// (content/<name>.ogg or .wav, or under content/sounds/), loaded once and kept. Levels go
// through VoiceMix, whose limiter keeps the sum of the channels below full scale (SDL_mixer
// itself would clip it).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/VoiceMix.h"

struct Mix_Chunk;

namespace wildkin::render {

class MixerAudio final : public engine::AudioBackend {
  public:
    // Opens the sound device; nullptr (and *error) when there is none.
    static std::unique_ptr<MixerAudio> Open(std::string* error);
    ~MixerAudio() override;

    bool Load(const std::string& clip, std::string* error) override;
    engine::AudioVoice Play(const std::string& clip, float volume, bool loop) override;
    void Stop(engine::AudioVoice voice) override;
    void SetVolume(engine::AudioVoice voice, float volume) override;
    void SetPan(engine::AudioVoice voice, float pan) override;
    [[nodiscard]] bool IsPlaying(engine::AudioVoice voice) const override;
    void SetMasterVolume(float volume) override;
    void Update(double realSeconds) override;
    void StopAll() override;
    [[nodiscard]] const engine::VoiceMix& mix() const noexcept { return mix_; }

  private:
    MixerAudio() = default;
    [[nodiscard]] int ChannelOf(engine::AudioVoice voice) const;
    void ApplyVolume(int channel);
    void ApplyAll();
    void Release(int channel);

    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: failed to load, not retried
    std::vector<engine::AudioVoice> channelVoice_;        // which voice each mixer channel plays
    std::unordered_map<std::string, float> peaks_;        // each loaded clip's largest sample, 0..1
    engine::VoiceMix mix_;
    engine::AudioVoice next_ = 1;
    float highestPeak_ = 0.f;  // for the log line at the end of the run
    int mostVoices_ = 0;
    int played_ = 0;
};

}  // namespace wildkin::render
