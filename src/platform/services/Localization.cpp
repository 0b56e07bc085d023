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
#include "platform/store/SavedProgress.h"

namespace engine {
namespace {
using nlohmann::json;

struct Language {
    std::string code, name;
    std::unordered_map<std::string, std::string> terms;
};

struct State {
    bool started = false;
    Language current;
    std::set<std::string> warned;
};

State& S() {
    static State s;
    return s;
}

[[maybe_unused]] const bool g_reset = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { S() = State(); }, "localization");
    return true;
}();

// Codes name files, so they stay plain: "en", "pt-BR", "zh_Hans".
bool ValidCode(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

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
    if (!doc.is_object() || !doc.contains("terms") || !doc["terms"].is_object())
        return fail(file.string() + ": expected {\"name\": ..., \"terms\": {...}}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "name" && it.key() != "terms")
            return fail(file.string() + ": unknown key \"" + it.key() + "\"");
    if (doc.contains("name") && !doc["name"].is_string())
        return fail(file.string() + ": /name: expected a string");
    Language lang;
    lang.code = code;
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
    s.started = true;
    std::string err;
    const std::string saved = SavedProgress::GetString(Localization::kSavedKey, "");
    if (!saved.empty()) {
        if (ReadLanguage(saved, s.current, &err)) return;
        Log::Warning("Localization: the saved language cannot be used (" + err + "); speaking " +
                     Localization::kDefaultLanguage);
    }
    if (!ReadLanguage(Localization::kDefaultLanguage, s.current, &err))
        Log::Error("Localization: no default language (" + err + "); terms are shown as they are");
}
}  // namespace

std::string Localization::Get(const std::string& term) {
    Start();
    State& s = S();
    if (auto it = s.current.terms.find(term); it != s.current.terms.end()) return it->second;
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
        if (close != std::string::npos && close > i + 1 && close - i <= 3) {
            const std::string digits = text.substr(i + 1, close - i - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                const std::size_t n = std::stoul(digits);
                if (n < args.size()) {
                    out += args[n];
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
    for (Localize* l : Scene::Active().FindObjectsOfType<Localize>())
        if (l->isActiveAndEnabled()) l->Apply();
    return true;
}

std::vector<LanguageInfo> Localization::Languages() {
    std::vector<LanguageInfo> out;
    std::error_code ec;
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
    std::sort(out.begin(), out.end(),
              [](const LanguageInfo& a, const LanguageInfo& b) { return a.code < b.code; });
    return out;
}

}  // namespace engine
