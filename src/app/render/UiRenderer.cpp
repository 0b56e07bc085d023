/*
 * Draws the game's 2D layer through Dear ImGui's background draw list: sprites first, then
 * canvases, the minimap and the GUI commands, each over the one before and all under ImGui's own
 * windows. After a successful Init, each frame calls Begin, which fills the list, then End, which
 * renders it; any overlay windows belong between the two. Until Init succeeds these calls do
 * nothing. Text from canvases and GUI commands goes through LayoutFor, which splits, measures,
 * wraps and shrinks it or returns the cached result, and then DrawLayout. Canvas rectangles count
 * y from the bottom and pass through ToBox; GUI commands already count from the top.
 */
#include "app/render/UiRenderer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "app/render/Textures.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UINavigation.h"

namespace wildkin::render {
namespace {
constexpr const char* kFont = kUiFont;
// Optional, unlike kFont: without this file Init fills the bold set with regular faces, while a
// missing kFont makes it fail.
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kPi = 3.14159265f;

// Widens the GL name to pointer size before the cast. The id only names the texture and does not
// own it.
ImTextureID TexId(GLuint t) {
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(t));
}

ImU32 Colour(glm::vec4 c) {
    c = glm::clamp(c, 0.f, 1.f);
    return IM_COL32(static_cast<int>(c.r * 255.f + 0.5f), static_cast<int>(c.g * 255.f + 0.5f),
                    static_cast<int>(c.b * 255.f + 0.5f), static_cast<int>(c.a * 255.f + 0.5f));
}

// Screen rects are bottom-left; ImGui draws top-left.
struct Box {
    ImVec2 min, max;
};
// The top edge of the rectangle becomes min.y. On a screen 100 high, y 10 with height 20 gives
// min.y 70 and max.y 90.
Box ToBox(const engine::Rect& r, int height) {
    return {{r.x, static_cast<float>(height) - (r.y + r.height)},
            {r.x + r.width, static_cast<float>(height) - r.y}};
}

// Accepts #RRGGBB, #RRGGBBAA or a name from the table. Hex digits may be in either case, names
// must be lower case. On failure `out` is left untouched.
bool ParseColour(std::string_view s, ImU32& out) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
        int v[4] = {0, 0, 0, 255};
        // Each step reads the two digits after position i: "#ff8000" gives 255, 128, 0 at i = 0,
        // 2, 4, and alpha keeps its default of 255. Only the nine-character form reaches v[3].
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            v[i / 2] = hi * 16 + lo;
        }
        out = IM_COL32(v[0], v[1], v[2], v[3]);
        return true;
    }
    // As in CSS, green is the half-bright shade and lime the full one.
    static const std::pair<const char*, ImU32> names[] = {
        {"white", IM_COL32(255, 255, 255, 255)}, {"black", IM_COL32(0, 0, 0, 255)},
        {"red", IM_COL32(255, 0, 0, 255)},       {"green", IM_COL32(0, 128, 0, 255)},
        {"blue", IM_COL32(0, 0, 255, 255)},      {"yellow", IM_COL32(255, 255, 0, 255)},
        {"orange", IM_COL32(255, 165, 0, 255)},  {"cyan", IM_COL32(0, 255, 255, 255)},
        {"magenta", IM_COL32(255, 0, 255, 255)}, {"grey", IM_COL32(128, 128, 128, 255)},
        {"gray", IM_COL32(128, 128, 128, 255)},  {"lime", IM_COL32(0, 255, 0, 255)}};
    for (const auto& [n, c] : names)
        if (s == n) {
            out = c;
            return true;
        }
    return false;
}

struct Token {
    std::string text;  // a word, a run of spaces, or "\n"
    TextStyle style;
    // Stays 0 until LayoutTokens measures it; a line break is not measured and keeps 0.
    float width = 0.f;
};

// Splits (rich) text into words and spaces carrying their style. Tags that do not
// parse are shown as they are, like the engine the content was written for.
// <size=N> is in the text's own units: `sizeScale` turns them into pixels.
std::vector<Token> Tokenise(const std::string& text, bool rich, TextStyle base, float sizeScale) {
    std::vector<Token> out;
    // The base style stays at the bottom and is not popped, so back() is valid however many
    // closing tags the text holds.
    std::vector<TextStyle> stack{base};
    std::string word;
    auto flush = [&] {
        if (!word.empty()) out.push_back({word, stack.back()});
        word.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (rich && c == '<') {
            std::size_t end = text.find('>', i);
            if (end != std::string::npos) {
                std::string_view tag(text.data() + i + 1, end - i - 1);
                TextStyle s = stack.back();
                bool ok = true, close = !tag.empty() && tag[0] == '/';
                if (close) {
                    if (stack.size() > 1) stack.pop_back();
                } else if (tag == "b") {
                    s.bold = true;
                } else if (tag == "i") {
                } else if (tag.substr(0, 6) == "color=") {
                    std::string_view v = tag.substr(6);
                    // Drops the first and last character of a quoted value, so "red" in quotes
                    // becomes red. A lone quote mark leaves an empty value, which ParseColour
                    // turns down.
                    if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
                    ok = ParseColour(v, s.color);
                    // Keep the text's own opacity under a colour tag without alpha.
                    if (ok && v.size() != 9)
                        s.color = (s.color & 0x00ffffffu) | (stack.back().color & 0xff000000u);
                } else if (tag.substr(0, 5) == "size=") {
                    try {
                        // With sizeScale 1.5, size=20 becomes 30 pixels. stof throws when the
                        // value does not start with a number, and the tag is then shown as plain
                        // text.
                        s.size = std::clamp(std::stof(std::string(tag.substr(5))) * sizeScale, 1.f, 512.f);
                    } catch (...) {
                        ok = false;
                    }
                } else {
                    ok = false;
                }
                if (ok) {
                    flush();
                    if (!close) stack.push_back(s);
                    i = end + 1;
                    continue;
                }
            }
        }
        if (c == '\n' || c == ' ' || c == '\t') {
            // The pending word must go out before the space: the check below looks at the last
            // token, and would otherwise add this space to the run before the word. Runs end up as
            // one token, and a tab counts as one space.
            flush();
            if (c == '\n')
                out.push_back({"\n", stack.back()});
            else if (!out.empty() && out.back().text.find_first_not_of(' ') == std::string::npos &&
                     out.back().text != "\n")
                out.back().text += ' ';
            else
                out.push_back({" ", stack.back()});
            ++i;
            continue;
        }
        // Works byte by byte. The bytes of a multi-byte UTF-8 character never equal the ASCII
        // separators, so such characters stay whole. A '<' that opens no valid tag also lands
        // here.
        word += c;
        ++i;
    }
    flush();
    return out;
}
}  // namespace

struct Line {
    // Points into the token vector of the same Layout, which must not grow or be copied while the
    // lines are in use.
    std::vector<Token*> tokens;
    float width = 0.f, height = 0.f;
};

namespace {
// Move it, don't copy it: a moved vector keeps its buffer, so the pointers in the lines stay good,
// while a copy's lines would still point at the source's tokens.
struct Layout {
    std::vector<Token> tokens;
    std::vector<Line> lines;
};
}  // namespace

// The fields above lastUsed are the inputs the layout was built from. Another input that affects
// size, wrapping or colour needs a field here and a place in LayoutFor's comparison, or old
// layouts will be drawn. The outline is absent because DrawLayout applies it while drawing.
struct UiRenderer::CachedLayout {
    std::string text;
    bool rich = false, wrap = false, bold = false;
    float size = 0.f, sizeScale = 0.f, width = 0.f, lineSpacing = 0.f, boxHeight = 0.f;
    unsigned color = 0;
    // Frame of the last use. End sweeps every 600 frames and drops entries idle for more than 600,
    // so one can linger for up to about 1200 frames.
    long lastUsed = 0;
    Layout layout;
};

// The constructor and destructor are defined where CachedLayout is complete, because layouts_
// holds it by unique_ptr and deleting it needs the full type.
UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() {
    // The backend goes first because it keeps its state in the ImGui context and must still
    // release its GL objects, so the GL context has to be current. A failed Init has already
    // destroyed its ImGui context, hence the check.
    if (ready_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
}

bool UiRenderer::Init(TextureCache& textures, std::string* error) {
    // Only the pointer is kept, so the cache must outlive the drawing done here.
    textures_ = &textures;
    // Tested before the context is created, so this failure has nothing to undo; the later ones
    // destroy the context themselves.
    if (!std::filesystem::exists(kFont)) {
        if (error) *error = std::string("font not found: ") + kFont + " (install fonts-dejavu-core)";
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Window positions of the overlay are not worth a file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    overlay_ = io.Fonts->AddFontFromFileTTF(kFont, 15.f, &cfg, kUiGlyphRanges);
    // A few sizes, so game text is drawn from the nearest size at or above it rather than scaled up.
    for (float s : {14.f, 20.f, 28.f, 40.f, 56.f})
        regular_.push_back({s, io.Fonts->AddFontFromFileTTF(kFont, s, &cfg, kUiGlyphRanges)});
    // Without the bold file each entry is taken from regular_ through Pick, so the regular set
    // must be filled before this loop.
    const bool haveBold = std::filesystem::exists(kBoldFont);
    for (float s : {20.f, 28.f, 40.f, 56.f})
        bold_.push_back({s, haveBold ? io.Fonts->AddFontFromFileTTF(kBoldFont, s, &cfg, kUiGlyphRanges)
                                     : Pick(s, false)});
    if (!overlay_ || std::any_of(regular_.begin(), regular_.end(), [](auto& p) { return !p.second; })) {
        if (error) *error = std::string("cannot load the font ") + kFont;
        ImGui::DestroyContext();
        return false;
    }
    io.FontDefault = overlay_;
    // A soft white dot in the font atlas: minimap markers are two textured quads on the same
    // texture as the text around them, not two many-sided circles each.
    constexpr int kDot = 16;
    // Space in the atlas has to be reserved before it is built, and GetTexDataAsRGBA32 below
    // builds it.
    const int dotRect = io.Fonts->AddCustomRectRegular(kDot, kDot);
    unsigned char* pixels = nullptr;
    int atlasW = 0, atlasH = 0;
    // The pixels belong to the atlas. The backend uploads them at its first new frame, so what is
    // painted here reaches the GPU with the glyphs.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasW, &atlasH);
    if (const ImFontAtlasCustomRect* r = io.Fonts->GetCustomRectByIndex(dotRect); pixels && r->IsPacked()) {
        for (int y = 0; y < kDot; ++y)
            for (int x = 0; x < kDot; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - kDot * 0.5f,
                            dy = static_cast<float>(y) + 0.5f - kDot * 0.5f;
                // Distance from the centre against a radius of 8: full up to 7, half at 7.5,
                // nothing from 8. That one-pixel ramp gives the dot its soft edge.
                const float cover = std::clamp(kDot * 0.5f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
                unsigned char* p = pixels + (static_cast<std::size_t>(r->Y + y) * atlasW + r->X + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<unsigned char>(cover * 255.f);
            }
        MinimapView::Dot dot;
        io.Fonts->CalcCustomRectUV(r, &dot.uv0, &dot.uv1);
        minimap_.SetDot(dot);
    }
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 4.f;
    style.Colors[ImGuiCol_WindowBg].w = 0.9f;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        if (error) *error = "cannot set up the UI renderer";
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

// Sizes are stored in ascending order, so the first hit is the smallest face that is large enough.
// The 5% slack lets 21 pixels use the 20 face instead of jumping to 28. Above the largest size the
// last face is scaled up.
ImFont* UiRenderer::Pick(float pixelSize, bool bold) const {
    const auto& set = bold && !bold_.empty() ? bold_ : regular_;
    for (const auto& [s, f] : set)
        if (s >= pixelSize * 0.95f) return f;
    return set.back().second;
}

// Returns true when the overlay has taken the event. The pointer position is recorded even while
// the overlay is closed, so it is already right when it opens.
bool UiRenderer::OverlayEvent(const SDL_Event& e, bool overlayOpen) {
    if (!ready_) return false;
    ImGuiIO& io = ImGui::GetIO();
    // Event positions are window points; ImGui works in drawable pixels like the game.
    SDL_Window* w = SDL_GetWindowFromID(e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID);
    // Drawable pixels per window point: a 1280-point window with a 2560-pixel drawable gives 2. It
    // stays 1 when no window is found, and serves both axes.
    float k = 1.f;
    if (w) {
        int pw = 0, ph = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(w, &pw, &ph);
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0) k = static_cast<float>(pw) / static_cast<float>(ww);
    }
    switch (e.type) {
        case SDL_MOUSEMOTION:
            io.MousePos = ImVec2(static_cast<float>(e.motion.x) * k, static_cast<float>(e.motion.y) * k);
            return overlayOpen && io.WantCaptureMouse;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            io.MousePos = ImVec2(static_cast<float>(e.button.x) * k, static_cast<float>(e.button.y) * k);
            if (!overlayOpen) {
                // Clears a button that was held when the overlay closed, so it does not count as
                // still pressed once the overlay opens again.
                io.MouseDown[b] = false;
                return false;
            }
            // Presses over the overlay stay with it; releases go to both so nothing sticks.
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                // ImGui works this flag out at the start of a frame, so it reflects the windows as
                // of the latest Begin.
                if (!io.WantCaptureMouse) return false;
                io.MouseDown[b] = true;
                return true;
            }
            // A release belongs to the overlay only if the press did. A drag begun in the game and
            // let go over a panel returns false.
            bool mine = io.MouseDown[b];
            io.MouseDown[b] = false;
            return mine;
        }
        case SDL_MOUSEWHEEL:
            if (!overlayOpen || !io.WantCaptureMouse) return false;
            io.MouseWheel += e.wheel.preciseY;
            return true;
        default:
            return false;
    }
}

void UiRenderer::Begin(int width, int height, float dt) {
    if (!ready_) return;
    width_ = width;
    height_ = height;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // DisplaySize is already in drawable pixels, so a scale other than 1 would enlarge the clip
    // rectangles a second time.
    io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
    // ImGui needs a positive time step, so a dt of 0 is raised to a tenth of a millisecond.
    io.DeltaTime = std::max(dt, 1e-4f);
    // Must run before anything is drawn: its first call creates the font texture, whose id
    // DrawImage reads for plain rectangles.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    DrawSprites(dl);
    for (engine::Canvas* c : engine::Canvas::SortedCanvases()) DrawCanvas(dl, *c);
    minimap_.Draw(dl, *textures_, width, height);
    DrawGuiList(dl);
}

void UiRenderer::End() {
    if (!ready_) return;
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    drawCalls_ = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
    triangles_ = data->TotalIdxCount / 3;
    ImGui_ImplOpenGL3_RenderDrawData(data);
    // Layouts of texts gone from the screen for a while are let go.
    if (++frame_ % 600 == 0)
        std::erase_if(layouts_, [this](const auto& kv) { return kv.second->lastUsed < frame_ - 600; });
}

// Flat 2D screens (the kid care screen) are seen through their own orthographic camera, under
// the interface: back to front by sorting order, then by depth.
void UiRenderer::DrawSprites(ImDrawList* dl) {
    std::vector<engine::SpriteRenderer*> sprites;
    for (auto* s : engine::SpriteRenderer::Live())
        if (s->color.a > 0.f) sprites.push_back(s);
    if (sprites.empty()) return;
    // Larger z is farther away and goes first. The sort is stable, so sprites equal in both keys
    // keep the order Live() gives them.
    std::stable_sort(sprites.begin(), sprites.end(), [](auto* a, auto* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->transform()->position().z > b->transform()->position().z;
    });
    // WorldToScreenPoint answers in engine Screen units, and these factors turn them into the
    // pixels passed to Begin: 1280 units over 2560 pixels gives 2. The max avoids dividing by
    // zero.
    const float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, engine::Screen::width));
    const float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, engine::Screen::height));
    for (engine::Camera* cam : engine::Camera::allCameras()) {
        if (!cam->orthographic) continue;
        const float halfH = cam->orthographicSize, halfW = halfH * cam->aspect();
        const glm::vec3 camPos = cam->transform()->position();
        for (auto* s : sprites) {
            const glm::vec3 c = s->transform()->position();
            // Tests the centre only, and keeps sprites up to half a view beyond the edge so that
            // those reaching in from outside are still drawn.
            if (std::abs(c.x - camPos.x) > halfW * 2.f || std::abs(c.y - camPos.y) > halfH * 2.f) continue;
            auto toScreen = [&](const glm::vec3& w) {
                const glm::vec3 p = cam->WorldToScreenPoint(w);
                return ImVec2(p.x * sx, static_cast<float>(height_) - p.y * sy);
            };
            const auto corners = s->WorldCorners();
            const ImVec2 bl = toScreen(corners[0]), br = toScreen(corners[1]), tr = toScreen(corners[2]),
                         tl = toScreen(corners[3]);
            const ImU32 col = Colour(s->color);
            // A sprite with no name, or whose texture comes back as 0, falls through to the flat
            // shapes below.
            if (GLuint tex = s->sprite.empty() ? 0 : textures_->Get(s->sprite.name)) {
                const float u0 = s->flipX ? 1.f : 0.f, u1 = 1.f - u0;
                const float v0 = s->flipY ? 1.f : 0.f, v1 = 1.f - v0;
                dl->AddImageQuad(TexId(tex), tl, tr, br, bl, ImVec2(u0, v0), ImVec2(u1, v0), ImVec2(u1, v1),
                                 ImVec2(u0, v1), col);
                continue;
            }
            // Centre and half-axes of the sprite on screen. A point is mid + ax * cos + ay * sin,
            // so rotation and stretch carry over into the ellipse. An upright 100 by 50 sprite has
            // ax (50, 0) and ay (0, -25), as y grows downwards.
            const ImVec2 mid((bl.x + tr.x) * 0.5f, (bl.y + tr.y) * 0.5f);
            const ImVec2 ax((br.x + tr.x) * 0.5f - mid.x, (br.y + tr.y) * 0.5f - mid.y);  // to the right edge
            const ImVec2 ay((tl.x + tr.x) * 0.5f - mid.x, (tl.y + tr.y) * 0.5f - mid.y);  // to the top edge
            if (s->shape == engine::SpriteShape::Ellipse) {
                constexpr int kSegments = 32;
                ImVec2 pts[kSegments];
                for (int i = 0; i < kSegments; ++i) {
                    const float ang = 6.2831853f * static_cast<float>(i) / kSegments;
                    const float cs = std::cos(ang), sn = std::sin(ang);
                    pts[i] = ImVec2(mid.x + ax.x * cs + ay.x * sn, mid.y + ax.y * cs + ay.y * sn);
                }
                dl->AddConvexPolyFilled(pts, kSegments, col);
            } else if (std::abs(ax.y) < 0.5f && std::abs(ay.x) < 0.5f) {
                // Upright: a rounded rectangle, as the flat screens were laid out.
                dl->AddRectFilled(ImVec2(std::min(tl.x, br.x), std::min(tl.y, br.y)),
                                  ImVec2(std::max(tl.x, br.x), std::max(tl.y, br.y)), col, 4.f * sx);
            } else {
                // AddRectFilled can only draw boxes along the axes, so a tilted sprite is drawn as
                // a quad with square corners.
                dl->AddQuadFilled(tl, tr, br, bl, col);
            }
        }
    }
}

void UiRenderer::DrawCanvas(ImDrawList* dl, const engine::Canvas& canvas) {
    // Passing true for root skips the nested-canvas test; otherwise a canvas with its own sorting
    // would leave itself out.
    DrawObject(dl, canvas.gameObject(), canvas, true);
}

// Draws the object's own graphics, then its children over them, so the hierarchy sets the paint
// order. An inactive object hides its whole subtree.
void UiRenderer::DrawObject(ImDrawList* dl, const engine::SceneObject* o, const engine::Canvas& canvas,
                            bool root) {
    if (!o->activeInHierarchy()) return;
    if (!root) {
        // A nested canvas with its own sorting is drawn in its own turn.
        if (const auto* nested = o->GetComponent<engine::Canvas>();
            nested && nested->overrideSorting && nested->enabled())
            return;
    }
    // Buttons tint their own graphic: brighter under the pointer, darker pressed, faded when off.
    float tint = 1.f, alpha = 1.f;
    if (const auto* button = o->GetComponent<engine::Button>()) {
        // Disabled wins over pressed, and pressed over hover. The tint reaches only images on the
        // button's own object and the fade its images and texts; children start again from 1.
        if (!button->IsInteractable()) {
            tint = 0.62f;
            alpha = 0.65f;
        } else if (button->isPressed()) {
            tint = 0.78f;
        } else if (engine::ScreenRectOf(o).Contains(engine::Input::mousePosition())) {
            tint = 1.12f;
        }
    }
    for (const auto& c : o->components()) {
        if (c->destroyPending()) continue;
        if (const auto* img = dynamic_cast<const engine::Image*>(c.get()); img && img->enabled())
            DrawImage(dl, *img, tint, alpha);
        else if (const auto* text = dynamic_cast<const engine::Text*>(c.get()); text && text->enabled())
            DrawText(dl, *text,
                     canvas.rootCanvas() ? canvas.rootCanvas()->scaleFactor() : canvas.scaleFactor(), alpha);
    }
    for (const engine::Transform* child : o->transform()->children())
        DrawObject(dl, child->gameObject(), canvas, false);
    // Comes after the children, so they cannot cover the ring.
    if (o == engine::UINavigation::Focused()) DrawFocus(dl, engine::ScreenRectOf(o));
}

void UiRenderer::DrawFocus(ImDrawList* dl, const engine::Rect& r) {
    // A light ring with a dark edge outside it: it reads on light sky and dark panels alike.
    const float k = std::max(1.f, static_cast<float>(height_) / 720.f);
    Box b = ToBox(r, height_);
    const float out = 3.f * k;
    dl->AddRect(ImVec2(b.min.x - out - 2.f * k, b.min.y - out - 2.f * k),
                ImVec2(b.max.x + out + 2.f * k, b.max.y + out + 2.f * k), IM_COL32(20, 24, 22, 220), 7.f * k,
                0, 2.f * k);
    dl->AddRect(ImVec2(b.min.x - out, b.min.y - out), ImVec2(b.max.x + out, b.max.y + out),
                IM_COL32(255, 236, 120, 255), 6.f * k, 0, 3.f * k);
}

void UiRenderer::DrawImage(ImDrawList* dl, const engine::Image& img, float tint, float alpha) {
    const engine::Rect r = img.ScreenRect();
    if (r.width <= 0.f || r.height <= 0.f) return;
    glm::vec4 c = img.color;
    c = glm::vec4(glm::vec3(c) * tint, c.a * alpha);
    if (c.a <= 0.f) return;
    const ImU32 col = Colour(c);
    GLuint tex = img.sprite.empty() ? 0 : textures_->Get(img.sprite.name);
    // A plain rectangle takes the font atlas's white texel, so bars, panels and their
    // labels share one texture and ImGui draws runs of them in one call.
    const bool plain = tex == 0;
    const ImTextureID id = plain ? ImGui::GetIO().Fonts->TexID : TexId(tex);
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    auto uvOf = [&](ImVec2 u) { return plain ? white : u; };
    Box b = ToBox(r, height_);
    if (img.preserveAspect && !img.sprite.empty()) {
        GLint tw = 0, th = 0;
        glBindTexture(GL_TEXTURE_2D, tex);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
        if (tw > 0 && th > 0) {
            // Shrinks the longer side and centres the result: a square texture in a 200 by 100 box
            // is drawn 100 by 100. The fills below then work on this smaller box.
            float aspect = static_cast<float>(tw) / static_cast<float>(th);
            float w = r.width, h = r.height;
            if (w / h > aspect)
                w = h * aspect;
            else
                h = w / aspect;
            ImVec2 mid((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f);
            b = {{mid.x - w * 0.5f, mid.y - h * 0.5f}, {mid.x + w * 0.5f, mid.y + h * 0.5f}};
        }
    }
    const float fill = img.fillAmount();
    if (img.type != engine::Image::Type::Filled || fill >= 1.f) {
        dl->AddImage(id, b.min, b.max, uvOf({0, 0}), uvOf({1, 1}), col);
        return;
    }
    if (fill <= 0.f) return;
    using FM = engine::Image::FillMethod;
    const float w = b.max.x - b.min.x, h = b.max.y - b.min.y;
    switch (img.fillMethod) {
        case FM::Horizontal: {
            // Box and texture coordinates are cut by the same share, so the image is uncovered
            // rather than squeezed. A quarter fill of 200 pixels from the left covers 50 pixels
            // and u from 0 to 0.25.
            const bool fromRight = img.fillOrigin == 1;
            float x0 = fromRight ? b.max.x - w * fill : b.min.x,
                  x1 = fromRight ? b.max.x : b.min.x + w * fill;
            dl->AddImage(id, {x0, b.min.y}, {x1, b.max.y}, uvOf({(x0 - b.min.x) / w, 0}),
                         uvOf({(x1 - b.min.x) / w, 1}), col);
            return;
        }
        case FM::Vertical: {
            // Origin 0 fills up from the bottom, which is max.y here because screen y grows
            // downwards.
            const bool fromTop = img.fillOrigin == 1;
            float y0 = fromTop ? b.min.y : b.max.y - h * fill, y1 = fromTop ? b.min.y + h * fill : b.max.y;
            dl->AddImage(id, {b.min.x, y0}, {b.max.x, y1}, uvOf({0, (y0 - b.min.y) / h}),
                         uvOf({1, (y1 - b.min.y) / h}), col);
            return;
        }
        default:
            break;
    }
    // Radial fills: a fan from the pivot point, clipped to the rectangle. Angles are
    // measured on screen (y down), 0 pointing right, growing clockwise.
    ImVec2 pivot;
    float start = 0.f, sweep = 0.f;
    // The origin indexes four-entry tables below, so values outside 0 to 3 are brought into range.
    const int o = std::clamp(img.fillOrigin, 0, 3);
    if (img.fillMethod == FM::Radial360) {
        pivot = {b.min.x + w * 0.5f, b.min.y + h * 0.5f};
        const float starts[4] = {kPi * 0.5f, 0.f, -kPi * 0.5f, kPi};  // bottom, right, top, left
        start = starts[o];
        sweep = 2.f * kPi;
    } else if (img.fillMethod == FM::Radial180) {
        // Origin: bottom, left, top, right edge; the half disc opens away from it.
        const ImVec2 pivots[4] = {{b.min.x + w * 0.5f, b.max.y},
                                  {b.min.x, b.min.y + h * 0.5f},
                                  {b.min.x + w * 0.5f, b.min.y},
                                  {b.max.x, b.min.y + h * 0.5f}};
        // The start angle lies along the edge itself. From the bottom edge, pi points left, and
        // growing angles pass up over the rectangle to the right.
        const float starts[4] = {kPi, -kPi * 0.5f, 0.f, kPi * 0.5f};
        pivot = pivots[o];
        start = starts[o];
        sweep = kPi;
    } else {
        // Radial90 origin: bottom-left, top-left, top-right, bottom-right corner.
        const ImVec2 pivots[4] = {
            {b.min.x, b.max.y}, {b.min.x, b.min.y}, {b.max.x, b.min.y}, {b.max.x, b.max.y}};
        const float starts[4] = {-kPi * 0.5f, 0.f, kPi * 0.5f, kPi};
        pivot = pivots[o];
        start = starts[o];
        sweep = kPi * 0.5f;
    }
    // Counter-clockwise fills run the other way from the far edge.
    float a0 = start, a1 = start + sweep * fill;
    // A half-filled Radial90 from the bottom-left runs from 0, along the bottom edge, back to
    // -pi/4. A full circle has no far edge, so it keeps its start and only reverses direction.
    if (!img.fillClockwise) {
        a0 = start + sweep;
        a1 = start + sweep - sweep * fill;
        if (img.fillMethod == FM::Radial360) {
            a0 = start;
            a1 = start - sweep * fill;
        }
    }
    // Follows a ray from the pivot to the nearest side it faces: from the centre of a 200 by 100
    // box, angle 0 gives t = 100, the middle of the right side. Sides almost parallel to the ray
    // are left out to avoid dividing by nearly zero.
    auto edge = [&](float a) {
        ImVec2 d(std::cos(a), std::sin(a));
        float t = 1e9f;
        if (d.x > 1e-6f) t = std::min(t, (b.max.x - pivot.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (b.min.x - pivot.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (b.max.y - pivot.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (b.min.y - pivot.y) / d.y);
        t = std::max(t, 0.f);
        return ImVec2(pivot.x + d.x * t, pivot.y + d.y * t);
    };
    // 64 slices make a full turn, so half a turn gets 32, and small fills get at least 2.
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(a1 - a0) / (2.f * kPi) * 64.f)));
    dl->PushTextureID(id);
    // The counts must match what is written below: one triangle per slice, and the pivot plus
    // steps + 1 points on the rim.
    dl->PrimReserve(steps * 3, steps + 2);
    auto uv = [&](ImVec2 p) { return uvOf(ImVec2((p.x - b.min.x) / w, (p.y - b.min.y) / h)); };
    // Read after PrimReserve, which may begin a new index range, and before the first
    // PrimWriteVtx, which moves the counter on.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    dl->PrimWriteVtx(pivot, uv(pivot), col);
    for (int i = 0; i <= steps; ++i) {
        ImVec2 p = edge(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps));
        dl->PrimWriteVtx(p, uv(p), col);
    }
    for (int i = 0; i < steps; ++i) {
        dl->PrimWriteIdx(base);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
    }
    dl->PopTextureID();
}

namespace {
Layout LayoutTokens(std::vector<Token> tokens, const std::function<ImFont*(float, bool)>& pick,
                    float maxWidth, bool wrap, float lineSpacing) {
    // The tokens must be in their final place before the lines take pointers to them; nothing is
    // added to the vector afterwards.
    Layout l{std::move(tokens), {}};
    for (Token& t : l.tokens)
        if (t.text != "\n")
            t.width =
                pick(t.style.size, t.style.bold)->CalcTextSizeA(t.style.size, FLT_MAX, 0.f, t.text.c_str()).x;
    // Even empty text gets one line. LayoutFor relies on this, as it takes a layout without lines
    // for one not built yet.
    l.lines.emplace_back();
    for (Token& t : l.tokens) {
        Line* line = &l.lines.back();
        if (t.text == "\n") {
            // Gives a blank line its height, since it holds no words to take one from.
            line->height = std::max(line->height, t.style.size);
            l.lines.emplace_back();
            continue;
        }
        const bool space = t.text[0] == ' ';
        // Breaks before the word that would overflow, with half a pixel of slack for rounding. A
        // word wider than the box still goes on a line of its own, and Fits then reports it as too
        // wide.
        if (wrap && !space && !line->tokens.empty() && line->width + t.width > maxWidth + 0.5f) {
            // Spaces left at the break would count in the width and push centred and right-aligned
            // lines off their place.
            while (!line->tokens.empty() && line->tokens.back()->text[0] == ' ') {
                line->width -= line->tokens.back()->width;
                line->tokens.pop_back();
            }
            l.lines.emplace_back();
            // Fetched again because emplace_back may have moved the lines in memory.
            line = &l.lines.back();
        }
        // This also applies after a typed line break; only the first line of the text keeps its
        // indent.
        if (space && line->tokens.empty() && l.lines.size() > 1) continue;  // no leading space after a wrap
        line->tokens.push_back(&t);
        line->width += t.width;
        line->height = std::max(line->height, t.style.size);
    }
    // Applied once the tallest token of the line is known: size 20 gives 23.4 pixels at spacing 1.
    // DrawLayout uses the same 1.17 to place text within the line, so the two must agree.
    for (Line& line : l.lines) line.height = line.height * 1.17f * lineSpacing;
    return l;
}

bool Fits(const Layout& l, float width, float height) {
    float total = 0.f, widest = 0.f;
    for (const Line& line : l.lines) {
        total += line.height;
        widest = std::max(widest, line.width);
    }
    return total <= height + 0.5f && widest <= width + 0.5f;
}

void DrawLayout(ImDrawList* dl, const Layout& l, const std::function<ImFont*(float, bool)>& pick, Box b,
                int anchor, ImU32 outline = 0) {
    float total = 0.f;
    for (const Line& line : l.lines) total += line.height;
    // The anchor counts in rows of three from the top left, so 4 is the centre and 5, column 2 of
    // row 1, the middle right.
    const int col = anchor % 3, row = anchor / 3;
    float y = row == 0 ? b.min.y : row == 1 ? (b.min.y + b.max.y - total) * 0.5f : b.max.y - total;
    for (const Line& line : l.lines) {
        float x = col == 0   ? b.min.x
                  : col == 1 ? (b.min.x + b.max.x - line.width) * 0.5f
                             : b.max.x - line.width;
        for (const Token* t : line.tokens) {
            if (t->text[0] != ' ') {
                // Baselines line up across sizes within a line.
                float dy = (line.height - t->style.size * 1.17f) * 0.8f;
                ImFont* font = pick(t->style.size, t->style.bold);
                // Whole pixels keep the glyphs sharp. Only the drawn position is rounded; x itself
                // keeps its fraction, so rounding errors do not add up along the line.
                const ImVec2 at{std::round(x), std::round(y + dy)};
                if (outline) {
                    // About 7% of the size and at least one pixel: 20 gives 1, 40 gives 3. The
                    // eight shifted copies go down first and the text itself on top.
                    const float w = std::max(1.f, std::round(t->style.size * 0.07f));
                    for (const ImVec2 d : {ImVec2(-w, 0), ImVec2(w, 0), ImVec2(0, -w), ImVec2(0, w),
                                           ImVec2(-w, -w), ImVec2(w, w), ImVec2(-w, w), ImVec2(w, -w)})
                        dl->AddText(font, t->style.size, {at.x + d.x, at.y + d.y}, outline, t->text.c_str());
                }
                dl->AddText(font, t->style.size, at, t->style.color, t->text.c_str());
            }
            x += t->width;
        }
        y += line.height;
    }
}
}  // namespace

void UiRenderer::DrawText(ImDrawList* dl, const engine::Text& text, float scale, float alpha) {
    // The cursor shows two thirds of each second; the text stays as typed.
    const bool caret = text.caret && std::fmod(engine::Time::unscaledTime, 1.f) < 0.66f;
    const std::string shown = caret ? text.text + "|" : text.text;
    // Tested after the cursor is added, so an empty field still shows it blinking.
    if (shown.empty()) return;
    const engine::Rect r = text.ScreenRect();
    if (r.width <= 0.f || r.height <= 0.f) return;
    glm::vec4 c = text.color;
    c.a *= alpha;
    TextStyle base;
    // A font size of 20 on a canvas scaled by 1.5, with textScale 1, comes to 30 pixels.
    base.size = std::max(1.f, static_cast<float>(text.fontSize) * scale * engine::Text::textScale);
    base.color = Colour(c);
    base.bold =
        text.fontStyle == engine::FontStyle::Bold || text.fontStyle == engine::FontStyle::BoldAndItalic;
    auto pick = [this](float s, bool bold) { return Pick(s, bold); };
    const CachedLayout& l =
        LayoutFor(&text, shown, text.richText, base, scale, r.width, true, text.lineSpacing, r.height);
    glm::vec4 rim = text.outline;
    // The outline fades with the text, including the fade of a disabled button.
    rim.a *= c.a;
    DrawLayout(dl, l.layout, pick, ToBox(r, height_), static_cast<int>(text.alignment),
               rim.a > 0.f ? Colour(rim) : 0);
}

// The result stays put while other entries are added, as each layout sits behind its own
// unique_ptr. End may free it in a later frame, so callers should not hold on to it.
const UiRenderer::CachedLayout& UiRenderer::LayoutFor(const void* owner, const std::string& text, bool rich,
                                                      const TextStyle& base, float sizeScale, float width,
                                                      bool wrap, float lineSpacing, float boxHeight) {
    // Most texts on screen stay the same from frame to frame: splitting them into words and
    // measuring every word again each frame would be most of the interface's work.
    std::unique_ptr<CachedLayout>& slot = layouts_[owner];
    if (!slot) slot = std::make_unique<CachedLayout>();
    CachedLayout& c = *slot;
    c.lastUsed = frame_;
    // Every input is compared, not just the owner, so an entry is rebuilt if another text later
    // turns up under the same key. Exact float comparison is enough, as unchanged inputs repeat
    // the same values.
    if (c.layout.lines.empty() || c.text != text || c.rich != rich || c.wrap != wrap || c.bold != base.bold ||
        c.size != base.size || c.sizeScale != sizeScale || c.width != width || c.lineSpacing != lineSpacing ||
        c.color != base.color || c.boxHeight != boxHeight) {
        c.text = text;
        c.rich = rich;
        c.wrap = wrap;
        c.bold = base.bold;
        c.size = base.size;
        c.sizeScale = sizeScale;
        c.width = width;
        c.lineSpacing = lineSpacing;
        c.color = base.color;
        c.boxHeight = boxHeight;
        auto pick = [this](float s, bool bold) { return Pick(s, bold); };
        c.layout = LayoutTokens(Tokenise(text, rich, base, sizeScale), pick, width, wrap, lineSpacing);
        // Wrapped and still too tall or too wide: smaller, to 55% of the size (never under 9 pixels).
        const float floor = std::max(9.f, base.size * 0.55f);
        TextStyle fitted = base;
        float k = 1.f;
        // Shrinks by 8% a step while the next size stays at or above the floor. Size 20 has a
        // floor of 11 and stops at about 11.2 after at most seven steps, even if the text still
        // overflows. A box height of 0 turns shrinking off, and text already near 9 pixels is left
        // alone.
        while (boxHeight > 0.f && fitted.size * 0.92f >= floor && !Fits(c.layout, width, boxHeight)) {
            // k is also passed on as part of sizeScale, so passages with a size tag shrink in step
            // with the rest.
            k *= 0.92f;
            fitted.size = base.size * k;
            c.layout =
                LayoutTokens(Tokenise(text, rich, fitted, sizeScale * k), pick, width, wrap, lineSpacing);
        }
    }
    return c;
}

void UiRenderer::DrawGuiList(ImDrawList* dl) {
    const auto& list = engine::GUI::DrawList();
    if (list.empty()) return;
    // Sorts pointers and leaves the list alone, because the position of a command in it serves
    // below as its cache key.
    std::vector<const engine::GUIDrawCommand*> order;
    for (const auto& c : list) order.push_back(&c);
    // Lower depth is nearer the viewer, so it draws last.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->depth > b->depth; });
    auto pick = [this](float s, bool bold) { return Pick(s, bold); };
    for (const engine::GUIDrawCommand* c : order) {
        // These rectangles already count y from the top, so they do not go through ToBox.
        Box b{{c->rect.x, c->rect.y}, {c->rect.x + c->rect.width, c->rect.y + c->rect.height}};
        const std::string& texName =
            c->kind == engine::GUIDrawCommand::Kind::Texture ? c->texture : c->style.normal.background;
        if (c->kind == engine::GUIDrawCommand::Kind::Box && texName.empty())
            dl->AddRectFilled(b.min, b.max, Colour(glm::vec4(0.1f, 0.1f, 0.1f, 0.6f) * c->color), 3.f);
        if (!texName.empty()) {
            if (GLuint tex = textures_->Get(texName)) {
                ImVec2 uv0(0, 0), uv1(1, 1);
                Box d = b;
                if (c->scaleMode != engine::ScaleMode::StretchToFill) {
                    GLint tw = 1, th = 1;
                    glBindTexture(GL_TEXTURE_2D, tex);
                    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
                    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
                    const float ta = static_cast<float>(tw) / static_cast<float>(std::max(th, 1));
                    const float w = b.max.x - b.min.x, h = b.max.y - b.min.y, ra = w / std::max(h, 1e-3f);
                    if (c->scaleMode == engine::ScaleMode::ScaleToFit) {
                        // Makes the target box smaller and keeps the whole image: a square texture
                        // in a 200 by 100 box is drawn 100 by 100 in the middle.
                        float fw = ra > ta ? h * ta : w, fh = ra > ta ? h : w / ta;
                        ImVec2 m((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f);
                        d = {{m.x - fw * 0.5f, m.y - fh * 0.5f}, {m.x + fw * 0.5f, m.y + fh * 0.5f}};
                    } else if (ra > ta) {
                        // Fills the whole box and crops the image instead: with a box ratio of 2
                        // and a square texture, v is 0.5 and the rows from 0.25 to 0.75 are shown.
                        float v = ta / ra;
                        uv0.y = (1.f - v) * 0.5f;
                        uv1.y = 1.f - uv0.y;
                    } else {
                        float u = ra / ta;
                        uv0.x = (1.f - u) * 0.5f;
                        uv1.x = 1.f - uv0.x;
                    }
                }
                dl->AddImage(TexId(tex), d.min, d.max, uv0, uv1, Colour(c->color));
            }
        }
        if (!c->text.empty()) {
            TextStyle s;
            // A font size of 0 or less means the style sets none, and 14 is used.
            s.size = (c->style.fontSize > 0 ? static_cast<float>(c->style.fontSize) : 14.f) *
                     engine::Text::textScale;
            s.color = Colour(c->style.normal.textColor * c->color);
            s.bold = c->style.fontStyle == engine::FontStyle::Bold ||
                     c->style.fontStyle == engine::FontStyle::BoldAndItalic;
            // GUI commands are made afresh each frame: their slot in the list stands for them.
            const std::size_t slot = static_cast<std::size_t>(c - list.data());
            // Inverting the slot turns small indices into very high values, which keeps them apart
            // from the Text addresses DrawText uses as keys. Boxes pass a height of 0, so their
            // titles are not shrunk to fit.
            const CachedLayout& l =
                LayoutFor(reinterpret_cast<const void*>(~slot), c->text, true, s, 1.f, b.max.x - b.min.x,
                          c->style.wordWrap, 1.f,
                          c->kind == engine::GUIDrawCommand::Kind::Box ? 0.f : b.max.y - b.min.y);
            int anchor = static_cast<int>(c->style.alignment);
            if (c->kind == engine::GUIDrawCommand::Kind::Box)
                anchor = 1;  // boxes centre their title at the top
            DrawLayout(dl, l.layout, pick, b, anchor);
        }
    }
    // Drawn last, above all GUI commands. The rectangle is turned to count from the bottom because
    // DrawFocus flips it back through ToBox: y 10 with height 20 on a screen 100 high becomes 70,
    // then 10 again.
    if (auto f = engine::UINavigation::GuiFocus())
        DrawFocus(dl,
                  engine::Rect{f->x, static_cast<float>(height_) - f->y - f->height, f->width, f->height});
}

}  // namespace wildkin::render
