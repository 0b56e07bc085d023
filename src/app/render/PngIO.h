#pragma once
// PNG files through the engine's image codec: textures in, screenshots out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/Images.h"

namespace wildkin::render {

using RgbaImage = engine::RgbaImage;

// Reads any PNG as 8-bit RGBA. Refuses images over `maxSide` pixels a side or files
// over `maxBytes` before decoding. False with *error naming the file and the fault.
bool ReadPng(const std::filesystem::path& file, RgbaImage& out, std::string* error, int maxSide = 4096,
             std::uintmax_t maxBytes = 64u << 20);
// Writes RGBA (rows top to bottom). The file appears whole or not at all.
bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string* error);

}  // namespace wildkin::render
