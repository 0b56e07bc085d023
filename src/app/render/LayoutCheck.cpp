/*
 * Opens a list of scenes, puts each through its states and looks for interface parts that overlap
 * and text that does not fit its box. CheckLayout drives it: for each state it goes through the
 * languages, text scales and window sizes, runs a frame and lets Checker look at the result.
 * Checker measures rectangles and text with an ImGui font and draws nothing itself. Language, text
 * scale, window size and time scale are global to the engine, so the order of setting them,
 * running a frame and looking matters.
 */
#include "app/render/LayoutCheck.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"
#include "app/render/UiRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/Localization.h"
#include "platform/services/Minimap.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace wildkin {
namespace {

constexpr const char* kFont = kUiFont;
// A fixed step, so 30 frames make one second of engine time however fast the machine is.
constexpr double kDt = 1.0 / 30.0;

struct Size {
    int w, h;
};
// Together with the scales and languages this makes 4 * 2 * 2 = 16 looks for each state.
constexpr Size kSizes[] = {{1280, 720}, {1280, 800}, {1024, 768}, {2560, 1080}};
constexpr float kTextScales[] = {1.f, 1.75f};
constexpr const char* kLanguages[] = {"en", "de"};

// A state of a scene: what to switch on before looking (false: the scene has no such state) and
// off again after.
struct State {
    std::string name;
    std::function<bool(engine::Scene&)> enter;
    std::function<void(engine::Scene&)> leave;
};

// Counts an object as under itself. A null `ancestor` gives false, which Pair relies on when a
// graphic has no parent.
bool IsUnder(const engine::Transform* t, const engine::Transform* ancestor) {
    for (; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

// The modal panel an object is under (the nearest ancestor with a "Dim" child, the backdrop
// that dims the screen behind it), or nullptr.
const engine::Transform* ModalOf(const engine::Transform* t) {
    // Starts at the object itself, so the panel holding the backdrop belongs to its own modal
    // group. Objects outside any such panel share nullptr and are compared with each other.
    for (; t; t = t->parent())
        if (t->Find("Dim")) return t;
    return nullptr;
}

// Allows one pixel of slack on each side, so rounding in the layout does not break containment.
bool Inside(const engine::Rect& in, const engine::Rect& out) {
    return in.x >= out.x - 1.f && in.y >= out.y - 1.f && in.x + in.width <= out.x + out.width + 1.f &&
           in.y + in.height <= out.y + out.height + 1.f;
}

// Wants more than 2 pixels shared in both directions. Spans 0 to 100 and 98 to 150 share 2 and
// pass as neighbours; from 97 they share 3. For rectangles apart the difference is negative, so no
// separate test is needed.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.width, b.x + b.width);
    const float y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.height, b.y + b.height);
    return x1 - x0 > 2.f && y1 - y0 > 2.f;
}

// Climbs to the root and puts each name in front, giving paths such as "UI/DialogPanel/...", the
// form Obj looks up.
std::string PathOf(const engine::Transform* t) {
    std::string p;
    for (; t; t = t->parent()) p = t->gameObject()->name + (p.empty() ? "" : "/" + p);
    return p;
}

class Checker {
  public:
    Checker(std::ostream& out) : out_(out) {}
    // `overlaps` counts each finding, text that does not fit included, and decides the exit code;
    // `screens` counts the calls of Look.
    int overlaps = 0, screens = 0;

    // Has to succeed before Look, which measures text with `font_`. A missing font file is noticed
    // before the ImGui context exists, so nothing has to be undone then.
    bool Init() {
        if (!std::filesystem::exists(kFont)) return false;
        ImGui::CreateContext();
        font_ = ImGui::GetIO().Fonts->AddFontFromFileTTF(kFont, 48.f, nullptr, kUiGlyphRanges);
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        // Called for its side effect of building the font atlas, which measuring needs; the pixels
        // are not used.
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&px, &w, &h);
        return font_ != nullptr;
    }
    ~Checker() {
        if (font_) ImGui::DestroyContext();
    }

    // Looks at what is on the screen now.
    void Look(const std::string& screen) {
        ++screens;
        struct Shown {
            const engine::Graphic* g;
            engine::Rect r;
            int canvas;
        };
        std::vector<Shown> shown;
        // The order matters: graphics are collected canvas by canvas as they are drawn, so in each
        // pair given to Pair the first one lies beneath the second.
        const auto canvases = engine::Canvas::SortedCanvases();
        for (std::size_t ci = 0; ci < canvases.size(); ++ci) {
            // Other canvases are not laid over the screen as a flat layer, so their rectangles are
            // not compared.
            if (canvases[ci]->renderMode != engine::RenderMode::ScreenSpaceOverlay) continue;
            for (const engine::Graphic* g : canvases[ci]->GraphicsInDrawOrder()) {
                // Leaves out what a player cannot see: nearly transparent graphics, empty texts
                // and boxes under a pixel. They would otherwise be reported as overlaps.
                if (g->color.a < 0.02f) continue;
                const auto* text = dynamic_cast<const engine::Text*>(g);
                if (text && text->text.empty()) continue;
                const engine::Rect r = g->ScreenRect();
                if (r.width < 1.f || r.height < 1.f) continue;
                shown.push_back({g, r, static_cast<int>(ci)});
                if (text) Fit(screen, *text, r);
            }
        }
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) Pair(screen, shown[i], shown[j]);
        LookAtGui(screen);
    }

    // The immediate-mode panels (the settings): drawn over everything, their boxes the
    // backdrops of what lies inside them, a button's box and its label one control.
    void LookAtGui(const std::string& screen) {
        const auto& list = engine::GUI::DrawList();
        const float h = static_cast<float>(engine::Screen::height);
        auto rectOf = [h](const engine::GUIDrawCommand& c) {  // bottom-left origin, like the rest
            // These rectangles count y from the top. On a screen 720 high, a box at y 10 with
            // height 40 becomes y = 720 - 10 - 40 = 670.
            return engine::Rect{c.rect.x, h - c.rect.y - c.rect.height, c.rect.width, c.rect.height};
        };
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& a = list[i];
            // Without a font size of its own a label is measured at 14. It is already in pixels,
            // hence the two factors of 1.
            if (a.kind == engine::GUIDrawCommand::Kind::Label && !a.text.empty())
                Fit(screen, "the settings' \"" + a.text + "\"", a.text,
                    a.style.fontSize > 0 ? a.style.fontSize : 14, 1.f, 1.f, a.style.wordWrap, rectOf(a));
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const auto& b = list[j];
                const engine::Rect ra = rectOf(a), rb = rectOf(b);
                // A box may hold anything that lies wholly inside it, in either drawing order. A
                // label never counts as the holder, so two labels on top of each other are still
                // reported.
                const bool aHolds = a.kind != engine::GUIDrawCommand::Kind::Label && Inside(rb, ra);
                const bool bHolds = b.kind != engine::GUIDrawCommand::Kind::Label && Inside(ra, rb);
                if (aHolds || bHolds || !Overlap(ra, rb)) continue;
                ++overlaps;
                out_ << screen << ": the settings' \"" << a.text << "\" overlaps \"" << b.text << "\"\n";
            }
        }
    }

  private:
    // A template because Shown is local to Look and cannot be named here. `a` has to be the one
    // drawn first, since the backdrop test below works in that direction only.
    template <class S>
    void Pair(const std::string& screen, const S& a, const S& b) {
        const engine::Transform* ta = a.g->transform();
        const engine::Transform* tb = b.g->transform();
        // A child is meant to lie on its parent, so such pairs are not findings.
        if (IsUnder(ta, tb) || IsUnder(tb, ta)) return;
        // The backdrop covers the screen on purpose and would overlap nearly everything.
        if (ta->gameObject()->name == "Dim" || tb->gameObject()->name == "Dim") return;
        // A plain picture drawn first that holds the other whole, beside it in the tree, is its
        // backdrop (a label on its bar, a menu on its background); a panel with parts is not.
        if (dynamic_cast<const engine::Image*>(a.g) && ta->childCount() == 0 && Inside(b.r, a.r) &&
            IsUnder(tb, ta->parent()))
            return;
        // What a modal panel's backdrop covers is not on the screen beside it.
        if (ModalOf(ta) != ModalOf(tb)) return;
        if (!Overlap(a.r, b.r)) return;
        ++overlaps;
        out_ << screen << ": " << PathOf(ta) << " overlaps " << PathOf(tb) << "\n";
    }

    // Canvas text is measured as wrapping, with its font size turned into pixels by the vertical
    // scale of its canvas.
    void Fit(const std::string& screen, const engine::Text& t, const engine::Rect& r) {
        Fit(screen, "text of " + PathOf(t.transform()), t.text, t.fontSize,
            engine::PixelsPerUnitOf(t.gameObject()).y, t.lineSpacing, true, r);
    }

    // As the renderer sets it: wrapped to its width (when it wraps), then smaller down to its floor.
    void Fit(const std::string& screen, const std::string& what, const std::string& text, int fontSize,
             float pixelsPerUnit, float lineSpacing, bool wrap, const engine::Rect& r) {
        const float size =
            std::max(1.f, static_cast<float>(fontSize) * pixelsPerUnit * engine::Text::textScale);
        // The smallest size accepted is 55% of the wanted one, but not under 9 pixels. Font size
        // 20 at text scale 1.75 and one pixel per unit gives 35, with the floor at 19.25.
        const float floor = std::max(9.f, size * 0.55f);
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Leaves out markup tags, which take no room on the screen: "<b>Hi</b>" is measured as
            // "Hi". A "<" with no ">" after it stays as ordinary text.
            if (text[i] == '<') {
                const std::size_t close = text.find('>', i);
                if (close != std::string::npos) {
                    i = close;
                    continue;
                }
            }
            plain += text[i];
        }
        // Tries 35, 32.2, 29.6 and so on down to 19.5 for the example above and stops at the first
        // size that fits. The factor on the floor lets a size equal to it through despite
        // rounding.
        for (float s = size; s >= floor * 0.999f; s *= 0.92f) {
            const ImVec2 box = font_->CalcTextSizeA(s, FLT_MAX, wrap ? r.width : 0.f, plain.c_str());
            // ImGui's height is a whole number of lines of `s` each, so the quotient is the line
            // count. The height needed is then worked out with the wider line pitch: two lines at
            // 20 take 2 * 20 * 1.17 = 46.8 pixels at spacing 1.
            const float lines = std::round(box.y / s);
            if (box.x <= r.width + 0.5f && lines * s * 1.17f * lineSpacing <= r.height + 0.5f) return;
        }
        ++overlaps;
        out_ << screen << ": " << what << " does not fit its box\n";
    }

    std::ostream& out_;
    ImFont* font_ = nullptr;
};

// Lets the engine act on what was just changed; a new state shows up in the rectangles only after
// frames have run.
void Settle(int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Frame(kDt);
}

engine::SceneObject* Obj(engine::Scene& s, const std::string& path) {
    // Inactive objects have to be found too, since most panels are looked up in order to switch
    // them on.
    return s.FindIncludingInactive(path);
}

// The scene as it opens, then each of `panels` shown over it on its own.
std::vector<State> Panels(const std::string& first, std::initializer_list<const char*> panels) {
    // The first state has no functions, so the scene is looked at just as it stands.
    std::vector<State> states = {{first, nullptr, nullptr}};
    for (const char* panel : panels) {
        const std::string p = panel;
        // The name is what follows the first slash: "UI/Actions/Eat" becomes "Actions/Eat".
        // Without a slash, find gives npos, adding 1 wraps to 0 and the whole path is kept.
        states.push_back({p.substr(p.find('/') + 1),
                          [p](engine::Scene& s) {
                              // `p` is captured by value because the functions run long after this
                              // loop has ended. A missing panel gives false, and the state is
                              // skipped.
                              auto* o = Obj(s, p);
                              if (o) o->SetActive(true);
                              return o != nullptr;
                          },
                          [p](engine::Scene& s) {
                              if (auto* o = Obj(s, p)) o->SetActive(false);
                          }});
    }
    return states;
}

// The settings panel on `object`, on its first page or its controls page.
State Settings(const std::string& object, int page) {
    return {page == 0 ? "settings" : "settings-controls",
            [object, page](engine::Scene& s) {
                auto* o = Obj(s, object);
                if (!o) return false;
                // The panel has to be open before a page is chosen. Both go by message name, so
                // renaming those handlers breaks this without a compile error.
                o->SendMessage("Open");
                o->SendMessage("ShowPage", page);
                return true;
            },
            [object](engine::Scene& s) {
                if (auto* o = Obj(s, object)) o->SendMessage("Close");
            }};
}

// Panels of the level shown one at a time over the level in play, the map and the care screen.
std::vector<State> LevelStates() {
    std::vector<State> states =
        Panels("hud", {"UI/InstructionPanel", "UI/SuccessPanel", "UI/FailurePanel", "UI/RevivePanel",
                       "UI/QuestEndPanel", "UI/YouDiedPanel", "UI/PausePanel", "UI/SpecialOffer",
                       "UI/HintPanel", "UI/LevelMsg", "UI/LegendaryWarning", "UI/Actions/Eat",
                       "UI/Actions/Drink", "UI/SpecialLaunch", "UI/TutorialPanel"});
    // A cut scene's lines take the place of the controls, as the level does it.
    states.push_back({"DialogPanel",
                      [](engine::Scene& s) {
                          auto* dialog = Obj(s, "UI/DialogPanel");
                          // Tested before the buttons are hidden: after false CheckLayout does not
                          // call `leave`, so nothing may have been changed by then.
                          if (!dialog) return false;
                          if (auto* b = Obj(s, "UI/GameBtns")) b->SetActive(false);
                          dialog->SetActive(true);
                          return true;
                      },
                      [](engine::Scene& s) {
                          if (auto* dialog = Obj(s, "UI/DialogPanel")) dialog->SetActive(false);
                          if (auto* b = Obj(s, "UI/GameBtns")) b->SetActive(true);
                      }});
    states.push_back({"map",
                      [](engine::Scene& s) {
                          if (auto* panel = Obj(s, "UI/MapPanel")) panel->SetActive(true);
                          // Opened through the minimap itself, not just by activating the panel; a
                          // scene without one has no such state.
                          auto* m = engine::Minimap::Main();
                          if (m) m->OpenFull();
                          return m != nullptr;
                      },
                      [](engine::Scene&) {
                          if (auto* m = engine::Minimap::Main()) m->CloseFull();
                      }});
    states.push_back({"care",
                      [](engine::Scene& s) {
                          auto* c = Obj(s, "CareScreen");
                          if (!c) return false;
                          // The care screen replaces the level's interface, so the two must not be
                          // active together. Leaving switches them back in the opposite order, and
                          // the states after this one need "UI" active again.
                          if (auto* ui = Obj(s, "UI")) ui->SetActive(false);
                          c->SetActive(true);
                          return true;
                      },
                      [](engine::Scene& s) {
                          if (auto* c = Obj(s, "CareScreen")) c->SetActive(false);
                          if (auto* ui = Obj(s, "UI")) ui->SetActive(true);
                      }});
    // Last: closing them brings the pause panel back.
    states.push_back(Settings("UI/LevelSettings", 0));
    states.push_back(Settings("UI/LevelSettings", 1));
    return states;
}

}  // namespace

// Returns 2 when the setup fails, 1 when the font is missing or something was found, and 0
// otherwise. Findings go to `out`, failures to `err`.
int CheckLayout(const Options& o, std::ostream& out, std::ostream& err) {
    if (!Setup(o, err)) return 2;
    Checker check(out);
    if (!check.Init()) {
        err << "wildkin: --check-layout needs the font " << kFont << "\n";
        return 1;
    }
    // Stored before the first scene is loaded, so that whatever reads it at opening already finds
    // it set.
    engine::SavedProgress::SetInt("Tutorial", 1);
    struct SceneStates {
        std::string scene;
        std::vector<State> states;
    };
    std::vector<State> menu =
        Panels("menu", {"MainMenuRoot/NamePnl", "MainMenuRoot/CollectionsPnl", "MainMenuRoot/MsgPnl",
                        "MainMenuRoot/Exit", "MainMenuRoot/ChoosePlayerPnl", "MainMenuRoot/getBonusPnl",
                        "MainMenuRoot/Rate"});
    // At the end of the list, as in LevelStates, after the panels that are simply switched on and
    // off.
    menu.push_back(Settings("MenuSettings", 0));
    menu.push_back(Settings("MenuSettings", 1));
    const std::vector<SceneStates> scenes = {
        {"MainMenu", menu},
        {"LevelSelection", {{"selection", nullptr, nullptr}}},
        {"Loading", {{"loading", nullptr, nullptr}}},
        {"GamePlay", LevelStates()},
        {"tests/RaceFixture", {{"race", nullptr, nullptr}}},
    };
    std::string error;
    for (const SceneStates& sc : scenes) {
        if (!engine::SceneManager::LoadSceneNow(sc.scene, &error)) {
            err << "wildkin: scene \"" << sc.scene << "\" failed to load: " << error << "\n";
            continue;
        }
        // One second for the scene to start up, so the button looked for next exists and can
        // react.
        Settle(30);
        if (sc.scene == "GamePlay" || sc.scene == "tests/RaceFixture")  // the instructions confirmed
            if (auto* ok = Obj(engine::Scene::Active(), "UI/InstructionPanel/OK"))
                if (auto* b = ok->GetComponent<engine::Button>()) b->Click();
        // A second more for the panel to close and the scene to come to rest before the first
        // state.
        Settle(30);
        for (const State& st : sc.states) {
            engine::Time::timeScale = 1.f;  // a panel before may have stopped the level
            // No `enter` means the scene is taken as it is. A false result skips the state along
            // with its `leave`.
            if (st.enter && !st.enter(engine::Scene::Active())) continue;
            Settle(20);  // the panels' opening motions
            for (const char* lang : kLanguages) {
                engine::Localization::SetLanguage(lang);
                for (float scale : kTextScales) {
                    engine::Text::textScale = scale;
                    for (const Size& size : kSizes) {
                        // Changed in the innermost loop, with a frame run afterwards so that
                        // rectangles are laid out for this size, language and scale before they
                        // are read.
                        engine::Screen::SetSize(size.w, size.h);
                        Settle(1);  // the immediate-mode panels lay themselves out as they draw
                        // Each finding starts with this label, for example "GamePlay hud 1280x720
                        // en 175%", which is enough to set up the same screen again.
                        check.Look(sc.scene + " " + st.name + " " + std::to_string(size.w) + "x" +
                                   std::to_string(size.h) + " " + lang + " " +
                                   std::to_string(static_cast<int>(scale * 100.f)) + "%");
                    }
                }
            }
            // Undoes the state so that the next panel is seen on its own; the frames after it let
            // the change take hold.
            if (st.leave) st.leave(engine::Scene::Active());
            Settle(2);
        }
    }
    // Both settings are global and still hold the last combination tried, so they go back to the
    // plain ones.
    engine::Localization::SetLanguage("en");
    engine::Text::textScale = 1.f;
    out << "layout: " << check.overlaps << " overlaps in " << check.screens << " screens\n";
    engine::SavedProgress::Close();
    return check.overlaps > 0 ? 1 : 0;
}

}  // namespace wildkin
