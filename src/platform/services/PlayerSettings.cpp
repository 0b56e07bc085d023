/*
 * Reads, checks, saves and applies the player's settings, and changes input bindings. One
 * g_settings object stands behind Current(): Load replaces it from the file, Save writes it out,
 * and Apply hands its values to audio, screen, input, text, quality and difficulty, so a loaded or
 * edited value takes effect there when Apply runs. The file is split into members before any value
 * is parsed, which keeps one bad value from spoiling the others. Bindings are kept by action name
 * and laid over the device's defaults; Rebind changes both the settings and the device but leaves
 * saving to its caller.
 */
#include "platform/services/PlayerSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/services/DataFiles.h"
#include "platform/services/Difficulty.h"
#include "platform/services/Localization.h"
#include "platform/ui/Quality.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {
PlayerSettings g_settings;
// Members of a later version's file, written back as they were read.
nlohmann::json g_unknown = nlohmann::json::object();

// The initialiser registers the hook. A reset puts the values in memory back to defaults; it
// neither touches the file nor applies anything.
[[maybe_unused]] const bool kResetHooked = [] {
    Engine::AddHook(
        Phase::Reset, 0,
        [] {
            g_settings = PlayerSettings{};
            g_unknown = nlohmann::json::object();
        },
        "settings.reset");
    return true;
}();

// The file is a few hundred bytes; anything this large is not ours.
constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;

// One setting in the file: how it is read (false: the value is bad, the default stays) and written.
// A new setting is one line in Fields().
struct Field {
    const char* name;
    const char* expected;  // for the log: "a number", "true or false"
    // Must leave the settings untouched when it returns false, because Load relies on the default
    // still being there.
    std::function<bool(const nlohmann::json&, PlayerSettings&)> read;
    std::function<nlohmann::json(const PlayerSettings&)> write;
};

// Takes any finite number; bringing it into the setting's range is left to PlayerSettings::Clamp.
Field Number(const char* name, float PlayerSettings::*member) {
    return {name, "a number",
            [member](const nlohmann::json& v, PlayerSettings& s) {
                if (!v.is_number()) return false;
                const double d = v.get<double>();
                if (!std::isfinite(d)) return false;
                // A double too large for a float must not be cast, so it is cut to a size a float
                // can hold first. A volume of 1e300 becomes 1e30 here and 1 in Clamp.
                s.*member = static_cast<float>(std::clamp(d, -1e30, 1e30));
                return true;
            },
            [member](const PlayerSettings& s) { return nlohmann::json(s.*member); }};
}

Field Flag(const char* name, bool PlayerSettings::*member) {
    return {name, "true or false",
            [member](const nlohmann::json& v, PlayerSettings& s) {
                if (!v.is_boolean()) return false;
                s.*member = v.get<bool>();
                return true;
            },
            [member](const PlayerSettings& s) { return nlohmann::json(s.*member); }};
}

// A whole number from lo to hi.
Field Whole(const char* name, int PlayerSettings::*member, int lo, int hi) {
    return {name, "a whole number in its range",
            [member, lo, hi](const nlohmann::json& v, PlayerSettings& s) {
                // Compared as long long before it is narrowed: 4294967297 is refused, where a cut
                // to 32 bits would have made it 1. A number written as 2.0 is not an integer to
                // the parser and is refused as well.
                if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
                    return false;
                s.*member = v.get<int>();
                return true;
            },
            [member](const PlayerSettings& s) { return nlohmann::json(s.*member); }};
}

// A language code: a few lower-case letters (the file content/i18n/<code>.json), or empty.
Field LanguageCode(const char* name, std::string PlayerSettings::*member) {
    return {name, "a language code",
            [member](const nlohmann::json& v, PlayerSettings& s) {
                if (!v.is_string()) return false;
                const auto& code = v.get_ref<const std::string&>();
                // Empty text passes both tests and means that no language has been chosen.
                if (code.size() > 8 ||
                    !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                    return false;
                s.*member = code;
                return true;
            },
            [member](const PlayerSettings& s) { return nlohmann::json(s.*member); }};
}

// A text setting that must be one of `choices`.
template <std::size_t N>
Field OneOf(const char* name, std::string PlayerSettings::*member, std::array<const char*, N> choices) {
    return {name, "one of the known choices",
            [member, choices](const nlohmann::json& v, PlayerSettings& s) {
                if (!v.is_string()) return false;
                // The match is exact, including case: "High" is not "high".
                for (const char* c : choices) {
                    if (v.get_ref<const std::string&>() != c) continue;
                    s.*member = c;
                    return true;
                }
                return false;
            },
            [member](const PlayerSettings& s) { return nlohmann::json(s.*member); }};
}

// Load and Save share this table, so a setting is read and written under the same name. It is
// built once and never changed, which keeps the pointers handed out by FieldNamed valid.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        Number("masterVolume", &PlayerSettings::masterVolume),
        Number("musicVolume", &PlayerSettings::musicVolume),
        Number("effectsVolume", &PlayerSettings::effectsVolume),
        Flag("fullScreen", &PlayerSettings::fullScreen),
        Flag("antiAliasing", &PlayerSettings::antiAliasing),
        Number("lookSensitivity", &PlayerSettings::lookSensitivity),
        Flag("invertLook", &PlayerSettings::invertLook),
        Number("textScale", &PlayerSettings::textScale),
        OneOf("quality", &PlayerSettings::quality, std::array{"auto", "low", "medium", "high"}),
        Whole("slot", &PlayerSettings::slot, 1, 3),
        LanguageCode("language", &PlayerSettings::language),
        OneOf("difficulty", &PlayerSettings::difficulty, std::array{"", "easy", "normal", "hard"}),
    };
    return fields;
}

const Field* FieldNamed(const std::string& name) {
    for (const Field& f : Fields())
        if (name == f.name) return &f;
    return nullptr;
}

// A value as the log shows it: short, and only printable ASCII.
std::string Shown(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return text.size() > 40 ? out + "..." : out;
}

struct Member {
    std::string name;
    // Points into the text given to SplitObject, so that buffer must outlive the member.
    std::string_view value;  // the value's JSON text, unparsed
};

// The members of one JSON object, each value's text apart, so that one bad value (a number out of
// range, text that is not UTF-8, a wrong type) spoils only its own setting. False with *why when
// the text is not one object; a member whose name cannot be read is skipped.
bool SplitObject(std::string_view text, std::vector<Member>& out, std::string* why) {
    // The cursor shared by the lambdas below: the skipping ones leave it past what they took, and
    // bad() reports it as the place of the error.
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
    };
    // Past a string that starts at i (on its quote); false when it never ends.
    auto skipString = [&] {
        for (++i; i < text.size(); ++i) {
            // Steps over the escaped character too, so \" does not end the string.
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '"')
                return ++i, true;
        }
        return false;
    };
    // Members found before the error stay in `out`, so after a false result the list must be
    // dropped, as both callers do. `why` must not be null.
    auto bad = [&](const std::string& what) {
        *why = what + " at byte " + std::to_string(i);
        return false;
    };
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte-order mark
    skipSpace();
    if (i >= text.size() || text[i] != '{') return bad("not a JSON object");
    ++i;
    skipSpace();
    // The empty object is handled apart because the loop insists on a name. For the same reason a
    // comma right before the closing brace is refused.
    if (i < text.size() && text[i] == '}') {
        ++i;
    } else {
        for (;;) {
            skipSpace();
            const std::size_t nameStart = i;
            if (i >= text.size() || text[i] != '"' || !skipString()) return bad("expected a setting's name");
            // Parsed rather than cut out, so that escapes in the name are decoded. With exceptions
            // off, an unreadable name gives a discarded value, which is_string() turns away below.
            const nlohmann::json name =
                nlohmann::json::parse(text.substr(nameStart, i - nameStart), nullptr, false);
            skipSpace();
            if (i >= text.size() || text[i] != ':') return bad("expected ':'");
            ++i;
            skipSpace();
            const std::size_t valueStart = i;
            // Counts open brackets to find where the value ends. For [1, {"b": 2}] it goes 1, 2,
            // 1, 0, and the commas inside are passed over because it is above 0 there. Bracket
            // kinds are not matched here; parsing the value later settles that.
            int depth = 0;
            while (i < text.size()) {
                const char c = text[i];
                if (c == '"') {
                    if (!skipString()) return bad("unfinished text");
                    // skipString has already moved past the closing quote, so brackets and commas
                    // inside text are never counted.
                    continue;
                }
                if (c == '{' || c == '[') ++depth;
                if (c == '}' || c == ']') {
                    // This bracket closes the object itself; it is left in place for the check
                    // after the value.
                    if (depth == 0) break;
                    --depth;
                }
                if (c == ',' && depth == 0) break;
                ++i;
            }
            if (depth != 0 || i >= text.size()) return bad("unfinished object");
            // The scan ran up to the comma or brace, so any white space before it is still part of
            // the value.
            std::size_t valueEnd = i;
            while (valueEnd > valueStart && std::isspace(static_cast<unsigned char>(text[valueEnd - 1])))
                --valueEnd;
            if (valueEnd == valueStart) return bad("a setting without a value");
            if (name.is_string())
                out.push_back({name.get<std::string>(), text.substr(valueStart, valueEnd - valueStart)});
            else
                Log::Warning("settings: a setting whose name is not readable text (" +
                             Shown(text.substr(nameStart, i - nameStart)) + ") is ignored");
            if (text[i] == '}') {
                ++i;
                break;
            }
            if (text[i] != ',') return bad("expected ',' or '}'");
            ++i;
        }
    }
    skipSpace();
    if (i != text.size()) return bad("text after the object");
    return true;
}

// Each action on its own: a bad one keeps the action's default inputs.
void ReadBindings(const Member& m, PlayerSettings& s, std::vector<std::string>& problems) {
    // Names are not checked against the device here; ApplyBindings reports an action it does not
    // know.
    std::vector<Member> actions;
    std::string why;
    if (!SplitObject(m.value, actions, &why)) {
        problems.push_back("\"bindings\" is not an object of actions (" + why + "); using the defaults");
        return;
    }
    for (const Member& a : actions) {
        const nlohmann::json inputs = nlohmann::json::parse(a.value, nullptr, false);
        // An empty list is refused, so the file cannot leave an action without any input.
        bool ok = inputs.is_array() && !inputs.empty() && inputs.size() <= 16;
        std::vector<std::string> list;
        // When the value is not a usable list, an empty array takes its place: the loop does
        // nothing and `ok` stays false.
        for (const auto& i : ok ? inputs : nlohmann::json::array()) {
            if (!i.is_string() || i.get_ref<const std::string&>().empty() ||
                i.get_ref<const std::string&>().size() > 64) {
                ok = false;
                break;
            }
            list.push_back(i.get<std::string>());
        }
        if (ok)
            s.bindings[a.name] = std::move(list);
        else
            problems.push_back("binding \"" + Shown(a.name) + "\" is not a list of input names (" +
                               Shown(a.value) + "); using its default");
    }
}

// A file that could not be read at all is kept aside, so the next save neither keeps failing on it
// nor destroys what the player had.
void SetAside(const std::filesystem::path& file, std::vector<std::string>& problems) {
    std::string why;
    const std::string kept = KeepAside(file, &why);
    // An empty name back means the file could not be kept. That is added to the problems, so it
    // reaches the caller through Load's error text.
    if (kept.empty()) {
        Log::Error("settings: " + why);
        problems.push_back(why);
    } else {
        Log::Warning("settings: kept the unreadable " + file.filename().string() + " as " + kept);
    }
}

bool IsPad(const std::string& physical) {
    return physical.rfind("pad ", 0) == 0;
}

// NaN would pass through std::clamp unchanged, hence the fallback. For the text scale, 3 becomes
// 1.75 and NaN becomes 1.
float Clamped(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// The action's inputs inside the bindings, or nullptr for an unknown action.
std::vector<std::string>* InputsOf(DeviceInput::Bindings& b, const std::string& action) {
    // "Vertical+" is the positive side of the axis "Vertical". The length test keeps a bare "+" or
    // "-" from being read as an axis with no name.
    if (action.size() > 1 && (action.back() == '+' || action.back() == '-')) {
        const std::string axis = action.substr(0, action.size() - 1);
        for (auto& a : b.axes)
            if (a.name == axis) return action.back() == '+' ? &a.positive : &a.negative;
        return nullptr;
    }
    // Buttons are tried before keys, so a name found in both means the button. The pointer
    // returned leads into `b` and lasts no longer than it does.
    if (auto it = b.buttons.find(action); it != b.buttons.end()) return &it->second;
    if (auto code = KeyCodeFromName(action)) {
        if (auto it = b.keys.find(*code); it != b.keys.end()) return &it->second;
    }
    return nullptr;
}

void ApplyBindings() {
    DeviceInput& device = Input::Device();
    // Starting from the defaults each time means an action missing from the settings returns to
    // its default inputs, and applying twice gives the same result.
    device.LoadDefaultBindings();
    DeviceInput::Bindings b = device.bindings();
    for (const auto& [action, inputs] : g_settings.bindings) {
        if (auto* list = InputsOf(b, action))
            *list = inputs;
        else
            Log::Warning("settings: no action \"" + action + "\" to bind; ignored");
    }
    device.SetBindings(std::move(b));
}
}  // namespace

PlayerSettings& PlayerSettings::Current() {
    return g_settings;
}

std::filesystem::path PlayerSettings::File() {
    return Paths::DataDir() / "settings.json";
}

// Out-of-range numbers are corrected silently; Load does not count them as problems. Slot,
// language and difficulty are checked while they are read instead.
void PlayerSettings::Clamp() {
    masterVolume = Clamped(masterVolume, 0.f, 1.f, 1.f);
    musicVolume = Clamped(musicVolume, 0.f, 1.f, 1.f);
    effectsVolume = Clamped(effectsVolume, 0.f, 1.f, 1.f);
    lookSensitivity = Clamped(lookSensitivity, 0.1f, 5.f, 1.f);
    textScale = Clamped(textScale, 0.75f, 1.75f, 1.f);
    if (!Quality::Parse(quality)) quality = "auto";
}

// Resets first, so every early return leaves the defaults in place. False does not mean that
// nothing was loaded: after a single bad value the other settings are still taken over.
bool PlayerSettings::Load(std::string* error) {
    g_settings = PlayerSettings{};
    g_unknown = nlohmann::json::object();
    const auto file = File();
    std::vector<std::string> problems;
    auto finish = [&] {
        if (problems.empty()) return true;
        std::string all;
        for (const std::string& p : problems) all += (all.empty() ? "" : "; ") + p;
        if (error) *error = all;
        return false;
    };
    std::error_code ec;
    // Looks at the link itself, not at what it leads to, so a dangling link goes on to the read
    // below, which reports it as missing.
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found)
        return true;
    Bytes bytes;
    std::string why;
    bool missing = false;
    if (!ReadFileBytes(file, bytes, kMaxFileBytes, &why, &missing)) {
        if (missing) return true;  // a dangling link: nothing to read
        Log::Error("settings not read, using the defaults: " + why);
        problems.push_back(why);
        SetAside(file, problems);
        return finish();
    }
    // The members are views into `bytes`, which therefore has to live until the loop below is
    // done.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<Member> members;
    if (!SplitObject(text, members, &why)) {
        why = file.string() + ": " + why;
        Log::Error("settings not read, using the defaults: " + why);
        problems.push_back(why);
        SetAside(file, problems);
        return finish();
    }
    // Filled apart and moved into g_settings at the end, after clamping, so half-read values are
    // never current.
    PlayerSettings s;
    for (const Member& m : members) {
        const Field* field = FieldNamed(m.name);
        nlohmann::json value = nlohmann::json::parse(m.value, nullptr, false);
        // `field` is null for "bindings" too, hence the test of the name. Past this branch and the
        // next, `field` can be used without a null check.
        if (!field && m.name != "bindings") {
            // A setting of a later version: kept as it is for that version.
            if (!value.is_discarded()) g_unknown[m.name] = std::move(value);
            continue;
        }
        if (m.name == "bindings") {
            ReadBindings(m, s, problems);
        } else if (value.is_discarded() || !field->read(value, s)) {
            problems.push_back("\"" + m.name + "\" is not " + field->expected + " (" + Shown(m.value) +
                               "); using the default");
        }
    }
    for (const std::string& p : problems) Log::Warning("settings: " + p);
    s.Clamp();
    g_settings = std::move(s);
    return finish();
}

bool PlayerSettings::Save(std::string* error) {
    // Starts from the members this version does not know, so saving does not lose them; the known
    // settings are then written over that.
    nlohmann::json j = g_unknown.is_object() ? g_unknown : nlohmann::json::object();
    for (const Field& f : Fields()) j[f.name] = f.write(g_settings);
    j["bindings"] = g_settings.bindings;
    const std::string text = j.dump(2) + "\n";
    auto fail = [&](const std::string& what) {
        Log::Error("settings not saved: " + what);
        if (error) *error = what;
        return false;
    };
    if (!Paths::EnsureDataDir()) return fail("no data folder");
    std::string why;
    if (!WriteFileAtomic(File(), text.data(), text.size(), &why)) return fail(why);
    return true;
}

// The language is not handed on here: Localization reads it from the settings when it starts.
void PlayerSettings::Apply() {
    const PlayerSettings& s = g_settings;
    AudioListener::SetMix(s.masterVolume, s.musicVolume, s.effectsVolume);
    Screen::fullScreen = s.fullScreen;
    Screen::antiAliasing = s.antiAliasing;
    Input::SetLook(s.lookSensitivity, s.invertLook);
    Text::textScale = s.textScale;
    // Code may set the text through Current() without calling Clamp, so an unknown level still has
    // to end as Auto.
    Quality::chosen = Quality::Parse(s.quality).value_or(QualityLevel::Auto);
    Difficulty::Set(s.difficulty);
    ApplyBindings();
}

void PlayerSettings::ResetToDefaults() {
    // The animal being played and the language spoken are choices, not settings to reset.
    PlayerSettings defaults;
    defaults.slot = g_settings.slot;
    defaults.language = g_settings.language;
    // The custom bindings go as well, so Apply brings back the device's default inputs. Nothing is
    // written to the file here.
    g_settings = std::move(defaults);
    Apply();
}

// Reads the bindings the device uses now, not those stored in the settings, and returns copies.
std::vector<PlayerSettings::Action> PlayerSettings::Actions() {
    const DeviceInput::Bindings& b = Input::Device().bindings();
    std::vector<Action> out;
    for (const auto& a : b.axes) {
        if (!a.mouse.empty()) continue;
        // Each direction of an axis is an action of its own, with the suffix that InputsOf takes
        // off again.
        if (!a.positive.empty()) out.push_back({a.name + "+", a.positive});
        if (!a.negative.empty()) out.push_back({a.name + "-", a.negative});
    }
    for (const auto& [name, inputs] : b.buttons) out.push_back({name, inputs});
    for (const auto& [code, inputs] : b.keys) out.push_back({KeyCodeName(code), inputs});
    // Puts keyboard and mouse inputs ahead of the pad's without disturbing the order within either
    // group: "pad a", "space", "mouse0" becomes "space", "mouse0", "pad a".
    for (auto& a : out)
        std::stable_partition(a.inputs.begin(), a.inputs.end(),
                              [](const std::string& i) { return !IsPad(i); });
    return out;
}

std::vector<PlayerSettings::Action> PlayerSettings::PlayerActions() {
    static constexpr const char* kPlay[] = {
        "Vertical+", "Vertical-", "Horizontal-", "Horizontal+", "LeftShift", "R", "Jump",  "Stalk", "A",
        "Fire2",     "Alpha1",    "Alpha2",      "Alpha3",      "F",         "G", "H",     "E",     "Rest",
        "Carry",     "Mark",      "MateOrder",   "Senses",      "M",         "P", "Escape"};
    // The result follows the order of kPlay, and a name the device has no action for is left out.
    // Moving the entries out works because no name occurs twice in kPlay.
    std::vector<Action> all = Actions(), out;
    for (const char* name : kPlay)
        for (Action& a : all)
            if (a.name == name) out.push_back(std::move(a));
    return out;
}

// The caller supplies the list, so several questions can share one call of Actions(). The result
// is empty for an unknown action or one without an input of the wanted kind.
std::string PlayerSettings::InputNames(const std::vector<Action>& actions, const std::string& action,
                                       bool pad, bool all) {
    std::string names;
    for (const Action& a : actions) {
        if (a.name != action) continue;
        for (const std::string& i : a.inputs) {
            if (IsPad(i) != pad) continue;
            names += (names.empty() ? "" : " / ") + Localization::InputName(i);
            if (!all) return names;
        }
    }
    return names;
}

std::string PlayerSettings::Hint(const std::string& action) {
    const std::vector<Action> actions = Actions();
    const std::string key = InputNames(actions, action, false), pad = InputNames(actions, action, true);
    // With one of the two missing, the other stands alone without the slash; with both missing the
    // hint is empty.
    if (key.empty() || pad.empty()) return key + pad;
    return key + " / " + pad;
}

std::string PlayerSettings::PadStick(const std::string& action) {
    // Tests the beginning only, so both directions of each axis match.
    const bool walks = action.rfind("Vertical", 0) == 0 || action.rfind("Horizontal", 0) == 0;
    return walks ? Localization::Get("Pad_LeftStick") : "";
}

// Refuses an unknown action, an empty input, or an input that another listed action already has.
// `conflict` is set in the last case alone, so a caller should clear it beforehand to tell them
// apart.
bool PlayerSettings::Rebind(const std::string& action, const std::string& physical, std::string* conflict) {
    std::string p = physical;
    // The search for conflicts compares exact text, so the input is brought to lower case before
    // it is compared and stored.
    std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::tolower(c); });
    DeviceInput::Bindings b = Input::Device().bindings();
    std::vector<std::string>* list = InputsOf(b, action);
    if (!list || p.empty()) return false;
    for (const Action& other : Actions()) {
        // The action's own inputs are no conflict, so choosing one it already has succeeds.
        if (other.name == action) continue;
        if (std::find(other.inputs.begin(), other.inputs.end(), p) != other.inputs.end()) {
            if (conflict) *conflict = other.name;
            return false;
        }
    }
    // The new input replaces all those of its own kind and leaves the other kind alone. From "w",
    // "up", "pad a", binding "i" gives "i", "pad a", while binding "pad b" gives "w", "up", "pad
    // b".
    std::vector<std::string> next;
    for (const std::string& i : *list)
        if (IsPad(i) != IsPad(p)) next.push_back(i);
    next.insert(IsPad(p) ? next.end() : next.begin(), p);
    // Stored for the next Save and for later calls of ApplyBindings, which would otherwise bring
    // the old input back.
    g_settings.bindings[action] = next;
    *list = std::move(next);
    // `list` points into `b`, so it must be written before `b` is moved away.
    Input::Device().SetBindings(std::move(b));
    return true;
}

}  // namespace engine
