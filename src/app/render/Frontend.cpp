/*
 * Runs one frame of the windowed game and can save it as an image. RunFrame passes events to the
 * UI, steps the engine unless the window is paused, draws the scene and then the 2D layer, and
 * records how long each part took. Open has to succeed before any of this, and Screenshot reads
 * the back buffer, so it belongs before Present swaps it away.
 */
#include "app/render/Frontend.h"

#include <chrono>

#include "app/render/Gl.h"
#include "app/render/PngIO.h"
#include "platform/core/Engine.h"

namespace wildkin::render {
namespace {
double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

bool Frontend::Open(const Window::Settings& settings, std::string* error) {
    // The UI borrows the scene renderer's textures, so the scene is initialised before it. The
    // first failure ends the chain and leaves the later parts uninitialised.
    if (!window_.Open(settings, error)) return false;
    if (!scene_.Init(error)) return false;
    if (!ui_.Init(scene_.textures(), error)) return false;
    return true;
}

FrameTimes Frontend::RunFrame(double dt, bool finish) {
    using Clock = std::chrono::steady_clock;
    FrameTimes t;
    const auto t0 = Clock::now();
    window_.PollEvents([this](const SDL_Event& e) { return ui_.OverlayEvent(e, overlay_.open); });
    if (window_.overlayToggled) {
        overlay_.open = !overlay_.open;
        window_.overlayToggled = false;
    }
    // Game time stands still while the player is away; Time::timeScale is the game's.
    if (!window_.paused()) engine::Engine::Frame(dt);
    window_.ApplyCursor();
    const auto t1 = Clock::now();
    const int w = window_.pixelWidth(), h = window_.pixelHeight();
    scene_.Render(w, h);
    // The overlay flag was updated above, so the frame that opens the overlay is already timed
    // with the waits.
    if (finish || overlay_.open) glFinish();
    const auto t2 = Clock::now();
    if (drawInterface) {
        ui_.Begin(w, h, static_cast<float>(dt));
        overlay_.Draw(scene_.stats().drawCalls);
        ui_.End();
    }
    if (finish || overlay_.open) glFinish();
    const auto t3 = Clock::now();
    t.update = Ms(t0, t1);
    t.scene = Ms(t1, t2);
    t.ui = Ms(t2, t3);
    t.total = Ms(t0, t3);
    // Recorded after the overlay has drawn, so the figures on screen end with the previous frame.
    overlay_.Record(t);
    return t;
}

void Frontend::Present() {
    window_.Swap();
}

bool Frontend::Screenshot(const std::filesystem::path& file, std::string* error) {
    RgbaImage img;
    img.width = window_.pixelWidth();
    img.height = window_.pixelHeight();
    img.pixels.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    // GL rows run bottom up; PNG rows top down.
    const std::size_t row = static_cast<std::size_t>(img.width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With height 5, rows 0 and 4 then 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < img.height / 2; ++y) {
        std::uint8_t* a = img.pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = img.pixels.data() + static_cast<std::size_t>(img.height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // Byte 3 of each pixel is alpha. Blending can leave it below 255, which would make the PNG
    // partly transparent.
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return WritePng(file, img, error);
}

}  // namespace wildkin::render
