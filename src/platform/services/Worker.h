#pragma once
// The background thread for slow work the frame must not wait for: downloads, image
// decoding, file writes, the analytics log. Jobs run one at a time in the order queued;
// their answers reach game state only through a Request or the Dispatcher.
//
// The program stops it before it exits (Stop), before the libraries its jobs use clean up; at
// exit it is stopped in any case: the queue is dropped, the running job is asked to stop
// (ShuttingDown() turns true) and the thread is joined.
#include <functional>

namespace engine {

class Worker {
  public:
    // Any thread. Starts the thread on first use.
    static void Run(std::function<void()> job);
    // Jobs that loop or wait (a transfer) check this and give up.
    [[nodiscard]] static bool ShuttingDown() noexcept;
    // Drops the queued jobs, asks the running one to stop and waits for the thread to end (a
    // transfer notices within a second). A later Run starts a new thread.
    static void Stop();
};

}  // namespace engine
