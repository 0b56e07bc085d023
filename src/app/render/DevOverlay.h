#pragma once
// The developer overlay (F1): frame timings, the scene tree, and the selected
// object's components with their reflected fields.
#include <array>

#include "platform/core/Object.h"

namespace wildkin::render {

struct FrameTimes {
    double update = 0, scene = 0, ui = 0, total = 0;  // milliseconds
};

class DevOverlay {
  public:
    bool open = false;

    void Record(const FrameTimes& t);
    // Adds its windows to the current ImGui frame.
    void Draw(int drawCalls);

  private:
    void Tree(engine::InstanceId id);
    void Inspector();

    std::array<float, 120> history_{};
    int next_ = 0;
    FrameTimes last_{}, average_{};
    engine::InstanceId selected_ = 0;
};

}  // namespace wildkin::render
