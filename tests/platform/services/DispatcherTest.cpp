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
    for (int w = 0; w < kThreads; ++w)
        workers.emplace_back([w, &ran] {
            for (int i = 0; i < kEach; ++i)
                Dispatcher::Post([w, i, &ran] { ran.push_back({w, i, std::this_thread::get_id()}); });
        });
    for (auto& t : workers) t.join();
    EXPECT_TRUE(ran.empty());  // nothing runs outside the frame
    world.Step();

    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kEach));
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
    Dispatcher::Post([&] {
        frames.push_back(engine::Time::frameCount);
        Dispatcher::Post([&] { frames.push_back(engine::Time::frameCount); });
    });
    world.Step(3);
    EXPECT_EQ(frames, (std::vector<int>{1, 2}));
}

TEST(Dispatcher, AThrowingCallbackIsLoggedAndTheRestRun) {
    wktest::World world;
    int after = 0;
    Dispatcher::Post([] { throw std::runtime_error("ad network went away"); });
    Dispatcher::Post([&] { ++after; });
    testing::internal::CaptureStderr();
    world.Step();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(after, 1);
    EXPECT_NE(log.find("ad network went away"), std::string::npos);
}

TEST(Dispatcher, AResetDropsWhatIsQueued) {
    wktest::World world;
    bool ran = false;
    Dispatcher::Post([&] { ran = true; });
    EXPECT_EQ(Dispatcher::Pending(), 1u);
    engine::Engine::Reset();
    world.Step();
    EXPECT_FALSE(ran);
}

}  // namespace
