#pragma once
// The minimap in the top-right corner: the terrain seen from above (painted once from
// the heightfield), turned and centred on the followed object, with its markers; or, while
// the map is open over the whole screen, the terrain north up with every marker and its name.
#include <imgui.h>

#include <cstddef>

#include "app/render/Gl.h"

namespace engine {
class Minimap;
class MinimapMarker;
class TerrainCollider;
}  // namespace engine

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
    void Refresh(TextureCache& textures, const engine::TerrainCollider* terrain);
    void DrawFull(ImDrawList* dl, TextureCache& textures, const engine::Minimap& map,
                  const engine::TerrainCollider& terrain, int width, int height);
    void DrawMarker(ImDrawList* dl, TextureCache& textures, const engine::MinimapMarker* m, ImVec2 p,
                    float scale) const;
    static void DrawGround(ImDrawList* dl, const engine::MinimapMarker* m, ImVec2 p, float pr);
    static void DrawArrow(ImDrawList* dl, ImVec2 c, float a, float s);
    std::size_t key_ = 0;
    GLuint map_ = 0;
    const void* terrain_ = nullptr;  // the terrain the map was last checked against
    int sinceCheck_ = 0;             // frames since then
    Dot dot_;
    bool haveDot_ = false;
};

}  // namespace wildkin::render
