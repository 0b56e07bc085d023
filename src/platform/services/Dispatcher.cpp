#include "platform/services/Dispatcher.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {
struct Item {
    std::uint64_t run;
    std::function<void()> fn;
};
struct Queue {
    std::mutex mutex;
    std::vector<Item> items;
    std::atomic<std::thread::id> frameThread{};
};

// Never destroyed: a worker may still post while the program exits.
Queue& Q() {
    static Queue* q = new Queue();
    return *q;
}

[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::Dispatch, 0, [] { Dispatcher::Drain(); }, "dispatcher");
    Engine::AddHook(
        Phase::Reset, 0,
        [] {
            std::lock_guard lock(Q().mutex);
            Q().items.clear();
        },
        "dispatcher");
    return true;
}();
}  // namespace

bool Dispatcher::Post(std::uint64_t run, std::function<void()> callback) {
    if (!callback) return false;
    std::lock_guard lock(Q().mutex);
    // Reset counts the run up before its hook clears the queue under this lock, so a
    // callback for the old run is either cleared with the queue or refused here.
    if (run != Engine::RunNumber()) return false;
    Q().items.push_back({run, std::move(callback)});
    return true;
}

std::size_t Dispatcher::Pending() {
    std::lock_guard lock(Q().mutex);
    return Q().items.size();
}

bool Dispatcher::IsFrameThread() {
    return Q().frameThread.load() == std::this_thread::get_id();
}

void Dispatcher::Drain() {
    Q().frameThread.store(std::this_thread::get_id());
    std::vector<Item> batch;
    {
        std::lock_guard lock(Q().mutex);
        batch.swap(Q().items);
    }
    for (auto& item : batch) {
        if (item.run != Engine::RunNumber()) continue;  // an earlier callback reset the engine
        try {
            item.fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Dispatched callback failed: ") + e.what());
        } catch (...) {
            Log::Error("Dispatched callback failed with an unknown exception");
        }
    }
}

}  // namespace engine
