/*
 * Checks the queue that carries callbacks from worker threads to the frame thread. A callback is
 * posted together with the number of the engine run it belongs to, waits in the queue, and runs
 * when the world steps a frame. The tests pin down the order, the frame in which a callback runs,
 * what happens when one throws, and how a reset discards work from the earlier run.
 */
#include "platform/services/Dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/Time.h"
#include "support/World.h"

using engine::Dispatcher;

namespace {

TEST(Dispatcher, WorkerCallbacksRunOnTheFrameThreadInOrder) {
    wktest::World world;
    constexpr int kThreads = 4, kEach = 200;
    struct Ran {
        int worker, seq;
        std::thread::id thread;
    };
    std::vector<Ran> ran;  // touched only by callbacks, so only by the frame thread
    std::vector<std::thread> workers;
    // Read once before the workers start and copied into each of them, so they post for the run
    // they were started in.
    const std::uint64_t run = engine::Engine::RunNumber();
    for (int w = 0; w < kThreads; ++w)
        workers.emplace_back([w, run, &ran] {
            for (int i = 0; i < kEach; ++i)
                Dispatcher::Post(run, [w, i, &ran] { ran.push_back({w, i, std::this_thread::get_id()}); });
        });
    // Joining first means that all 800 posts are queued before the single step below, which must
    // then run every one of them.
    for (auto& t : workers) t.join();
    EXPECT_TRUE(ran.empty());  // nothing runs outside the frame
    world.Step();

    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kEach));
    // Holds the next expected number for each worker. Posts of different workers may interleave
    // freely; only the order within one worker is fixed.
    std::vector<int> next(kThreads, 0);
    for (const Ran& r : ran) {
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        EXPECT_EQ(r.seq, next[r.worker]++) << "worker " << r.worker;
    }
    EXPECT_TRUE(Dispatcher::IsFrameThread());
    bool fromWorker = true;
    std::thread([&] { fromWorker = Dispatcher::IsFrameThread(); }).join();
    EXPECT_FALSE(fromWorker);
}

TEST(Dispatcher, APostFromACallbackWaitsForTheNextFrame) {
    wktest::World world;
    std::vector<int> frames;
    const std::uint64_t run = engine::Engine::RunNumber();
    Dispatcher::Post(run, [&] {
        frames.push_back(engine::Time::frameCount);
        Dispatcher::Post(run, [&] { frames.push_back(engine::Time::frameCount); });
    });
    world.Step(3);
    // The outer callback runs in frame 1 and the inner one in frame 2. The third step shows that
    // neither runs again.
    EXPECT_EQ(frames, (std::vector<int>{1, 2}));
}

TEST(Dispatcher, AThrowingCallbackIsLoggedAndTheRestRun) {
    wktest::World world;
    int after = 0;
    const std::uint64_t run = engine::Engine::RunNumber();
    // Posted first, so the counter below can only rise if the exception is caught for each
    // callback and not around the whole queue.
    Dispatcher::Post(run, [] { throw std::runtime_error("ad network went away"); });
    Dispatcher::Post(run, [&] { ++after; });
    testing::internal::CaptureStderr();
    world.Step();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(after, 1);
    EXPECT_NE(log.find("ad network went away"), std::string::npos);
}

TEST(Dispatcher, AResetDropsWhatIsQueued) {
    wktest::World world;
    bool ran = false;
    const std::uint64_t run = engine::Engine::RunNumber();
    Dispatcher::Post(run, [&] { ran = true; });
    EXPECT_EQ(Dispatcher::Pending(), 1u);
    // The callback is still queued here, as no frame has run. The step afterwards would run it if
    // the reset had kept it.
    engine::Engine::Reset();
    world.Step();
    EXPECT_FALSE(ran);
}

// A worker that finishes after the engine was reset posts for the run it started in.
TEST(Dispatcher, ACallbackForAPreviousRunIsRefused) {
    wktest::World world;
    const std::uint64_t before = engine::Engine::RunNumber();
    engine::Engine::Reset();
    const std::uint64_t now = engine::Engine::RunNumber();
    EXPECT_NE(before, now);
    bool stale = false, fresh = false, refused = false;
    std::thread([&] {
        // Post returns false for a run that is over, so the worker learns that its callback will
        // not run.
        refused = !Dispatcher::Post(before, [&] { stale = true; });
        Dispatcher::Post(now, [&] { fresh = true; });
    }).join();
    world.Step();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(stale);
    EXPECT_TRUE(fresh);
}

}  // namespace
