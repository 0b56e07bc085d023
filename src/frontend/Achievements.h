#pragma once
// The player's achievements: what they are, how far along the player is, and which are
// unlocked (kept in the saved progress as Achievement_<Name>, 1 once unlocked; an unlocked
// one stays unlocked). Each has the terms Ach_<Name> (its title) and Ach_<Name>_Desc.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"

namespace game {

struct Achievement {
    std::string_view name;
    int target = 1;  // the progress it needs
    // Its progress read from the saved record, or nullptr for one a moment unlocks (it is
    // 0 until then).
    int (*progress)(const Achievement&) = nullptr;
    std::string_view species{};  // the species it is about, if any
};

struct Achievements {
    // The number of daily missions each with an achievement of its own (DailyMission1...).
    static constexpr int kDailyMissions = 6;

    [[nodiscard]] static const std::vector<Achievement>& All();
    [[nodiscard]] static const Achievement* Find(std::string_view name);
    [[nodiscard]] static std::string Key(std::string_view name);
    [[nodiscard]] static bool Unlocked(std::string_view name);
    [[nodiscard]] static int UnlockedCount();
    // Progress towards the target, 0..target; the target once unlocked.
    [[nodiscard]] static int Progress(const Achievement& a);

    // Unlocks it; true (and `unlocked` raised) only the first time. Unknown names change nothing.
    static bool Unlock(std::string_view name);
    // Unlocks every achievement whose saved progress has reached its target.
    static void CheckProgress();

    static inline engine::Event<std::string_view> unlocked;
};

}  // namespace game
