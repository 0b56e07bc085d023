#pragma once
// Frame times of a window run: percentiles of the whole frame and its split into update,
// interface and scene drawing, over every frame after the first few (loading and the
// first uploads are not what a player sees for long).
#include <string>
#include <vector>

namespace wildkin::render {

struct FrameTimes {
    double update = 0, scene = 0, ui = 0, total = 0;  // milliseconds
};

class FrameStats {
  public:
    static constexpr int kSkipped = 30;  // frames left out at the start

    void Add(const FrameTimes& t);
    [[nodiscard]] int counted() const noexcept { return static_cast<int>(frames_.size()); }
    // The p-th percentile (0..100, nearest rank) of the counted frames' `part`; 0 with none.
    [[nodiscard]] double Percentile(double FrameTimes::*part, double p) const;
    // "frames N: p50 X ms, p95 Y ms, p99 Z ms" and a second line with the split at the median.
    [[nodiscard]] std::string Summary() const;

  private:
    int seen_ = 0;
    std::vector<FrameTimes> frames_;
};

}  // namespace wildkin::render
