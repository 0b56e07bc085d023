#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, vsync, resizable and
// high-DPI aware. Device events go to the engine's input service; the window keeps
// to itself only its own keys (F11 / Alt+Enter full screen, F1 the developer overlay).
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace wildkin::render {

class Window {
  public:
    struct Settings {
        int width = 1280, height = 720;
        bool fullscreen = false;
        bool vsync = true;
        std::string title = "Wildkin";
    };
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with *error when SDL, the window or the GL context cannot be had.
    bool Open(const Settings& s, std::string* error);

    // Handles every pending event. `overlay` sees each event first and returns true to
    // keep it from the game (the developer overlay's own clicks and typing).
    void PollEvents(const std::function<bool(const SDL_Event&)>& overlay);
    // Blocks until an event arrives or `ms` pass (while paused).
    void WaitEvents(int ms);
    void Swap();
    void ToggleFullscreen();
    // Follows engine::Screen::fullScreen (the settings panel, F11).
    void ApplyFullscreen();
    // Applies the game's cursor lock and visibility.
    void ApplyCursor();

    [[nodiscard]] bool quitRequested() const noexcept { return quit_; }
    // Game time stands still while the window is minimised or has lost the focus.
    [[nodiscard]] bool paused() const noexcept { return minimised_ || (pauseOnFocusLoss && !focused_); }
    [[nodiscard]] bool minimised() const noexcept { return minimised_; }
    [[nodiscard]] int pixelWidth() const noexcept { return pixelW_; }
    [[nodiscard]] int pixelHeight() const noexcept { return pixelH_; }
    [[nodiscard]] SDL_Window* sdl() const noexcept { return window_; }
    [[nodiscard]] SDL_GLContext context() const noexcept { return gl_; }
    // Window points per drawable pixel (below 1 on high-DPI screens).
    [[nodiscard]] float pointsPerPixel() const noexcept;

    bool pauseOnFocusLoss = true;
    bool overlayToggled = false;  // F1 was pressed since the last look

    // Queues a left click at a pixel (bottom-left origin) as real mouse events: pressed
    // now, released on the next poll.
    void InjectClick(float pixelX, float pixelY);

  private:
    void UpdateSize();
    void Handle(const SDL_Event& e, bool toGame);
    void OpenController(int deviceIndex);

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    int pixelW_ = 0, pixelH_ = 0;
    bool quit_ = false, focused_ = true, minimised_ = false;
    bool sdlStarted_ = false;
    std::vector<SDL_GameController*> controllers_;
    std::vector<SDL_Event> pendingRelease_;
};

}  // namespace wildkin::render
