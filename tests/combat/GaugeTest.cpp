// The player's gauges, the animals' floating bars, the self-drawn panel and the enemy display.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

#include "combat/CombatLevel.h"
#include "combat/HealthBar1.h"
#include "combat/HealthBarCanvasC.h"
#include "combat/ShowEnemyHealthC.h"
#include "platform/core/Time.h"
#include "platform/services/Localization.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Image.h"

using combattest::CombatLevel;
using nlohmann::json;

namespace {

float Fill(const CombatLevel& l, const std::string& path) {
    return l.w.Get<engine::Image>(path)->fillAmount();
}

// Returns the first texture command with this name, or null when the texture was not drawn, which
// is how the fade is checked. The pointer leads into the draw list, so look it up again after
// stepping a frame.
const engine::GUIDrawCommand* Drawn(const std::string& texture) {
    for (const auto& c : engine::GUI::DrawList())
        if (c.kind == engine::GUIDrawCommand::Kind::Texture && c.texture == texture) return &c;
    return nullptr;
}

}  // namespace

TEST(PlayerGauges, HealthGlidesInRealTimeAndTheTextsShowTheExactValues) {
    CombatLevel l;
    auto& p = l.player();
    EXPECT_EQ(l.Text("UI/HUD/Health/Value"), "75/75");
    EXPECT_FLOAT_EQ(Fill(l, "UI/HUD/Health/Bar"), 1.f);
    p.health = 37;
    p.mana = 33.7f;
    engine::Time::timeScale = 0.5f;  // slowed time does not slow the bar
    l.Run(0.25);
    EXPECT_EQ(l.Text("UI/HUD/Health/Value"), "37/75");
    // Stamina refills meanwhile; the text shows its whole part, the bar all of it at once.
    EXPECT_EQ(l.Text("UI/HUD/Mana/Value"), std::to_string(static_cast<int>(p.mana)) + "/50");
    // Guards the two checks around it: if the mana happened to be whole here, they could not tell
    // a truncated text from an exact one.
    EXPECT_NE(p.mana, std::floor(p.mana));
    EXPECT_FLOAT_EQ(Fill(l, "UI/HUD/Mana/Bar"), p.mana / 50.f);
    // The bar falls by about one full width per real second: 0.25 s takes it from 1 to 0.75. If it
    // followed the halved time scale it would still be near 0.875.
    EXPECT_NEAR(Fill(l, "UI/HUD/Health/Bar"), 0.75f, 0.02f);
    // The whole way from 1 to 37/75 (0.493) takes about 0.51 s. With 0.6 s gone in total the bar
    // must have landed on the exact value without overshooting.
    l.Run(0.35);
    EXPECT_FLOAT_EQ(Fill(l, "UI/HUD/Health/Bar"), 37.f / 75.f);

    // Heals by more than either gauge can hold, so the full texts below also show that both values
    // stop at their maximum. The 0.6 s again covers the 0.51 s glide, this time upwards.
    p.Heal(100, 100);
    l.Run(0.6);
    EXPECT_EQ(l.Text("UI/HUD/Health/Value"), "75/75");
    EXPECT_EQ(l.Text("UI/HUD/Mana/Value"), "50/50");
    EXPECT_FLOAT_EQ(Fill(l, "UI/HUD/Health/Bar"), 1.f);
}

TEST(PlayerGauges, ExperienceAndLevelFollowALevelUp) {
    CombatLevel l({{"Level", 2}});
    ASSERT_TRUE(l.Active("UI/HUD/Exp"));
    EXPECT_EQ(l.Text("UI/HUD/Level/Number"), "2");
    EXPECT_EQ(l.Text("UI/HUD/Exp/Value"), "0/50");
    // Level 2 needs 50 points, so 60 raises the level once and carries 10 over into the new level,
    // whose maximum is read from the player rather than written here.
    l.player().gainEXP(60);
    l.Step();
    const auto& p = l.player();
    EXPECT_EQ(p.level, 3);
    EXPECT_EQ(l.Text("UI/HUD/Level/Number"), "3");
    EXPECT_EQ(l.Text("UI/HUD/Exp/Value"), "10/" + std::to_string(p.maxExp));
    EXPECT_FLOAT_EQ(Fill(l, "UI/HUD/Exp/Bar"), 10.f / static_cast<float>(p.maxExp));
    l.Run(0.1);
    EXPECT_EQ(l.Text("UI/HUD/Health/Value"), std::to_string(p.maxHealth) + "/" + std::to_string(p.maxHealth));
}

TEST(AnimalBar, ALevelBelowTheMaximumRaisesHealthAndAttack) {
    std::set<int> levels;
    // The level is drawn at random, so many seeds are tried, with a fresh world for each. A deer
    // of level 3, for example, must have 100 + 10 x 3 = 130 health and an attack of 3.
    for (unsigned long long seed = 1; seed <= 40; ++seed) {
        wktest::World w(seed, false);
        ASSERT_TRUE(w.Load({{"objects",
                             {{{"name", "Deer"},
                               {"components",
                                {{{"type", "StatusC"}, {"maxHealth", 100}, {"health", 100}},
                                 {{"type", "HealthBar1"}, {"MaxLevel", 5}}}}}}}}));
        w.Step();
        auto* s = w.Get<game::StatusC>("Deer");
        levels.insert(s->level);
        EXPECT_EQ(s->maxHealth, 100 + 10 * s->level);
        EXPECT_EQ(s->health, s->maxHealth);
        EXPECT_EQ(s->atk, s->level);
    }
    // MaxLevel 5 is itself excluded. Comparing whole sets fails both when a 5 turns up and when
    // one of 1 to 4 is missing from the 40 seeds.
    EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4}));
}

TEST(AnimalBar, FallsTowardsTheHealthLeftAndStopsOnceHealedToFull) {
    CombatLevel l;
    auto* deer = l.Deer(2);
    const float max = static_cast<float>(deer->maxHealth);
    deer->health = deer->maxHealth / 2;
    l.Run(2.0);
    const float half = Fill(l, "Deer/Deer2/HealthCanvas/Back/Fill");
    EXPECT_NEAR(half, static_cast<float>(deer->health) / max, 0.02f);
    // The bar is not redrawn at full health, so it keeps the fill it had before the heal. The
    // exact comparison with `half` depends on the two seconds above having let it settle.
    deer->Heal(1000, 0);
    l.Run(1.0);
    EXPECT_FLOAT_EQ(Fill(l, "Deer/Deer2/HealthCanvas/Back/Fill"), half) << "full health leaves the bar alone";
}

TEST(EnemyDisplay, ShowsTheLastAnimalHitAndFadesAfterSevenSeconds) {
    CombatLevel l;
    auto* panel = l.w.Get<game::ShowEnemyHealthC>("Player");
    l.Hold(engine::KeyCode::A);
    l.Run(0.2);
    l.Release(engine::KeyCode::A);
    ASSERT_TRUE(panel->show);
    EXPECT_EQ(panel->enemyName, "Deer");  // the species, not the object "Deer1"
    EXPECT_EQ(panel->hp, l.Deer(1)->health);
    const auto* bar = Drawn("gauge_health");
    ASSERT_NE(bar, nullptr);
    // The percentage is an integer division before it is scaled by 1.8: 90 of 130 health gives 69,
    // not 69.2, and so a width of 124.2. The test has to divide in the same way to match.
    EXPECT_FLOAT_EQ(bar->rect.width,
                    1.8f * static_cast<float>(l.Deer(1)->health * 100 / l.Deer(1)->maxHealth));
    l.Run(5.0);
    panel->GetHP(l.Deer(2)->maxHealth, l.w.Find("Deer/Deer2"), "Deer2");  // a new hit starts the time again
    l.Run(5.0);
    // Ten seconds have passed since the first hit but five since the second, so the panel is still
    // up only because GetHP restarted its time. Another 2.1 s makes 7.1 and ends it.
    EXPECT_TRUE(panel->show);
    EXPECT_EQ(panel->enemyName, "Deer2");
    l.Run(2.1);
    EXPECT_FALSE(panel->show);
    // The draw list still holds what the last frame drew, so one more frame is needed before the
    // bar's absence can be seen.
    l.Step();
    EXPECT_EQ(Drawn("gauge_health"), nullptr);
}

// A player reads the species in their language: on the enemy panel after a hit, and on the
// floating bar of an animal however the spawner named its object.
TEST(EnemyDisplay, NamesTheSpeciesInThePlayersLanguage) {
    struct Case {
        const char* language;
        const char* deer;
        const char* cougar;
    };
    for (const Case& c : {Case{"en", "Deer", "Big cat"}, Case{"de", "Reh", "Großkatze"}}) {
        SCOPED_TRACE(c.language);
        // The level and its own deer are built before the language changes, while the two animals
        // loaded below come after it. Both kinds must end up with the name in the chosen language.
        CombatLevel l;
        ASSERT_TRUE(engine::Localization::SetLanguage(c.language));
        ASSERT_TRUE(l.w.Load(
            {{"objects",
              {{{"name", "Deer_Pooled"}, {"prefab", "animals/Deer"}, {"position", {40, 0, 40}}},
               {{"name", "Cougar0_2"}, {"prefab", "animals/Cougar"}, {"position", {-40, 0, 40}}}}}}));
        l.Step(2);
        EXPECT_EQ(l.Text("Deer_Pooled/HealthCanvas/Name"), c.deer);
        EXPECT_EQ(l.Text("Cougar0_2/HealthCanvas/Name"), c.cougar);
        EXPECT_EQ(l.w.Get<game::StatusC>("Cougar0_2")->DisplayName(), c.cougar);
        auto* panel = l.w.Get<game::ShowEnemyHealthC>("Player");
        l.Hold(engine::KeyCode::A);
        l.Run(0.2);
        l.Release(engine::KeyCode::A);
        ASSERT_TRUE(panel->show);
        EXPECT_EQ(panel->enemyName, c.deer);
    }
}

TEST(SelfDrawnPanel, BarsAreAsWideAsTheirPercentagesAndMakeNoDivisionByZero) {
    wktest::World w(1, false);
    ASSERT_TRUE(
        w.Load({{"objects",
                 {{{"name", "Cat"},
                   {"tag", "Player"},
                   {"components",
                    {{{"type", "StatusC"},
                      {"maxHealth", 80},
                      {"health", 20},
                      {"maxMana", 50},
                      {"mana", 12.5},
                      {"exp", 30},
                      {"maxExp", 120}}}}},
                  {{"name", "Panel"},
                   {"components",
                    {{{"type", "HealthBarC"}, {"hpBar", "hp"}, {"mpBar", "mp"}, {"expBar", "xp"}}}}}}}}));
    w.Step(2);
    // All three gauges are set to a quarter (20/80, 12.5/50, 30/120), so at 1.6 per percent each
    // bar is 40 wide.
    EXPECT_FLOAT_EQ(Drawn("hp")->rect.width, 1.6f * 25.f);
    EXPECT_FLOAT_EQ(Drawn("mp")->rect.width, 1.6f * 25.f);
    EXPECT_FLOAT_EQ(Drawn("xp")->rect.width, 1.6f * 25.f);
    bool manaText = false;
    // This panel prints the mana with its fraction, unlike the HUD text, which shows the whole
    // part.
    for (const auto& c : engine::GUI::DrawList()) manaText |= c.text == "12.5/50";
    EXPECT_TRUE(manaText);
    w.Get<game::StatusC>("Cat")->maxHealth = 0;
    w.Step();
    // With a maximum of zero the bar is still drawn, at width 0; it is not left out of the list.
    EXPECT_FLOAT_EQ(Drawn("hp")->rect.width, 0.f);
}
