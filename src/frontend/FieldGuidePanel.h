#pragma once
// The field guide and achievements panel, opened from the main menu and the pause menu: a
// page of the species (a picture, a silhouette until the species was seen, its facts, where
// it lives in the world and how it behaves in the game, seen and hunted counts) and a page
// of the achievements with their progress. Up and Down choose a species, Left and Right
// turn the page, Escape closes.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

// One species' entry: its button in the list and how it behaves in the game (written from
// the species' own table, so the guide tells what the animals really do).
struct GuideEntry {
    std::string species;
    engine::Ref<engine::Text> label;  // the entry's name in the list
    engine::Ref<engine::Image> back;  // its button, lit while the entry is chosen
    bool player = false;              // the player's own kind
    bool prey = false;
    float fleeDistance = 0.f;         // m: prey take flight nearer than this (half while stalked)
    float herdRadius = 0.f;           // m: a fleeing one alarms its kind this near; 0 for loners
    float runSpeed = 0.f;             // m/s
    float detectRange = 0.f;          // m: predators notice the player this near
    float chaseSpeed = 0.f;           // m/s
    bool stable = false;              // blows do not stop it mid-strike
    bool ambush = false;              // springs its first strike at once
    std::vector<std::string> places;  // terms of the parts of the world it lives in

    static void Reflect(engine::TypeInfo<GuideEntry>& t);
};

struct AchievementRow {
    engine::Ref<engine::SceneObject> row;
    engine::Ref<engine::Text> title, progress;
    engine::Ref<engine::Image> back;

    static void Reflect(engine::TypeInfo<AchievementRow>& t);
};

class FieldGuidePanel : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> window, guidePage, achievementsPage;
    std::vector<GuideEntry> entries;
    engine::Ref<engine::Image> picture;
    engine::Ref<engine::Text> name, facts, counts, summary;
    std::vector<AchievementRow> rows;  // filled in the order of the achievements
    engine::Ref<engine::Text> achievementsSummary;

    // True while a guide is open, and on the frame it closed: the screens behind leave the
    // back key to it.
    [[nodiscard]] static bool AnyOpen();

    void Open(int page);
    void Close();
    void ShowPage(int page);
    void Select(int entry);
    [[nodiscard]] bool isOpen() const noexcept { return open_; }
    [[nodiscard]] int page() const noexcept { return page_; }
    [[nodiscard]] int selected() const noexcept { return selected_; }
    // The facts of an entry as the page shows them, in the current language.
    [[nodiscard]] std::string FactsOf(const GuideEntry& e) const;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    static void Reflect(engine::TypeInfo<FieldGuidePanel>& t);

  private:
    void SetOpen(bool open);
    void Refresh();
    void RefreshGuide();
    void RefreshAchievements();
    bool open_ = false;
    int page_ = 0;
    int selected_ = 0;
    std::string language_;  // the texts were written in this language
};

}  // namespace game
