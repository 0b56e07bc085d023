// The attack controller in the combat fixture: combo, skills, special skills and their
// charges, the refill through a watched video, locks and the hurt reaction.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "ads/AdsSequence.h"
#include "combat/BulletSetParentC.h"
#include "combat/CharacterMotorC.h"
#include "combat/CombatLevel.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Image.h"
#include "quest/QuestManager.h"

#include "support/Cases.h"

using combattest::CombatLevel;
using engine::KeyCode;

namespace {

// Drives the attack controller through whole frames: a test sets up state, presses a key or clicks
// a button, steps the world, and then reads the flags, mana, saved counts and UI that came out.
// HoldAttack turns the strike objects found in the scene into a list of timed swings, and several
// tests also use it as a plain check of whether an attack can start at all. Special skill charges
// live in SavedProgress and are repeated in the button's label, so both are checked together. The
// closing rig tests replace the full level with a small JSON scene whose character is animated by
// clips.
struct Swing {
    float time;
    std::string clip;
};

// Holds the attack key for `seconds` and notes every swing as it appears, with the
// animator state playing at that moment.
std::vector<Swing> HoldAttack(CombatLevel& l, double seconds) {
    // The list of seen objects starts empty on every call, so a strike object still alive from an
    // earlier hold would be counted again. Callers that hold twice must leave time in between.
    std::vector<Swing> out;
    std::vector<engine::InstanceId> seen;
    auto* anim = l.w.Find("Player")->GetComponent<engine::Animator>();
    l.Hold(KeyCode::A);
    for (double t = 0; t < seconds; t += combattest::kDt) {
        l.Step();
        for (auto* s : engine::FindObjectsOfType<game::BulletSetParentC>()) {
            // A strike object can live for several frames; its instance id makes it count once, in
            // the frame it first shows up.
            if (std::find(seen.begin(), seen.end(), s->GetInstanceID()) != seen.end()) continue;
            seen.push_back(s->GetInstanceID());
            out.push_back({engine::Time::time, anim->GetCurrentAnimatorStateInfo().name});
        }
    }
    l.Release(KeyCode::A);
    return out;
}

}  // namespace

TEST(Combo, HeldKeyStrikesInOrderThenLocksAndStartsOver) {
    CombatLevel l;
    ASSERT_TRUE(l.loaded);
    auto& deer = *l.Deer(1);
    // Current and maximum health are raised together, so the last check of this test can read any
    // gap between them as damage from the claws.
    deer.maxHealth = deer.health = 1000;  // it takes every strike and stays
    // Two gaps of 0.25 s and a lock of more than 0.35 s put the fourth swing at roughly 0.9 s, so
    // 1.6 s leaves room for it.
    const auto swings = HoldAttack(l, 1.6);
    ASSERT_GE(swings.size(), 4u);
    EXPECT_EQ(swings[0].clip, "Claw1");
    EXPECT_EQ(swings[1].clip, "Claw2");
    EXPECT_EQ(swings[2].clip, "Claw3");
    EXPECT_EQ(swings[3].clip, "Claw1");
    // atkDelay1 + attackSpeed between steps; after the last one the clip's lock.
    EXPECT_NEAR(swings[1].time - swings[0].time, 0.25f, 0.02f);
    EXPECT_NEAR(swings[2].time - swings[1].time, 0.25f, 0.02f);
    // Only a lower bound is checked here: the lock must outlast the ordinary 0.25 s step by a
    // clear margin.
    EXPECT_GT(swings[3].time - swings[2].time, 0.35f);
    EXPECT_GT(deer.maxHealth, deer.health);
}

TEST(Combo, APauseLongerThanHalfASecondStartsAgainAtTheFirstClip) {
    CombatLevel l;
    // A hold of 0.15 s is shorter than the 0.25 s between steps, so it can yield one swing and no
    // second.
    auto first = HoldAttack(l, 0.15);
    ASSERT_EQ(first.size(), 1u);
    l.Run(0.2);  // within the window: the combo goes on
    auto second = HoldAttack(l, 0.15);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].clip, "Claw2");
    l.Run(0.9);  // past it: from the top
    auto third = HoldAttack(l, 0.15);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].clip, "Claw1");
}

TEST(Combo, AFrozenOrStunnedPlayerCannotStrike) {
    CombatLevel l;
    // The status and the attack controller each have a freeze flag of their own, and either one
    // alone must stop the strike. The first is cleared before the second is set, so that each is
    // tested by itself.
    l.player().freeze = true;
    EXPECT_TRUE(HoldAttack(l, 0.5).empty());
    l.player().freeze = false;
    l.attack().freeze = true;
    EXPECT_TRUE(HoldAttack(l, 0.5).empty());
}

TEST(Skill, CastsOnFire2ForItsManaAndNotWhenShortOrSilenced) {
    CombatLevel l;
    l.ClearTheWay();
    l.player().mana = 50;
    l.PressFire2();
    l.Run(0.45);
    EXPECT_EQ(l.Flying(), 1);
    // The fire ball costs 10, so 50 becomes 40.
    EXPECT_FLOAT_EQ(l.player().mana, 40.f);
    l.Run(2.0);  // the ball has flown

    // One point short of the cost: the check must refuse at 9, not merely at zero.
    l.player().mana = 9;  // the fire ball costs 10
    l.PressFire2();
    l.Run(0.6);
    EXPECT_EQ(l.Flying(), 0);
    // A refused cast must not leave the casting flag set.
    EXPECT_FALSE(l.attack().isCasting);

    // Mana is filled up again so that silence is the only thing left that can stop the cast.
    l.player().mana = 50;
    l.player().silence = true;
    l.PressFire2();
    l.Run(0.6);
    EXPECT_EQ(l.Flying(), 0);
    EXPECT_FLOAT_EQ(l.player().mana, 50.f);
    EXPECT_FALSE(HoldAttack(l, 0.3).empty()) << "silence leaves the claws free";
}

// Pairs a reduction in percent with the mana that a skill costing 10 should then take.
struct CostCase {
    int mpReduce;
    float spent;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CostCase. The text must differ from case to case because the test names are built from it.
void PrintTo(const CostCase& c, std::ostream* os) {
    *os << "mpReduce " << c.mpReduce;
}

class SkillCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(SkillCost, ReducedByTheHiddenAbility) {
    CombatLevel l;
    l.player().hiddenStatus.mpReduce = GetParam().mpReduce;
    l.player().mana = 50;
    l.PressFire2();
    // Mana is taken at the start of the cast, so a tenth of a second is enough.
    l.Run(0.1);
    EXPECT_FLOAT_EQ(50.f - l.player().mana, GetParam().spent);
}

// At 25 percent the exact cost is 7.5 and 7 is taken, so the fraction is dropped. At 150 the cost
// stops at 0 instead of turning negative and giving mana back.
INSTANTIATE_TEST_SUITE_P(Costs, SkillCost,
                         ::testing::Values(CostCase{0, 10}, CostCase{25, 7}, CostCase{100, 0},
                                           CostCase{150, 0}),
                         wktest::NameByPrint());

TEST(SpecialSkill, SpendsAChargeCoolsTheButtonDownAndOffersARefillWhenEmpty) {
    CombatLevel l({{"AttackCount0", 1}});
    l.ClearTheWay();
    EXPECT_EQ(l.Text("UI/GameBtns/FireBall/Count"), "1");
    // No count was passed for the second skill, so its button shows the starting value of 2.
    EXPECT_EQ(l.Text("UI/GameBtns/EnergyBall/Count"), "2");
    ASSERT_TRUE(l.Click("UI/GameBtns/FireBall"));
    l.Step();
    // The fallback of -1 tells a saved zero from a key that was never written.
    EXPECT_EQ(engine::SavedProgress::GetInt("AttackCount0", -1), 0);
    EXPECT_EQ(l.Text("UI/GameBtns/FireBall/Count"), "0");
    auto* btn = l.w.Get<engine::Button>("UI/GameBtns/FireBall");
    auto* ring = l.w.Get<engine::Image>("UI/GameBtns/FireBall");
    EXPECT_FALSE(btn->interactable);
    l.Run(0.6);
    EXPECT_EQ(l.Flying(), 1);
    // After 0.6 s, 6 of the 40 cooldown steps are done, which is 0.15 of the ring; the two bounds
    // leave 0.1 on either side.
    EXPECT_GT(ring->fillAmount(), 0.05f);
    EXPECT_LT(ring->fillAmount(), 0.25f);
    // Together with the earlier 0.6 s this makes 4.2 s, just past the 4 s cooldown.
    l.Run(3.6);  // 40 steps of 0.1 s
    EXPECT_TRUE(btn->interactable);
    EXPECT_FLOAT_EQ(ring->fillAmount(), 1.f);

    // Empty: the offer instead of a cast, and the player leaves play while it shows.
    l.player().mana = 50;
    ASSERT_TRUE(l.Click("UI/GameBtns/FireBall"));
    l.Step();
    EXPECT_TRUE(l.Active("UI/RefillPanel"));
    EXPECT_FALSE(l.Active("UI/GameBtns"));
    EXPECT_EQ(l.w.Find("Player")->tag, "Untagged");
    // Unchanged mana shows that the click opened the offer without also starting a cast.
    EXPECT_FLOAT_EQ(l.player().mana, 50.f);

    // A video asked for and watched to the end refills three.
    ASSERT_TRUE(l.Click("UI/RefillPanel/Watch"));
    // Raised by hand in place of a real video. Order matters: Watch must be clicked first, since
    // the event refills nothing without a request.
    game::AdsSequence::onRewardedVideoAdCompletedEvent.Raise();
    l.Step();
    EXPECT_EQ(engine::SavedProgress::GetInt("AttackCount0", -1), 3);
    EXPECT_EQ(l.Text("UI/GameBtns/FireBall/Count"), "3");
    EXPECT_FALSE(l.Active("UI/RefillPanel"));
    EXPECT_TRUE(l.Active("UI/GameBtns"));
    EXPECT_EQ(l.w.Find("Player")->tag, "Player");
}

TEST(SpecialSkill, ATamperedNegativeCountIsRefilledFromNothing) {
    // Level 5 is above the unlock level of 3, so the click reaches the charge check instead of the
    // locked notice.
    CombatLevel l({{"AttackCount1", -4}, {"Level", 5}});
    ASSERT_TRUE(l.Click("UI/GameBtns/EnergyBall"));
    l.Step();
    EXPECT_TRUE(l.Active("UI/RefillPanel"));
    ASSERT_TRUE(l.Click("UI/RefillPanel/Watch"));
    game::AdsSequence::onRewardedVideoAdCompletedEvent.Raise();
    l.Step();
    // Adding three to the stored -4 would give -1; the expected 3 means a negative count is taken
    // as zero first.
    EXPECT_EQ(engine::SavedProgress::GetInt("AttackCount1", -1), 3);
}

TEST(SpecialSkill, AVideoWatchedForAnotherRewardRefillsNothing) {
    CombatLevel l({{"AttackCount0", 0}});
    ASSERT_TRUE(l.Click("UI/GameBtns/FireBall"));
    l.Step();
    game::AdsSequence::onRewardedVideoAdCompletedEvent.Raise();  // nobody asked for the refill
    l.Step();
    EXPECT_EQ(engine::SavedProgress::GetInt("AttackCount0", -1), 0);
    // The offer stays open, so the player can still ask for the refill.
    EXPECT_TRUE(l.Active("UI/RefillPanel"));
}

TEST(SpecialSkill, ChargeCountsAreReadBackAfterAReload) {
    CombatLevel l({{"AttackCount0", 2}});
    ASSERT_TRUE(l.Click("UI/GameBtns/FireBall"));
    l.Run(0.1);
    // The reload builds the button anew, so the 1 it shows, 2 less the charge just spent, has to
    // come from saved progress.
    ASSERT_TRUE(l.w.LoadScene("tests/CombatFixture"));
    l.Step(2);
    EXPECT_EQ(l.Text("UI/GameBtns/FireBall/Count"), "1");
}

TEST(SpecialSkill, BelowItsLevelTheButtonShowsTheUnlockLevelForAMoment) {
    CombatLevel l({{"Level", 2}});
    ASSERT_TRUE(l.Click("UI/GameBtns/EnergyBall"));  // unlocks at 3
    l.Step();
    EXPECT_TRUE(l.Active("UI/GameBtns/EnergyBall/Locked"));
    EXPECT_EQ(l.Text("UI/GameBtns/EnergyBall/Locked/Level"), "3");
    // The fallback equals the starting count, so this holds whether the key is absent or still 2,
    // and fails if the click spent a charge.
    EXPECT_EQ(engine::SavedProgress::GetInt("AttackCount1", 2), 2);
    l.Run(1.6);
    EXPECT_FALSE(l.Active("UI/GameBtns/EnergyBall/Locked"));
}

TEST(SpecialSkill, AnyOtherCharacterHasNoPower) {
    CombatLevel l;
    // Set after the level is up, so the button has to look at the character when it is clicked,
    // not just at load.
    game::QuestManager::ins.get()->C_Player = 1;
    ASSERT_TRUE(l.Click("UI/GameBtns/FireBall"));
    l.Step();
    EXPECT_TRUE(l.Active("UI/GameBtns/FireBall/Locked"));
    EXPECT_EQ(l.Text("UI/GameBtns/FireBall/Locked"), "You have No Power.");
    EXPECT_EQ(engine::SavedProgress::GetInt("AttackCount0", 2), 2);
}

TEST(Hurt, AHitDuringAnImmobileStrikeGivesControlBackAndLocksInputForHalfASecond) {
    CombatLevel l;
    l.attack().WhileAttackSet(1);
    auto* motor = l.w.Get<game::CharacterMotorC>("Player");
    l.Hold(KeyCode::A);
    l.Step(2);
    l.Release(KeyCode::A);
    // Without a running strike that has taken control away, the checks after the hit would prove
    // nothing.
    ASSERT_TRUE(l.attack().isAttacking);
    EXPECT_FALSE(motor->canControl);
    l.attack().Flinch({0, 0, -1});
    // Control comes back inside the Flinch call itself, with no frame stepped, while the flinch
    // flag stays up and goes on blocking attacks.
    EXPECT_TRUE(motor->canControl);
    EXPECT_TRUE(l.attack().flinch);
    // The 0.3 s here and the 0.1 s of holding end at 0.4 s, inside the half second; the next 0.2 s
    // reach 0.6 s, past it.
    l.Run(0.3);
    EXPECT_TRUE(HoldAttack(l, 0.1).empty()) << "no attack starts while flinching";
    l.Run(0.2);
    EXPECT_FALSE(l.attack().flinch);
}

namespace {

// A player animated by a clip player on its model child, and a camera on its own.
nlohmann::json ClipRig(const std::string& aiming) {
    using nlohmann::json;
    json clips = json::parse(R"([
      {"name": "idle", "length": 2.0, "wrapMode": "Loop"},
      {"name": "swipe1", "length": 0.4}, {"name": "swipe2", "length": 0.4},
      {"name": "hurt", "length": 0.4}
    ])");
    // The status gets no model here; only the attack controller does. The crate stands off to the
    // side, so aiming at it needs a real turn of the attack point.
    return {{"objects",
             {{{"name", "Cat"},
               {"components",
                {{{"type", "CharacterController"}, {"height", 1.2}, {"radius", 0.4}, {"center", {0, 0.6, 0}}},
                 {{"type", "StatusC"}, {"maxHealth", 50}, {"health", 50}},
                 {{"type", "AttackTriggerC"},
                  {"mainModel", {{"ref", "Cat/Model"}}},
                  {"attackPoint", {{"ref", "Cat/Point"}}},
                  {"Maincam", {{"ref", "Cam"}}},
                  {"aimingType", aiming},
                  {"attackCombo", {"swipe1", "swipe2", ""}},
                  {"hurt", "hurt"}}}},
               {"children",
                {{{"name", "Model"},
                  {"components", {{{"type", "ClipPlayer"}, {"clip", "idle"}, {"clips", clips}}}}},
                 {{"name", "Point"}, {"position", {0, 0.8, 0.8}}}}}},
              {{"name", "Cam"},
               {"tag", "MainCamera"},
               {"position", {0, 2, -4}},
               {"components", {{{"type", "Camera"}}}}},
              {{"name", "Crate"},
               {"tag", "Props"},
               {"position", {3, 2, 6}},
               {"components", {{{"type", "BoxCollider"}, {"size", {2, 2, 2}}}}}}}}};
}

}  // namespace

TEST(ClipPlayerRig, TheComboPlaysOnItsLayerAndAHitCutsItShort) {
    wktest::World w;
    ASSERT_TRUE(w.Load(ClipRig("Normal")));
    // The layers are not in the JSON; the controller sets them once the world runs.
    w.Step(2, combattest::kDt);
    auto* clips = w.Get<engine::ClipPlayer>("Cat/Model");
    EXPECT_EQ(clips->state("swipe1")->layer, 15);
    EXPECT_EQ(clips->state("swipe2")->layer, 15);
    // The controller hands its model on to the status on the same object.
    EXPECT_EQ(w.Get<game::StatusC>("Cat")->mainModel.get(), w.Find("Cat/Model"));
    engine::Input::PressKey(combattest::kSrc, KeyCode::A);
    w.Step(3, combattest::kDt);
    engine::Input::ReleaseKey(combattest::kSrc, KeyCode::A);
    EXPECT_TRUE(clips->IsPlaying("swipe1"));
    w.Get<game::AttackTriggerC>("Cat")->Flinch({0, 0, -1});
    // No frame is stepped after the hit, so the switch from swipe to hurt must happen within the
    // call.
    EXPECT_TRUE(clips->IsPlaying("hurt"));
    EXPECT_FALSE(clips->IsPlaying("swipe1"));
}

TEST(ClipPlayerRig, AimingByRayTurnsTheAttackPointToWhatTheViewCentreShows) {
    wktest::World w;
    ASSERT_TRUE(w.Load(ClipRig("Raycast")));
    auto* cam = w.Find("Cam");
    w.Step(2, combattest::kDt);
    // Look straight at the crate; the attack point must turn to the ray's hit.
    cam->transform()->LookAt(glm::vec3(3, 2, 6));
    w.Step(2, combattest::kDt);
    // Casts the test's own ray through the middle of the view, where 0.5 is half the width and
    // height, to learn the point that the controller should have found.
    auto hit =
        engine::Physics::Raycast(cam->GetComponent<engine::Camera>()->ViewportPointToRay({0.5f, 0.5f, 0}));
    ASSERT_TRUE(hit);
    const glm::vec3 fwd = w.Find("Cat/Point")->transform()->forward();
    const glm::vec3 want = glm::normalize(hit->point - w.Find("Cat/Point")->transform()->position());
    // A dot product of 0.98 allows about 11 degrees between the two directions.
    EXPECT_GT(glm::dot(fwd, want), 0.98f);
}

TEST(CombatFixture, WithTheTutorialDoneTheFightStartsAfterTheInstructions) {
    CombatLevel l({{"Tutorial", 1}});
    ASSERT_TRUE(l.loaded);
    EXPECT_TRUE(l.Active("UI/InstructionPanel"));
    EXPECT_EQ(l.w.Find("Player")->tag, "Untagged");
    EXPECT_FALSE(l.Active("UI/GameBtns"));
    ASSERT_TRUE(l.Click("UI/InstructionPanel/OK"));
    l.Step();
    EXPECT_EQ(l.w.Find("Player")->tag, "Player");
    EXPECT_TRUE(l.Active("UI/GameBtns"));
    EXPECT_TRUE(l.Active("PlayerCamera"));
    // A swing here shows that closing the panel gives back working attacks, not just the tag and
    // the buttons.
    EXPECT_FALSE(HoldAttack(l, 0.3).empty());
}
