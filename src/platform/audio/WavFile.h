#pragma once
// Reads the game's own sound files: RIFF WAVE, 16-bit PCM, any rate and channel count.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
    [[nodiscard]] double seconds() const {
        return rate > 0 && channels > 0 ? static_cast<double>(samples.size()) / channels / rate : 0.0;
    }
};

// False and *error for a missing, oversized or malformed file, or another sample format.
bool ReadWav(const std::filesystem::path& file, WavData& out, std::string* error);

// Where a clip's file is: content/<name>.wav or content/sounds/<name>.wav; empty when neither exists.
std::filesystem::path FindClipFile(const std::string& clip);

}  // namespace engine
