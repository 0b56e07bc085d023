#include "platform/ui/Screen.h"

#include "platform/core/Engine.h"

namespace engine {

void Screen::SetSize(int w, int h) {
    if (w < 1 || h < 1) return;
    width = w;
    height = h;
}

void Screen::Reset() {
    width = 1280;
    height = 720;
    orientation = ScreenOrientation::LandscapeLeft;
}

namespace {
// The size belongs to the window, so only the game's orientation request starts over.
[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { Screen::orientation = ScreenOrientation::LandscapeLeft; }, "screen.reset");
    return true;
}();
}  // namespace

}  // namespace engine
