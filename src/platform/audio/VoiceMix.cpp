/*
 * Keeps a running sum of volume times peak, so a change to one voice costs a map lookup and not a
 * walk. Add, SetVolume and SetMaster end in Limit, which can only lower the gain. Update raises it
 * again in steps, up to what the current sum allows.
 */
#include "platform/audio/VoiceMix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {
// A NaN let into sum_ would stay there through every later subtraction, so non-finite values
// become 0.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
}
}  // namespace

void VoiceMix::Add(AudioVoice voice, float volume, float clipPeak) {
    Voice& v = voices_[voice];
    sum_ -= static_cast<double>(v.volume) * v.peak;  // a replaced voice (new ones are zero)
    v = {Clamp01(volume), Clamp01(clipPeak)};
    sum_ += static_cast<double>(v.volume) * v.peak;
    Limit();
}

void VoiceMix::Remove(AudioVoice voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    sum_ -= static_cast<double>(it->second.volume) * it->second.peak;
    voices_.erase(it);
    // Drops the rounding residue once nothing plays.
    if (voices_.empty()) sum_ = 0.0;
}

void VoiceMix::SetVolume(AudioVoice voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        sum_ -= static_cast<double>(it->second.volume) * it->second.peak;
        it->second.volume = Clamp01(volume);
        sum_ += static_cast<double>(it->second.volume) * it->second.peak;
        Limit();
    }
}

void VoiceMix::SetMaster(float master) {
    master_ = Clamp01(master);
    Limit();
}

void VoiceMix::Clear() {
    voices_.clear();
    sum_ = 0.0;
    gain_ = 1.f;
}

float VoiceMix::Demand() const {
    return static_cast<float>(std::max(0.0, sum_) * master_);
}

// Two full-scale voices at volume 1 demand 2, so the gain falls to 0.445 and Peak reads 0.89.
void VoiceMix::Limit() {
    const float demand = Demand();
    if (demand * gain_ > kCeiling) gain_ = kCeiling / demand;
}

bool VoiceMix::Update(double seconds) {
    if (gain_ >= 1.f || !(seconds > 0.0)) return false;
    const float demand = Demand();
    // If one of those two voices ends, demand is 1 and allowed 0.89; a step of 0.1 s lifts the
    // gain from 0.445 to 0.595.
    const float allowed = demand > 0.f ? std::min(1.f, kCeiling / demand) : 1.f;
    const float next = std::min(allowed, gain_ + kRelease * static_cast<float>(seconds));
    if (next <= gain_) return false;
    gain_ = next;
    return true;
}

float VoiceMix::Level(AudioVoice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.f : it->second.volume * master_ * gain_;
}

float VoiceMix::Peak() const {
    return Demand() * gain_;
}

std::vector<AudioVoice> VoiceMix::VoiceIds() const {
    std::vector<AudioVoice> out;
    out.reserve(voices_.size());
    for (const auto& [id, v] : voices_) out.push_back(id);
    return out;
}

float PeakOf16Bit(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    int peak = 0;
    // An odd last byte is ignored. The sample -32768 would give slightly more than 1, hence the
    // min below.
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        std::int16_t s;
        std::memcpy(&s, p + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return std::min(1.f, static_cast<float>(peak) / 32767.f);
}

}  // namespace engine
