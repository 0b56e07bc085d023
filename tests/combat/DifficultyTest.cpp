// The difficulty: normal leaves the figures as they are; easy and hard weigh on the player alone.
#include <gtest/gtest.h>

#include "combat/StatusC.h"
#include "creatures/AnimalWorld.h"
#include "creatures/PatrollingAiC.h"
#include "platform/services/Difficulty.h"
#include "platform/services/PlayerSettings.h"
#include "support/World.h"

using nlohmann::json;

TEST(DifficultyTest, DamageTakenAndPreyAlertnessFollowTheSettingAndNormalChangesNothing) {
    struct Case {
        const char* level;
        int dealt;       // to the player from a hit of 20 (no defence)
        bool fleesAt17;  // a deer with a flight distance of 20
        bool fleesAt22;
    };
    const Case cases[] = {
        {"", 20, true, false},  // not chosen yet: played as normal
        {"normal", 20, true, false},
        {"easy", 12, false, false},
        {"hard", 30, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        for (const float at : {17.f, 22.f}) {
            wktest::World w;
            engine::PlayerSettings::Current().difficulty = c.level;
            engine::PlayerSettings::Apply();
            ASSERT_TRUE(
                w.Load({{"objects",
                         {wktest::FlatGround(),
                          wktest::Character("Player", "Player", {-at, 0, 0}),
                          wktest::Character("Wolf", "Enemy", {0, 0, 30}),
                          {{"prefab", "animals/Deer"}, {"name", "Deer"}, {"position", {0, 0, 0}}}}}}));
            w.Run(0.25);
            EXPECT_EQ(w.Get<game::PatrollingAiC>("Deer")->Run, at < 20.f ? c.fleesAt17 : c.fleesAt22) << at;
            auto* player = w.Get<game::StatusC>("Player");
            const int before = player->health;
            player->OnDamage(20, 0);
            EXPECT_EQ(before - player->health, c.dealt);
            // Another character's hits are never weighed.
            auto* wolf = w.Get<game::StatusC>("Wolf");
            const int wolfBefore = wolf->health;
            wolf->OnDamage(20, 0);
            EXPECT_EQ(wolfBefore - wolf->health, 20);
        }
    }
    engine::PlayerSettings::ResetToDefaults();
    EXPECT_EQ(engine::Difficulty::damageTaken, 1.f);
}
