#include "platform/core/SceneManager.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"

namespace engine {
namespace {
std::string g_active;
std::optional<std::string> g_pending;
}  // namespace

std::vector<std::string> SceneManager::BuildScenes() {
    std::vector<std::string> out;
    const auto file = Paths::ContentDir() / "scenes" / "build.json";
    nlohmann::json j;
    std::string err;
    if (!std::filesystem::exists(file)) return out;
    if (!content::ReadJsonFile(file, j, &err)) {
        Log::Error(err);
        return out;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::Error(file.string() + ": expected {\"scenes\": [names]}");
        return out;
    }
    for (const auto& s : j["scenes"])
        if (s.is_string()) out.push_back(s.get<std::string>());
    return out;
}

void SceneManager::LoadScene(std::string_view name) {
    g_pending = std::string(name);
}

void SceneManager::LoadScene(int buildIndex) {
    auto scenes = BuildScenes();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) {
        Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    g_pending = scenes[static_cast<std::size_t>(buildIndex)];
}

bool SceneManager::LoadSceneNow(std::string_view name, std::string* error) {
    std::string err;
    Scene::Batch* b = nullptr;
    if (!content::IsSafeContentName(name)) {
        err = "not a valid scene name \"" + std::string(name) + "\"";
    } else {
        b = content::BuildSceneFile(Paths::ContentDir() / "scenes" / (std::string(name) + ".json"), &err);
    }
    if (!b) {
        Log::Error("scene \"" + std::string(name) + "\" not loaded: " + err);
        if (error) *error = err;
        return false;
    }
    Scene& scene = Scene::Active();
    scene.DestroySceneObjects();
    g_active = std::string(name);
    scene.CommitBatch(b);
    return true;
}

const std::string& SceneManager::ActiveSceneName() {
    return g_active;
}

int SceneManager::ActiveSceneBuildIndex() {
    auto scenes = BuildScenes();
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == g_active) return static_cast<int>(i);
    return -1;
}

void SceneManager::ProcessPending() {
    if (!g_pending) return;
    std::string name = std::move(*g_pending);
    g_pending.reset();
    LoadSceneNow(name);
}

void SceneManager::Reset() {
    g_active.clear();
    g_pending.reset();
}

}  // namespace engine
