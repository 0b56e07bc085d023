#include "app/render/MinimapView.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/render/Procedural.h"
#include "app/render/Textures.h"
#include "platform/core/EnableOrder.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/SeasonLook.h"
#include "platform/render/TerrainLook.h"
#include "platform/render/Tree.h"
#include "platform/render/WaterSurface.h"
#include "platform/services/Localization.h"
#include "platform/services/Minimap.h"
#include "platform/services/MinimapMarker.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/RectTransform.h"

namespace wildkin::render {
namespace {
constexpr float kPi = 3.14159265f;
constexpr int kMapSize = 256;

ImU32 Col(glm::vec4 c) {
    // A channel above 1 would spill into its neighbour when packed: 1.2 * 255 = 306 needs more
    // than eight bits.
    c = glm::clamp(c, 0.f, 1.f);
    return IM_COL32(static_cast<int>(c.r * 255.f), static_cast<int>(c.g * 255.f),
                    static_cast<int>(c.b * 255.f), static_cast<int>(c.a * 255.f));
}

// The season on the map as on the land (the scene shader's rule): green turns to autumn's
// colours, snow lies on what faces up, wet ground is darker. `season` is snow, autumn, wetness.
glm::vec3 InSeason(glm::vec3 c, glm::vec3 season, float up, float wx, float wz) {
    if (season == glm::vec3(0.f)) return c;
    const float green = std::clamp((c.g - std::max(c.r, c.b)) * 8.f, 0.f, 1.f);
    const float patch = SmoothNoise(wx / 8.f, wz / 8.f, 5);
    const glm::vec3 turned = glm::mix(glm::vec3(0.72f, 0.3f, 0.1f), glm::vec3(0.86f, 0.62f, 0.16f), patch) *
                             (0.55f + glm::dot(c, glm::vec3(0.5f)));
    c = glm::mix(c, turned, green * std::clamp(season.y * (0.6f + patch), 0.f, 1.f));
    const float cover =
        glm::smoothstep(0.05f, 0.4f, up) *
        glm::smoothstep(0.f, 0.35f, season.x * (0.7f + 0.6f * SmoothNoise(wx / 1.5f, wz / 1.5f, 6)));
    c = glm::mix(c, glm::vec3(0.9f, 0.93f, 0.97f), cover * std::min(season.x * 1.4f, 1.f));
    return c * (1.f - 0.38f * season.z * (1.f - cover));
}

// North (+z) at the top of the image.
RgbaImage PaintMap(const engine::TerrainCollider& t, float waterLevel, const std::vector<glm::vec2>& trees,
                   glm::vec3 season) {
    RgbaImage img{kMapSize, kMapSize,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(kMapSize) * kMapSize * 4)};
    const glm::vec3 base = t.transform()->position(), size = t.terrain.size;
    TerrainColours colours;
    if (const auto* look = t.GetComponent<engine::TerrainLook>())
        colours = {look->grassColor, look->meadowColor,  look->rockColor,
                   look->sandColor,  look->lakeBedColor, look->snowColor};
    const glm::vec3 sun = glm::normalize(glm::vec3(-0.5f, 0.8f, 0.4f));
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x) {
            float wx = base.x + (static_cast<float>(x) + 0.5f) / kMapSize * size.x;
            float wz = base.z + (1.f - (static_cast<float>(y) + 0.5f) / kMapSize) * size.z;
            float h = t.SampleHeight(wx, wz);
            glm::vec3 n = t.SampleNormal(wx, wz);
            glm::vec3 c = TerrainColour(h, 1.f - n.y, std::max(size.y, 1e-3f), waterLevel, colours,
                                        SmoothNoise(wx / 14.f, wz / 14.f, 3), 0.5f);
            c = InSeason(c, season, n.y, wx, wz);
            c *= 0.75f + 0.35f * std::max(0.f, glm::dot(n, sun));
            if (h < waterLevel)
                c = glm::mix(glm::vec3(0.3f, 0.62f, 0.72f), glm::vec3(0.1f, 0.3f, 0.5f),
                             std::clamp((waterLevel - h) / 3.f, 0.f, 1.f));
            std::uint8_t* p = img.pixels.data() + (static_cast<std::size_t>(y) * kMapSize + x) * 4;
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.f, 1.f) * 255.f);
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.f, 1.f) * 255.f);
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.f, 1.f) * 255.f);
            p[3] = 255;
        }
    for (glm::vec2 tr : trees) {
        int cx = static_cast<int>((tr.x - base.x) / size.x * kMapSize),
            cy = static_cast<int>((1.f - (tr.y - base.z) / size.z) * kMapSize);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize || dx * dx + dy * dy > 5) continue;
                std::uint8_t* p = img.pixels.data() + (static_cast<std::size_t>(y) * kMapSize + x) * 4;
                p[0] = static_cast<std::uint8_t>(p[0] * 0.45f);
                p[1] = static_cast<std::uint8_t>(p[1] * 0.6f);
                p[2] = static_cast<std::uint8_t>(p[2] * 0.45f);
            }
    }
    return img;
}
}  // namespace

void MinimapView::Refresh(TextureCache& textures, const engine::TerrainCollider* terrain) {
    // Repaint when the terrain, the water or the forest changes. Looking through a world of
    // thousands of trees each frame would cost more than the map's drawing: a new terrain is
    // seen at once, a felled tree within half a second.
    const glm::vec3 base = terrain->transform()->position();
    if (!map_ || terrain != terrain_ || ++sinceCheck_ >= 30) {
        sinceCheck_ = 0;
        terrain_ = terrain;
        float water = -1e9f;
        for (const engine::WaterSurface* w :
             engine::Scene::Active().FindObjectsOfType<engine::WaterSurface>())
            water = std::max(water, w->transform()->position().y - base.y);
        std::vector<glm::vec2> trees;
        for (const engine::Tree* t : engine::Scene::Active().FindObjectsOfType<engine::Tree>())
            if (t->kind != engine::TreeKind::Bush)
                trees.push_back({t->transform()->position().x, t->transform()->position().z});
        // The season in eighths: a new season shows within a few repaints, not every frame.
        glm::ivec3 eighths{0};
        if (const auto looks = engine::Scene::Active().FindObjectsOfType<engine::SeasonLook>();
            !looks.empty())
            eighths = glm::ivec3(glm::round(
                glm::clamp(glm::vec3(looks[0]->snow, looks[0]->autumn, looks[0]->wetness), 0.f, 1.f) * 8.f));
        const glm::vec3 season = glm::vec3(eighths) / 8.f;
        std::size_t key = std::hash<const void*>{}(terrain) ^ (terrain->heights().size() * 31u) ^
                          (trees.size() * 7919u) ^ std::hash<float>{}(water) ^
                          std::hash<float>{}(terrain->terrain.size.x) ^
                          std::hash<int>{}(eighths.x + 9 * eighths.y + 81 * eighths.z) * 3u;
        if (!map_ || key != key_) {
            map_ = textures.Put("__minimap", PaintMap(*terrain, water, trees, season));
            key_ = key;
        }
    }
}

void MinimapView::Draw(ImDrawList* dl, TextureCache& textures, int width, int height) {
    const engine::Minimap* map = engine::Minimap::Main();
    if (!map) return;
    const engine::Transform* target = map->target.get();
    const engine::TerrainCollider* terrain = engine::TerrainCollider::activeTerrain();
    if (!terrain || terrain->resolution() < 2) return;
    Refresh(textures, terrain);
    if (map->fullOpen) {
        DrawFull(dl, textures, *map, *terrain, width, height);
        return;
    }
    if (!target) return;

    const glm::vec3 base = terrain->transform()->position();
    // In its panel's rectangle, so that the layout keeps the controls around it clear; in the
    // top-right corner without one.
    float r = std::round(static_cast<float>(std::min(width, height)) * 0.14f);
    ImVec2 c(static_cast<float>(width) - r - 24.f, r + 24.f);
    if (const engine::Rect box = engine::ScreenRectOf(map->gameObject());
        box.width > 4.f && box.height > 4.f) {
        r = std::floor(std::min(box.width, box.height) * 0.5f) - 3.f;
        c = ImVec2(box.x + box.width * 0.5f, static_cast<float>(height) - (box.y + box.height * 0.5f));
    }
    const glm::vec3 tp = target->position();
    const glm::vec3 fwd = target->forward();
    const float yaw = std::atan2(fwd.x, fwd.z);
    const float turn = map->rotateWithTarget ? yaw : 0.f;
    const float radius = std::max(map->radius, 1.f);
    const glm::vec3 size = terrain->terrain.size;

    // Every triangle of the 2D layer costs on a software renderer: the dark rim is a ring
    // around the map (not a disc under it), and circles get as many sides as their size needs.
    dl->AddCircle(c, r + 2.f, IM_COL32(12, 16, 14, 200), 48, 4.f);
    // The map disc: a fan whose texture coordinates are the world under each rim point.
    const int n = 48;
    dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(map_)));
    dl->PrimReserve(n * 3, n + 1);
    const auto first = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    auto uvAt = [&](float sx, float sy) {  // screen offset (y down) -> texture
        float ex = sx * std::cos(turn) - (-sy) * std::sin(turn);
        float ez = sx * std::sin(turn) + (-sy) * std::cos(turn);
        float wx = tp.x + ex / r * radius, wz = tp.z + ez / r * radius;
        return ImVec2((wx - base.x) / size.x, 1.f - (wz - base.z) / size.z);
    };
    dl->PrimWriteVtx(c, uvAt(0, 0), IM_COL32_WHITE);
    for (int i = 0; i < n; ++i) {
        float a = static_cast<float>(i) / n * 2.f * kPi;
        float sx = std::cos(a) * r, sy = std::sin(a) * r;
        dl->PrimWriteVtx({c.x + sx, c.y + sy}, uvAt(sx, sy), IM_COL32_WHITE);
    }
    for (int i = 0; i < n; ++i) {
        dl->PrimWriteIdx(first);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(first + 1 + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(first + 1 + (i + 1) % n));
    }
    dl->PopTextureID();

    const std::vector<engine::MinimapBlip> blips = map->Blips();
    // Grounds first (a territory, a scent mark): a tinted ring under the dots, kept to the map.
    dl->PushClipRect({c.x - r, c.y - r}, {c.x + r, c.y + r}, true);
    for (const engine::MinimapBlip& b : blips) {
        const engine::MinimapMarker* m = b.marker;
        // Only grounds centred on the map: the clip is square, the map round.
        if (!m || m->radius <= 0.f || glm::length(b.position) > 1.f) continue;
        DrawGround(dl, m, ImVec2(c.x + b.position.x * r, c.y - b.position.y * r), m->radius / radius * r);
    }
    dl->PopClipRect();
    for (const engine::MinimapBlip& b : blips) {
        const engine::MinimapMarker* m = b.marker;
        // A mark is a ring only; a ground's centre shows only on the map.
        if (m && m->radius > 0.f &&
            (m->gameObject()->CompareTag("ScentMark") || glm::length(b.position) > 1.f))
            continue;
        DrawMarker(dl, textures, m, ImVec2(c.x + b.position.x * r, c.y - b.position.y * r), 1.f);
    }
    // The followed object: an arrow along its facing.
    DrawArrow(dl, c, yaw - turn, std::max(7.f, r * 0.07f));
    dl->AddCircle(c, r + 1.f, IM_COL32(235, 230, 210, 230), 48, 3.f);
    // North on the rim.
    const ImVec2 north(c.x - std::sin(-turn) * (r - 11.f), c.y - std::cos(-turn) * (r - 11.f));
    dl->AddCircleFilled(north, 10.f, IM_COL32(20, 24, 22, 210), 12);
    const char* label = "N";
    ImVec2 ts = ImGui::GetFont()->CalcTextSizeA(16.f, FLT_MAX, 0.f, label);
    dl->AddText(ImGui::GetFont(), 16.f, {north.x - ts.x * 0.5f, north.y - ts.y * 0.5f},
                IM_COL32(255, 255, 255, 255), label);
}

void MinimapView::DrawMarker(ImDrawList* dl, TextureCache& textures, const engine::MinimapMarker* m, ImVec2 p,
                             float scale) const {
    GLuint icon = m ? textures.Get(m->icon) : 0;
    const ImU32 col = Col(m ? m->color : glm::vec4(1.f));
    if (icon) {
        const float h = 8.f * scale;
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(icon)), {p.x - h, p.y - h},
                     {p.x + h, p.y + h}, {0, 0}, {1, 1}, col);
    } else if (haveDot_) {
        const ImTextureID font = ImGui::GetIO().Fonts->TexID;
        const float o = 5.5f * scale, i = 4.2f * scale;
        dl->AddImage(font, {p.x - o, p.y - o}, {p.x + o, p.y + o}, dot_.uv0, dot_.uv1,
                     IM_COL32(20, 20, 20, 220));
        dl->AddImage(font, {p.x - i, p.y - i}, {p.x + i, p.y + i}, dot_.uv0, dot_.uv1, col);
    } else {
        dl->AddCircleFilled(p, 5.f * scale, IM_COL32(20, 20, 20, 220), 12);
        dl->AddCircleFilled(p, 3.8f * scale, col, 12);
    }
}

// A ground (a territory, a scent mark) of `pr` pixels about `p`: a tinted disc in a ring.
void MinimapView::DrawGround(ImDrawList* dl, const engine::MinimapMarker* m, ImVec2 p, float pr) {
    glm::vec4 fill = m->color;
    fill.a *= 0.35f;
    dl->AddCircleFilled(p, pr, Col(fill), 32);
    dl->AddCircle(p, pr, Col(m->color), 32, 2.f);
}

// The followed object: an arrow along its facing (`a` radians clockwise from up).
void MinimapView::DrawArrow(ImDrawList* dl, ImVec2 c, float a, float s) {
    const ImVec2 d(std::sin(a), -std::cos(a)), side(-d.y, d.x);
    ImVec2 tip(c.x + d.x * s * 1.4f, c.y + d.y * s * 1.4f);
    ImVec2 l(c.x - d.x * s + side.x * s, c.y - d.y * s + side.y * s),
        rr(c.x - d.x * s - side.x * s, c.y - d.y * s - side.y * s);
    dl->AddTriangleFilled(tip, rr, l, IM_COL32(255, 240, 120, 255));
    dl->AddTriangle(tip, rr, l, IM_COL32(30, 25, 10, 255), 1.5f);
}

void MinimapView::DrawFull(ImDrawList* dl, TextureCache& textures, const engine::Minimap& map,
                           const engine::TerrainCollider& terrain, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    glm::vec2 lo, hi;
    if (!map.FullBounds(w / std::max(h, 1.f), lo, hi)) return;
    const glm::vec3 base = terrain.transform()->position(), size = terrain.terrain.size;
    // World x, z to the screen (north up) and to the map texture.
    auto screen = [&](float wx, float wz) {
        return ImVec2((wx - lo.x) / (hi.x - lo.x) * w, (1.f - (wz - lo.y) / (hi.y - lo.y)) * h);
    };
    auto uv = [&](float wx, float wz) {
        return ImVec2((wx - base.x) / size.x, 1.f - (wz - base.z) / size.z);
    };
    dl->AddRectFilled({0, 0}, {w, h}, IM_COL32(14, 20, 24, 255));
    // The terrain's own rectangle, clipped to the screen.
    const float x0 = std::max(lo.x, base.x), x1 = std::min(hi.x, base.x + size.x);
    const float z0 = std::max(lo.y, base.z), z1 = std::min(hi.y, base.z + size.z);
    if (x1 > x0 && z1 > z0)
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(map_)), screen(x0, z1),
                     screen(x1, z0), uv(x0, z1), uv(x1, z0));
    const float scale = std::clamp(h / 480.f, 1.f, 2.5f);
    ImFont* font = ImGui::GetFont();
    const float textSize = std::round(15.f * scale);
    // Markers first, their names over them all.
    std::vector<std::pair<const engine::MinimapMarker*, ImVec2>> shown;
    const float pixelsPerMetre = w / std::max(hi.x - lo.x, 1e-3f);
    for (const engine::MinimapMarker* m : engine::EnableOrder<engine::MinimapMarker>::Live()) {
        const glm::vec3 p = m->transform()->position();
        if (!m->visible || m->radius <= 0.f) continue;
        DrawGround(dl, m, screen(p.x, p.z), m->radius * pixelsPerMetre);
    }
    for (const engine::MinimapMarker* m : engine::EnableOrder<engine::MinimapMarker>::Live()) {
        const glm::vec3 p = m->transform()->position();
        if (!m->visible || p.x < lo.x || p.x > hi.x || p.z < lo.y || p.z > hi.y) continue;
        if (m->radius > 0.f && m->gameObject()->CompareTag("ScentMark")) continue;  // a ring only
        shown.emplace_back(m, screen(p.x, p.z));
        DrawMarker(dl, textures, m, shown.back().second, scale);
    }
    for (const auto& [m, at] : shown) {
        if (m->label.empty()) continue;
        const std::string name = engine::Localization::Get(m->label);
        const ImVec2 ts = font->CalcTextSizeA(textSize, FLT_MAX, 0.f, name.c_str());
        const ImVec2 tl(at.x - ts.x * 0.5f, at.y + 8.f * scale);
        dl->AddRectFilled({tl.x - 4.f, tl.y - 1.f}, {tl.x + ts.x + 4.f, tl.y + ts.y + 1.f},
                          IM_COL32(10, 14, 16, 170), 3.f);
        dl->AddText(font, textSize, tl, IM_COL32(255, 255, 255, 255), name.c_str());
    }
    if (const engine::Transform* t = map.target.get()) {
        const glm::vec3 tp = t->position(), fwd = t->forward();
        DrawArrow(dl, screen(tp.x, tp.z), std::atan2(fwd.x, fwd.z), 9.f * scale);
    }
    // What the map is and how it moves, along the top.
    const std::string title = engine::Localization::Get("Map");
    const std::string help = engine::Localization::Format("MapHelp", {engine::PlayerSettings::Hint("M")});
    const float titleSize = std::round(26.f * scale);
    const ImVec2 tts = font->CalcTextSizeA(titleSize, FLT_MAX, 0.f, title.c_str());
    const ImVec2 hs = font->CalcTextSizeA(textSize, w - 40.f, w - 40.f, help.c_str());
    const float barH = tts.y + hs.y + 24.f;
    dl->AddRectFilled({0, 0}, {w, barH}, IM_COL32(10, 14, 16, 200));
    dl->AddText(font, titleSize, {(w - tts.x) * 0.5f, 8.f}, IM_COL32(255, 240, 200, 255), title.c_str());
    dl->AddText(font, textSize, {(w - hs.x) * 0.5f, 12.f + tts.y}, IM_COL32(230, 230, 230, 255), help.c_str(),
                nullptr, w - 40.f);
}

}  // namespace wildkin::render
