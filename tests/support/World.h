#pragma once
// The test harness: a fresh engine per test, a temporary data folder, scenes from
// content or inline JSON, and frames stepped at a fixed frame time.
#include <gtest/gtest.h>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {
class Transform;
}

namespace wktest {

class World {
  public:
    explicit World(unsigned long long seed = 1, bool openStore = true);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // content/scenes/<name>.json; fails the test on a load error.
    bool LoadScene(const std::string& name);
    // Objects from inline JSON ({"objects": [...]}) added to the world.
    bool Load(const nlohmann::json& scene);
    // A prefab defined from inline JSON ({"root": {...}}).
    bool DefinePrefab(const std::string& name, const nlohmann::json& prefab);

    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // Steps until `seconds` of frame time have passed.
    void Run(double seconds, double dt = 1.0 / 60.0);
    // Runs for `seconds`, moving `t` along world +Z at `speed` metres per second every frame.
    void MoveFor(engine::Transform* t, float speed, double seconds, double dt = 1.0 / 60.0);

    engine::SceneObject* Find(const std::string& path) const;
    template <class T>
    T* Get(const std::string& path) const {
        auto* o = engine::Scene::Active().FindIncludingInactive(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    const std::filesystem::path& dataDir() const { return dataDir_; }

  private:
    std::filesystem::path dataDir_;
    bool store_;
};

// A unique empty temporary folder, removed by the caller.
std::filesystem::path MakeTempDir(const std::string& prefix);

}  // namespace wktest
