#pragma once
// Scenes and prefabs from JSON content.
//
// An object: {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
// "scale", "components": [{"type": "StatusC", "<field>": value, ...}], "children": [...]}
// (a component with a field named "type" is written {"component": "Image", "type": "Filled"})
// or a prefab instance: {"prefab": "animals/Deer", <the same keys as overrides>,
// "set": {"StatusC": {fields}, "Model/Head:Renderer": {fields}}}.
// A scene file is {"objects": [...]}; a prefab file is {"root": object}; either may name the
// script that wrote it ("generator": "tools/make_world.py").
// References are {"ref": "Path/From/Root"} ("." is a prefab's own root; in a prefab, "/Path" is an
// object of the scene an instance is placed in, bound when a scene file places it, checked like
// the scene's own) and templates {"prefab": "name"}. Any error fails the whole load with one message naming
// the file and the JSON path; nothing of a broken file is created.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"

namespace engine::content {

// Builds the scene file's objects into a new, uncommitted batch (nullptr and *error on failure).
Scene::Batch* BuildSceneFile(const std::filesystem::path& file, std::string* error);
// Builds and commits objects from JSON already in memory (tests, tools). `source` names it in errors.
bool LoadSceneJson(const nlohmann::json& scene, std::string_view source, std::string* error);

// A prefab asset by name (content/prefabs/<name>.json), loaded once; nullptr and *error on failure.
SceneObject* GetPrefab(std::string_view name, std::string* error = nullptr);
// Registers an in-memory prefab under a name (tests).
bool DefinePrefab(std::string_view name, const nlohmann::json& prefab, std::string* error);

// Reads a whole JSON file; false with "FILE: cannot open file" or "FILE: malformed JSON: where" in *error.
// Nesting deeper than a few hundred levels and numbers beyond a double are malformed.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string* error);
// The same for text in memory (fuzzing, tools); `name` stands for the file in the message.
bool ParseJsonText(std::string_view text, std::string_view name, nlohmann::json& out, std::string* error);

// Every scene (content/scenes/**.json) and prefab (content/prefabs/**.json) built once and thrown
// away, with every error; no game code runs.
struct ContentReport {
    int scenes = 0, prefabs = 0;
    std::vector<std::string> errors;
};
ContentReport CheckAllContent();

// Content names are plain relative paths: letters, digits, '_', '-', ' ', '.', and '/' between parts.
bool IsSafeContentName(std::string_view name);

}  // namespace engine::content
