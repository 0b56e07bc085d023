#pragma once
// Scene loading by name ("GamePlay" -> content/scenes/GamePlay.json) or build index
// (the order in content/scenes/build.json). A requested load happens at the start of
// the next frame. A scene that fails to load leaves the current one as it was.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneManager {
  public:
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    // Loads at once (start-up, tests). False with *error (file, JSON path, what) on failure.
    static bool LoadSceneNow(std::string_view name, std::string* error = nullptr);

    [[nodiscard]] static const std::string& ActiveSceneName();
    [[nodiscard]] static int ActiveSceneBuildIndex();  // -1 when not in the build list
    [[nodiscard]] static std::vector<std::string> BuildScenes();

    // Frame loop only.
    static void ProcessPending();
    static void Reset();
};

}  // namespace engine
