#pragma once
// The background thread for slow work the frame must not wait for: downloads, image
// decoding, file writes, the analytics log. Jobs run one at a time in the order queued;
// their answers reach game state only through a Request or the Dispatcher.
//
// At program exit the queue is dropped and the running job is asked to stop
// (ShuttingDown() turns true); the thread is joined.
#include <functional>

namespace engine {

class Worker {
  public:
    // Any thread. Starts the thread on first use.
    static void Run(std::function<void()> job);
    // Jobs that loop or wait (a transfer) check this and give up.
    [[nodiscard]] static bool ShuttingDown() noexcept;
};

}  // namespace engine
