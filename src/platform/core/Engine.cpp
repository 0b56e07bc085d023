/*
 * Runs the engine's frame by alternating the scene's own passes with hooks that modules registered
 * per phase. Frame carries data one way: time and any pending scene load first, then input, fixed
 * steps, updates, drawing and removals. Reset tears the same state down between runs.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"

namespace engine {
namespace {
struct Hook {
    int order;
    std::function<void()> fn;
    std::string name;
};
std::array<std::vector<Hook>, static_cast<std::size_t>(Phase::Count)>& Hooks() {
    // Built on first call, so a static initialiser in another source file can add hooks before
    // this file's globals are set up.
    static std::array<std::vector<Hook>, static_cast<std::size_t>(Phase::Count)> h;
    return h;
}
bool g_quit = false;
std::atomic<std::uint64_t> g_run{1};
}  // namespace

void Engine::AddHook(Phase phase, int order, std::function<void()> fn, std::string name) {
    auto& v = Hooks()[static_cast<std::size_t>(phase)];
    v.push_back({order, std::move(fn), std::move(name)});
    // The stable sort keeps hooks of equal order in the sequence they were added.
    std::stable_sort(v.begin(), v.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
}

void Engine::RunHooks(Phase phase) {
    for (const Hook& h : Hooks()[static_cast<std::size_t>(phase)]) h.fn();
}

void Engine::Frame(double realDelta) {
    Scene& scene = Scene::Active();
    Time::BeginFrame(realDelta);
    SceneManager::ProcessPending();
    RunHooks(Phase::Input);
    RunHooks(Phase::Dispatch);
    scene.RunStarts();
    const double step = Time::fixedDeltaTime;
    // The tolerance keeps rounding from delaying a step that is due. With a step of 0.02 and 0.05
    // accumulated, two steps run and 0.01 waits for the next frame. A zero step would never drain
    // the accumulator, hence the first test.
    while (step > 0.0 && Time::accumulator_ + 1e-9 >= step) {
        Time::accumulator_ -= step;
        Time::BeginFixedStep();
        scene.RunFixedUpdate();
        RunHooks(Phase::PhysicsStep);
        Time::EndFixedStep();
    }
    scene.RunUpdate();
    Sequencer::RunFrame();
    RunHooks(Phase::AfterUpdate);
    scene.RunLateUpdate();
    RunHooks(Phase::GUIBegin);
    scene.RunOnGUI();
    RunHooks(Phase::GUI);
    RunHooks(Phase::Render);
    scene.EndOfFrame();
    RunHooks(Phase::EndOfFrame);
}

void Engine::Reset(unsigned long long seed) {
    g_run.fetch_add(1);
    // Objects go before the Reset hooks run, so their OnDisable can still take them out of
    // registries such as EnableOrder.
    Scene::Active().Clear();
    Sequencer::Clear();
    SceneManager::Reset();
    RunHooks(Phase::Reset);
    Time::Reset();
    Random::InitState(seed);
    g_quit = false;
}

std::uint64_t Engine::RunNumber() noexcept {
    return g_run.load();
}

void Engine::Quit() {
    g_quit = true;
}
bool Engine::QuitRequested() {
    return g_quit;
}

}  // namespace engine
