#pragma once
// The minimap in the top-right corner: the terrain seen from above (painted once from
// the heightfield), turned and centred on the followed object, with its markers.
#include <imgui.h>

#include <cstddef>

#include "app/render/Gl.h"

namespace wildkin::render {

class TextureCache;

class MinimapView {
  public:
    // A round dot in the font atlas the markers are drawn with (round markers fall back to
    // circles without it).
    struct Dot {
        ImVec2 uv0, uv1;
    };
    void SetDot(const Dot& d) {
        dot_ = d;
        haveDot_ = true;
    }
    void Draw(ImDrawList* dl, TextureCache& textures, int width, int height);

  private:
    std::size_t key_ = 0;
    GLuint map_ = 0;
    const void* terrain_ = nullptr;  // the terrain the map was last checked against
    int sinceCheck_ = 0;             // frames since then
    Dot dot_;
    bool haveDot_ = false;
};

}  // namespace wildkin::render
