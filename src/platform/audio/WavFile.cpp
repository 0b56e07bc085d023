/*
 * Loads 16-bit PCM samples by walking the chunks of a RIFF file: the format chunk must come before
 * the data chunk, others are skipped, and the walk ends at the first data chunk. The result is
 * built aside and moved into `out` at the end, so a failed read leaves `out` as it was.
 */
#include "platform/audio/WavFile.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/content/SceneLoader.h"
#include "platform/core/Paths.h"

namespace engine {
namespace {
constexpr std::uintmax_t kMaxBytes = 32u << 20;

// Little-endian, whatever the machine. The top byte is cast first, as shifting it as an int could
// overflow into the sign.
std::uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

bool ReadWav(const std::filesystem::path& file, WavData& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot be read");
    if (size > kMaxBytes) return fail("too large");
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return fail("cannot be read");
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAVE file");
    WavData wav;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t len = U32(chunk + 4);
        // Compared by subtraction: the loop condition guarantees that at + 8 fits, and a huge len
        // cannot wrap around.
        if (len > bytes.size() - at - 8) return fail("a chunk runs past the end");
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The last field read below, the bits per sample, ends at byte 16.
            if (len < 16) return fail("short format chunk");
            if (U16(body) != 1 || U16(body + 14) != 16) return fail("not 16-bit PCM");
            wav.channels = U16(body + 2);
            wav.rate = static_cast<int>(U32(body + 4));
            if (wav.channels < 1 || wav.channels > 8 || wav.rate < 1000 || wav.rate > 192000)
                return fail("unusable rate or channel count");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail("samples before the format");
            // An odd last byte is no whole sample and is dropped.
            wav.samples.resize(len / 2);
            std::memcpy(wav.samples.data(), body, wav.samples.size() * 2);
            out = std::move(wav);
            return true;
        }
        // Chunks are padded to an even length: a 5-byte one takes 8 + 5 + 1 = 14 bytes.
        at += 8 + len + (len & 1);
    }
    return fail("no samples");
}

std::filesystem::path FindClipFile(const std::string& clip) {
    if (!content::IsSafeContentName(clip)) return {};
    const std::filesystem::path root = Paths::ContentDir();
    // The content root is tried before sounds, so a file there wins when both exist.
    for (const auto& f : {root / (clip + ".wav"), root / "sounds" / (clip + ".wav")}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(f, ec)) return f;
    }
    return {};
}

}  // namespace engine
