#include "app/render/LayoutCheck.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/services/Localization.h"
#include "platform/services/Minimap.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace wildkin {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kDt = 1.0 / 30.0;

struct Size {
    int w, h;
};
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

bool IsUnder(const engine::Transform* t, const engine::Transform* ancestor) {
    for (; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

// The modal panel an object is under (the nearest ancestor with a "Backdrop" child), or nullptr.
const engine::Transform* ModalOf(const engine::Transform* t) {
    for (; t; t = t->parent())
        if (t->Find("Backdrop")) return t;
    return nullptr;
}

bool Inside(const engine::Rect& in, const engine::Rect& out) {
    return in.x >= out.x - 1.f && in.y >= out.y - 1.f && in.x + in.width <= out.x + out.width + 1.f &&
           in.y + in.height <= out.y + out.height + 1.f;
}

std::string PathOf(const engine::Transform* t) {
    std::string p;
    for (; t; t = t->parent()) p = t->gameObject()->name + (p.empty() ? "" : "/" + p);
    return p;
}

class Checker {
  public:
    Checker(std::ostream& out) : out_(out) {}
    int overlaps = 0, screens = 0;

    bool Init() {
        if (!std::filesystem::exists(kFont)) return false;
        ImGui::CreateContext();
        font_ = ImGui::GetIO().Fonts->AddFontFromFileTTF(kFont, 48.f);
        unsigned char* px = nullptr;
        int w = 0, h = 0;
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
        const auto canvases = engine::Canvas::SortedCanvases();
        for (std::size_t ci = 0; ci < canvases.size(); ++ci) {
            if (canvases[ci]->renderMode != engine::RenderMode::ScreenSpaceOverlay) continue;
            for (const engine::Graphic* g : canvases[ci]->GraphicsInDrawOrder()) {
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
    }

  private:
    template <class S>
    void Pair(const std::string& screen, const S& a, const S& b) {
        const engine::Transform* ta = a.g->transform();
        const engine::Transform* tb = b.g->transform();
        if (IsUnder(ta, tb) || IsUnder(tb, ta)) return;
        if (ta->gameObject()->name == "Backdrop" || tb->gameObject()->name == "Backdrop") return;
        // A plain picture drawn first that holds the other whole, beside it in the tree, is its
        // backdrop (a label on its bar, a menu on its background); a panel with parts is not.
        if (dynamic_cast<const engine::Image*>(a.g) && ta->childCount() == 0 && Inside(b.r, a.r) &&
            IsUnder(tb, ta->parent()))
            return;
        // What a modal panel's backdrop covers is not on the screen beside it.
        if (ModalOf(ta) != ModalOf(tb)) return;
        const float x0 = std::max(a.r.x, b.r.x), x1 = std::min(a.r.x + a.r.width, b.r.x + b.r.width);
        const float y0 = std::max(a.r.y, b.r.y), y1 = std::min(a.r.y + a.r.height, b.r.y + b.r.height);
        if (x1 - x0 <= 2.f || y1 - y0 <= 2.f) return;
        ++overlaps;
        out_ << screen << ": " << PathOf(ta) << " overlaps " << PathOf(tb) << "\n";
    }

    // As the renderer sets it: wrapped to its width, then smaller down to its floor.
    void Fit(const std::string& screen, const engine::Text& t, const engine::Rect& r) {
        const float k = engine::PixelsPerUnitOf(t.gameObject()).y;
        const float size = std::max(1.f, static_cast<float>(t.fontSize) * k * engine::Text::textScale);
        const float floor = std::max(9.f, size * 0.55f);
        std::string plain;
        for (std::size_t i = 0; i < t.text.size(); ++i) {
            if (t.richText && t.text[i] == '<') {
                const std::size_t close = t.text.find('>', i);
                if (close != std::string::npos) {
                    i = close;
                    continue;
                }
            }
            plain += t.text[i];
        }
        for (float s = size; s >= floor * 0.999f; s *= 0.92f) {
            const ImVec2 box = font_->CalcTextSizeA(s, FLT_MAX, r.width, plain.c_str());
            const float lines = std::round(box.y / s);
            if (box.x <= r.width + 0.5f && lines * s * 1.17f * t.lineSpacing <= r.height + 0.5f) return;
        }
        ++overlaps;
        out_ << screen << ": text of " << PathOf(t.transform()) << " does not fit its box\n";
    }

    std::ostream& out_;
    ImFont* font_ = nullptr;
};

void Settle(int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Frame(kDt);
}

engine::SceneObject* Obj(engine::Scene& s, const std::string& path) {
    return s.FindIncludingInactive(path);
}

// The scene as it opens, then each of `panels` shown over it on its own.
std::vector<State> Panels(const std::string& first, std::initializer_list<const char*> panels) {
    std::vector<State> states = {{first, nullptr, nullptr}};
    for (const char* panel : panels) {
        const std::string p = panel;
        states.push_back({p.substr(p.find('/') + 1),
                          [p](engine::Scene& s) {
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

// Panels of the level shown one at a time over the level in play, the map and the care screen.
std::vector<State> LevelStates() {
    std::vector<State> states =
        Panels("hud", {"UI/InstructionPanel", "UI/SuccessPanel", "UI/FailurePanel", "UI/RevivePanel",
                       "UI/QuestEndPanel", "UI/YouDiedPanel", "UI/PausePanel", "UI/SpecialOffer",
                       "UI/HintPanel", "UI/DialogPanel", "UI/LevelMsg", "UI/LegendaryWarning",
                       "UI/Actions/Eat", "UI/Actions/Drink", "UI/SpecialLaunch", "UI/TutorialPanel"});
    states.push_back({"map",
                      [](engine::Scene&) {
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
                          if (auto* ui = Obj(s, "UI")) ui->SetActive(false);
                          c->SetActive(true);
                          return true;
                      },
                      [](engine::Scene& s) {
                          if (auto* c = Obj(s, "CareScreen")) c->SetActive(false);
                          if (auto* ui = Obj(s, "UI")) ui->SetActive(true);
                      }});
    return states;
}

}  // namespace

int CheckLayout(const Options& o, std::ostream& out, std::ostream& err) {
    if (!Setup(o, err)) return 2;
    Checker check(out);
    if (!check.Init()) {
        err << "wildkin: --check-layout needs the font " << kFont << "\n";
        return 1;
    }
    engine::SavedProgress::SetInt("Tutorial", 1);
    struct SceneStates {
        std::string scene;
        std::vector<State> states;
    };
    const std::vector<SceneStates> scenes = {
        {"MainMenu",
         Panels("menu", {"MainMenuRoot/NamePnl", "MainMenuRoot/CollectionsPnl", "MainMenuRoot/MsgPnl",
                         "MainMenuRoot/Exit", "MainMenuRoot/ChoosePlayerPnl", "MainMenuRoot/getBonusPnl",
                         "MainMenuRoot/Rate"})},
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
        Settle(30);
        if (sc.scene == "GamePlay" || sc.scene == "tests/RaceFixture")  // the instructions confirmed
            if (auto* ok = Obj(engine::Scene::Active(), "UI/InstructionPanel/OK"))
                if (auto* b = ok->GetComponent<engine::Button>()) b->Click();
        Settle(30);
        for (const State& st : sc.states) {
            if (st.enter && !st.enter(engine::Scene::Active())) continue;
            Settle(20);  // the panels' opening motions
            for (const char* lang : kLanguages) {
                engine::Localization::SetLanguage(lang);
                for (float scale : kTextScales) {
                    engine::Text::textScale = scale;
                    for (const Size& size : kSizes) {
                        engine::Screen::SetSize(size.w, size.h);
                        check.Look(sc.scene + " " + st.name + " " + std::to_string(size.w) + "x" +
                                   std::to_string(size.h) + " " + lang + " " +
                                   std::to_string(static_cast<int>(scale * 100.f)) + "%");
                    }
                }
            }
            if (st.leave) st.leave(engine::Scene::Active());
            Settle(2);
        }
    }
    engine::Localization::SetLanguage("en");
    engine::Text::textScale = 1.f;
    out << "layout: " << check.overlaps << " overlaps in " << check.screens << " screens\n";
    engine::SavedProgress::Close();
    return check.overlaps > 0 ? 1 : 0;
}

}  // namespace wildkin
