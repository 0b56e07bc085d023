/*
 * Opens an SDL window with its OpenGL context and turns SDL's event queue into calls on the
 * engine's input device. Open has to succeed first, because the other methods use window_ without
 * testing it. PollEvents offers an event to the overlay and then passes it to Handle, which
 * updates the window's own flags and forwards game input. SDL counts mouse positions in window
 * points from the top left, while the engine gets drawable pixels from the bottom left, so both
 * directions convert through pointsPerPixel and pixelH_.
 */
#include "app/render/Window.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "platform/core/Log.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/ui/Screen.h"

namespace wildkin::render {

// Tears down in the reverse order of Open, so the controllers and the context go before the window
// and subsystems they depend on. Each step has its own test because Open can fail halfway and
// leave later members null.
Window::~Window() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool Window::Open(const Settings& s, std::string* error) {
    // Reads SDL_GetError at once, so it has to be called straight after the SDL call that failed,
    // before another one replaces the message.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    // Touch screens report fingers; we turn them into pointer events ourselves.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
        return fail("cannot start SDL video");
    sdlStarted_ = true;
    // SDL reads these attributes while it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Set before the window exists so that ApplyFullscreen, which compares this flag with the
    // window's real state, finds them equal and doesn't switch back.
    engine::Screen::fullScreen = s.fullscreen;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                               s.height, flags);
    if (!window_) return fail("cannot open a window");
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) return fail("cannot create an OpenGL 3.3 core context");
    SDL_GL_MakeCurrent(window_, gl_);
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (s.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    SDL_SetWindowMinimumSize(window_, 320, 200);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    UpdateSize();
    return true;
}

void Window::UpdateSize() {
    SDL_GL_GetDrawableSize(window_, &pixelW_, &pixelH_);
    engine::Screen::SetSize(pixelW_, pixelH_);
}

// A window 1280 points wide with a 2560 pixel drawable gives 0.5. Before the first UpdateSize
// pixelW_ is 0, and the answer is 1 rather than a division by zero.
float Window::pointsPerPixel() const noexcept {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return pixelW_ > 0 ? static_cast<float>(w) / static_cast<float>(pixelW_) : 1.f;
}

void Window::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
        controllers_.push_back(c);
        engine::Log::Info(std::string("controller connected: ") +
                          (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
    }
}

void Window::ToggleFullscreen() {
    engine::Screen::fullScreen = !engine::Screen::fullScreen;
    ApplyFullscreen();
}

// Returns early when the window already agrees with the wanted state, so ApplyCursor can call it
// each time. The drawable changes size with the mode, so it is measured again at once.
void Window::ApplyFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (full == engine::Screen::fullScreen) return;
    SDL_SetWindowFullscreen(window_, engine::Screen::fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateSize();
}

// Asks SDL for the current state before changing relative mode or visibility, so repeated calls
// with the same settings switch nothing. Locked hides the pointer even when Cursor::visible is
// true; Confined only keeps it inside the window.
void Window::ApplyCursor() {
    ApplyFullscreen();
    const bool locked = engine::Cursor::lockState == engine::CursorLockMode::Locked;
    if ((SDL_GetRelativeMouseMode() == SDL_TRUE) != locked)
        SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(window_,
                      engine::Cursor::lockState == engine::CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    const int show = engine::Cursor::visible && !locked ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != show) SDL_ShowCursor(show);
}

// Does the reverse of Handle's toPixels: with 0.5 points per pixel and a height of 1440, pixel
// (200, 1340) becomes point (100, 50), and Handle turns that back into the same pixel. The motion
// event goes first so the pointer is in place before the press.
void Window::InjectClick(float pixelX, float pixelY) {
    const float k = pointsPerPixel();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.x = static_cast<int>(pixelX * k);
    e.motion.y = static_cast<int>((static_cast<float>(pixelH_) - pixelY) * k);
    SDL_PushEvent(&e);
    SDL_Event d{};
    d.type = SDL_MOUSEBUTTONDOWN;
    d.button.windowID = e.motion.windowID;
    d.button.button = SDL_BUTTON_LEFT;
    d.button.state = SDL_PRESSED;
    d.button.clicks = 1;
    d.button.x = e.motion.x;
    d.button.y = e.motion.y;
    SDL_PushEvent(&d);
    SDL_Event u = d;
    u.type = SDL_MOUSEBUTTONUP;
    u.button.state = SDL_RELEASED;
    pendingRelease_.push_back(u);
}

// A null event leaves what arrived in the queue, so the next PollEvents still handles it.
void Window::WaitEvents(int ms) {
    SDL_WaitEventTimeout(nullptr, ms);
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::PollEvents(const std::function<bool(const SDL_Event&)>& overlay) {
    // A click injected last frame lets go now, so press and release land in different frames.
    for (SDL_Event& e : pendingRelease_) SDL_PushEvent(&e);
    pendingRelease_.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // An event the overlay keeps still goes to Handle, with toGame false, so quitting,
        // resizing and the window's own keys go on working.
        bool toGame = !(overlay && overlay(e));
        Handle(e, toGame);
    }
}

void Window::Handle(const SDL_Event& e, bool toGame) {
    engine::DeviceInput& dev = engine::Input::Device();
    auto toPixels = [&](int x, int y) {
        const float k = pointsPerPixel();
        return glm::vec2(static_cast<float>(x) / k, static_cast<float>(pixelH_) - static_cast<float>(y) / k);
    };
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSize();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    dev.OnFocusLost();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_ = false;
                    UpdateSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    dev.OnFocusLost();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Scancode sc = e.key.keysym.scancode;
            // Tested without toGame, so these keys work while the overlay has the keyboard.
            // Auto-repeat is left out, or holding F11 would flip full screen over and over.
            if (down && !e.key.repeat) {
                if (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                    ToggleFullscreen();
                    break;
                }
                if (sc == SDL_SCANCODE_F1) {
                    overlayToggled = true;
                    break;
                }
            }
            // The scancode names the key by its place on the keyboard, so bindings don't shift
            // with the user's layout.
            if (toGame && !e.key.repeat) dev.OnKey(SDL_GetScancodeName(sc), down);
            break;
        }
        case SDL_TEXTINPUT:
            if (toGame) engine::Input::QueueText(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            // Skips mouse events SDL makes from touches; the finger cases below report those, and
            // taking both would count one touch twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (toGame) {
                const float k = pointsPerPixel();
                // Movement is scaled like positions, and y changes sign because SDL counts
                // downwards: at 0.5 points per pixel, yrel 3 becomes -6 pixels.
                dev.OnMouseMove(toPixels(e.motion.x, e.motion.y), {static_cast<float>(e.motion.xrel) / k,
                                                                   -static_cast<float>(e.motion.yrel) / k});
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || !toGame) break;
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            if (b < 0) break;
            dev.OnMouseMove(toPixels(e.button.x, e.button.y), {0.f, 0.f});
            dev.OnMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (toGame) dev.OnWheel(e.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            if (toGame) {
                // Finger positions run from 0 to 1 from the top left: y 0.25 on a drawable 1440
                // high becomes 1080 from the bottom.
                glm::vec2 p(e.tfinger.x * static_cast<float>(pixelW_),
                            (1.f - e.tfinger.y) * static_cast<float>(pixelH_));
                dev.OnTouch(static_cast<int>(e.tfinger.fingerId), p, e.type != SDL_FINGERUP,
                            e.type == SDL_FINGERMOTION);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // On removal `which` is an instance id, while the added event carries a device index.
            // A controller that was never opened isn't in the list and is passed over.
            SDL_GameController* gone = SDL_GameControllerFromInstanceID(e.cdevice.which);
            auto it = std::find(controllers_.begin(), controllers_.end(), gone);
            if (it != controllers_.end()) {
                SDL_GameControllerClose(*it);
                controllers_.erase(it);
                // Whatever it held lets go.
                dev.OnFocusLost();
                engine::Log::Info("controller disconnected");
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (toGame) {
                const char* name =
                    SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
                // The raw range is -32768 to 32767, so the lowest value would come out slightly
                // below -1 without the clamp.
                if (name)
                    dev.OnControllerAxis(name, std::max(-1.f, static_cast<float>(e.caxis.value) / 32767.f));
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (toGame) {
                const char* name = SDL_GameControllerGetStringForButton(
                    static_cast<SDL_GameControllerButton>(e.cbutton.button));
                if (name) dev.OnControllerButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        default:
            break;
    }
}

}  // namespace wildkin::render
