#pragma once
// Image codec for pictures from outside (downloads, files in the data folder): PNG and JPEG
// in, PNG out. Sizes are checked from the header before any pixel memory is taken, and a
// damaged or truncated picture is refused rather than shown half grey.
//
// Runtime textures: images the game made or downloaded, registered under a name the
// renderer finds as a sprite name (names begin with '@', which no content file has).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel
};

struct ImageLimits {
    int maxSide = 4096;
    std::size_t maxPixels = 16u << 20;
};

// PNG or JPEG (told by the first bytes). False with *error on anything else, on a picture
// over the limits, or on a damaged one; `out` is then unchanged.
bool DecodeImage(const std::uint8_t* data, std::size_t size, RgbaImage& out, std::string* error = nullptr,
                 ImageLimits limits = {});
bool EncodePng(const RgbaImage& image, std::vector<std::uint8_t>& out, std::string* error = nullptr);

class RuntimeTextures {
  public:
    // Registers the image under "@" + name (a later Put of the same name replaces it) and
    // returns the sprite name. Frame thread.
    static std::string Put(std::string_view name, RgbaImage image);
    // The image of a sprite name, or nullptr. Bumps with every Put, so a renderer can tell
    // a replaced image by its serial.
    struct Entry {
        std::shared_ptr<const RgbaImage> image;
        std::uint64_t serial = 0;
    };
    [[nodiscard]] static Entry Find(std::string_view spriteName);
    [[nodiscard]] static bool IsRuntimeName(std::string_view spriteName) noexcept {
        return !spriteName.empty() && spriteName.front() == '@';
    }
};

}  // namespace engine
