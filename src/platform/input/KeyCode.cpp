#include "platform/input/KeyCode.h"

namespace engine {
std::optional<KeyCode> KeyCodeFromName(std::string_view) { return std::nullopt; }
std::string KeyCodeName(KeyCode code) { return std::to_string(static_cast<int>(code)); }
void Codec<KeyCode>::Load(const nlohmann::json& j, KeyCode& v, LoadContext& ctx) {
    int x = 0;
    Codec<int>::Load(j, x, ctx);
    v = static_cast<KeyCode>(x);
}
nlohmann::json Codec<KeyCode>::Save(const KeyCode& v) { return KeyCodeName(v); }
}  // namespace engine
