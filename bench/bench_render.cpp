// Frame time at 1280x720 in a real window, split into game update, scene drawing and UI
// drawing (each part waits for the GPU, so the split is honest), for the Sandbox and the
// large worlds side by side in one run: the world level (GamePlay) and a generated stress
// world (tests/RenderStress: 1.2 km, ~3000 trees, 400 rocks, 150 animals). The goal is
// the worlds within 1.5x of the Sandbox's frame time, and update plus UI at most 10%.
// Without a display it runs itself again under xvfb-run, on Mesa's software renderer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/render/Frontend.h"
#include "app/render/Gl.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Screen.h"

namespace {
wildkin::render::Frontend* g_frontend = nullptr;

// Loads `scene` (once per benchmark) and lets it settle before the timed frames.
bool Enter(const std::string& scene, benchmark::State& state) {
    std::string error;
    if (!engine::SceneManager::LoadSceneNow(scene, &error)) {
        state.SkipWithError(("cannot load " + scene + ": " + error).c_str());
        return false;
    }
    for (int i = 0; i < 30; ++i) {
        g_frontend->RunFrame(1.0 / 60.0, true);
        g_frontend->Present();
    }
    return true;
}

void BM_Frame(benchmark::State& state, const std::string& scene) {
    if (!Enter(scene, state)) return;
    double update = 0, sceneMs = 0, ui = 0, total = 0;
    for (auto _ : state) {
        wildkin::render::FrameTimes t = g_frontend->RunFrame(1.0 / 60.0, true);
        g_frontend->Present();
        update += t.update;
        sceneMs += t.scene;
        ui += t.ui;
        total += t.total;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_ms"] = update / n;
    state.counters["scene_ms"] = sceneMs / n;
    state.counters["ui_ms"] = ui / n;
    state.counters["frame_ms"] = total / n;
    state.counters["update_pct"] = total > 0 ? 100.0 * update / total : 0.0;
    state.counters["ui_pct"] = total > 0 ? 100.0 * ui / total : 0.0;
    state.counters["update_ui_pct"] = total > 0 ? 100.0 * (update + ui) / total : 0.0;
    state.counters["draws"] = g_frontend->scene().stats().drawCalls;
    state.counters["ui_draws"] = g_frontend->ui().drawCalls();
    state.counters["ui_tris"] = g_frontend->ui().triangles();
}
// The interface's share as it is in the game, where the renderer overlaps scene and
// interface: whole frames (one wait for the GPU at the end) with and without the 2D layer.
// The split above waits between the parts, which on a busy machine adds a wake-up of the
// renderer's threads to the interface's time.
void BM_Pipelined(benchmark::State& state, const std::string& scene, bool ui) {
    if (!Enter(scene, state)) return;
    g_frontend->drawInterface = ui;
    double total = 0, update = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        wildkin::render::FrameTimes t = g_frontend->RunFrame(1.0 / 60.0, false);
        glFinish();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        update += t.update;
        g_frontend->Present();
    }
    g_frontend->drawInterface = true;
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = total / n;
    state.counters["update_ms"] = update / n;
}
BENCHMARK_CAPTURE(BM_Frame, Sandbox, std::string("Sandbox"))->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Frame, RenderStress, std::string("tests/RenderStress"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Frame, GamePlay, std::string("GamePlay"))->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The Sandbox without anti-aliasing (on by default): what multisampling costs on this renderer.
void BM_FrameWithoutAntiAliasing(benchmark::State& state, const std::string& scene) {
    const bool was = engine::Screen::antiAliasing;
    engine::Screen::antiAliasing = false;
    BM_Frame(state, scene);
    engine::Screen::antiAliasing = was;
}
BENCHMARK_CAPTURE(BM_FrameWithoutAntiAliasing, Sandbox, std::string("Sandbox"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Pipelined, Sandbox_with_ui, std::string("Sandbox"), true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Pipelined, Sandbox_without_ui, std::string("Sandbox"), false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Pipelined, RenderStress_with_ui, std::string("tests/RenderStress"), true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Pipelined, RenderStress_without_ui, std::string("tests/RenderStress"), false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WILDKIN_BENCH_NESTED")) {
        setenv("WILDKIN_BENCH_NESTED", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x720x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::cerr << "bench_render: no display and no xvfb-run; skipped\n";
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    wildkin::Options o;
    o.dataDir =
        (std::filesystem::temp_directory_path() / ("wildkin-bench-render-" + std::to_string(::getpid())))
            .string();
    o.logLevel = "warning";
    if (!wildkin::Setup(o, std::cerr)) return 1;
    auto fe = std::make_unique<wildkin::render::Frontend>();
    wildkin::render::Window::Settings ws;
    ws.vsync = false;
    std::string error;
    if (!fe->Open(ws, &error)) {
        std::cerr << "bench_render: " << error << "\n";
        return 1;
    }
    fe->window().pauseOnFocusLoss = false;
    g_frontend = fe.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::Engine::Reset();
    fe.reset();
    std::filesystem::remove_all(o.dataDir);
    return 0;
}
