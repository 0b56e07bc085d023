#pragma once
// The window's size and the requested orientation. The front end sets the size
// when the window opens or is resized; headless runs keep the default.
namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

struct Screen {
    static inline int width = 1280;  // pixels
    static inline int height = 720;
    // Recorded for the game; a desktop window does not rotate.
    static inline ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    // Whether the game asks for the whole screen; the front end follows it every frame.
    static inline bool fullScreen = false;
    // Whether the window smooths the edges of the world (multisampling); followed every frame.
    static inline bool antiAliasing = true;

    // Ignores sizes below 1 pixel (a minimised window reports 0).
    static void SetSize(int w, int h);
    static void Reset();
};

}  // namespace engine
