// Frame dispatch and timed sequences against the plain loops they replace.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace engine;

namespace {

class Spinner : public Behaviour {
  public:
    float angle = 0.f;
    void Update() override { angle += 0.5f; }
};

void BM_UpdateDispatch(benchmark::State& state) {
    Engine::Reset();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) Scene::Active().CreateObject("s")->AddComponent<Spinner>();
    Scene::Active().RunStarts();
    for (auto _ : state) Scene::Active().RunUpdate();
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Arg(100000);

// The same objects updated by a plain loop: a vector of pointers and a virtual call each.
void BM_UpdateRawLoop(benchmark::State& state) {
    Engine::Reset();
    const int n = static_cast<int>(state.range(0));
    std::vector<Behaviour*> list;
    for (int i = 0; i < n; ++i) list.push_back(Scene::Active().CreateObject("s")->AddComponent<Spinner>());
    for (auto _ : state) {
        for (Behaviour* b : list) b->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Reset();
}
BENCHMARK(BM_UpdateRawLoop)->Arg(10000)->Arg(100000);

// 100k sequences suspended in game-time waits spread over 100 frames: 1% due each frame.
class Waiter : public Behaviour {
  public:
    int resumed = 0;
    Sequence Loop(float period) {
        for (;;) {
            co_await Wait(period);
            ++resumed;
        }
    }
};

constexpr int kWaits = 100000;
constexpr double kFrame = 1.0 / 60.0;

void BM_SequenceWaits(benchmark::State& state) {
    Engine::Reset();
    Waiter* w = Scene::Active().CreateObject("w")->AddComponent<Waiter>();
    const float period = static_cast<float>(100 * kFrame);
    for (int i = 0; i < kWaits; ++i) {
        // Stagger the starts over one period, so that about 1% falls due in every frame.
        Time::BeginFrame(static_cast<double>(period) / kWaits);
        w->StartSequence(w->Loop(period));
    }
    for (auto _ : state) {
        Time::BeginFrame(kFrame);
        Sequencer::RunFrame();
    }
    state.counters["resumed_per_frame"] =
        benchmark::Counter(static_cast<double>(w->resumed) / state.iterations());
    Engine::Reset();
}
BENCHMARK(BM_SequenceWaits);

// The scheduler we did not build: every suspended sequence keeps its due time in its
// own frame and the loop asks each of them, every frame.
struct PolledTask {
    struct promise_type {
        double due = 0;
        PolledTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};
struct PolledWait {
    double due;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<PolledTask::promise_type> h) const noexcept {
        h.promise().due = due;
    }
    void await_resume() const noexcept {}
};
double g_now = 0;
PolledTask PolledLoop(double period, int* resumed) {
    for (;;) {
        co_await PolledWait{g_now + period};
        ++*resumed;
    }
}

void BM_PolledSequences(benchmark::State& state) {
    const double period = 100 * kFrame;
    int resumed = 0;
    std::vector<std::coroutine_handle<PolledTask::promise_type>> tasks;
    g_now = 0;
    for (int i = 0; i < kWaits; ++i) {
        g_now += period / kWaits;
        auto t = PolledLoop(period, &resumed);
        t.h.resume();
        tasks.push_back(t.h);
    }
    for (auto _ : state) {
        g_now += kFrame;
        for (auto h : tasks)
            if (h.promise().due <= g_now) h.resume();
    }
    for (auto h : tasks) h.destroy();
    state.counters["resumed_per_frame"] =
        benchmark::Counter(static_cast<double>(resumed) / state.iterations());
}
BENCHMARK(BM_PolledSequences);

// The floor of polling: due times packed in one array, no sequences at all.
void BM_PolledWaits(benchmark::State& state) {
    struct Pending {
        double due;
        int resumed;
    };
    std::vector<Pending> waits(kWaits);
    const double period = 100 * kFrame;
    double now = 0;
    for (int i = 0; i < kWaits; ++i) waits[static_cast<std::size_t>(i)] = {period * i / kWaits, 0};
    for (auto _ : state) {
        now += kFrame;
        for (auto& p : waits) {
            if (p.due <= now) {
                p.due += period;
                ++p.resumed;
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolledWaits);

}  // namespace

BENCHMARK_MAIN();
