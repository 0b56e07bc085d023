#pragma once
// The window front end in one piece: window, scene and UI renderers, developer
// overlay. One frame is RunFrame (events, game update, drawing) then Present; a
// screenshot reads the frame in between.
#include <filesystem>
#include <memory>
#include <string>

#include "app/render/DevOverlay.h"
#include "app/render/SceneRenderer.h"
#include "app/render/UiRenderer.h"
#include "app/render/Window.h"

namespace wildkin::render {

class Frontend {
  public:
    bool Open(const Window::Settings& settings, std::string* error);

    // `finish` waits for the GPU after each part, so the times are what each part costs
    // (benchmarks and the overlay); otherwise the work overlaps and only `total` means much.
    FrameTimes RunFrame(double dt, bool finish);
    // Off: frames without the 2D layer (the benchmark weighs the interface by what it adds).
    bool drawInterface = true;
    void Present();
    // The frame just drawn, as a PNG.
    bool Screenshot(const std::filesystem::path& file, std::string* error);

    Window& window() noexcept { return window_; }
    DevOverlay& overlay() noexcept { return overlay_; }
    SceneRenderer& scene() noexcept { return scene_; }
    UiRenderer& ui() noexcept { return ui_; }

  private:
    Window window_;
    SceneRenderer scene_;
    UiRenderer ui_;
    DevOverlay overlay_;
};

}  // namespace wildkin::render
