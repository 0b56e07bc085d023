// The cost of the game's hit handling on top of the physics it rides on.
//
//   Hits:  500 walking animals and 2,000 live hit carriers, half flying across the field,
//          half attached to the animals, stepped through 600 frames of the real frame loop.
//   Game:    the animals carry their stats, the carriers BulletStatusC with BulletShotC
//            or BulletSetParentC: every contact with an animal is a hit (damage, pop-up
//            text, the enemy display), and the carriers move and parent themselves.
//   Physics: the same bodies, triggers and motion without the game components.
// The ratio (game - physics) / physics is the goal: at most 0.5.
#include <benchmark/benchmark.h>

#include "BenchRng.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "combat/BulletSetParentC.h"
#include "combat/BulletShotC.h"
#include "combat/BulletStatusC.h"
#include "combat/StatusC.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr int kAnimals = 500, kCarriers = 2000, kSteps = 600;
constexpr float kField = 220.f;
constexpr double kDt = 0.02;  // one physics step per frame

using wkbench::Rng;

// Walks an animal in a slow circle; the same on both sides.
class Walker : public Behaviour {
  public:
    float speed = 1.f, turn = 0.3f;
    void Update() override {
        auto* cc = GetComponent<CharacterController>();
        transform()->Rotate({0.f, turn * Time::deltaTime * 57.3f, 0.f});
        cc->Move(transform()->forward() * speed * Time::deltaTime);
    }
};

// The physics side's stand-in for BulletShotC: the same motion, nothing else.
class Glider : public Behaviour {
  public:
    float speed = 4.f;
    void Update() override {
        Transform* t = transform();
        t->SetPosition(t->position() + t->forward() * speed * Time::deltaTime);
    }
};

void Build(bool game) {
    Log::SetLevel(LogLevel::Warning);
    Engine::Reset(7);
    Rng rng{99};
    Scene& scene = Scene::Active();
    std::vector<SceneObject*> animals;
    for (int i = 0; i < kAnimals; ++i) {
        SceneObject* a = scene.CreateObject("Deer");
        a->tag = "Enemy";
        a->transform()->SetLocalPosition({rng.Range(0, kField), 0.f, rng.Range(0, kField)});
        a->transform()->SetEulerAngles({0.f, rng.Range(0, 360), 0.f});
        auto* cc = a->AddComponent<CharacterController>();
        cc->height = 1.5f;
        cc->radius = 0.45f;
        cc->center = {0.f, 0.8f, 0.f};
        auto* w = a->AddComponent<Walker>();
        w->speed = rng.Range(0.5f, 2.f);
        w->turn = rng.Range(-0.5f, 0.5f);
        if (game) {
            auto* s = a->AddComponent<game::StatusC>();
            s->maxHealth = s->health = 1 << 30;  // nobody dies: every step keeps hitting
        }
        animals.push_back(a);
    }
    // A player on the far side so the carriers have an owner to report to.
    SceneObject* player = scene.CreateObject("Player");
    player->tag = "Player";
    player->transform()->SetLocalPosition({-50.f, 0.f, -50.f});
    for (int i = 0; i < kCarriers; ++i) {
        const bool flying = i % 2 == 0;
        SceneObject* o = scene.CreateObject(flying ? "Shot" : "Swing");
        SceneObject* host = animals[static_cast<std::size_t>(i / 2 % kAnimals)];
        if (flying) {
            o->transform()->SetLocalPosition({rng.Range(0, kField), 0.8f, rng.Range(0, kField)});
            o->transform()->SetEulerAngles({0.f, rng.Range(0, 360), 0.f});
        } else {
            o->transform()->SetLocalPosition(host->transform()->position() + glm::vec3(0.f, 0.8f, 0.9f));
            if (!game) o->transform()->SetParent(host->transform(), true);
        }
        auto* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* sphere = o->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.5f;
        if (!game) {
            if (flying) o->AddComponent<Glider>();
            continue;
        }
        auto* hit = o->AddComponent<game::BulletStatusC>();
        hit->penetrate = true;  // stays alive to hit again
        if (flying) {
            auto* shot = o->AddComponent<game::BulletShotC>();
            shot->Speed = 4.f;
            shot->duration = 1e6f;
        } else {
            auto* swing = o->AddComponent<game::BulletSetParentC>();
            swing->duration = 1e6f;
            swing->penetrate = true;
        }
        // Swings belong to the animal they ride on; shots to the player.
        hit->Setting(12, 12, "Player", flying ? player : host);
    }
    Engine::Frame(kDt);  // first updates: the swings take their places
}

void Run(benchmark::State& state, bool game) {
    long long hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Build(game);
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) Engine::Frame(kDt);
        state.PauseTiming();
        if (game) {
            // Hits landed: the health taken over the carriers' mean damage.
            long long taken = 0, rolled = 0, carriers = 0;
            for (auto* st : FindObjectsOfType<game::StatusC>()) taken += (1 << 30) - st->health;
            for (auto* c : FindObjectsOfType<game::BulletStatusC>()) rolled += c->totalDamage, ++carriers;
            if (rolled > 0) hits += taken * carriers / rolled;
        }
        Engine::Reset();
        state.ResumeTiming();
    }
    if (game) state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Hits_Physics(benchmark::State& state) {
    Run(state, false);
}
void BM_Hits_Game(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_Hits_Physics)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hits_Game)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Engine::Reset();
    return 0;
}
