/*
 * Draws the settings and controls pages anew on each OnGUI call and writes clicks straight into
 * the current PlayerSettings, which Changed then clamps, applies and saves. Opening and closing
 * both go through SetOpen, which keeps a count shared by all panels and resets the passing state.
 * A rebinding spans two steps: Listen, called from the controls page, starts the wait, and Update
 * takes the next fitting press. While the panel is closed, OnGUI may instead ask for a difficulty
 * that has not been chosen yet.
 */
#include "frontend/SettingsPanel.h"

#include "frontend/FieldGuidePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include "platform/core/Reflect.h"

#include "frontend/FieldGuidePanel.h"
#include "frontend/FrontEnd.h"
#include "platform/core/Time.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/services/PlayerSettings.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UINavigation.h"

namespace game {

using engine::GUI;
using engine::Localization;
using engine::PlayerSettings;
using engine::Rect;

namespace {
// Counts the open panels across all instances; SetOpen alone changes it.
int g_open = 0;
int g_closedFrame = -1;

// Rounding hides the drift of repeated 0.1 steps: 0.6999999 shows as 70%, where a plain cast would
// give 69%.
std::string Percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100.f))) + "%";
}

std::string OneDecimal(float v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// Keeps only the inputs whose "pad " prefix agrees with the flag, so one list of bindings fills
// both columns. With no match it gives "-", which ControlsPage tests for.
std::string Join(const std::vector<std::string>& inputs, bool pad) {
    std::string out;
    for (const std::string& i : inputs) {
        if ((i.rfind("pad ", 0) == 0) != pad) continue;
        if (!out.empty()) out += ", ";
        out += engine::Localization::InputName(i);
    }
    return out.empty() ? "-" : out;
}

// A box with its text in the middle (a box alone puts its title at the top).
bool Button(const Rect& r, const std::string& text, const engine::GUIStyle& style) {
    // The empty button takes the click and draws the box; the label must come after it to lie on
    // top. The click is returned last, so the text is drawn in that call too.
    const bool clicked = GUI::Button(r, "", style);
    engine::GUIStyle centred = style;
    centred.alignment = engine::TextAnchor::MiddleCenter;
    GUI::Label(r, text, centred);
    return clicked;
}

engine::GUIStyle Style(float k, engine::TextAnchor anchor = engine::TextAnchor::MiddleLeft, int size = 20) {
    engine::GUIStyle s;
    // Sizes are given for a screen 720 high and scaled by k: 20 becomes 30 at 1080. The floor of 8
    // keeps text legible on very small windows.
    s.fontSize = std::max(8, static_cast<int>(std::lround(static_cast<float>(size) * k)));
    s.alignment = anchor;
    return s;
}
}  // namespace

void SettingsPanel::Reflect(engine::TypeInfo<SettingsPanel>& t) {
    t.field("hideWhileOpen", &SettingsPanel::hideWhileOpen)
        .field("askDifficulty", &SettingsPanel::askDifficulty)
        .field("askOver", &SettingsPanel::askOver)
        .op("Open", &SettingsPanel::Open)
        .op("Close", &SettingsPanel::Close)
        .op("ShowPage", &SettingsPanel::ShowPage);
}

bool SettingsPanel::AnyOpen() {
    // The closing frame still counts as open, so the back press that closed the panel does not
    // also act on a screen that updates later in the same frame.
    return g_open > 0 || g_closedFrame == engine::Time::frameCount;
}

void SettingsPanel::SetOpen(bool open) {
    // Repeated calls must change nothing: Close, OnDisable and OnDestroy can all follow one
    // another, and each extra pass would take g_open one lower.
    if (open == open_) return;
    open_ = open;
    g_open += open ? 1 : -1;
    if (!open) g_closedFrame = engine::Time::frameCount;
    engine::SetActive(hideWhileOpen, !open);
    // Everything that belongs to one visit is dropped on opening as well as on closing, so the
    // panel starts on the first page with no wait pending.
    escapeCancelled_ = false;
    listeningFor_.clear();
    message_.clear();
    page_ = 0;
    languages_.clear();
}

void SettingsPanel::Open() {
    SetOpen(true);
}

void SettingsPanel::Close() {
    SetOpen(false);
}

// A panel switched off while open must still give back its count, or AnyOpen would stay true and
// the screens behind would go on ignoring the back key.
void SettingsPanel::OnDisable() {
    SetOpen(false);
}

void SettingsPanel::OnDestroy() {
    SetOpen(false);
}

// Only marks what is being waited for; Update does the binding on a later press. Calling it again
// during a wait moves the wait to the new action.
void SettingsPanel::Listen(const std::string& action, bool pad) {
    listeningFor_ = action;
    pad_ = pad;
    // The message is a term, not finished text; OnGUI looks it up when drawing.
    message_ = pad ? "PressAPadButton" : "PressAKey";
    (void)engine::Input::Device().TakeLastPressed();  // the click that asked
}

void SettingsPanel::Changed(bool bindings) {
    PlayerSettings& s = PlayerSettings::Current();
    // Clamping comes before applying and saving, so a step past the end of a range is cut back
    // before it is used or written.
    s.Clamp();
    // A new binding is saved without this step.
    if (!bindings) PlayerSettings::Apply();
    PlayerSettings::Save();
}

void SettingsPanel::Update() {
    if (!open_) return;
    // Without a wait, the back key closes the panel; during one, presses belong to the binding
    // code below.
    if (listeningFor_.empty()) {
        if (!engine::UINavigation::BackPressed()) return;
        // The release of the Escape that cancelled a wait closes nothing.
        if (std::exchange(escapeCancelled_, false)) return;
        Close();
        return;
    }
    // Taking the press also removes it, so each one is judged once.
    const std::string pressed = engine::Input::Device().TakeLastPressed();
    // Escape is the way back out of waiting, so it cannot be given away here.
    if (pressed == "escape") {
        listeningFor_.clear();
        message_.clear();
        // Remembered because the same key press is reported again as a back press on its release,
        // when no wait is left to absorb it.
        escapeCancelled_ = true;
        return;
    }
    // These presses leave the wait running: none yet, the left click that works the menu, or one
    // from the wrong device. The Escape test stands before this one, so the key cancels a
    // controller wait too.
    if (pressed.empty() || pressed == "mouse0" || (pressed.rfind("pad ", 0) == 0) != pad_) return;
    std::string conflict;
    if (PlayerSettings::Rebind(listeningFor_, pressed, &conflict)) {
        message_.clear();
        Changed(true);
    } else {
        message_ = "BindingInUse";
    }
    // A refusal ends the wait as well; the player has to press Change again to try another input.
    listeningFor_.clear();
}

void SettingsPanel::ShowPage(int page) {
    // Any number other than 1 shows the settings page.
    page_ = page == 1 ? 1 : 0;
    listeningFor_.clear();
    message_.clear();
}

namespace {
// The stored values and their display terms share one index, so both arrays must keep the same
// order.
constexpr const char* kDifficulties[] = {"easy", "normal", "hard"};
constexpr const char* kDifficultyTerms[] = {"DifficultyEasy", "DifficultyNormal", "DifficultyHard"};
}  // namespace

void SettingsPanel::DifficultyPrompt() {
    // With a list given, the question waits until at least one entry can take the focus.
    if (!askOver.empty() && std::none_of(askOver.begin(), askOver.end(), [](const auto& o) {
            return engine::UINavigation::CanFocus(o.get());
        }))
        return;  // another question first
    // The layout is written in units of a 720 high screen; k turns them into pixels.
    const float k = static_cast<float>(engine::Screen::height) / 720.f;
    const float sw = static_cast<float>(engine::Screen::width),
                sh = static_cast<float>(engine::Screen::height);
    // A question of its own over the dimmed screen, in the middle.
    const float w = 700.f * k, h = 230.f * k, bw = 180.f * k, bh = 50.f * k;
    const float x = (sw - w) * 0.5f, y = (sh - h) * 0.5f;
    GUI::Box(Rect{0.f, 0.f, sw, sh}, "");
    GUI::Box(Rect{x, y, w, h}, "");
    GUI::Box(Rect{x, y, w, h}, "");  // twice: a panel the screen does not show through
    engine::GUIStyle question = Style(k, engine::TextAnchor::MiddleCenter, 22);
    question.wordWrap = true;
    GUI::Label(Rect{x + 20.f * k, y + 14.f * k, w - 40.f * k, 120.f * k},
               Localization::Get("DifficultyChoose"), question);
    // Normal first: the keys start on the button drawn first, and Return keeps the game as made.
    for (int i : {1, 0, 2})
        if (Button(
                Rect{x + 35.f * k + static_cast<float>(i) * (bw + 35.f * k), y + h - bh - 20.f * k, bw, bh},
                Localization::Get(kDifficultyTerms[i]), Style(k, engine::TextAnchor::MiddleCenter))) {
            // The index is also the column, so drawing normal first still leaves easy at offset
            // 35, normal at 250 and hard at 465. Storing a choice makes the difficulty non-empty,
            // which keeps OnGUI from asking again.
            PlayerSettings::Current().difficulty = kDifficulties[i];
            Changed();
        }
}

void SettingsPanel::OnGUI() {
    // Asked once the new animal has its name (the name panel comes first).
    if (!open_ && askDifficulty && PlayerSettings::Current().difficulty.empty() &&
        engine::SavedProgress::GetInt("Started") != 0 && !FieldGuidePanel::AnyOpen())
        DifficultyPrompt();
    // The difficulty question above needs a closed panel, everything below an open one, so the two
    // are never drawn together.
    if (!open_) return;
    const float k = static_cast<float>(engine::Screen::height) / 720.f;
    const float w = 900.f * k, h = 660.f * k;
    const float x = (static_cast<float>(engine::Screen::width) - w) * 0.5f;
    const float y = (static_cast<float>(engine::Screen::height) - h) * 0.5f;
    GUI::Box(Rect{x, y, w, h}, "");
    GUI::Box(Rect{x, y, w, h}, "");  // twice: the scene behind does not show through the rows
    GUI::Label(Rect{x, y + 12.f * k, w, 40.f * k}, Localization::Get(page_ == 0 ? "Settings" : "Controls"),
               Style(k, engine::TextAnchor::MiddleCenter, 30));
    // Each page gets its top left corner, the panel width and the scale, and places its own rows.
    if (page_ == 0)
        GeneralPage(x, y + 64.f * k, w, k);
    else
        ControlsPage(x, y + 56.f * k, w, k);
    if (!message_.empty())
        GUI::Label(Rect{x, y + h - 96.f * k, w, 30.f * k}, Localization::Get(message_),
                   Style(k, engine::TextAnchor::MiddleCenter));
    const float by = y + h - 60.f * k, bw = 200.f * k, bh = 46.f * k;
    if (page_ == 0) {
        if (Button(Rect{x + 40.f * k, by, bw, bh}, Localization::Get("Controls"),
                   Style(k, engine::TextAnchor::MiddleCenter)))
            page_ = 1;
        if (Button(Rect{x + (w - bw) * 0.5f, by, bw, bh}, Localization::Get("ResetDefaults"),
                   Style(k, engine::TextAnchor::MiddleCenter))) {
            PlayerSettings::ResetToDefaults();
            PlayerSettings::Save();
        }
    } else if (Button(Rect{x + 40.f * k, by, bw, bh}, Localization::Get("Settings"),
                      Style(k, engine::TextAnchor::MiddleCenter))) {
        page_ = 0;
        // Leaving the page gives up a pending wait; otherwise Update would bind the next press
        // while the controls are out of view.
        listeningFor_.clear();
        message_.clear();
    }
    if (Button(Rect{x + w - bw - 40.f * k, by, bw, bh}, Localization::Get("Back"),
               Style(k, engine::TextAnchor::MiddleCenter)))
        Close();
}

// Eleven rows of 48 starting at 64 put the end of the last one at 588, just above the bottom
// buttons at 600. One more row would run into them.
void SettingsPanel::GeneralPage(float x, float y, float w, float k) {
    PlayerSettings& s = PlayerSettings::Current();
    const float rowH = 48.f * k, labelW = w * 0.45f, bw = 56.f * k, bh = 44.f * k;
    // The lambdas share this counter. label does not advance it, while stepper and toggle do, so a
    // row built by hand must end with its own increment.
    int row = 0;
    auto label = [&](const char* term) {
        GUI::Label(Rect{x + 40.f * k, y + rowH * static_cast<float>(row), labelW, bh},
                   Localization::Get(term), Style(k));
    };
    // The value is a reference into the current settings and is changed in place; its range is
    // left to the clamp in Changed. The shown text was made before the click, so the new number
    // appears on the next draw.
    auto stepper = [&](const char* term, float& value, float step, const std::string& shown) {
        label(term);
        const float ry = y + rowH * static_cast<float>(row);
        const float cx = x + labelW + 40.f * k;
        if (Button(Rect{cx, ry, bw, bh}, "-", Style(k, engine::TextAnchor::MiddleCenter, 26))) {
            value -= step;
            Changed();
        }
        GUI::Label(Rect{cx + bw, ry, 160.f * k, bh}, shown, Style(k, engine::TextAnchor::MiddleCenter));
        if (Button(Rect{cx + bw + 160.f * k, ry, bw, bh}, "+",
                   Style(k, engine::TextAnchor::MiddleCenter, 26))) {
            value += step;
            Changed();
        }
        ++row;
    };
    auto toggle = [&](const char* term, bool& value) {
        label(term);
        const float ry = y + rowH * static_cast<float>(row);
        if (Button(Rect{x + labelW + 40.f * k, ry, bw * 2.f + 160.f * k, bh},
                   Localization::Get(value ? "On" : "Off"), Style(k, engine::TextAnchor::MiddleCenter))) {
            value = !value;
            Changed();
        }
        ++row;
    };
    stepper("MasterVolume", s.masterVolume, 0.1f, Percent(s.masterVolume));
    stepper("MusicVolume", s.musicVolume, 0.1f, Percent(s.musicVolume));
    stepper("EffectsVolume", s.effectsVolume, 0.1f, Percent(s.effectsVolume));
    toggle("FullScreen", s.fullScreen);
    toggle("AntiAliasing", s.antiAliasing);
    // Quality: each click takes the next preset, Auto first.
    label("Quality");
    {
        static constexpr const char* kLevels[] = {"auto", "low", "medium", "high"};
        static constexpr const char* kTerms[] = {"QualityAuto", "QualityLow", "QualityMedium", "QualityHigh"};
        // The bound is tested before the entry is read, and an unknown stored name ends at 4,
        // which then counts as auto. From high, (3 + 1) % 4 leads back to auto.
        std::size_t at = 0;
        while (at < 4 && s.quality != kLevels[at]) ++at;
        if (at == 4) at = 0;
        if (Button(Rect{x + labelW + 40.f * k, y + rowH * static_cast<float>(row), bw * 2.f + 160.f * k, bh},
                   Localization::Get(kTerms[at]), Style(k, engine::TextAnchor::MiddleCenter))) {
            s.quality = kLevels[(at + 1) % 4];
            Changed();
        }
        ++row;
    }
    // Difficulty: each click takes the next, an unchosen one counting as normal.
    label("Difficulty");
    {
        // An unset difficulty stays at 1, so it shows as normal and the first click stores hard;
        // from hard, (2 + 1) % 3 gives easy.
        std::size_t at = 1;
        for (std::size_t i = 0; i < 3; ++i)
            if (s.difficulty == kDifficulties[i]) at = i;
        if (Button(Rect{x + labelW + 40.f * k, y + rowH * static_cast<float>(row), bw * 2.f + 160.f * k, bh},
                   Localization::Get(kDifficultyTerms[at]), Style(k, engine::TextAnchor::MiddleCenter))) {
            s.difficulty = kDifficulties[(at + 1) % 3];
            Changed();
        }
        ++row;
    }
    stepper("MouseSensitivity", s.lookSensitivity, 0.1f, OneDecimal(s.lookSensitivity));
    toggle("InvertLook", s.invertLook);
    // A step of 0.125 is not a whole percentage, so 1.125 is shown rounded as 113%.
    stepper("TextSize", s.textScale, 0.125f, Percent(s.textScale));
    // The language: each click takes the next one there is a file for.
    label("Language");
    if (languages_.empty()) languages_ = Localization::Languages();  // read once per opening
    const auto& languages = languages_;
    const std::string current = Localization::CurrentLanguage();
    std::size_t at = 0;
    while (at < languages.size() && languages[at].code != current) ++at;
    // A current language missing from the list is shown by its code, and a click then takes the
    // first entry. Otherwise the click moves on one and wraps: with three languages, the last
    // leads to the first.
    const std::string shown = at < languages.size() ? languages[at].name : current;
    if (Button(Rect{x + labelW + 40.f * k, y + rowH * static_cast<float>(row), bw * 2.f + 160.f * k, bh},
               shown, Style(k, engine::TextAnchor::MiddleCenter)) &&
        !languages.empty())
        Localization::SetLanguage(languages[at < languages.size() ? (at + 1) % languages.size() : 0].code);
}

void SettingsPanel::ControlsPage(float x, float y, float w, float k) {
    const auto actions = PlayerSettings::PlayerActions();
    // The rows share the room above the message and the buttons: a longer list, smaller rows.
    k *= std::min(1.f, 500.f / (23.f * static_cast<float>(actions.size() + 1)));
    // One extra row is counted for the headings. With 24 actions the factor is 500 / (23 * 25),
    // about 0.87, so rows are 20 high and end at 556, above the message at 564. Up to 20 actions
    // keep the full size.
    const float rowH = 23.f * k, bh = 21.f * k;
    // The widths come from w, not from the reduced k, so a long list makes rows lower but not
    // narrower. The name and two pairs of columns take 0.96 of the width, leaving room for the
    // left margin.
    const float nameW = w * 0.3f, keyW = w * 0.22f, btnW = w * 0.11f;
    GUI::Label(Rect{x + 24.f * k + nameW, y, keyW, bh}, Localization::Get("Keyboard"),
               Style(k, engine::TextAnchor::MiddleLeft, 16));
    GUI::Label(Rect{x + 24.f * k + nameW + keyW + btnW, y, keyW, bh}, Localization::Get("Controller"),
               Style(k, engine::TextAnchor::MiddleLeft, 16));
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto& a = actions[i];
        const float ry = y + rowH * static_cast<float>(i + 1);
        float cx = x + 24.f * k;
        GUI::Label(Rect{cx, ry, nameW, bh}, Localization::Get("Action_" + a.name),
                   Style(k, engine::TextAnchor::MiddleLeft, 16));
        cx += nameW;
        // An action has a cell for each device, so pad_ decides which of the two shows the dots.
        const bool waitKey = listeningFor_ == a.name && !pad_, waitPad = listeningFor_ == a.name && pad_;
        GUI::Label(Rect{cx, ry, keyW, bh}, waitKey ? "..." : Join(a.inputs, false),
                   Style(k, engine::TextAnchor::MiddleLeft, 16));
        cx += keyW;
        if (Button(Rect{cx, ry, btnW - 6.f * k, bh}, Localization::Get("Change"),
                   Style(k, engine::TextAnchor::MiddleCenter, 14)))
            Listen(a.name, false);
        cx += btnW;
        std::string padNames = Join(a.inputs, true);
        // A stick name stands in only when no controller input is bound, so an actual binding
        // takes precedence.
        if (const std::string stick = PlayerSettings::PadStick(a.name); padNames == "-" && !stick.empty())
            padNames = stick;
        GUI::Label(Rect{cx, ry, keyW, bh}, waitPad ? "..." : padNames,
                   Style(k, engine::TextAnchor::MiddleLeft, 16));
        cx += keyW;
        if (Button(Rect{cx, ry, btnW - 6.f * k, bh}, Localization::Get("Change"),
                   Style(k, engine::TextAnchor::MiddleCenter, 14)))
            Listen(a.name, true);
    }
}

ENGINE_COMPONENT(SettingsPanel);

}  // namespace game
