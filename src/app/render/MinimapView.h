#pragma once
// The minimap in the top-right corner: the terrain seen from above (painted once from
// the heightfield), turned and centred on the followed object, with its markers.
#include <cstddef>

#include "app/render/Gl.h"

struct ImDrawList;

namespace wildkin::render {

class TextureCache;

class MinimapView {
  public:
    void Draw(ImDrawList* dl, TextureCache& textures, int width, int height);

  private:
    std::size_t key_ = 0;
    GLuint map_ = 0;
    const void* terrain_ = nullptr;  // the terrain the map was last checked against
    int sinceCheck_ = 0;             // frames since then
};

}  // namespace wildkin::render
