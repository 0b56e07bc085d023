#pragma once
// How worker threads (HTTP, ad networks, analytics) hand work to the frame thread.
//
// Post() may be called from any thread, with the engine run the work was started in
// (Engine::RunNumber(), read on the frame thread when the work was handed out). A callback
// for a run that has since been reset is refused: Post returns false and it never runs.
// Callbacks run on the frame thread in Phase::Dispatch, each posting thread's in the order
// posted; a callback posted while the queue is being drained runs in the next frame. A
// callback that throws is logged and the rest still run. An engine reset drops what is
// queued. Objects captured by Ref may be gone when it runs; for an answer that a game
// object waits for, use a Request (Request.h), which checks all of that.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

class Dispatcher {
  public:
    static bool Post(std::uint64_t run, std::function<void()> callback);
    [[nodiscard]] static std::size_t Pending();
    // True on the thread that runs the frame loop (once it has run a frame).
    [[nodiscard]] static bool IsFrameThread();

    // Frame loop: runs what was queued before this call.
    static void Drain();
};

}  // namespace engine
