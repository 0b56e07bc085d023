#pragma once
// How worker threads (HTTP, ad networks, analytics) hand work to the frame thread.
//
// Post() may be called from any thread. Callbacks run on the frame thread in
// Phase::Dispatch, each posting thread's in the order posted; a callback posted while the
// queue is being drained runs in the next frame. A callback that throws is logged and
// the rest still run. An engine reset drops what is queued, so a callback must not
// assume the objects it captured by Ref are still there.
#include <cstddef>
#include <functional>

namespace engine {

class Dispatcher {
  public:
    static void Post(std::function<void()> callback);
    [[nodiscard]] static std::size_t Pending();
    // True on the thread that runs the frame loop (once it has run a frame).
    [[nodiscard]] static bool IsFrameThread();

    // Frame loop: runs what was queued before this call.
    static void Drain();
};

}  // namespace engine
