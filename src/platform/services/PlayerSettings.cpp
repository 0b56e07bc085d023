#include "platform/services/PlayerSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioListener.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/Quality.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {
PlayerSettings g_settings;

[[maybe_unused]] const bool kResetHooked = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { g_settings = PlayerSettings{}; }, "settings.reset");
    return true;
}();

bool IsPad(const std::string& physical) {
    return physical.rfind("pad ", 0) == 0;
}

float Clamped(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// The action's inputs inside the bindings, or nullptr for an unknown action.
std::vector<std::string>* InputsOf(DeviceInput::Bindings& b, const std::string& action) {
    if (action.size() > 1 && (action.back() == '+' || action.back() == '-')) {
        const std::string axis = action.substr(0, action.size() - 1);
        for (auto& a : b.axes)
            if (a.name == axis) return action.back() == '+' ? &a.positive : &a.negative;
        return nullptr;
    }
    if (auto it = b.buttons.find(action); it != b.buttons.end()) return &it->second;
    if (auto code = KeyCodeFromName(action)) {
        if (auto it = b.keys.find(*code); it != b.keys.end()) return &it->second;
    }
    return nullptr;
}

void ApplyBindings() {
    DeviceInput& device = Input::Device();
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

void PlayerSettings::Clamp() {
    masterVolume = Clamped(masterVolume, 0.f, 1.f, 1.f);
    musicVolume = Clamped(musicVolume, 0.f, 1.f, 1.f);
    effectsVolume = Clamped(effectsVolume, 0.f, 1.f, 1.f);
    lookSensitivity = Clamped(lookSensitivity, 0.1f, 5.f, 1.f);
    textScale = Clamped(textScale, 0.75f, 1.75f, 1.f);
    if (!Quality::Parse(quality)) quality = "auto";
}

bool PlayerSettings::Load(std::string* error) {
    g_settings = PlayerSettings{};
    std::error_code ec;
    if (!std::filesystem::exists(File(), ec)) return true;
    nlohmann::json j;
    std::string err;
    PlayerSettings s;
    bool ok = content::ReadJsonFile(File(), j, &err);
    try {
        if (ok && !j.is_object()) throw std::runtime_error("expected an object");
        if (ok) {
            auto num = [&](const char* key, float& out) {
                if (j.contains(key)) out = j.at(key).get<float>();
            };
            auto flag = [&](const char* key, bool& out) {
                if (j.contains(key)) out = j.at(key).get<bool>();
            };
            num("masterVolume", s.masterVolume);
            num("musicVolume", s.musicVolume);
            num("effectsVolume", s.effectsVolume);
            flag("fullScreen", s.fullScreen);
            flag("antiAliasing", s.antiAliasing);
            num("lookSensitivity", s.lookSensitivity);
            flag("invertLook", s.invertLook);
            num("textScale", s.textScale);
            if (j.contains("quality")) s.quality = j.at("quality").get<std::string>();
            if (j.contains("bindings")) {
                for (const auto& [action, inputs] : j.at("bindings").items()) {
                    std::vector<std::string> list;
                    for (const auto& i : inputs) list.push_back(i.get<std::string>());
                    s.bindings[action] = std::move(list);
                }
            }
        }
    } catch (const std::exception& e) {
        ok = false;
        err = File().string() + ": " + e.what();
    }
    if (!ok) {
        Log::Error("settings not read, using the defaults: " + err);
        if (error) *error = err;
        return false;
    }
    s.Clamp();
    g_settings = std::move(s);
    return true;
}

bool PlayerSettings::Save(std::string* error) {
    nlohmann::json j;
    j["masterVolume"] = g_settings.masterVolume;
    j["musicVolume"] = g_settings.musicVolume;
    j["effectsVolume"] = g_settings.effectsVolume;
    j["fullScreen"] = g_settings.fullScreen;
    j["antiAliasing"] = g_settings.antiAliasing;
    j["lookSensitivity"] = g_settings.lookSensitivity;
    j["invertLook"] = g_settings.invertLook;
    j["textScale"] = g_settings.textScale;
    j["quality"] = g_settings.quality;
    j["bindings"] = g_settings.bindings;
    const std::string text = j.dump(2) + "\n";
    const auto file = File();
    const auto temp = file.string() + ".tmp";
    auto fail = [&](const std::string& what) {
        Log::Error("settings not saved: " + what);
        if (error) *error = what;
        ::unlink(temp.c_str());
        return false;
    };
    if (!Paths::EnsureDataDir()) return fail("no data folder");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + temp);
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) return fail("cannot write " + temp);
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot replace " + file.string());
    return true;
}

void PlayerSettings::Apply() {
    const PlayerSettings& s = g_settings;
    AudioListener::SetMix(s.masterVolume, s.musicVolume, s.effectsVolume);
    Screen::fullScreen = s.fullScreen;
    Screen::antiAliasing = s.antiAliasing;
    Input::SetLook(s.lookSensitivity, s.invertLook);
    Text::textScale = s.textScale;
    Quality::chosen = Quality::Parse(s.quality).value_or(QualityLevel::Auto);
    ApplyBindings();
}

void PlayerSettings::ResetToDefaults() {
    g_settings = PlayerSettings{};
    Apply();
}

std::vector<PlayerSettings::Action> PlayerSettings::Actions() {
    const DeviceInput::Bindings& b = Input::Device().bindings();
    std::vector<Action> out;
    for (const auto& a : b.axes) {
        if (!a.mouse.empty()) continue;
        if (!a.positive.empty()) out.push_back({a.name + "+", a.positive});
        if (!a.negative.empty()) out.push_back({a.name + "-", a.negative});
    }
    for (const auto& [name, inputs] : b.buttons) out.push_back({name, inputs});
    for (const auto& [code, inputs] : b.keys) out.push_back({KeyCodeName(code), inputs});
    for (auto& a : out)
        std::stable_partition(a.inputs.begin(), a.inputs.end(),
                              [](const std::string& i) { return !IsPad(i); });
    return out;
}

bool PlayerSettings::Rebind(const std::string& action, const std::string& physical, std::string* conflict) {
    std::string p = physical;
    std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::tolower(c); });
    DeviceInput::Bindings b = Input::Device().bindings();
    std::vector<std::string>* list = InputsOf(b, action);
    if (!list || p.empty()) return false;
    for (const Action& other : Actions()) {
        if (other.name == action) continue;
        if (std::find(other.inputs.begin(), other.inputs.end(), p) != other.inputs.end()) {
            if (conflict) *conflict = other.name;
            return false;
        }
    }
    std::vector<std::string> next;
    for (const std::string& i : *list)
        if (IsPad(i) != IsPad(p)) next.push_back(i);
    next.insert(IsPad(p) ? next.end() : next.begin(), p);
    g_settings.bindings[action] = next;
    *list = std::move(next);
    Input::Device().SetBindings(std::move(b));
    return true;
}

}  // namespace engine
