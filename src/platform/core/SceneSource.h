#pragma once
// Where the scene manager gets its scenes from. The content module registers the source at
// start-up, so the core knows nothing of content files.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"

namespace engine {

struct SceneSource {
    // The named scene built into a new, uncommitted batch; nullptr and *error on failure.
    std::function<Scene::Batch*(std::string_view name, std::string* error)> build;
    // The scene names in build order; false and *error when the list is broken (none: empty).
    std::function<bool(std::vector<std::string>& names, std::string* error)> buildList;
};

void SetSceneSource(SceneSource source);

}  // namespace engine
