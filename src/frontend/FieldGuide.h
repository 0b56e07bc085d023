#pragma once
// The field guide's record of the species: which ones the player has seen and how many of
// each were hunted, kept in the saved progress as FieldGuide_<Species>_Seen (1 once seen) and
// FieldGuide_<Species>_Hunted (a count). <Species> is the prefab's species name.
#include <array>
#include <string>
#include <string_view>

#include "platform/core/Event.h"

namespace game {

struct FieldGuide {
    // In the guide's order: the player's own kind first, then the prey, then the predators.
    static constexpr std::array<std::string_view, 9> kSpecies{"Leopard", "Deer", "Hare",  "Boar",  "Zebra",
                                                              "Wolf",    "Bear", "Tiger", "Cougar"};
    static constexpr std::string_view kPlayerSpecies = "Leopard";

    [[nodiscard]] static bool IsSpecies(std::string_view species);
    [[nodiscard]] static std::string SeenKey(std::string_view species);
    [[nodiscard]] static std::string HuntedKey(std::string_view species);
    [[nodiscard]] static bool Seen(std::string_view species);
    [[nodiscard]] static int Hunted(std::string_view species);
    [[nodiscard]] static int SeenCount();
    [[nodiscard]] static int HuntedTotal();
    // Wild species hunted at least once.
    [[nodiscard]] static int SpeciesHunted();

    // Marks the species seen; true (and `seen` raised) only the first time. Names that are
    // not a species of the guide change nothing.
    static bool MarkSeen(std::string_view species);
    // Counts one more hunted (a kill also marks the species seen); returns the new count,
    // or 0 for a name outside the guide.
    static int CountHunt(std::string_view species);

    static inline engine::Event<std::string_view> seen;
    static inline engine::Event<std::string_view, int> hunted;
};

}  // namespace game
