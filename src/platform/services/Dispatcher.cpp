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
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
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

void Dispatcher::Post(std::function<void()> callback) {
    if (!callback) return;
    std::lock_guard lock(Q().mutex);
    Q().items.push_back(std::move(callback));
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
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(Q().mutex);
        batch.swap(Q().items);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Dispatched callback failed: ") + e.what());
        } catch (...) {
            Log::Error("Dispatched callback failed with an unknown exception");
        }
    }
}

}  // namespace engine
