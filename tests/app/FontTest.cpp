// The interface's font atlas holds every character the texts use: one it lacks draws as "?".
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <string>

#include "app/render/UiRenderer.h"

namespace {

// The code points of a UTF-8 text (the term files are UTF-8).
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
        // else four.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The shifted mask drops the length bits. The bytes C3 A4 give n = 2, so C3 & 1F = 3, then
        // (3 << 6) | 24 = E4, the letter ä.
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        // The size check keeps a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

bool InAtlas(std::uint32_t cp) {
    // The ranges are pairs of first and last code point, both included, and a 0 ends the list.
    for (const ImWchar* r = kUiGlyphRanges; r[0] != 0; r += 2)
        if (cp >= r[0] && cp <= r[1]) return true;
    // A line break needs no glyph, so it passes although no range holds it.
    return cp == '\n';
}

TEST(Font, EveryCharacterOfEveryTermIsInTheAtlas) {
    for (const char* language : {"en", "de"}) {
        std::ifstream f(std::string(WILDKIN_CONTENT_DIR) + "/i18n/" + language + ".json");
        ASSERT_TRUE(f) << language;
        const nlohmann::json file = nlohmann::json::parse(f);
        ASSERT_TRUE(file.contains("terms")) << language;
        for (const auto& [term, text] : file["terms"].items()) {
            if (!text.is_string()) continue;
            for (char32_t cp : Decode(text.get<std::string>()))
                EXPECT_TRUE(InAtlas(cp))
                    << language << " " << term << ": U+" << std::hex << static_cast<std::uint32_t>(cp);
        }
    }
}

}  // namespace
