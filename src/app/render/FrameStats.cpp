/*
 * Stores frame times once the warm-up is over and computes nearest-rank percentiles from them on
 * demand, which Summary puts into two lines of text.
 */
#include "app/render/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wildkin::render {

void FrameStats::Add(const FrameTimes& t) {
    // With kSkipped at 30, the 31st call is the first one stored.
    if (++seen_ <= kSkipped) return;
    frames_.push_back(t);
}

double FrameStats::Percentile(double FrameTimes::*part, double p) const {
    if (frames_.empty()) return 0.0;
    std::vector<double> v;
    v.reserve(frames_.size());
    for (const FrameTimes& f : frames_) v.push_back(f.*part);
    // Nearest rank: the smallest value with at least p% of the frames at or below it.
    const auto n = static_cast<double>(v.size());
    // For 10 frames, p95 gives ceil(9.5) = 10 and so index 9. The clamp lifts p = 0 to rank 1,
    // which keeps the subtraction from wrapping.
    const auto rank = static_cast<std::size_t>(std::clamp(std::ceil(p / 100.0 * n), 1.0, n)) - 1;
    // Reorders only the local copy; a full sort is not needed for one rank.
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(rank), v.end());
    return v[rank];
}

std::string FrameStats::Summary() const {
    char line[256];
    std::snprintf(line, sizeof line, "frames %d: p50 %.1f ms, p95 %.1f ms, p99 %.1f ms\n", counted(),
                  Percentile(&FrameTimes::total, 50), Percentile(&FrameTimes::total, 95),
                  Percentile(&FrameTimes::total, 99));
    std::string out = line;
    // Each median is taken on its own, so the three need not add up to the median total.
    std::snprintf(line, sizeof line, "split p50: update %.1f ms, interface %.1f ms, scene drawing %.1f ms\n",
                  Percentile(&FrameTimes::update, 50), Percentile(&FrameTimes::ui, 50),
                  Percentile(&FrameTimes::scene, 50));
    return out + line;
}

}  // namespace wildkin::render
