/*
 * Checks files against the PNG signature and side and byte limits before their pixels are
 * accepted, and encodes images fully in memory before the disk is touched.
 */
#include "app/render/PngIO.h"

#include <cstring>

#include "platform/services/DataFiles.h"

namespace wildkin::render {

bool ReadPng(const std::filesystem::path& file, RgbaImage& out, std::string* error, int maxSide,
             std::uintmax_t maxBytes) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    engine::Bytes bytes;
    std::string why;
    if (!engine::ReadFileBytes(file, bytes, maxBytes, &why)) {
        if (error) *error = why;
        return false;
    }
    // This test comes before decoding, so other formats stop here. The size check must stay first:
    // it keeps memcmp from reading past the end of a shorter file.
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return fail("not a PNG file");
    engine::ImageLimits limits;
    limits.maxSide = maxSide;
    if (!engine::DecodeImage(bytes.data(), bytes.size(), out, &why, limits)) return fail(why);
    return true;
}

// A failed encode returns before the write, leaving the file on disk as it was.
bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string* error) {
    engine::Bytes png;
    std::string why;
    if (!engine::EncodePng(image, png, &why)) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    return engine::WriteFileAtomic(file, png.data(), png.size(), error);
}

}  // namespace wildkin::render
