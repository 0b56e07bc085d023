#pragma once
// The rewarded-video completion event: every reward for a watched video hangs off it.
// Handlers are called in the order they subscribed. The handler list is swapped as a
// whole with compare-and-swap, so adding or removing one never races with raising.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace game {

class RewardedVideoEvent {
  public:
    using Handler = std::function<void()>;

    // Returns the handle to remove it with (never 0).
    std::uint64_t Add(Handler handler);
    void Remove(std::uint64_t handle);
    void Clear();
    void Raise() const;
    [[nodiscard]] std::size_t size() const;

  private:
    struct Entry {
        std::uint64_t handle;
        Handler fn;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list_{std::make_shared<const List>()};
    std::atomic<std::uint64_t> next_{1};
};

}  // namespace game
