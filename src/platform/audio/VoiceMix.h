#pragma once
// The mix of every voice playing: what each voice's level on the output is, after the
// master volume and the limiter. The limiter keeps the loudest possible sum of what plays
// (each clip's own peak times its level, added up) under kCeiling: it turns everything
// down at once when a voice starts that would pass it, and lets go slowly (kRelease per
// second) when voices end, so the mix never clips and never pumps.
//
// Both backends mix through it, so the headless runs report the same figures as the device.
#include <map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

class VoiceMix {
  public:
    static constexpr float kCeiling = 0.89f;  // -1 dB of full scale
    static constexpr float kRelease = 1.5f;   // gain regained per second

    void Add(AudioVoice voice, float volume, float clipPeak);
    void Remove(AudioVoice voice);
    void SetVolume(AudioVoice voice, float volume);
    void SetMaster(float master);
    // Lets the limiter recover over `seconds`; true when any voice's level changed.
    bool Update(double seconds);
    void Clear();

    // The voice's level on the output, 0..1.
    [[nodiscard]] float Level(AudioVoice voice) const;
    [[nodiscard]] float limiterGain() const noexcept { return gain_; }
    // The loudest the output can be now: the sum of every voice's clip peak times its level.
    [[nodiscard]] float Peak() const;
    [[nodiscard]] int Voices() const noexcept { return static_cast<int>(voices_.size()); }
    [[nodiscard]] std::vector<AudioVoice> VoiceIds() const;

  private:
    void Limit();
    [[nodiscard]] float Demand() const;  // the peak without the limiter
    struct Voice {
        float volume, peak;
    };
    std::map<AudioVoice, Voice> voices_;
    // Every voice's volume times its peak, kept as voices come, go and change, so a play is
    // not a walk over everything playing (a herd's footsteps are thousands of voices). In
    // double, so that thousands of additions and removals leave no drift a float would show.
    double sum_ = 0.0;
    float master_ = 1.f;
    float gain_ = 1.f;
};

// The largest absolute sample of a 16-bit PCM buffer, 0..1.
float PeakOf16Bit(const void* data, std::size_t bytes);

}  // namespace engine
