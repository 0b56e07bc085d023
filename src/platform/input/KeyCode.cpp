/*
 * Converts key codes to and from the names used in JSON. Irregular names come from a table, while
 * letters, digits and function keys are computed from the code's value, so KeyCodeFromName and
 * KeyCodeName must change together for a saved key to load again. The codec accepts a name or an
 * integer and writes the name.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/core/Json.h"

namespace engine {
namespace {

struct Named {
    KeyCode code;
    const char* name;
};

// Searched before the computed names in both directions. The array size is deduced, so a new key
// needs only its own line.
constexpr std::array kNamed{
    Named{KeyCode::None, "None"},
    Named{KeyCode::Backspace, "Backspace"},
    Named{KeyCode::Tab, "Tab"},
    Named{KeyCode::Return, "Return"},
    Named{KeyCode::Escape, "Escape"},
    Named{KeyCode::Space, "Space"},
    Named{KeyCode::Delete, "Delete"},
    Named{KeyCode::UpArrow, "UpArrow"},
    Named{KeyCode::DownArrow, "DownArrow"},
    Named{KeyCode::RightArrow, "RightArrow"},
    Named{KeyCode::LeftArrow, "LeftArrow"},
    Named{KeyCode::RightShift, "RightShift"},
    Named{KeyCode::LeftShift, "LeftShift"},
    Named{KeyCode::RightControl, "RightControl"},
    Named{KeyCode::LeftControl, "LeftControl"},
    Named{KeyCode::RightAlt, "RightAlt"},
    Named{KeyCode::LeftAlt, "LeftAlt"},
    Named{KeyCode::Mouse0, "Mouse0"},
    Named{KeyCode::Mouse1, "Mouse1"},
    Named{KeyCode::Mouse2, "Mouse2"},
};

// Compares without regard to case. The length test keeps b[i] in range, and the unsigned char
// casts keep tolower defined for bytes above 127.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Letters map to their lowercase character code, so "a" and "A" both give 97. Digits need the
// prefix: "Alpha5" gives the code of '5', while a bare "5" is not a name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const Named& n : kNamed)
        if (SameText(name, n.name)) return n.code;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return static_cast<KeyCode>(std::tolower(static_cast<unsigned char>(name[0])));
    if (name.size() == 6 && SameText(name.substr(0, 5), "Alpha") &&
        std::isdigit(static_cast<unsigned char>(name[5])))
        return static_cast<KeyCode>(name[5]);
    if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + (c - '0');
        }
        // Relies on F1 to F12 being consecutive: "F5" gives F1 + 4. "F0" and "F13" fall through to
        // no result.
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    }
    return std::nullopt;
}

std::string KeyCodeName(KeyCode code) {
    for (const Named& n : kNamed)
        if (n.code == code) return n.name;
    int v = static_cast<int>(code);
    if (v >= 'a' && v <= 'z') return std::string(1, static_cast<char>(v - 'a' + 'A'));
    if (v >= '0' && v <= '9') return std::string("Alpha") + static_cast<char>(v);
    if (v >= static_cast<int>(KeyCode::F1) && v <= static_cast<int>(KeyCode::F12))
        return "F" + std::to_string(v - static_cast<int>(KeyCode::F1) + 1);
    // A code without a name comes back as its decimal digits, which Load uses to recognize it.
    return std::to_string(v);
}

void Codec<KeyCode>::Load(const nlohmann::json& j, KeyCode& v, LoadContext& ctx) {
    if (j.is_string()) {
        auto k = KeyCodeFromName(j.get<std::string>());
        if (!k) ctx.Fail("unknown key \"" + j.get<std::string>() + "\"");
        // Reading *k relies on Fail not returning.
        v = *k;
        return;
    }
    if (!j.is_number_integer()) ctx.Fail("expected a key name or code, got " + JsonTypeName(j));
    long long x = j.get<long long>();
    // Only codes that have a name: a stray number is a typo, not a key.
    if (x < 0 || x > 1000 || KeyCodeName(static_cast<KeyCode>(x)) == std::to_string(x))
        ctx.Fail("unknown key code " + std::to_string(x));
    v = static_cast<KeyCode>(x);
}

// A key loaded from a number is written back as its name.
void Codec<KeyCode>::Save(const KeyCode& v, nlohmann::json& out) {
    out = KeyCodeName(v);
}

}  // namespace engine
