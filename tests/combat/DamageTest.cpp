/*
 * Checks how a fighter takes, refuses and survives hits, heals, and adds up its stats. LoadFighter
 * builds a scene with one object from JSON and steps a frame, so the totals made at the first
 * update exist before a test acts. The tests then call the damage and healing methods directly and
 * compare the returned text, a number or the reason for a refusal, with the health left.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "combat/StatusC.h"
#include "platform/core/Random.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// One untagged fighter with 100 health and the given status fields.
game::StatusC* LoadFighter(wktest::World& w, const json& fields) {
    // The given fields are merged over these defaults, so a test can replace the health too, as
    // the killing blow does with 5.
    json status = {{"type", "StatusC"}, {"maxHealth", 100}, {"health", 100}};
    // A case that passes {} gives a null json, and update() throws on anything but an object.
    if (fields.is_object()) status.update(fields);
    // Null tells the caller that the scene did not load, so callers check the result before using
    // it.
    if (!w.Load({{"objects", {{{"name", "Fighter"}, {"components", {status}}}}}})) return nullptr;
    w.Step();
    return w.Get<game::StatusC>("Fighter");
}

// The position in the array is the element number passed with the hit: fire is read for element 1
// and ice for element 2. The other three count in full.
json Elements(int fire, int ice) {
    return json::array({{{"effective", 100}},
                        {{"effective", fire}},
                        {{"effective", ice}},
                        {{"effective", 100}},
                        {{"effective", 100}}});
}

}  // namespace

TEST(Damage, HitRules) {
    struct Case {
        const char* what;
        json fields;
        int amount, element;
        bool magic;
        const char* text;
        int health;
    };
    // Defence comes off first, then the effectiveness applies: 12 - 2 = 10, and 250 percent of
    // that is 25. Fractions are cut, so 50 percent of 3 gives 1, and a result below 1 still costs
    // 1, as with 10 - 30. The huge hit would be 5000000000, more than an int holds, so it stops at
    // 2147483647 and health stops at 0.
    const Case cases[] = {
        {"defence over attack costs 1", {{"def", 30}}, 10, 0, false, "1", 99},
        {"every defence counts", {{"def", 5}, {"addDef", 3}, {"buffDef", 2}}, 20, 0, false, "10", 90},
        {"magic uses the magic defence", {{"def", 100}, {"mdef", 5}}, 15, 0, true, "10", 90},
        {"physical ignores the magic defence", {{"def", 100}, {"mdef", 5}}, 15, 0, false, "1", 99},
        {"effectiveness 0 still costs 1", {{"elementEffective", Elements(0, 100)}}, 10, 1, false, "1", 99},
        {"effectiveness 250 on 10",
         {{"def", 2}, {"elementEffective", Elements(100, 250)}},
         12,
         2,
         false,
         "25",
         75},
        {"effectiveness 50 on 3 rounds down",
         {{"elementEffective", Elements(50, 100)}},
         3,
         1,
         false,
         "1",
         99},
        {"unknown element counts in full", {}, 10, 7, false, "10", 90},
        {"dodge before immortal and guard",
         {{"dodge", true}, {"immortal", true}, {"hiddenStatus", {{"autoGuard", 100}}}},
         10,
         0,
         false,
         "Evaded",
         100},
        {"immortal before guard",
         {{"immortal", true}, {"hiddenStatus", {{"autoGuard", 100}}}},
         10,
         0,
         true,
         "Invulnerable",
         100},
        {"guard", {{"hiddenStatus", {{"autoGuard", 100}}}}, 10, 0, false, "Guard", 100},
        {"a dead character shows the raw amount", {{"dead", true}, {"dodge", true}}, 37, 0, false, "37", 100},
        {"a huge hit does not wrap",
         {{"elementEffective", Elements(250, 100)}},
         2000000000,
         1,
         false,
         "2147483647",
         0},
    };
    // A new world for each case keeps the damage or death of one from reaching the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wktest::World w;
        auto* s = LoadFighter(w, c.fields);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c.magic ? s->OnMagicDamage(c.amount, c.element) : s->OnDamage(c.amount, c.element), c.text);
        EXPECT_EQ(s->health, c.health);
    }
}

TEST(Damage, FullGuardRefusesEveryHit) {
    wktest::World w;
    auto* s = LoadFighter(w, {{"hiddenStatus", {{"autoGuard", 100}}}});
    ASSERT_NE(s, nullptr);
    // A roll that let even a few hits through at 100 percent would very likely show within 300
    // tries.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(s->OnDamage(10, 0), "Guard");
    EXPECT_EQ(s->health, 100);
}

TEST(Damage, NoGuardNeverRolls) {
    // Both runs start from seed 7 and load the same scene. A random number drawn inside OnDamage
    // would shift the sequence, and the next value would then differ between the run with a hit
    // and the run without.
    auto nextDraw = [](bool hit) {
        wktest::World w(7);
        auto* s = LoadFighter(w, {{"hiddenStatus", {{"autoGuard", 0}}}});
        if (hit) {
            EXPECT_EQ(s->OnDamage(10, 0), "10");
        }
        return engine::Random::NextU64();
    };
    EXPECT_EQ(nextDraw(true), nextDraw(false));
}

TEST(Damage, KillingBlowAndHealing) {
    wktest::World w;
    auto* s = LoadFighter(w, {{"health", 5}, {"maxMana", 50}, {"mana", 10.0}});
    ASSERT_NE(s, nullptr);
    // The text shows the full 10 although only 5 health was left to lose.
    EXPECT_EQ(s->OnMagicDamage(10, 0), "10");
    EXPECT_EQ(s->health, 0);
    EXPECT_TRUE(s->dead);
    EXPECT_FALSE(s->enabled());
    // On a dead fighter the amount comes back as text and nothing is taken.
    EXPECT_EQ(s->OnDamage(10, 0), "10");
    EXPECT_EQ(s->health, 0);

    // Healing ignores death (the revive clears it itself) and stops at the maxima.
    s->Heal(30, 15);
    // Health rises from 0 by 30, and mana from 10 by 15 to 25.
    EXPECT_EQ(s->health, 30);
    EXPECT_FLOAT_EQ(s->mana, 25.f);
    s->Heal(500, 500);
    EXPECT_EQ(s->health, 100);
    EXPECT_FLOAT_EQ(s->mana, 50.f);
}

TEST(Damage, TotalsAtFirstUpdate) {
    wktest::World w;
    // The attack total is 4 + 2 + 3 = 9 and the magic attack total 1 + 5 = 6. addDef has nothing
    // to add to it and stays 6, and the two stun resistances make 30 + 25 = 55. Health of 150 is
    // cut to its maximum of 100, and mana of 300 to 100, the maximum when no maxMana is given.
    auto* s = LoadFighter(w, {{"atk", 4},
                              {"buffAtk", 2},
                              {"weaponAtk", 3},
                              {"matk", 1},
                              {"weaponMatk", 5},
                              {"addDef", 6},
                              {"health", 150},
                              {"mana", 300.0},
                              {"statusResist", {{"stunResist", 30}}},
                              {"eqResist", {{"stunResist", 25}}}});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->addAtk, 9);
    EXPECT_EQ(s->addMatk, 6);
    EXPECT_EQ(s->addDef, 6);
    EXPECT_EQ(s->health, 100);
    EXPECT_FLOAT_EQ(s->mana, 100.f);
    EXPECT_EQ(s->totalResist.stunResist, 55);
}
