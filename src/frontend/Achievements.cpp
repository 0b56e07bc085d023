/*
 * Holds the fixed table of achievements and decides when each one unlocks. Those with a progress
 * function are measured against their target by CheckProgress; those without one wait for a direct
 * call of Unlock. Both ways end in Unlock, which alone writes the record and raises the event.
 */
#include "frontend/Achievements.h"

#include <algorithm>
#include <array>
#include <utility>

#include "frontend/FieldGuide.h"
#include "platform/store/SavedProgress.h"

namespace game {

using engine::SavedProgress;

namespace {
int HuntedTotal(const Achievement&) {
    return FieldGuide::HuntedTotal();
}
int HuntedOne(const Achievement& a) {
    return FieldGuide::Hunted(a.species);
}
int SpeciesHunted(const Achievement&) {
    return FieldGuide::SpeciesHunted();
}
int SeenCount(const Achievement&) {
    return FieldGuide::SeenCount();
}
// Counts by name, so the names built here must match the DailyMission entries that MakeAll lists.
int DailyMissionsDone(const Achievement&) {
    int n = 0;
    for (int i = 1; i <= Achievements::kDailyMissions; ++i)
        n += Achievements::Unlocked("DailyMission" + std::to_string(i)) ? 1 : 0;
    return n;
}
int PlayerLevel(const Achievement&) {
    return SavedProgress::GetInt("Level");
}
int Coins(const Achievement&) {
    return SavedProgress::GetCoins();
}

// One for each wild species.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kHunts{{{"HuntDeer", "Deer"},
                                                                               {"HuntHare", "Hare"},
                                                                               {"HuntBoar", "Boar"},
                                                                               {"HuntZebra", "Zebra"},
                                                                               {"HuntWolf", "Wolf"},
                                                                               {"HuntBear", "Bear"},
                                                                               {"HuntTiger", "Tiger"},
                                                                               {"HuntCougar", "Cougar"}}};

// The names and species are views of string literals, so the entries own no text and nothing they
// point to can expire.
std::vector<Achievement> MakeAll() {
    std::vector<Achievement> all{{"FirstHunt", 1, HuntedTotal}};
    for (const auto& [name, species] : kHunts) all.push_back({name, 1, HuntedOne, species});
    // One species fewer than the guide holds is enough here, while FieldGuideComplete needs them
    // all.
    all.push_back({"EverySpeciesHunted", static_cast<int>(FieldGuide::kSpecies.size()) - 1, SpeciesHunted});
    all.push_back({"Hunter25", 25, HuntedTotal});
    all.push_back({"Naturalist", 6, SeenCount});
    all.push_back({"FieldGuideComplete", static_cast<int>(FieldGuide::kSpecies.size()), SeenCount});
    // An entry with only a name has a target of 1 and no progress function, so CheckProgress
    // passes it over.
    all.push_back({"FirstQuest"});
    all.push_back({"ChainFinished"});
    for (std::string_view n : {"DailyMission1", "DailyMission2", "DailyMission3", "DailyMission4",
                               "DailyMission5", "DailyMission6"})
        all.push_back({n});
    all.push_back({"EveryDailyMission", Achievements::kDailyMissions, DailyMissionsDone});
    all.push_back({"RaceWon"});
    all.push_back({"CubGrown"});
    all.push_back({"NightSurvived"});
    all.push_back({"StalkClose"});
    all.push_back({"FirstSwim"});
    all.push_back({"FirstMeal"});
    all.push_back({"FirstDrink"});
    all.push_back({"Level5", 5, PlayerLevel});
    all.push_back({"Coins5000", 5000, Coins});
    return all;
}
}  // namespace

const std::vector<Achievement>& Achievements::All() {
    // Built on the first call and never changed, which keeps the pointers returned by Find valid.
    static const std::vector<Achievement> all = MakeAll();
    return all;
}

const Achievement* Achievements::Find(std::string_view name) {
    for (const Achievement& a : All())
        if (a.name == name) return &a;
    return nullptr;
}

std::string Achievements::Key(std::string_view name) {
    return "Achievement_" + std::string(name);
}

bool Achievements::Unlocked(std::string_view name) {
    return SavedProgress::GetInt(Key(name)) > 0;
}

int Achievements::UnlockedCount() {
    return static_cast<int>(
        std::count_if(All().begin(), All().end(), [](const Achievement& a) { return Unlocked(a.name); }));
}

int Achievements::Progress(const Achievement& a) {
    // The record comes first, because a measure may fall again: with 1200 coins left, an unlocked
    // Coins5000 still gives 5000. While locked, the measure is held within 0..target.
    if (Unlocked(a.name)) return a.target;
    return a.progress ? std::clamp(a.progress(a), 0, a.target) : 0;
}

bool Achievements::Unlock(std::string_view name) {
    if (!Find(name) || Unlocked(name)) return false;
    // Saved before the event is raised, so a handler that asks Unlocked gets true, and one that
    // calls Unlock again gets false instead of looping.
    SavedProgress::SetInt(Key(name), 1);
    unlocked.Raise(name);
    return true;
}

// Reaching or passing the target both count, so a level that jumps from 4 to 6 between two checks
// still unlocks Level5.
void Achievements::CheckProgress() {
    for (const Achievement& a : All())
        if (a.progress && !Unlocked(a.name) && a.progress(a) >= a.target) Unlock(a.name);
}

}  // namespace game
