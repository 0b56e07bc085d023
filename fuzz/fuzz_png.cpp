// Images: each input is a PNG file read as the texture loader reads one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/render/PngIO.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wkfuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto file = wkfuzz::Scratch() / "input.png";
    wkfuzz::WriteBytes(file, data, size);
    wildkin::render::RgbaImage image;
    std::string error;
    if (wildkin::render::ReadPng(file, image, &error) &&
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        __builtin_trap();  // a decoded image must hold exactly its pixels
    return 0;
}
