#pragma once
// Logical key codes the game reads. The numbers are the ones the game's content
// and scripts use (A is 97, the digit row 48..57, Escape 27). Which device key
// produces a logical key is a binding in content/input.json.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/ReflectFwd.h"

namespace engine {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
};

// "A", "Alpha1", "Escape", "UpArrow", ... (case-insensitive); nullopt when unknown.
[[nodiscard]] std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// The canonical name, or the number as text for a code without one.
[[nodiscard]] std::string KeyCodeName(KeyCode code);

// Authored as a name ("A", "Escape") or as its number (97).
template <>
struct Codec<KeyCode> {
    static void Load(const nlohmann::json& j, KeyCode& v, LoadContext& ctx);
    static void Save(const KeyCode& v, nlohmann::json& out);
    static void Visit(KeyCode&, const RefVisitor&) {}
};

}  // namespace engine
