/*
 * Checks how StatusC runs timed states and buffs, first by calling it directly and then through
 * cloned attack objects. Each test builds a fresh level, inflicts something on a deer or the
 * player, advances the frame loop and reads the flags, health and derived stats. States are chosen
 * by number: 0 poison, 1 silence, 2 stun, 3 web and 4 iced. Several of them share one freeze flag,
 * which may clear only when the last state that needs it has ended. Repeating a running state or
 * buff changes nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/AbnormalStatAttackC.h"
#include "combat/BulletStatusC.h"
#include "combat/CombatLevel.h"
#include "combat/GlobalConditionC.h"
#include "combat/HealingSkillC.h"
#include "feeding/GamePlay.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Time.h"
#include "quest/QuestFixture.h"

using combattest::CombatLevel;

namespace {

// The time scale is global, so the destructor puts it back to 1 even when a fatal assertion leaves
// the test early; otherwise later tests would run in slow motion.
struct TimeScaleGuard {
    explicit TimeScaleGuard(float s) { engine::Time::timeScale = s; }
    ~TimeScaleGuard() { engine::Time::timeScale = 1.f; }
};

}  // namespace

TEST(AbnormalStates, TimedStatesEndOnGameTimeAndSetTheirFlags) {
    struct Case {
        int id;
        // A pointer to member lets the same loop check a different flag in each case.
        bool game::StatusC::*flag;
        bool freezes;
        float scale;
    };
    const Case cases[] = {{1, &game::StatusC::silence, false, 1.f},
                          {2, &game::StatusC::stun, true, 1.f},
                          {3, &game::StatusC::web, true, 0.15f},
                          {2, &game::StatusC::stun, true, 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.id) + " at time scale " + std::to_string(c.scale));
        CombatLevel l;
        ASSERT_TRUE(l.loaded);
        TimeScaleGuard slow(c.scale);
        auto& deer = *l.Deer(1);
        deer.ApplyAbnormalStat(c.id, 2.f);
        EXPECT_TRUE(deer.*c.flag);
        EXPECT_EQ(deer.freeze, c.freezes);
        // A second infliction while it runs neither refreshes nor stacks it.
        l.Run(1.0 / c.scale);
        // The state was given 2 s and is hit again at 1 s with 10 s. It must still be on at 1.9
        // and off at 2.1; a refresh would end it at 11 and stacking at 12. Run times are divided
        // by the scale because slowed game time needs longer: 1 game second at 0.15 takes about
        // 6.7.
        deer.ApplyAbnormalStat(c.id, 10.f);
        l.Run(0.9 / c.scale);
        EXPECT_TRUE(deer.*c.flag);
        l.Run(0.2 / c.scale);
        EXPECT_FALSE(deer.*c.flag);
        EXPECT_FALSE(deer.freeze);
    }
}

TEST(AbnormalStates, ResistanceDecidesAndTheGlobalFreezeBlocksStatesNotBuffs) {
    CombatLevel l;
    ASSERT_TRUE(l.loaded);
    auto& deer = *l.Deer(1);
    deer.statusResist.stunResist = 100;
    deer.CalculateStatus();
    // One refusal could be luck if resistance were rolled slightly wrong, so the stun is tried 20
    // times. CalculateStatus comes first so that the changed resistance is taken into account.
    for (int i = 0; i < 20; ++i) deer.ApplyAbnormalStat(2, 1.f);
    EXPECT_FALSE(deer.stun);

    game::GlobalConditionC::freezePlayer = true;
    deer.ApplyAbnormalStat(1, 1.f);
    deer.ApplyAbnormalStat(4, 3.f);
    deer.ApplyBuff(1, 1.f, 5);
    // Cleared before the checks because the flag is static and would otherwise block states in
    // later tests. Only the buff given while it was set may have taken hold.
    game::GlobalConditionC::freezePlayer = false;
    EXPECT_FALSE(deer.silence);
    EXPECT_FALSE(deer.iced);
    EXPECT_TRUE(deer.barrier);
    deer.ApplyAbnormalStat(7, 1.f);  // unknown ids do nothing
    deer.ApplyBuff(0, 1.f, 5);
}

TEST(AbnormalStates, PoisonTicksTwoPercentAndNeverKills) {
    struct Case {
        int maxHealth;
        int health;
        int ticks;
        int expected;
    };
    // A tick takes 2% of maxHealth in whole points: 300 gives 6, so three ticks leave 282, while
    // 49 gives 0.98, cut to 0, and health stays at 49. The last two cases meet the floor: 13 goes
    // to 7, then 1, and stays there.
    const Case cases[] = {{300, 300, 3, 282}, {49, 49, 4, 49}, {300, 3, 2, 1}, {300, 13, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxHealth) + "/" + std::to_string(c.health));
        CombatLevel l;
        ASSERT_TRUE(l.loaded);
        auto& deer = *l.Deer(1);
        deer.maxHealth = c.maxHealth;
        deer.health = c.health;
        // The number of ticks is the whole seconds of the duration, so 3.9 gives three and not
        // four. They come 0.7 s apart, and poison is already over after 2.2 s in that case, sooner
        // than the duration suggests.
        deer.ApplyAbnormalStat(0, static_cast<float>(c.ticks) + 0.9f);
        EXPECT_TRUE(deer.poison);
        l.Run(0.7 * c.ticks + 0.1);
        EXPECT_EQ(deer.health, c.expected);
        EXPECT_FALSE(deer.poison);
        EXPECT_FALSE(deer.dead);
    }
}

TEST(AbnormalStates, IcedFreezesTicksMagicDamageAndMayKillOnce) {
    questtest::QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 0}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto* deer = l.Status("WildAnimals/Deer1");
    ASSERT_TRUE(deer->manager.get());
    // Iced deals its damage only when a popup is set; without one it merely freezes, as a later
    // test shows.
    deer->Popup = deer->manager->PopUpsPrefab;
    deer->elementEffective[2].effective = 100;
    deer->mdef = 0;
    deer->health = 12;
    deer->ApplyAbnormalStat(4, 5.f);
    EXPECT_TRUE(deer->iced);
    EXPECT_TRUE(deer->freeze);
    l.w.Run(0.85);
    EXPECT_GE(deer->health, 3);
    EXPECT_LE(deer->health, 7);
    // The first tick, at 0.8 s, took 5 to 9 points. This stretch covers the ticks at 1.6 and 2.4,
    // so even three of the weakest make 15, more than the 12 the deer had. Five ticks were due,
    // and the remaining ones must not count the kill again.
    l.w.Run(1.6);
    EXPECT_TRUE(deer->dead);
    EXPECT_EQ(deer->health, 0);  // the floor at 1 does not bring a dead animal back
    EXPECT_FALSE(deer->iced);
    EXPECT_FALSE(deer->freeze);
    EXPECT_EQ(l.qm().enemyDead, 1);
    l.w.Run(5.0);
    EXPECT_EQ(l.qm().enemyDead, 1);
}

// Ticks land on their schedule from the infliction: iced every 0.8 s, poison every 0.7 s,
// at the frame at which that time has passed, never a frame after.
TEST(AbnormalStates, TicksLandOnTheirSchedule) {
    struct Case {
        const char* what;
        int id;
        double every;
    };
    for (const Case& c : {Case{"iced", 4, 0.8}, Case{"poison", 0, 0.7}}) {
        SCOPED_TRACE(c.what);
        questtest::QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"Exp", 0}, {"MaxExp", 1000}});
        ASSERT_TRUE(l.loaded);
        l.Confirm();
        auto* deer = l.Status("WildAnimals/Deer1");
        deer->Popup = deer->manager->PopUpsPrefab;
        deer->elementEffective[2].effective = 100;
        deer->mdef = 0;
        deer->statusResist.poisonResist = 0;
        deer->CalculateStatus();
        // A tick is detected below by a change in health, so each one must take at least a point
        // and the deer must outlive them all. At 1000, poison takes 20 a tick.
        deer->maxHealth = deer->health = 1000;
        l.w.Run(1.0);
        const double start = engine::Time::timeAsDouble();
        deer->ApplyAbnormalStat(c.id, 3.f);
        std::vector<double> ticks;
        int health = deer->health;
        for (int i = 0; i < 240; ++i) {
            l.w.Step();
            if (deer->health != health) ticks.push_back(engine::Time::timeAsDouble() - start);
            health = deer->health;
        }
        // A duration of 3 s gives three ticks for both states: iced at 0.8, 1.6 and 2.4 s, poison
        // at 0.7, 1.4 and 2.1. Each is compared with a multiple counted from the infliction, so
        // small delays that add up from tick to tick fail as well.
        ASSERT_EQ(ticks.size(), 3u);
        for (std::size_t k = 0; k < ticks.size(); ++k)
            EXPECT_NEAR(ticks[k], c.every * static_cast<double>(k + 1), 1e-4) << "tick " << k;
    }
}

TEST(AbnormalStates, IcedWithoutPopupOrTicksAndTheSharedFreeze) {
    CombatLevel l;
    ASSERT_TRUE(l.loaded);
    auto& deer = *l.Deer(1);
    deer.Popup.reset();
    deer.ApplyAbnormalStat(4, 0.5f);  // no ticks: on and off at once
    EXPECT_FALSE(deer.iced);
    EXPECT_FALSE(deer.freeze);

    const int health = deer.health;
    deer.ApplyAbnormalStat(4, 3.f);
    // Iced runs 3 x 0.8 = 2.4 s and stun only 1 s. When stun ends it must leave the shared freeze
    // on, and by 2.6 s both are over. Health stays unchanged because the popup was removed.
    deer.ApplyAbnormalStat(2, 1.f);
    l.Run(1.1);
    EXPECT_FALSE(deer.stun);
    EXPECT_TRUE(deer.freeze);  // still iced
    l.Run(1.5);
    EXPECT_FALSE(deer.iced);
    EXPECT_FALSE(deer.freeze);
    EXPECT_EQ(deer.health, health);
}

TEST(AbnormalStates, DeathAndReloadClearEveryFlag) {
    CombatLevel l;
    ASSERT_TRUE(l.loaded);
    auto& deer = *l.Deer(1);
    deer.atk = 10;
    deer.ApplyAbnormalStat(0, 5.f);
    deer.ApplyAbnormalStat(1, 5.f);
    deer.ApplyAbnormalStat(3, 5.f);
    deer.ApplyBuff(3, 5.f, 20);
    EXPECT_EQ(deer.addAtk, 30);
    deer.Death();
    EXPECT_FALSE(deer.poison || deer.silence || deer.web || deer.freeze || deer.brave);
    EXPECT_EQ(deer.addAtk, 10);
    // The plain reference must not be used after the wait, since the object may be gone; the Ref
    // yields null in that case. Six seconds outlast every 5 s state, so a poison tick still
    // running would show up as health above 0.
    const engine::Ref<game::StatusC> body(&deer);  // a slain animal may be removed while we wait
    l.Run(6.0);
    if (game::StatusC* d = body.get()) {
        EXPECT_EQ(d->health, 0);
    }

    l.player().ApplyAbnormalStat(2, 30.f);
    ASSERT_TRUE(l.player().stun);
    // The stun was given 30 s and only two frames follow, so it cannot simply have run out.
    ASSERT_TRUE(l.w.LoadScene("tests/CombatFixture"));
    l.Step(2);
    EXPECT_FALSE(l.player().stun);
    EXPECT_FALSE(l.player().freeze);
}

TEST(Buffs, RestoreTheExactValuesAlsoWhenTheyOverlap) {
    CombatLevel l;
    ASSERT_TRUE(l.loaded);
    auto& p = l.player();
    p.atk = 10;
    p.matk = 4;
    p.weaponAtk = 0;
    p.CalculateStatus();
    p.ApplyBuff(3, 2.f, 20);
    EXPECT_EQ(p.addAtk, 30);
    l.Run(1.0);
    p.ApplyBuff(4, 2.f, 7);
    // Attack is raised from 0 to 2 s and magic attack from 1 to 3 s. The checks at 2.1 and 3.1 s
    // show that each buff takes back only its own amount, and that this repeat neither raises
    // attack to 60 nor lengthens the first buff.
    p.ApplyBuff(3, 9.f, 50);  // running: ignored
    EXPECT_EQ(p.addAtk, 30);
    EXPECT_EQ(p.addMatk, 11);
    l.Run(1.1);
    EXPECT_FALSE(p.brave);
    EXPECT_EQ(p.addAtk, 10);
    EXPECT_EQ(p.addMatk, 11);
    l.Run(1.0);
    EXPECT_EQ(p.addMatk, 4);
    EXPECT_EQ(p.buffAtk + p.buffMatk, 0);

    p.def = 0;
    p.ApplyBuff(1, 1.f, 5);
    EXPECT_EQ(p.buffDef, 5);
    l.Run(1.1);
    EXPECT_EQ(p.buffDef, 0);
    EXPECT_FALSE(p.barrier);
}

namespace {

// Creates an attack the way a caster would, at the owner's position. Setting is called on the
// clone and not on the shared template, and before any frame runs. A null result means the prefab
// did not load, which callers check.
engine::SceneObject* CloneAttack(const std::string& prefab, engine::SceneObject& owner,
                                 const std::string& side) {
    std::string err;
    engine::SceneObject* tpl = engine::content::GetPrefab(prefab, &err);
    EXPECT_NE(tpl, nullptr) << err;
    if (!tpl) return nullptr;
    engine::SceneObject* o = engine::Instantiate(tpl, owner.transform()->position(), glm::quat(1, 0, 0, 0));
    o->GetComponent<game::BulletStatusC>()->Setting(10, 10, side, &owner);
    return o;
}

}  // namespace

TEST(StateAttacks, TheHowlHealsItsCasterAndMakesItBrave) {
    CombatLevel l;
    ASSERT_TRUE(l.loaded);
    auto& p = l.player();
    p.health = 40;
    const int atk = p.addAtk;
    ASSERT_NE(CloneAttack("attacks/HealingHowl", *p.gameObject(), "Player"), nullptr);
    l.Step(2);
    // 25 less 15% is 21.25 and plus 15% is 28.75, so in whole points the gain is 21 to 28.
    EXPECT_GE(p.health, 40 + 21);  // 25 within 15%
    EXPECT_LE(p.health, 40 + 28);
    EXPECT_TRUE(p.brave);
    EXPECT_EQ(p.addAtk, atk + 10);
    EXPECT_TRUE(engine::FindObjectsOfType<game::HealingSkillC>().empty());
    l.Run(8.1);
    EXPECT_EQ(p.addAtk, atk);
}

TEST(StateAttacks, AVenomousBitePoisonsThePlayerSideOnly) {
    CombatLevel l;
    ASSERT_TRUE(l.loaded);
    engine::SceneObject* deer = l.Deer(1)->gameObject();
    engine::SceneObject* bite = CloneAttack("attacks/VenomBite", *deer, "Enemy");
    ASSERT_NE(bite, nullptr);
    // A chance of 100 takes the dice out of the test. The bite was created at the deer and is
    // moved onto the player before the first frame, so it touches its target at once.
    bite->GetComponent<game::AbnormalStatAttackC>()->chance = 100;
    bite->transform()->SetPosition(l.player().transform()->position() + glm::vec3(0, 0.5f, 0));
    l.Step(2);
    EXPECT_TRUE(l.player().poison);
    EXPECT_FALSE(l.Deer(1)->poison);
}
