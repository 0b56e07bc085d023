// Loading an input script: parsing its lines and queuing their events, in random time order
// (the order a generated or fuzzed script has).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "app/Script.h"
#include "platform/input/ScriptedInput.h"

namespace {

std::string Lines(int n) {
    static const char* const kCommands[] = {
        "hold Vertical 1 for 0.5", "key A down", "key A up", "press Jump", "tap 100 200",
        "pointer 10 20 move"};
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> time(0.0, 60.0);
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::to_string(time(rng)) + " " + kCommands[static_cast<std::size_t>(i) % 6] + "\n";
    return text;
}

void BM_LoadScript(benchmark::State& state) {
    const std::string text = Lines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        wildkin::Script s;
        std::string error;
        if (!wildkin::ParseScript(text, "bench.txt", s, &error)) state.SkipWithError(error.c_str());
        wildkin::ScheduleScript(s);
        benchmark::DoNotOptimize(engine::ScriptedInput::pending());
        engine::ScriptedInput::Clear();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadScript)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();

}  // namespace

BENCHMARK_MAIN();
