#pragma once
// Timing the game's own frames on a shared machine: the frame thread's CPU time, since
// waiting for a core is not the game's cost.
#include <benchmark/benchmark.h>

#include <ctime>

#include "platform/core/Engine.h"

namespace wkbench {

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `frames` engine frames of `dt` inside the timed part of a benchmark iteration, then
// resets the engine outside it; the CPU seconds the frames took.
inline double TimedFrames(benchmark::State& state, int frames, double dt) {
    state.ResumeTiming();
    const double t0 = ThreadSeconds();
    for (int k = 0; k < frames; ++k) engine::Engine::Frame(dt);
    const double seconds = ThreadSeconds() - t0;
    state.PauseTiming();
    engine::Engine::Reset();
    return seconds;
}

}  // namespace wkbench
