// Per-frame cost of animation and the services that walk the scene: animators with a
// blended locomotion state, clip players with a cross-fade under way, bone queries the
// renderer makes, and the minimap's marker pass.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/Minimap.h"
#include "platform/services/MinimapMarker.h"

using namespace engine;

namespace {

// The JSON is parsed on the first call only. The static keeps the controller alive after that, so
// every animator in every run shares one object and the parsing stays in the set-up, before any
// timed loop.
AnimatorControllerPtr Locomotion() {
    static AnimatorControllerPtr c = AnimatorController::FromJson(nlohmann::json::parse(R"({
      "parameters": [{"name": "speed", "type": "Float"}, {"name": "attack", "type": "Trigger"},
                     {"name": "run", "type": "Bool"}],
      "states": [
        {"name": "move", "blendParameter": "speed", "loop": true,
         "motions": [{"clip": "Idle", "length": 2, "threshold": 0}, {"clip": "Walk", "length": 1, "threshold": 0.5},
                     {"clip": "Run", "length": 0.6, "threshold": 1}]},
        {"name": "bite", "clip": "Bite", "length": 0.5, "events": [{"time": 0.25, "function": "Hit", "arg": 1}]}],
      "transitions": [
        {"from": "move", "to": "bite", "conditions": [{"parameter": "attack", "mode": "If"}]},
        {"from": "bite", "to": "move", "exitTime": 1.0, "duration": 0.1}]})"),
                                                                  nullptr);
    return c;
}

void BM_AnimatorFrame(benchmark::State& state) {
    Engine::Reset();
    const int n = static_cast<int>(state.range(0));
    std::vector<Animator*> animators;
    for (int i = 0; i < n; ++i) {
        auto* a = Scene::Active().CreateObject("deer")->AddComponent<Animator>();
        a->controller = Locomotion();
        // The speeds run from 0 to 0.9 in steps of 0.1, so most animators sit between two
        // thresholds: index 7 gets 0.7, between Walk at 0.5 and Run at 1.
        a->SetFloat("speed", static_cast<float>(i % 10) / 10.f);
        animators.push_back(a);
    }
    // The loop below runs hooks, not whole frames, so the time step has to be set by hand.
    Time::deltaTime = 1.f / 60.f;
    int frame = 0;
    for (auto _ : state) {
        // Thirty frames of 1/60 s are half a second. Each time, every seventh animator is sent
        // into "bite" (29 of 200: 0, 7, up to 196), so transitions and the "Hit" event are part of
        // the measured load.
        if (++frame % 30 == 0)
            for (int i = 0; i < n; i += 7) animators[i]->SetTrigger("attack");
        Engine::RunHooks(Phase::AfterUpdate);
    }
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}

void BM_ClipPlayerFrame(benchmark::State& state) {
    Engine::Reset();
    const int n = static_cast<int>(state.range(0));
    std::vector<ClipPlayer*> players;
    for (int i = 0; i < n; ++i) {
        auto* p = Scene::Active().CreateObject("wolf")->AddComponent<ClipPlayer>();
        for (const char* name : {"idle", "run", "left", "right", "back"})
            p->AddClip({name, 1.f, 0, 1.f, WrapMode::Loop, {}});
        p->AddClip({"bite", 0.5f, 15, 1.f, WrapMode::Once, {"Spine"}});
        // Gives the first cross-fade a clip to fade from.
        p->Play("idle");
        players.push_back(p);
    }
    const char* moves[] = {"idle", "run", "left", "right", "back"};
    Time::deltaTime = 1.f / 60.f;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The wanted clip changes every 20 frames, and neighbours want different ones: at frame 45
        // player 4 asks for (2 + 4) % 5 = 1, "run". The fade of 0.2 s spans 12 frames, so it fits
        // between two changes.
        for (int i = 0; i < n; ++i) players[i]->CrossFade(moves[(frame / 20 + i) % 5], 0.2f);
        Engine::RunHooks(Phase::AfterUpdate);
    }
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}

void BM_BoneWeights(benchmark::State& state) {
    Engine::Reset();
    auto* p = Scene::Active().CreateObject("wolf")->AddComponent<ClipPlayer>();
    p->AddClip({"run", 1.f, 0, 1.f, WrapMode::Loop, {}});
    p->AddClip({"hurt", 0.4f, 5, 1.f, WrapMode::Once, {}});
    p->AddClip({"bite", 0.5f, 15, 1.f, WrapMode::Once, {"Spine"}});
    p->Play("run");
    p->Play("bite");
    p->CrossFade("hurt", 0.3f);
    // No frame runs in this benchmark, so the clips never advance and each iteration asks about
    // the same state. The bone lies below "Spine", the path that "bite" is given.
    for (auto _ : state) benchmark::DoNotOptimize(p->BoneWeights("Spine/Chest/Head"));
    Engine::Reset();
}

void BM_MinimapBlips(benchmark::State& state) {
    Engine::Reset();
    const int n = static_cast<int>(state.range(0));
    auto* player = Scene::Active().CreateObject("Player");
    auto* map = Scene::Active().CreateObject("Map")->AddComponent<Minimap>();
    map->SetTarget(player);
    for (int i = 0; i < n; ++i) {
        auto* o = Scene::Active().CreateObject("animal");
        // Lays the markers out in rows of 40, 5 units apart: number 85 lands in column 5 of row 2,
        // at x = -75 and z = -90.
        o->transform()->SetPosition(
            {static_cast<float>(i % 40) * 5.f - 100.f, 0.f, static_cast<float>(i / 40) * 5.f - 100.f});
        o->AddComponent<MinimapMarker>();
    }
    for (auto _ : state) benchmark::DoNotOptimize(map->Blips());
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}

}  // namespace

// Two sizes a factor of ten apart show whether the cost per item holds as the scene grows.
BENCHMARK(BM_AnimatorFrame)->Arg(200)->Arg(2000);
BENCHMARK(BM_ClipPlayerFrame)->Arg(200)->Arg(2000);
BENCHMARK(BM_BoneWeights);
BENCHMARK(BM_MinimapBlips)->Arg(200)->Arg(2000);
BENCHMARK_MAIN();
