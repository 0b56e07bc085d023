/*
 * Checks picture decoding and encoding, and the rules for file names in the data folder. Helpers
 * build the input in memory: a test pattern, a JPEG made with libjpeg, and a PNG that is little
 * more than a header. Good pictures go through the decoder and are compared with their source,
 * while bad ones must give a reason and leave the output untouched. The data file test writes and
 * reads below the test world's own folder.
 */
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstring>
#include <string>

#include "platform/core/Paths.h"
#include "platform/services/DataFiles.h"
#include "platform/services/Images.h"
#include "support/World.h"

namespace {

using engine::Bytes;
using engine::RgbaImage;

// Draws squares of 4 by 4 pixels. With a width of 64, pixel 68 is column 4 of row 1, so the sum is
// 1 + 0, which is odd, and red becomes 200 and blue 55. Differing channels reveal a swapped order.
RgbaImage Checker(int w, int h) {
    RgbaImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4))};
    for (int i = 0; i < w * h; ++i) {
        const std::uint8_t v = ((i % w) / 4 + (i / w) / 4) % 2 ? 200 : 30;
        img.pixels[static_cast<std::size_t>(i) * 4 + 0] = v;
        img.pixels[static_cast<std::size_t>(i) * 4 + 1] = 100;
        img.pixels[static_cast<std::size_t>(i) * 4 + 2] = static_cast<std::uint8_t>(255 - v);
        img.pixels[static_cast<std::size_t>(i) * 4 + 3] = 255;
    }
    return img;
}

Bytes Jpeg(const RgbaImage& img) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler has to be in place before the compressor is created, since creating it can
    // already report an error.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer and may replace it as it grows, so out and size are only
    // valid after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(img.width);
    c.image_height = static_cast<JDIMENSION>(img.height);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBA;
    // The defaults depend on the input colour space, so that must be set first.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(img.pixels.data() + c.next_scanline * img.width * 4);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&c);
    // The buffer from jpeg_mem_dest belongs to the caller and is not released by destroying the
    // compressor.
    std::free(out);
    return bytes;
}

// The checksum PNG uses, worked out bit by bit. The subtraction gives a mask of all ones when the
// lowest bit is set and zero otherwise, so the polynomial is applied only when needed.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header claims a size, with a valid header checksum and no pixels behind it.
Bytes PngClaiming(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the highest byte first: 60000 becomes 00 00 ea 60.
    auto be = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    };
    be(w);
    be(h);
    for (std::uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);
    // The checksum covers the chunk type and its 13 data bytes, 17 in all. It starts at 12, after
    // the 8 byte signature and the 4 byte length.
    be(Crc32(b.data() + 12, 17));
    // An empty first data chunk: the header is all a decoder reads before it must decide.
    const std::size_t idat = b.size() + 4;
    for (char v : {'\0', '\0', '\0', '\0', 'I', 'D', 'A', 'T'}) b.push_back(static_cast<std::uint8_t>(v));
    be(Crc32(b.data() + idat, 4));
    return b;
}

TEST(ImagesTest, PngAndJpegDecodeAndPngRoundTrips) {
    const RgbaImage src = Checker(64, 32);
    Bytes png;
    ASSERT_TRUE(engine::EncodePng(src, png));
    RgbaImage back;
    ASSERT_TRUE(engine::DecodeImage(png.data(), png.size(), back));
    // PNG is lossless, so the pixels must match exactly. For the JPEG below only the size is
    // compared, as its pixels may shift.
    EXPECT_EQ(back.pixels, src.pixels);

    const Bytes jpeg = Jpeg(src);
    RgbaImage fromJpeg;
    ASSERT_TRUE(engine::DecodeImage(jpeg.data(), jpeg.size(), fromJpeg));
    EXPECT_EQ(fromJpeg.width, 64);
    EXPECT_EQ(fromJpeg.height, 32);
}

TEST(ImagesTest, BadPicturesAreRefusedAndLeaveTheOutputAlone) {
    const Bytes png = [] {
        Bytes b;
        engine::EncodePng(Checker(64, 64), b);
        return b;
    }();
    const Bytes jpeg = Jpeg(Checker(64, 64));
    const std::string html = "<html>not found</html>";
    struct Case {
        const char* what;
        Bytes bytes;
        const char* why;
    };
    // At 4 bytes a pixel, 60000x60000 needs 14.4 billion bytes, more than 32 bits can count, while
    // 5000x5000 needs only 100 million. Both must be refused from the header.
    const Case cases[] = {
        {"text", Bytes(html.begin(), html.end()), "not a PNG or JPEG"},
        {"empty", {}, "not a PNG or JPEG"},
        {"PNG claiming 60000x60000", PngClaiming(60000, 60000), "too large"},
        {"PNG claiming 5000x5000", PngClaiming(5000, 5000), "too large"},
        {"PNG claiming 0x10", PngClaiming(0, 10), "PNG"},
        {"truncated PNG", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
         "PNG"},
        {"truncated JPEG", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)),
         "JPEG"},
        {"JPEG header only", Bytes(jpeg.begin(), jpeg.begin() + 3), "JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recognisable 1x1 picture, so that any write to the output by a failed decode shows up
        // below.
        RgbaImage out{1, 1, {1, 2, 3, 4}};
        std::string error;
        EXPECT_FALSE(engine::DecodeImage(c.bytes.data(), c.bytes.size(), out, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(out.width, 1);
        EXPECT_EQ(out.pixels.size(), 4u);
    }
}

TEST(DataFilesTest, OnlyPlainNamesReachTheDataFolder) {
    wktest::World world;
    const char* refused[] = {
        "../escape.png", "..",          ".", ".hidden",        "%2e%2e/x.png",        "a\\b.png",
        "a/b/c.png",     "/etc/passwd", "",  "promo/../x.png", "name with space.png", "é.png"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::DataFiles::IsSafeName(name));
        EXPECT_FALSE(engine::DataFiles::Write(name, {1, 2, 3}));
    }
    // The explicit length keeps the zero byte inside the name; a plain literal would end at the a.
    EXPECT_FALSE(engine::DataFiles::IsSafeName(std::string("a\0b.png", 7)));
    EXPECT_FALSE(engine::DataFiles::IsSafeName(std::string(300, 'a')));
    EXPECT_TRUE(engine::DataFiles::Write("promo/Promo_0.png", {1, 2, 3}));
    Bytes back;
    ASSERT_TRUE(engine::DataFiles::Read("promo/Promo_0.png", back, 16));
    EXPECT_EQ(back, (Bytes{1, 2, 3}));
    // The file holds 3 bytes and the cap is 2, so the read must fail, not return a shortened file.
    EXPECT_FALSE(engine::DataFiles::Read("promo/Promo_0.png", back, 2));
    // The write left no temporary file behind.
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(world.dataDir() / "promo")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
