// Reading the animals' models (content/models/*.glb) as content load does, and posing one.
// Every model together should load in well under a second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/render/Model.h"

namespace {

struct File {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Reads the folder once, on the first call, and hands out the same list from then on, so both
// benchmarks work from bytes in memory.
const std::vector<File>& Files() {
    static const std::vector<File> files = [] {
        std::vector<File> out;
        for (const auto& e : std::filesystem::directory_iterator(engine::Paths::ContentDir() / "models")) {
            if (e.path().extension() != ".glb") continue;
            std::ifstream in(e.path(), std::ios::binary);
            // Binary mode keeps the bytes as stored; the empty second iterator is the end of the
            // stream, so the whole file is taken.
            out.push_back({e.path().filename().string(), {std::istreambuf_iterator<char>(in), {}}});
        }
        return out;
    }();
    return files;
}

void BM_LoadEveryModel(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const File& f : Files()) {
            std::string error;
            auto m = engine::LoadModel(f.bytes.data(), f.bytes.size(), f.name, &error);
            if (!m) state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(m);
            // Adds up over all iterations, as SetBytesProcessed wants the total for the run and
            // not for one pass.
            bytes += f.bytes.size();
        }
    }
    state.counters["models"] = static_cast<double>(Files().size());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_LoadEveryModel)->Unit(benchmark::kMillisecond);

void BM_PoseCrossFade(benchmark::State& state) {
    const File& f = Files().front();
    std::string error;
    auto m = engine::LoadModel(f.bytes.data(), f.bytes.size(), f.name, &error);
    // The fade below takes clips 0 and 1, so a model with fewer than two cannot be used.
    if (!m || m->clips.size() < 2) {
        state.SkipWithError("no model with two clips");
        return;
    }
    // Lives outside the loop so that its storage can be reused from pose to pose.
    std::vector<glm::mat4> skin;
    float t = 0.f;
    for (auto _ : state) {
        // Both clips are sampled at the same time t, the first with weight 1 and the second with
        // 0.5.
        const engine::ClipSample s[2] = {{&m->clips[0], t, 1.f}, {&m->clips[1], t, 0.5f}};
        m->Pose(s, skin);
        benchmark::DoNotOptimize(skin.data());
        // Moves on 16 ms each iteration, so successive poses are not the same one again.
        t += 0.016f;
    }
}
BENCHMARK(BM_PoseCrossFade)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
