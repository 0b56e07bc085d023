/*
 * Loads one language's terms from a JSON file and answers lookups from them. The lookups first run
 * Start, which on its first call picks the language: the settings' choice, else the one in the
 * saved progress, else the default. ReadLanguage is the one way from a file to a Language, so
 * starting, switching and listing refuse the same files. Get passes a found text through
 * FillInputs, which asks PlayerSettings for the bound inputs, and that calls back into InputName
 * here for their readable names. Format works on what Get returns.
 */
#include "platform/services/Localization.h"

#include "platform/content/SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/services/Localize.h"
#include "platform/services/PlayerSettings.h"
#include "platform/store/SavedProgress.h"

namespace engine {
namespace {
using nlohmann::json;

// As default-constructed, with no code and no terms, it also stands for "nothing could be loaded".
struct Language {
    std::string code, name;
    std::unordered_map<std::string, std::string> terms;
};

// `warned` holds the terms already logged for the current language, so it has to be cleared
// whenever `current` is replaced.
struct State {
    bool started = false;
    Language current;
    std::set<std::string> warned;
};

// Built on the first call, so it is there for a caller in whatever order static initialisers run.
State& S() {
    static State s;
    return s;
}

// The variable exists so that its initialiser registers the hook. After a reset `started` is false
// again, and the next lookup chooses the language afresh.
[[maybe_unused]] const bool g_reset = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { S() = State(); }, "localization");
    return true;
}();

// Codes name files, so they stay plain: "en", "pt-BR", "zh_Hans".
bool ValidCode(std::string_view code) {
    // No dot or slash gets through, so a code cannot point outside the i18n folder.
    if (code.empty() || code.size() > 16) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Writes `out` as the very last step, so a caller may pass its live language: a refused file
// leaves it as it was. `error` may be null.
bool ReadLanguage(const std::string& code, Language& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (!ValidCode(code)) return fail("not a language code: \"" + code + "\"");
    const auto file = Paths::ContentDir() / "i18n" / (code + ".json");
    json doc;
    std::string readError;
    if (!content::ReadJsonFile(file, doc, &readError)) return fail(readError);
    // contains() has to come before doc["terms"], since operator[] on a non-const object would
    // insert the missing key.
    if (!doc.is_object() || !doc.contains("terms") || !doc["terms"].is_object())
        return fail(file.string() + ": expected {\"name\": ..., \"terms\": {...}}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "name" && it.key() != "terms")
            return fail(file.string() + ": unknown key \"" + it.key() + "\"");
    if (doc.contains("name") && !doc["name"].is_string())
        return fail(file.string() + ": /name: expected a string");
    Language lang;
    lang.code = code;
    // value() throws when the name has another type, so the check above must stay ahead of it.
    // Without a name the code itself is shown.
    lang.name = doc.value("name", code);
    for (auto it = doc["terms"].begin(); it != doc["terms"].end(); ++it) {
        if (!it->is_string()) return fail(file.string() + ": /terms/" + it.key() + ": expected a string");
        lang.terms.emplace(it.key(), it->get<std::string>());
    }
    out = std::move(lang);
    return true;
}

void Start() {
    State& s = S();
    if (s.started) return;
    // Set before reading, so a failed load is not tried again at every lookup.
    s.started = true;
    std::string err;
    // The settings' choice is shared by every save slot; a store of an earlier version keeps it
    // under its own key.
    std::string saved = PlayerSettings::Current().language;
    if (saved.empty()) saved = SavedProgress::GetString(Localization::kSavedKey, "");
    if (!saved.empty()) {
        if (ReadLanguage(saved, s.current, &err)) return;
        Log::Warning("Localization: the saved language cannot be used (" + err + "); speaking " +
                     Localization::kDefaultLanguage);
    }
    if (!ReadLanguage(Localization::kDefaultLanguage, s.current, &err))
        Log::Error("Localization: no default language (" + err + "); terms are shown as they are");
}
}  // namespace

namespace {
bool IsPadInput(const std::string& physical) {
    return physical.rfind("pad ", 0) == 0;
}

// "{key:NAME}", "{keys:NAME}" and "{pad:NAME}" by the bindings now; an unknown action or one
// without such an input reads "-".
std::string FillInputs(const std::string& text) {
    if (text.find('{') == std::string::npos) return text;
    // Actions() builds a new list at each call; one list serves all the placeholders of this text.
    const std::vector<PlayerSettings::Action> actions = PlayerSettings::Actions();
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('{', i);
        // No further brace and a brace that is never closed both end up as npos here, and the rest
        // is copied as it is.
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string inside = text.substr(open + 1, close - open - 1);
        // "{key:Jump}" gives the kind "key" and the name "Jump". "{0}" has no colon, so its kind
        // is "0" and it passes through unchanged for Format to fill.
        const std::size_t colon = inside.find(':');
        const std::string kind = inside.substr(0, colon),
                          name = colon == std::string::npos ? "" : inside.substr(colon + 1);
        if (kind != "key" && kind != "keys" && kind != "pad") {
            out += text.substr(open, close - open + 1);  // not ours: left as written
        } else {
            const std::string names =
                PlayerSettings::InputNames(actions, name, kind == "pad", kind == "keys");
            out += names.empty() ? "-" : names;
        }
        i = close + 1;
    }
    return out;
}
}  // namespace

std::string Localization::InputName(const std::string& physical) {
    // Has() is asked first because Get() would log a missing term, and these terms are optional.
    // Without one, "left shift" becomes "Left Shift", and "pad a" becomes the text of "Input_pad"
    // followed by "A".
    if (Has("Input_" + physical)) return Get("Input_" + physical);
    std::string name = IsPadInput(physical) ? physical.substr(4) : physical;
    bool start = true;
    for (char& c : name) {
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return IsPadInput(physical) ? Get("Input_pad") + " " + name : name;
}

std::string Localization::Get(const std::string& term) {
    Start();
    State& s = S();
    // Controls are filled in at each call and not stored, so a new binding shows at the next Get.
    if (auto it = s.current.terms.find(term); it != s.current.terms.end()) return FillInputs(it->second);
    if (s.warned.insert(term).second)
        Log::Warning("Localization: no text for term \"" + term + "\" in language \"" + s.current.code +
                     "\"");
    return term;
}

std::string Localization::Format(const std::string& term, const std::vector<std::string>& args) {
    const std::string text = Get(term);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        // Takes one or two digits: "{12}" has close - i == 3, while "{}" and longer numbers stay
        // text. With the single argument "3", "{0} of {1}" becomes "3 of {1}".
        if (close != std::string::npos && close > i + 1 && close - i <= 3) {
            const std::string digits = text.substr(i + 1, close - i - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                const std::size_t n = std::stoul(digits);
                if (n < args.size()) {
                    out += args[n];
                    // The loop's ++i then steps past the brace. The inserted argument is not
                    // scanned again.
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

bool Localization::Has(const std::string& term) {
    Start();
    return S().current.terms.count(term) != 0;
}

std::string Localization::CurrentLanguage() {
    Start();
    return S().current.code;
}

bool Localization::SetLanguage(const std::string& code, std::string* error) {
    // Start has to run before the switch; run later, it would load over the language chosen here.
    Start();
    Language lang;
    std::string err;
    if (!ReadLanguage(code, lang, &err)) {
        Log::Warning("Localization: language not changed: " + err);
        if (error) *error = err;
        return false;
    }
    State& s = S();
    s.current = std::move(lang);
    s.warned.clear();
    SavedProgress::SetString(kSavedKey, code);
    if (PlayerSettings::Current().language != code) {
        PlayerSettings::Current().language = code;
        PlayerSettings::Save();
    }
    // Comes after the switch, so the texts are looked up in the new language. Disabled ones are
    // passed over, as they write their text when enabled.
    for (Localize* l : Scene::Active().FindObjectsOfType<Localize>())
        if (l->isActiveAndEnabled()) l->Apply();
    return true;
}

std::vector<LanguageInfo> Localization::Languages() {
    std::vector<LanguageInfo> out;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(Paths::ContentDir() / "i18n", ec)) {
        if (e.path().extension() != ".json") continue;
        const std::string code = e.path().stem().string();
        Language lang;
        std::string err;
        if (!ReadLanguage(code, lang, &err)) {
            Log::Warning("Localization: language file left out: " + err);
            continue;
        }
        out.push_back({lang.code, lang.name});
    }
    // The directory is walked in no particular order.
    std::sort(out.begin(), out.end(),
              [](const LanguageInfo& a, const LanguageInfo& b) { return a.code < b.code; });
    return out;
}

}  // namespace engine
