/*
 * Runs queued closures one after another on a single lazily started thread. Run appends under the
 * pool's mutex and wakes Loop, which takes jobs from the front and executes them with the mutex
 * released; the stopping flag both ends Loop and turns new jobs away.
 */
#include "platform/services/Worker.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

namespace engine {
namespace {
struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::atomic<bool> stopping{false};
    std::thread thread;

    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping.load() || !jobs.empty(); });
                // Checked before the queue, so a stop wins over jobs still waiting.
                if (stopping.load()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // An exception that left the thread's function would end the program through
            // std::terminate.
            try {
                job();
            } catch (const std::exception& e) {
                Log::Error(std::string("background job failed: ") + e.what());
            } catch (...) {
                Log::Error("background job failed");
            }
        }
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};

Pool& P() {
    static Pool pool;
    return pool;
}
}  // namespace

void Worker::Run(std::function<void()> job) {
    Pool& p = P();
    std::lock_guard lock(p.mutex);
    if (p.stopping.load()) return;
    if (!p.thread.joinable()) p.thread = std::thread([&p] { p.Loop(); });
    p.jobs.push_back(std::move(job));
    p.wake.notify_one();
}

bool Worker::ShuttingDown() noexcept {
    return P().stopping.load();
}

void Worker::Stop() {
    Pool& p = P();
    std::thread thread;
    {
        std::lock_guard lock(p.mutex);
        p.stopping = true;
        p.jobs.clear();
        // Moved out so that the join below runs unlocked: Loop needs the mutex to see the flag.
        thread = std::move(p.thread);
    }
    p.wake.notify_all();
    if (thread.joinable()) thread.join();
    std::lock_guard lock(p.mutex);
    // Lowered only after the join, or the old Loop could miss it and wait on.
    p.stopping = false;
}

}  // namespace engine
