/*
 * Keeps a seen flag and a hunt count for each species straight in the saved progress, with no copy
 * in memory, so a query tells what the store holds at that moment. MarkSeen and CountHunt do the
 * writing, and each raises its event after the store is updated, so a listener that reads back
 * gets the new value. Both they and the queries turn away names outside kSpecies.
 */
#include "frontend/FieldGuide.h"

#include <algorithm>
#include <climits>

#include "platform/store/SavedProgress.h"

namespace game {

using engine::SavedProgress;

bool FieldGuide::IsSpecies(std::string_view species) {
    return std::find(kSpecies.begin(), kSpecies.end(), species) != kSpecies.end();
}

std::string FieldGuide::SeenKey(std::string_view species) {
    return "FieldGuide_" + std::string(species) + "_Seen";
}

std::string FieldGuide::HuntedKey(std::string_view species) {
    return "FieldGuide_" + std::string(species) + "_Hunted";
}

bool FieldGuide::Seen(std::string_view species) {
    return IsSpecies(species) && SavedProgress::GetInt(SeenKey(species)) > 0;
}

int FieldGuide::Hunted(std::string_view species) {
    // A damaged or hand-edited store may hold anything; a count is never below zero.
    return IsSpecies(species) ? std::max(0, SavedProgress::GetInt(HuntedKey(species))) : 0;
}

int FieldGuide::SeenCount() {
    return static_cast<int>(std::count_if(kSpecies.begin(), kSpecies.end(), [](auto s) { return Seen(s); }));
}

int FieldGuide::HuntedTotal() {
    long total = 0;
    for (auto s : kSpecies) total += Hunted(s);
    return static_cast<int>(std::min<long>(total, INT_MAX));
}

int FieldGuide::SpeciesHunted() {
    return static_cast<int>(std::count_if(kSpecies.begin(), kSpecies.end(),
                                          [](auto s) { return s != kPlayerSpecies && Hunted(s) > 0; }));
}

bool FieldGuide::MarkSeen(std::string_view species) {
    if (!IsSpecies(species) || Seen(species)) return false;
    SavedProgress::SetInt(SeenKey(species), 1);
    seen.Raise(species);
    return true;
}

int FieldGuide::CountHunt(std::string_view species) {
    if (!IsSpecies(species)) return 0;
    // A kill of a species not yet seen raises `seen` before `hunted`.
    MarkSeen(species);
    // The count stays at INT_MAX, since one more would overflow. A stored -5 reads as 0, so the
    // next hunt writes 1.
    const int count = Hunted(species) == INT_MAX ? INT_MAX : Hunted(species) + 1;
    SavedProgress::SetInt(HuntedKey(species), count);
    hunted.Raise(species, count);
    return count;
}

}  // namespace game
