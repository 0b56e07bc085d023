#pragma once
// The developer overlay (F1): frame timings, the scene tree, and the selected
// object's components with their reflected fields.
#include <array>

#include "app/render/FrameStats.h"
#include "platform/core/Object.h"

namespace wildkin::render {

class DevOverlay {
  public:
    bool open = false;
    // Whole frames (drawing and presenting included) of the run, for the percentiles shown.
    FrameStats stats;

    void Record(const FrameTimes& t);
    // Adds its windows to the current ImGui frame.
    void Draw(int drawCalls);

  private:
    void Tree(engine::InstanceId id);
    void Inspector();

    std::array<float, 120> history_{};
    int next_ = 0;
    FrameTimes last_{}, average_{};
    double p50_ = 0, p95_ = 0, p99_ = 0;  // of `stats`, brought up to date now and then
    int percentilesAt_ = -1;
    engine::InstanceId selected_ = 0;
};

}  // namespace wildkin::render
