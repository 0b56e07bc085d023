// Pictures from outside: each input is a downloaded promotion picture, decoded as PNG or
// JPEG (told by its first bytes) within the size limits, then saved again as PNG.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/Images.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wkfuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::RgbaImage image;
    std::string error;
    engine::ImageLimits limits;
    limits.maxSide = 1024;  // large pictures are refused by the header; decoding them only costs time
    limits.maxPixels = 1u << 20;
    if (!engine::DecodeImage(data, size, image, &error, limits)) return 0;
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4 || image.width <= 0 ||
        image.width > limits.maxSide || image.height > limits.maxSide)
        __builtin_trap();  // a decoded picture holds exactly its pixels, within the limits
    std::vector<std::uint8_t> png;
    if (!engine::EncodePng(image, png, &error)) __builtin_trap();
    return 0;
}
