#pragma once
// The localisation service: terms to texts in the player's language.
//
// content/i18n/<code>.json is {"name": "English", "terms": {"<term>": "<text>", ...}}.
// The chosen language is kept in the settings (shared by every save slot) and, for stores of
// earlier versions, in the saved progress under "engine.language"; until one is chosen (or when
// the saved one cannot be loaded) the game speaks "en". A term without a text reads as the term
// itself and is logged once per language.
// A text may name the player's controls as they are bound right now: "{key:Jump}" is the
// action's first keyboard or mouse input, "{keys:Jump}" all of them, "{pad:Jump}" its first
// game controller input (action names as the settings list them: "Vertical+", "Jump", "A").
// Frame thread only.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LanguageInfo {
    std::string code;  // "en", the file's name
    std::string name;  // "English", for the language panel
};

class Localization {
  public:
    static constexpr const char* kSavedKey = "engine.language";
    static constexpr const char* kDefaultLanguage = "en";

    // The text of `term` with its controls filled in, or the term itself when it has none.
    [[nodiscard]] static std::string Get(const std::string& term);
    // A physical input ("left shift", "mouse0", "pad a") as the player reads it.
    [[nodiscard]] static std::string InputName(const std::string& physical);
    [[nodiscard]] static bool Has(const std::string& term);
    // The text of `term` with "{0}", "{1}", ... replaced by `args` (a placeholder without an
    // argument stays as it is), so each language puts the numbers where its sentence needs them.
    [[nodiscard]] static std::string Format(const std::string& term, const std::vector<std::string>& args);
    // The language in use ("" when not even the default could be loaded).
    [[nodiscard]] static std::string CurrentLanguage();
    // Loads and switches to `code`, saves the choice and re-applies every active Localize.
    // A bad code or a missing or broken file changes nothing (not even the saved choice),
    // returns false and sets *error.
    static bool SetLanguage(const std::string& code, std::string* error = nullptr);
    // Every readable language file, by code.
    [[nodiscard]] static std::vector<LanguageInfo> Languages();
};

}  // namespace engine
