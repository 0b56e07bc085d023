/*
 * Decodes PNG and JPEG bytes into 8-bit RGBA pixels, encodes such pixels as PNG, and keeps named
 * images for use as sprites. DecodeImage picks the decoder from the leading bytes; both decoders
 * check the size limits after the header and before pixel memory is taken. libpng and libjpeg
 * report errors by calling back into PngError and JpegFail, which jump to the setjmp point of the
 * running function, where the library state is freed. The registry behind RuntimeTextures has no
 * lock, so its calls and the Reset hook belong on one thread.
 */
#include "platform/services/Images.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <unordered_map>

#include "platform/core/Engine.h"

namespace engine {
namespace {

// Returns false so that callers can report and leave in one statement.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Takes 64-bit values so that the product holds: 100000 x 100000 is 10000000000, which does not
// fit in 32 bits.
bool WithinLimits(std::uint64_t w, std::uint64_t h, const ImageLimits& limits, std::string* error) {
    if (w == 0 || h == 0) return Fail(error, "empty image");
    if (w > static_cast<std::uint64_t>(limits.maxSide) || h > static_cast<std::uint64_t>(limits.maxSide) ||
        w * h > limits.maxPixels)
        return Fail(error, "image too large (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return true;
}

// --- PNG ----------------------------------------------------------------------------------

struct PngSource {
    // Borrowed from the caller, who must keep the bytes alive until decoding ends.
    const std::uint8_t* data;
    std::size_t size;
    // Read position; stays at or below size, which PngRead relies on.
    std::size_t at = 0;
};

// libpng requires that this does not return. The message goes into the string given when the
// struct was created, and the jump lands in DecodePng or EncodePng.
void PngError(png_structp png, png_const_charp msg) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = msg ? msg : "libpng error";
    png_longjmp(png, 1);
}
// Warnings are dropped; without this handler libpng would print them to stderr.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to the position, which could overflow for a
    // huge n.
    if (n > src->size - src->at) png_error(png, "truncated PNG");
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, RgbaImage& out, std::string* error,
               const ImageLimits& limits) {
    std::string pngError;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, PngError, PngWarning);
    if (!png) return Fail(error, "out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Fail(error, "out of memory");
    }
    PngSource src{data, size};
    RgbaImage img;
    std::vector<png_bytep> rows;
    // Reached a second time when PngError jumps. The objects with destructors are declared above
    // it, because a jump past a destructor is undefined.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, "broken PNG: " + pngError);
    }
    // Ancillary chunks (text, ICC profiles) may not grow without bound either.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_set_read_fn(png, &src, PngRead);
    // Our own limits are checked right after the header, before libpng takes any row memory.
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!WithinLimits(w, h, limits, &pngError)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, pngError);
    }
    const int colour = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    // The steps below bring the colour types to four bytes a pixel. A 1-bit grey image is widened
    // to 8 bits, copied to three channels and given a filler byte of 0xff as opaque alpha. A
    // palette image with a tRNS chunk becomes RGB and takes its alpha from that chunk, so it gets
    // no filler.
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the conversions to info; before this call png_get_rowbytes would give the row size
    // of the file's own format.
    png_read_update_info(png, info);
    // libpng writes whole rows through the pointers set up below, so a row of another length would
    // not match the buffer.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, "unsupported PNG pixel format");
    }
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
    rows.resize(h);
    // Row y starts at byte y * w * 4: with w = 100, row 3 starts at 1200. The pointers are taken
    // after the resize, which may move the pixels.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = img.pixels.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels is still refused.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(img);
    return true;
}

// Appends to the vector handed to png_set_write_fn, which grows as the encoder produces output.
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

// --- JPEG ---------------------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: libjpeg knows just this part, and JpegFail casts its address
    // back to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    std::string text;
};

// Replaces libjpeg's own handler, which would end the program. The text is formatted before the
// jump, while the error details are still at hand.
[[noreturn]] void JpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    char msg[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, msg);
    err->text = msg;
    std::longjmp(err->jump, 1);
}

// libjpeg only warns about a truncated or corrupt stream and fills the rest with grey;
// a picture from outside that is damaged is refused instead.
void JpegMessage(j_common_ptr info, int level) {
    // Negative levels are warnings; zero and above are trace messages and are ignored.
    if (level < 0) JpegFail(info);
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, RgbaImage& out, std::string* error,
                const ImageLimits& limits) {
    jpeg_decompress_struct info{};
    JpegError err{};
    // Fills in the default handlers, so the two replacements must come after it.
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegMessage;
    // Declared before the jump point: longjmp must not skip a destructor.
    RgbaImage img;
    // Set before jpeg_create_decompress, which can fail as well. info starts zeroed, so destroying
    // it at that stage finds nothing to free.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return Fail(error, "broken JPEG: " + err.text);
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = 64L << 20;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return Fail(error, "broken JPEG header");
    }
    if (!WithinLimits(info.image_width, info.image_height, limits, &err.text)) {
        jpeg_destroy_decompress(&info);
        return Fail(error, err.text);
    }
    // Set after the header, which resets the output format, and before the start, which fixes it.
    // This libjpeg-turbo format gives four bytes a pixel with opaque alpha, matching the PNG path.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    img.width = static_cast<int>(info.output_width);
    img.height = static_cast<int>(info.output_height);
    img.pixels.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and selects the
    // target row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = img.pixels.data() + static_cast<std::size_t>(info.output_scanline) * img.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out = std::move(img);
    return true;
}

struct Registry {
    std::unordered_map<std::string, RuntimeTextures::Entry> entries;
    // Not set back by the Reset hook, so an image put under an old name after a reset still gets a
    // new number.
    std::uint64_t serial = 0;
};
Registry& R() {
    static Registry r;
    return r;
}
[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { R().entries.clear(); }, "runtime textures");
    return true;
}();

}  // namespace

bool DecodeImage(const std::uint8_t* data, std::size_t size, RgbaImage& out, std::string* error,
                 ImageLimits limits) {
    // The type is told by content, not by a file name. Null or short data matches neither test and
    // ends in the error below.
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data && size >= 8 && std::memcmp(data, kPng, 8) == 0)
        return DecodePng(data, size, out, error, limits);
    if (data && size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        return DecodeJpeg(data, size, out, error, limits);
    return Fail(error, "not a PNG or JPEG image");
}

bool EncodePng(const RgbaImage& image, std::vector<std::uint8_t>& out, std::string* error) {
    // The rows are read straight from pixels, so the byte count must match exactly: a 2 x 3 image
    // needs 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return Fail(error, "no image to write");
    std::string pngError;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures: the destroy call accepts a null struct, and frees the first one when
    // just the info is missing.
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return Fail(error, "out of memory");
    }
    std::vector<std::uint8_t> bytes;
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(image.height));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Fail(error, "cannot encode PNG: " + pngError);
    }
    png_set_write_fn(png, &bytes, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4;
    // The cast is there because libpng's signature takes non-const rows; it does not change the
    // pixels when writing.
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(image.height));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    out = std::move(bytes);
    return true;
}

// The returned name carries the "@" prefix, and Find expects it in that form. Putting a name again
// replaces its entry with a higher serial; the old image lives on while someone still holds its
// shared pointer.
std::string RuntimeTextures::Put(std::string_view name, RgbaImage image) {
    std::string sprite = "@" + std::string(name);
    R().entries[sprite] = {std::make_shared<const RgbaImage>(std::move(image)), ++R().serial};
    return sprite;
}

// An unknown name gives a default Entry and adds nothing to the map, as operator[] would.
RuntimeTextures::Entry RuntimeTextures::Find(std::string_view spriteName) {
    auto it = R().entries.find(std::string(spriteName));
    return it == R().entries.end() ? Entry{} : it->second;
}

}  // namespace engine
