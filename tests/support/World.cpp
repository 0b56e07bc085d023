/*
 * Gives a test its own engine state, data folder and store, and steps frames by hand. The
 * constructor prepares all three and the destructor undoes them, while the loaders report an error
 * as a test failure and also return it. Everything acts on the engine's global state, so one World
 * should be alive at a time.
 */
#include "support/World.h"

#include <unistd.h>
#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/content/SceneLoader.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/store/SavedProgress.h"

namespace wktest {

std::filesystem::path MakeTempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder left by an earlier run may bear the same name.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    return base;
}

World::World(unsigned long long seed, bool openStore) : store_(openStore) {
    dataDir_ = MakeTempDir("wildkin-test");
    engine::Paths::SetDataDir(dataDir_);
    engine::Paths::SetContentDir(WILDKIN_CONTENT_DIR);
    engine::Engine::Reset(seed);
    if (store_) engine::SavedProgress::Open(dataDir_, 0, nullptr);
}

World::~World() {
    // The engine is reset first, so anything that runs during teardown still finds the store open.
    engine::Engine::Reset();
    if (store_) engine::SavedProgress::Close();
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the program.
    std::filesystem::remove_all(dataDir_, ec);
}

bool World::LoadScene(const std::string& name) {
    std::string err;
    bool ok = engine::SceneManager::LoadSceneNow(name, &err);
    EXPECT_TRUE(ok) << err;
    return ok;
}

bool World::Load(const nlohmann::json& scene) {
    std::string err;
    bool ok = engine::content::LoadSceneJson(scene, "inline scene", &err);
    EXPECT_TRUE(ok) << err;
    return ok;
}

bool World::DefinePrefab(const std::string& name, const nlohmann::json& prefab) {
    std::string err;
    bool ok = engine::content::DefinePrefab(name, prefab, &err);
    EXPECT_TRUE(ok) << err;
    return ok;
}

void World::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine::Engine::Frame(dt);
}

void World::Run(double seconds, double dt) {
    // Adding 0.5 rounds to the nearest frame; a quotient just under 24 would otherwise lose one.
    int frames = static_cast<int>(seconds / dt + 0.5);
    Step(frames, dt);
}

void World::MoveFor(engine::Transform* t, float speed, double seconds, double dt) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) {
        // Moves before the frame, so that frame's updates already see the new position.
        t->Translate({0.f, 0.f, speed * static_cast<float>(dt)}, engine::Space::World);
        Step(1, dt);
    }
}

engine::SceneObject* World::Find(const std::string& path) const {
    return engine::Scene::Active().FindIncludingInactive(path);
}

}  // namespace wktest
