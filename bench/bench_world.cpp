// The whole game's wild side at scale: a Sandbox-like meadow with 250, 1,000, 4,000 and 16,000
// animals of the eight species (behaviour, flight, chases and strikes at a few targets
// that walk about, movement through the controllers, status, clip players and the
// models' pose state; nothing drawn), stepped through the real frame loop at 60 fps.
//
// The world grows with the population so that every 250 animals have a Sandbox of
// their own (160 x 160 m): what a bigger world would be, not a denser one.
//   BM_World/N          ms of the frame thread's CPU time per frame, and us per animal
//                       (the goal: at 4,000 and 16,000 within 1.3x of the figure at 250),
//                       and build_s, the seconds it took to build the world and settle it.
//   BM_World_Off/1000   the same world with the behaviours switched off: the same bodies
//                       walked by their controllers alone (the goal: BM_World/1000 within 2x).
//   BM_WorldScatter     the world level's forests and rock fields (its terrain and Scatter
//                       objects) loaded and expanded: ms per load (the goal: well under 100),
//                       and ms per frame of the 3,500 static colliders afterwards.
//   BM_WorldNavMesh     the world level's navigation mesh built from its terrain, water, forests
//                       and rocks as the level does at its start: ms per build (the goal: under
//                       1,000 on the 4 threads it may use), tiles and polygons.
//
// BM_World's animals find their way over a mesh of their meadow (built before the clock
// starts): paths_per_s_animal says how often each animal asked for one.
#include <benchmark/benchmark.h>

#include "BenchRng.h"
#include "BenchTime.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "platform/content/Scatter.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kWarmup = 120;  // the animals settle onto the ground and pick their first legs
constexpr int kFrames = 300;
constexpr int kPerPatch = 250;
constexpr float kPatch = 160.f;
const char* const kSpecies[] = {"Deer", "Hare", "Boar", "Zebra", "Wolf", "Bear", "Tiger", "Cougar"};

using wkbench::Rng;

// Walks a body in a slow circle: the targets on both sides, and every animal when the
// behaviours are off.
class Walker : public Behaviour {
  public:
    float speed = 1.5f, turn = 0.2f;
    void Update() override {
        transform()->Rotate({0.f, turn * Time::deltaTime * 57.3f, 0.f});
        if (auto* cc = GetComponent<CharacterController>())
            cc->Move(transform()->forward() * speed * Time::deltaTime + glm::vec3(0.f, -0.1f, 0.f));
    }
};

using wkbench::ThreadSeconds;

float Side(int animals) {
    return kPatch * std::sqrt(static_cast<float>(animals) / kPerPatch);
}

void Build(int animals, bool behaviours) {
    Log::SetLevel(LogLevel::Error);
    Engine::Reset(11);
    Scene& scene = Scene::Active();
    const float side = Side(animals);
    SceneObject* ground = scene.CreateObject("Terrain");
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->terrain.size = {side, 8.f, side};
    terrain->terrain.resolution = static_cast<int>(side / 1.25f) + 1;
    terrain->terrain.octaves = 4;
    terrain->terrain.frequency = 0.02f;
    terrain->Rebuild();
    if (behaviours) ground->AddComponent<NavMesh>();
    Rng rng{2024};
    // One walking target per patch for the predators: the player, then allies.
    for (int i = 0; i < animals / kPerPatch; ++i) {
        SceneObject* t = scene.CreateObject(i == 0 ? "Player" : "Ally");
        t->tag = i == 0 ? "Player" : "Ally";
        t->transform()->SetLocalPosition({rng.Range(10, side - 10), 9.f, rng.Range(10, side - 10)});
        auto* cc = t->AddComponent<CharacterController>();
        cc->height = 1.2f;
        cc->radius = 0.45f;
        cc->center = {0.f, 0.6f, 0.f};
        auto* s = t->AddComponent<game::StatusC>();
        s->maxHealth = s->health = 1 << 30;  // stays in play however often it is bitten
        auto* w = t->AddComponent<Walker>();
        w->speed = 3.f;
    }
    for (int i = 0; i < animals; ++i) {
        const char* species = kSpecies[i % 8];
        SceneObject* tpl = content::GetPrefab(std::string("animals/") + species);
        const glm::vec3 at{rng.Range(2, side - 2), 9.f, rng.Range(2, side - 2)};
        SceneObject* a = scene.Instantiate(tpl, at, EulerToQuat({0.f, rng.Range(0, 360), 0.f}));
        if (behaviours) continue;
        // Physics and controllers alone: the same bodies, walked, and nothing else.
        for (const auto& c : a->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !dynamic_cast<Collider*>(b))
                b->SetEnabled(false);
        for (Transform* child : a->transform()->children()) child->gameObject()->SetActive(false);
        auto* w = a->AddComponent<Walker>();
        w->speed = rng.Range(1.f, 3.f);
        w->turn = rng.Range(-0.4f, 0.4f);
    }
    for (int k = 0; k < kWarmup; ++k) Engine::Frame(kDt);
}

void Run(benchmark::State& state, bool behaviours) {
    const int animals = static_cast<int>(state.range(0));
    double seconds = 0.0, building = 0.0;
    long paths = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double b0 = ThreadSeconds();
        Build(animals, behaviours);
        building += ThreadSeconds() - b0;
        const long asked = NavMesh::queries();
        seconds += wkbench::TimedFrames(state, kFrames, kDt);
        paths += NavMesh::queries() - asked;
        state.ResumeTiming();
    }
    const double perFrame = seconds / static_cast<double>(state.iterations()) / kFrames;
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["us_per_animal"] = perFrame * 1e6 / animals;
    state.counters["build_s"] = building / static_cast<double>(state.iterations());
    state.counters["paths_per_s_animal"] =
        static_cast<double>(paths) / static_cast<double>(state.iterations()) / (kFrames * kDt) / animals;
}

void BM_World(benchmark::State& state) {
    Run(state, true);
}
void BM_World_Off(benchmark::State& state) {
    Run(state, false);
}
// The level's terrain, forests and rocks (and its water), as the level file has them.
nlohmann::json ScatterPart(bool water = false) {
    nlohmann::json level, part = {{"objects", nlohmann::json::array()}};
    std::string err;
    if (!content::ReadJsonFile(Paths::ContentDir() / "scenes" / "GamePlay.json", level, &err)) return part;
    for (const auto& o : level["objects"])
        if (o.value("name", "") == "Terrain" || o.value("name", "") == "Forests" ||
            o.value("name", "") == "Rocks" || (water && o.value("name", "") == "Water"))
            part["objects"].push_back(o);
    return part;
}

void BM_WorldScatter(benchmark::State& state) {
    Log::SetLevel(LogLevel::Error);
    const nlohmann::json part = ScatterPart();
    double expand = 0.0, frames = 0.0;
    int placed = 0;
    for (auto _ : state) {
        Engine::Reset(11);
        std::string err;
        if (!content::LoadSceneJson(part, "GamePlay.json", &err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        placed = 0;
        for (const Scatter* s : Scene::Active().FindObjectsOfType<Scatter>()) {
            expand += s->expandSeconds();
            placed += s->placed();
        }
        state.PauseTiming();
        const double t0 = ThreadSeconds();
        for (int k = 0; k < 60; ++k) Engine::Frame(kDt);
        frames += (ThreadSeconds() - t0) / 60.0;
        Engine::Reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["objects"] = placed;
    state.counters["expand_ms"] = expand / n * 1e3;
    state.counters["ms_per_frame"] = frames / n * 1e3;
}

void BM_WorldNavMesh(benchmark::State& state) {
    Log::SetLevel(LogLevel::Error);
    const nlohmann::json part = ScatterPart(true);
    double build = 0.0;
    int tiles = 0, polygons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Reset(11);
        std::string err;
        if (!content::LoadSceneJson(part, "GamePlay.json", &err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        auto* nav = Scene::Active().Find("Terrain")->GetComponent<NavMesh>();
        if (!nav) nav = Scene::Active().Find("Terrain")->AddComponent<NavMesh>();
        state.ResumeTiming();
        nav->Build();
        state.PauseTiming();
        build += nav->buildSeconds();
        tiles = nav->tiles();
        polygons = nav->polygons();
        Engine::Reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = build / n * 1e3;
    state.counters["tiles"] = tiles;
    state.counters["polygons"] = polygons;
}

BENCHMARK(BM_WorldNavMesh)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WorldScatter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_World)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_World)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_World_Off)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Engine::Reset();
    return 0;
}
