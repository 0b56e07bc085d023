/*
 * Runs a panel of two pages, the species guide (0) and the achievements (1), and writes their
 * texts from the saved records in the current language. Open shows the window and goes through
 * ShowPage to Refresh, which fills both pages; Select refills the guide. While the panel is open,
 * Update closes it on the back key, selects the entry in focus and refreshes after a change of
 * language. Opening and closing both pass through SetOpen, which keeps a count shared by all
 * panels for AnyOpen to read.
 */
#include "frontend/FieldGuidePanel.h"

#include "platform/ui/UINavigation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "frontend/Achievements.h"
#include "frontend/FieldGuide.h"
#include "frontend/FrontEnd.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UINavigation.h"

namespace game {

using engine::Localization;

namespace {
// Shared by all panels. SetOpen changes it only when a panel's own open_ changes, so each open
// panel counts once.
int g_open = 0;
// Starts at -1 so that no close is reported before one has happened.
int g_closedFrame = -1;

constexpr glm::vec4 kShown{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kSilhouette{0.f, 0.f, 0.f, 0.85f};
constexpr glm::vec4 kRowDone{0.2f, 0.42f, 0.26f, 0.9f};
constexpr glm::vec4 kRowOpen{0.12f, 0.14f, 0.14f, 0.8f};
constexpr glm::vec4 kEntry{0.3f, 0.33f, 0.32f, 1.f};
constexpr glm::vec4 kEntryChosen{0.24f, 0.56f, 0.36f, 1.f};

// Values within 0.05 of a whole number lose their decimal: 7.98 gives "8", while 7.5 gives "7.5".
std::string Number(float v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 0.05f)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(v)));
    else
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    std::string out = buf;
    // The point becomes the language's own decimal mark. Whole numbers have none and pass
    // unchanged.
    if (const auto dot = out.find('.'); dot != std::string::npos)
        out.replace(dot, 1, Localization::Get("DecimalMark"));
    return out;
}

// A term with {0}, {1}, ... replaced by the values.
std::string Fill(const std::string& term, std::initializer_list<std::string> values) {
    // Each value replaces every copy of its mark: "{0} m" with "12" gives "12 m". The search goes
    // on behind the inserted text, so a value that contains its own mark cannot loop forever.
    // Marks without a value stay in the text.
    std::string out = Localization::Get(term);
    std::size_t i = 0;
    for (const std::string& v : values) {
        const std::string mark = "{" + std::to_string(i++) + "}";
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + v.size()))
            out.replace(at, mark.size(), v);
    }
    return out;
}

// One m/s is 3.6 km/h, so 12.5 becomes "45".
std::string KmH(float metresPerSecond) {
    return Number(metresPerSecond * 3.6f);
}
}  // namespace

void GuideEntry::Reflect(engine::TypeInfo<GuideEntry>& t) {
    t.field("species", &GuideEntry::species)
        .field("label", &GuideEntry::label)
        .field("back", &GuideEntry::back)
        .field("player", &GuideEntry::player)
        .field("prey", &GuideEntry::prey)
        .field("fleeDistance", &GuideEntry::fleeDistance)
        .field("herdRadius", &GuideEntry::herdRadius)
        .field("runSpeed", &GuideEntry::runSpeed)
        .field("detectRange", &GuideEntry::detectRange)
        .field("chaseSpeed", &GuideEntry::chaseSpeed)
        .field("stable", &GuideEntry::stable)
        .field("ambush", &GuideEntry::ambush)
        .field("places", &GuideEntry::places);
}

void AchievementRow::Reflect(engine::TypeInfo<AchievementRow>& t) {
    t.field("row", &AchievementRow::row)
        .field("title", &AchievementRow::title)
        .field("progress", &AchievementRow::progress)
        .field("back", &AchievementRow::back);
}

void FieldGuidePanel::Reflect(engine::TypeInfo<FieldGuidePanel>& t) {
    t.field("window", &FieldGuidePanel::window)
        .field("guidePage", &FieldGuidePanel::guidePage)
        .field("achievementsPage", &FieldGuidePanel::achievementsPage)
        .field("entries", &FieldGuidePanel::entries)
        .field("picture", &FieldGuidePanel::picture)
        .field("name", &FieldGuidePanel::name)
        .field("facts", &FieldGuidePanel::facts)
        .field("counts", &FieldGuidePanel::counts)
        .field("summary", &FieldGuidePanel::summary)
        .field("rows", &FieldGuidePanel::rows)
        .field("achievementsSummary", &FieldGuidePanel::achievementsSummary)
        .op("Open", &FieldGuidePanel::Open)
        .op("Close", &FieldGuidePanel::Close)
        .op("ShowPage", &FieldGuidePanel::ShowPage)
        .op("Select", &FieldGuidePanel::Select);
}

// The closing frame counts too, so the order of updates does not matter. If the panel runs first,
// g_open may already be 0 but g_closedFrame matches; if the main menu runs first, g_open is still
// above 0. Without this, one press of back could close the guide and open the exit window.
bool FieldGuidePanel::AnyOpen() {
    return g_open > 0 || g_closedFrame == engine::Time::frameCount;
}

void FieldGuidePanel::Awake() {
    // Hidden directly, because SetOpen(false) returns early while open_ is still false.
    engine::SetActive(window, false);
}

void FieldGuidePanel::SetOpen(bool open) {
    // Keeps g_open balanced: Close followed by OnDisable and OnDestroy takes off one, not three.
    if (open == open_) return;
    open_ = open;
    g_open += open ? 1 : -1;
    if (!open) g_closedFrame = engine::Time::frameCount;
    engine::SetActive(window, open);
}

// On a panel that is already open this just turns the page.
void FieldGuidePanel::Open(int page) {
    SetOpen(true);
    ShowPage(page);
}

void FieldGuidePanel::Close() {
    SetOpen(false);
}

void FieldGuidePanel::OnDisable() {
    // A panel disabled while open must give back its share of g_open, or AnyOpen would stay true
    // and the main menu would go on ignoring the back key.
    SetOpen(false);
}

void FieldGuidePanel::OnDestroy() {
    SetOpen(false);
}

void FieldGuidePanel::ShowPage(int page) {
    // Pages out of range go to the nearest one: 5 shows the achievements, -1 the guide.
    page_ = std::clamp(page, 0, 1);
    engine::SetActive(guidePage, page_ == 0);
    engine::SetActive(achievementsPage, page_ == 1);
    Refresh();
}

void FieldGuidePanel::Select(int entry) {
    if (entries.empty()) return;
    // With nine entries, 12 selects index 8 and -1 selects index 0. This is set before ShowPage,
    // whose refresh already reads it.
    selected_ = std::clamp(entry, 0, static_cast<int>(entries.size()) - 1);
    if (page_ != 0) ShowPage(0);
    // Needed when the guide page was already showing, as ShowPage is then skipped.
    RefreshGuide();
}

void FieldGuidePanel::Update() {
    if (!open_) return;
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKeyUp(KeyCode::Escape) || engine::UINavigation::BackPressed()) {
        Close();
        return;
    }
    // The arrows and the pad move the focus over the list (the one navigation of every panel):
    // the entry in focus is the one shown.
    if (page_ == 0)
        if (const engine::SceneObject* f = engine::UINavigation::Focused())
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const engine::Image* b = entries[i].back.get();
                // Leaving out the entry already selected saves refilling the page on each frame
                // the focus rests there. An entry without a `back` image cannot be chosen by
                // focus.
                if (b && b->gameObject() == f && static_cast<int>(i) != selected_)
                    Select(static_cast<int>(i));
            }
    // What was seen or unlocked behind the open panel, or a change of language, shows at once.
    if (language_ != Localization::CurrentLanguage()) Refresh();
}

void FieldGuidePanel::Refresh() {
    // Update compares against this; left unset, it would refresh on every frame.
    language_ = Localization::CurrentLanguage();
    // What a store earned while no level watched (counts from an older game) is unlocked here.
    Achievements::CheckProgress();
    // Both pages are filled after CheckProgress, so an achievement unlocked there already shows as
    // done.
    RefreshGuide();
    RefreshAchievements();
}

// Builds the text from terms named after the species, such as "Guide_Deer_Size" for "Deer". The
// behaviour line has three cases: `player` is tested first, then `prey`, and an entry with neither
// flag is described as a predator.
std::string FieldGuidePanel::FactsOf(const GuideEntry& e) const {
    const std::string g = "Guide_" + e.species + "_";
    std::string places;
    for (const std::string& p : e.places) places += (places.empty() ? "" : ", ") + Localization::Get(p);
    std::string game;
    if (e.player) {
        game = Localization::Get("Guide_PlayerBehaviour");
    } else if (e.prey) {
        // A fleeDistance of 30 and a runSpeed of 12.5 fill in "30", "15" and "45": the distance,
        // its half while stalked, and the speed in km/h.
        game = Fill("Guide_Flees", {Number(e.fleeDistance), Number(e.fleeDistance * 0.5f), KmH(e.runSpeed)});
        if (e.herdRadius > 0.f) game += " " + Fill("Guide_Herd", {Number(e.herdRadius)});
        game += " " + Localization::Get("Guide_NoFight");
    } else {
        game = Fill("Guide_FightsBack", {Number(e.detectRange), KmH(e.chaseSpeed)});
        if (e.stable) game += " " + Localization::Get("Guide_Stable");
        if (e.ambush) game += " " + Localization::Get("Guide_Ambush");
    }
    std::string out;
    // Appends to `out`, so the order of the calls below is the order on the page. Every line ends
    // in a line break, the last one too.
    auto line = [&](const char* label, const std::string& text) {
        out += Localization::Get(label) + ": " + text + "\n";
    };
    line("Guide_Size", Localization::Get(g + "Size"));
    line("Guide_Weight", Localization::Get(g + "Weight"));
    line("Guide_Speed", Localization::Get(g + "Speed"));
    line("Guide_Diet", Localization::Get(g + "Diet"));
    line("Guide_Habits", Localization::Get(g + "Habits"));
    if (!places.empty()) line("Guide_Where", places);
    line("Guide_InGame", game);
    return out;
}

void FieldGuidePanel::RefreshGuide() {
    // The inner max keeps the upper bound at 0 when there are no entries; std::clamp is undefined
    // when the upper bound lies below the lower.
    selected_ = std::clamp(selected_, 0, std::max(0, static_cast<int>(entries.size()) - 1));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const GuideEntry& e = entries[i];
        // The player's own kind is known from the first start, before any level has been played.
        const bool known = e.player || FieldGuide::Seen(e.species);
        frontend::SetText(
            e.label, known ? Localization::Get("Species_" + e.species) : Localization::Get("Guide_Unknown"));
        if (auto* b = e.back.get()) b->color = static_cast<int>(i) == selected_ ? kEntryChosen : kEntry;
    }
    frontend::SetText(summary, Fill("Guide_Summary",
                                    {std::to_string(FieldGuide::SeenCount()), std::to_string(entries.size()),
                                     std::to_string(FieldGuide::HuntedTotal())}));
    // The summary above is written even for an empty list; what follows needs a selected entry.
    if (entries.empty()) return;
    const GuideEntry& e = entries[static_cast<std::size_t>(selected_)];
    const bool seen = e.player || FieldGuide::Seen(e.species);
    if (auto* img = picture.get()) {
        // The sprite is set for unseen species too; the dark colour alone makes it a silhouette.
        img->sprite = engine::Sprite{"guide_" + e.species};
        img->color = seen ? kShown : kSilhouette;
    }
    frontend::SetText(name,
                      seen ? Localization::Get("Species_" + e.species) : Localization::Get("Guide_Unknown"));
    frontend::SetText(facts, seen ? FactsOf(e) : Localization::Get("Guide_NotSeen"));
    frontend::SetText(counts, e.player
                                  ? Localization::Get("Guide_You")
                                  : Fill("Guide_Counts", {Localization::Get(seen ? "Yes" : "No"),
                                                          std::to_string(FieldGuide::Hunted(e.species))}));
}

void FieldGuidePanel::RefreshAchievements() {
    const auto& all = Achievements::All();
    // Rows and achievements are paired by index. With five rows and seven achievements the first
    // five are shown, while the summary still counts all seven.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AchievementRow& r = rows[i];
        engine::SetActive(r.row, i < all.size());
        // Goes on instead of stopping, so that every surplus row is hidden.
        if (i >= all.size()) continue;
        const Achievement& a = all[i];
        // One name yields both terms, the title and the "_Desc" text.
        const std::string term = "Ach_" + std::string(a.name);
        const bool done = Achievements::Unlocked(a.name);
        frontend::SetText(r.title, Localization::Get(term) + " - " + Localization::Get(term + "_Desc"));
        frontend::SetText(
            r.progress, done ? Localization::Get("Ach_Unlocked")
                             : std::to_string(Achievements::Progress(a)) + " / " + std::to_string(a.target));
        if (auto* b = r.back.get()) b->color = done ? kRowDone : kRowOpen;
    }
    frontend::SetText(achievementsSummary, Fill("Ach_Summary", {std::to_string(Achievements::UnlockedCount()),
                                                                std::to_string(all.size())}));
}

ENGINE_COMPONENT(FieldGuidePanel);

}  // namespace game
