// Whole levels headless, as the bot and the tests play them: the frame thread's CPU time per
// frame of the level GamePlay (the open world: forests and rock fields of static colliders,
// the quest chain's animals) against the Sandbox, both played through the real frame loop
// at 60 fps after they settle. The goal: GamePlay within 1.2x of the Sandbox.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BenchTime.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/store/SavedProgress.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kWarmup = 120;
constexpr int kFrames = 600;

void BM_Level(benchmark::State& state, const std::string& scene) {
    Log::SetLevel(LogLevel::Error);
    const auto data =
        std::filesystem::temp_directory_path() / ("wildkin-bench-level-" + std::to_string(::getpid()));
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        Paths::SetDataDir(data);
        Engine::Reset(3);
        SavedProgress::Open(Paths::DataDir(), 0);
        std::string error;
        if (!SceneManager::LoadSceneNow(scene, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        for (int k = 0; k < kWarmup; ++k) Engine::Frame(kDt);
        seconds += wkbench::TimedFrames(state, kFrames, kDt);
        SavedProgress::Close();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(data);
    state.counters["ms_per_frame"] = seconds / static_cast<double>(state.iterations()) / kFrames * 1e3;
}

BENCHMARK_CAPTURE(BM_Level, Sandbox, std::string("Sandbox"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Level, GamePlay, std::string("GamePlay"))->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
