// Frame time of the Sandbox at 1280x720 in a real window (with anti-aliasing, the default, and without),
// split into game update, scene drawing and UI drawing (each part waits for the GPU, so the split is honest).
// Without a display it runs itself again under xvfb-run, on Mesa's software renderer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/render/Frontend.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Screen.h"

namespace {
wildkin::render::Frontend* g_frontend = nullptr;

void BM_SandboxFrame(benchmark::State& state) {
    double update = 0, scene = 0, ui = 0, total = 0;
    for (auto _ : state) {
        wildkin::render::FrameTimes t = g_frontend->RunFrame(1.0 / 60.0, true);
        g_frontend->Present();
        update += t.update;
        scene += t.scene;
        ui += t.ui;
        total += t.total;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_ms"] = update / n;
    state.counters["scene_ms"] = scene / n;
    state.counters["ui_ms"] = ui / n;
    state.counters["frame_ms"] = total / n;
    state.counters["update_ui_pct"] = total > 0 ? 100.0 * (update + ui) / total : 0.0;
    state.counters["draws"] = g_frontend->scene().stats().drawCalls;
}
BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame without anti-aliasing: what multisampling costs on this renderer.
void BM_SandboxFrameWithoutAntiAliasing(benchmark::State& state) {
    const bool was = engine::Screen::antiAliasing;
    engine::Screen::antiAliasing = false;
    BM_SandboxFrame(state);
    engine::Screen::antiAliasing = was;
}
BENCHMARK(BM_SandboxFrameWithoutAntiAliasing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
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
    if (!fe->Open(ws, &error) || !engine::SceneManager::LoadSceneNow("Sandbox", &error)) {
        std::cerr << "bench_render: " << error << "\n";
        return 1;
    }
    fe->window().pauseOnFocusLoss = false;
    for (int i = 0; i < 30; ++i) {
        fe->RunFrame(1.0 / 60.0, true);
        fe->Present();
    }
    g_frontend = fe.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::Engine::Reset();
    fe.reset();
    std::filesystem::remove_all(o.dataDir);
    return 0;
}
