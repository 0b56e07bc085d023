/*
 * Keeps the current scene's name and at most one requested load, and swaps scenes through a
 * registered source. LoadScene only records a name; ProcessPending later passes it to
 * LoadSceneNow, which builds the new batch before it destroys the old objects. Until a source is
 * set, loads fail and the build list is empty.
 */
#include "platform/core/SceneManager.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneSource.h"

namespace engine {
namespace {
std::string g_active;
std::optional<std::string> g_pending;
SceneSource& Source() {
    static SceneSource s;
    return s;
}
}  // namespace

void SetSceneSource(SceneSource source) {
    Source() = std::move(source);
}

std::vector<std::string> SceneManager::BuildScenes() {
    std::vector<std::string> out;
    std::string err;
    if (!Source().buildList) return out;
    if (!Source().buildList(out, &err)) {
        Log::Error(err);
        // Drops names added before the failure, so callers get the whole list or nothing.
        out.clear();
    }
    return out;
}

void SceneManager::LoadScene(std::string_view name) {
    // Replaces an earlier request that has not run yet; the name is first tested when the load
    // runs.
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
    if (!Source().build)
        err = "no scene source";
    else
        b = Source().build(name, &err);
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
    // Cleared before loading, so a LoadScene call made during the load survives for the next pass.
    g_pending.reset();
    LoadSceneNow(name);
}

void SceneManager::Reset() {
    g_active.clear();
    g_pending.reset();
}

}  // namespace engine
