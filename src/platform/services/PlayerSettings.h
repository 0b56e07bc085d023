#pragma once
// The player's settings: volumes, full screen, anti-aliasing, look, bindings and text size. They live in
// <data folder>/settings.json, apart from the saved progress, and apply at once.
// Bindings the player never changed follow content/input.json.
// Frame thread only.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct PlayerSettings {
    float masterVolume = 1.f, musicVolume = 1.f, effectsVolume = 1.f;  // 0..1
    bool fullScreen = false;
    bool antiAliasing = true;     // smooth edges (multisampling)
    float lookSensitivity = 1.f;  // 0.1..5
    bool invertLook = false;
    float textScale = 1.f;         // 0.75..1.75
    std::string quality = "auto";  // "auto", "low", "medium" or "high" (see ui/Quality.h)
    int slot = 1;                  // the save slot played last (see store/SaveSlots.h)
    std::string language;          // the language code chosen; empty: the one the saved progress names
    std::string difficulty;        // "easy", "normal" or "hard"; empty until chosen (see Difficulty.h)
    // The player's own inputs by action ("A", "Jump", "Horizontal+"), lower-case physical names.
    std::map<std::string, std::vector<std::string>> bindings;

    static PlayerSettings& Current();
    [[nodiscard]] static std::filesystem::path File();
    // Reads File() into Current(), each setting (and each binding) on its own: a bad value (wrong
    // type, a number out of range, text that is not UTF-8) keeps its default and is logged by name,
    // every good one is kept. A missing file gives the defaults. A file that cannot be read at all
    // (not one JSON object, not a regular file, over a few hundred KB) gives the defaults and is
    // renamed to settings.json.broken-<UTC timestamp>, so the next save keeps the player's copy.
    // Any problem gives false with every problem in *error. Settings this version does not know
    // are written back as they were.
    static bool Load(std::string* error = nullptr);
    // Writes Current() to File() through a temporary file of its own name and a rename, so a crash
    // never leaves half a file and nothing left in the folder blocks the save.
    static bool Save(std::string* error = nullptr);
    // Puts Current() into effect: audio mix, full screen, anti-aliasing, look, bindings, text size.
    static void Apply();
    static void ResetToDefaults();  // and applies them; the slot and the language stay

    struct Action {
        std::string name;
        std::vector<std::string> inputs;  // physical names, keyboard and mouse first
    };
    // Every rebindable action with its inputs now, in a fixed order.
    [[nodiscard]] static std::vector<Action> Actions();
    // The actions of play, in the order a newcomer learns them (no menu keys: confirming,
    // deleting a letter, the arrows' menu moves), each with its inputs now: the pause screen,
    // the controls list and the action bar show these.
    [[nodiscard]] static std::vector<Action> PlayerActions();
    // The names a player reads for `action`'s pad inputs (`pad`) or its keyboard and mouse ones,
    // out of `actions`: the first only, or all joined by " / "; "" when none is bound.
    [[nodiscard]] static std::string InputNames(const std::vector<Action>& actions, const std::string& action,
                                                bool pad, bool all = false);
    // The action's first keyboard or mouse input and its first pad input, as a player reads
    // them ("J / Pad X"); "" for an action nothing is bound to.
    [[nodiscard]] static std::string Hint(const std::string& action);
    // What walks on the pad for a movement action (its left stick, which no binding names);
    // "" for every other action.
    [[nodiscard]] static std::string PadStick(const std::string& action);
    // Makes `physical` the action's keyboard/mouse input, or its controller input when it is a
    // "pad ..." name. Refused with false and *conflict = the other action's name when another
    // action already uses it; then nothing changes.
    static bool Rebind(const std::string& action, const std::string& physical,
                       std::string* conflict = nullptr);

    // Keeps values inside their ranges (a hand-edited file).
    void Clamp();
};

}  // namespace engine
