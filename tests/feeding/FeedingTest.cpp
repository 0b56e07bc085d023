// Hunger and thirst, meals, drinks, check points and the clan and pet calls, in the quest
// fixture level through the frame loop.
#include <gtest/gtest.h>

#include "combat/CharacterMotorC.h"
#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "creatures/FollowPlayer.h"
#include "feeding/GainEXPC.h"
#include "feeding/GamePlay.h"
#include "feeding/PlayerStatus.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/AnimalModel.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/MessageStack.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "quest/QuestFixture.h"
#include "support/World.h"

using questtest::QuestLevel;

namespace {

// The instance pointer is dereferenced unchecked, so a level must be loaded first. Tests that load
// several levels call this again for each one.
game::PlayerStatus& Needs() {
    return *game::PlayerStatus::ins.get();
}

// Unlike a bare SetPosition, this also runs two frames, so triggers have reacted by the time it
// returns.
void Put(QuestLevel& l, const std::string& path, glm::vec3 p) {
    l.Obj(path)->transform()->SetPosition(p);
    l.w.Step(2);
}

float Fill(QuestLevel& l, const std::string& path) {
    return l.w.Get<engine::Image>(path)->fillAmount();
}

// A spot clear of the carcass, the water and the check points. Going here and back turns the next
// arrival into a new entry.
glm::vec3 Home() {
    return {0, 0, -20};
}

}  // namespace

TEST(SurvivalNeeds, DrainByTheExactAmountOnlyWhileGameTimeRunsAndThePlayerIsInPlay) {
    QuestLevel l({{"CurrentQuest", 0}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto& n = Needs();
    EXPECT_EQ(n.EatStatus, 30);
    EXPECT_EQ(n.DrinkStatus, 30);
    const float food = n.CurrentEatStatus, water = n.CurrentDrinkStatus;
    l.w.Run(10.0);
    // Food falls by 0.12 and water by 0.07 a second, so a full bar of 30 food lasts 250 s.
    EXPECT_NEAR(food - n.CurrentEatStatus, 1.2f, 0.01f);
    EXPECT_NEAR(water - n.CurrentDrinkStatus, 0.7f, 0.01f);
    EXPECT_NEAR(Fill(l, "UI/HUD/Hunger"), n.CurrentEatStatus / 30.f, 0.01f);

    struct Case {
        const char* what;
        float timeScale;
        bool playerActive;
    };
    // Each case breaks one condition and keeps the other: first time stands still with the player
    // active, then time runs with the player switched off.
    for (const Case& c : {Case{"paused", 0.f, true}, Case{"care screen", 1.f, false}}) {
        SCOPED_TRACE(c.what);
        const float before = n.CurrentEatStatus;
        engine::Time::timeScale = c.timeScale;
        l.Obj("Player")->SetActive(c.playerActive);
        l.w.Run(5.0);
        EXPECT_FLOAT_EQ(n.CurrentEatStatus, before);
        // The time scale is static, so it must be put back or the next case would start with a
        // halted clock.
        engine::Time::timeScale = 1.f;
        l.Obj("Player")->SetActive(true);
    }
}

TEST(SurvivalNeeds, AnEmptyBarFailsOnceAndTheLevelsKeepFalling) {
    QuestLevel l({{"CurrentQuest", 0}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto& n = Needs();
    // At 0.12 a second this lasts about 0.4 s, so some food is left at the first check after 0.2
    // s, while the next 3 s take it well below zero.
    n.CurrentEatStatus = 0.05f;
    l.w.Run(0.2);
    EXPECT_FALSE(l.Active("UI/RevivePanel"));  // the bar still glides down
    l.w.Run(3.0);
    ASSERT_TRUE(l.Active("UI/RevivePanel"));
    EXPECT_FALSE(l.Active("UI/FailurePanel"));  // a second failure would have shown it
    // The level is still below zero here, so a failure raised on every frame or at intervals would
    // bring up the second panel in this time.
    l.w.Run(3.0);
    EXPECT_TRUE(l.Active("UI/RevivePanel"));
    EXPECT_FALSE(l.Active("UI/FailurePanel"));
    // The level is not held at zero, so code reading it must cope with negative values.
    EXPECT_LT(n.CurrentEatStatus, 0.f);
}

// The bars show what is left: drawn by their fill (a plain image would stay full to the end).
TEST(SurvivalNeeds, TheGaugesAreDrawnByTheirFill) {
    // The quest is not confirmed here, since the test reads how the images are set up and needs no
    // running game.
    QuestLevel l({{"CurrentQuest", 0}});
    ASSERT_TRUE(l.loaded);
    for (const char* bar : {"UI/HUD/Health", "UI/HUD/Hunger", "UI/HUD/Thirst", "UI/HUD/Exp/Bar"}) {
        auto* image = l.w.Get<engine::Image>(bar);
        ASSERT_NE(image, nullptr) << bar;
        EXPECT_EQ(image->type, engine::Image::Type::Filled) << bar;
        EXPECT_EQ(image->fillMethod, engine::Image::FillMethod::Horizontal) << bar;
    }
}

// Posted messages now, their texts.
std::vector<std::string> Posted() {
    std::vector<std::string> out;
    // Both names are accepted because a message may be an instantiated copy, whose name ends in
    // "(Clone)", or the object itself. Other messages in the stack are left out.
    for (engine::RectTransform* r : engine::MessageStack::Main()->Shown())
        if (r->gameObject()->name == "Banner(Clone)" || r->gameObject()->name == "Banner")
            if (auto* t = r->gameObject()->GetComponentInChildren<engine::Text>(true)) out.push_back(t->text);
    return out;
}

TEST(SurvivalNeeds, WarnedAtAQuarterAndATenthWithHowToEatOnceUntilFedAgain) {
    QuestLevel l({{"CurrentQuest", 0}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto& n = Needs();
    // The expected texts go through the same localization with the same key hint, so they match
    // whatever wording the table holds.
    const std::string hungry = engine::Localization::Format("Need_Hungry", {"E / D-pad down"});
    const std::string starving = engine::Localization::Format("Need_Starving", {"E / D-pad down"});
    // The gap of 0.1 closes in about 0.83 s at 0.12 a second: at 0.5 s the level is 7.54 and
    // nothing is posted, at 1.5 s it is 7.42 and the warning is up.
    n.CurrentEatStatus = 7.6f;  // a quarter of 30 is 7.5
    l.w.Run(0.5);
    EXPECT_TRUE(Posted().empty());
    l.w.Run(1.0);
    EXPECT_EQ(Posted(), std::vector<std::string>{hungry});
    // The level stays below the quarter during these 7 s, so an empty stack shows both that the
    // banner ran out and that it was not posted again.
    l.w.Run(7.0);
    EXPECT_TRUE(Posted().empty()) << "said once, for six seconds";
    // The last 0.05 is gone after about 0.4 s, well inside the 1 s run.
    n.CurrentEatStatus = 3.05f;  // a tenth is 3
    l.w.Run(1.0);
    EXPECT_EQ(Posted(), std::vector<std::string>{starving});

    // Fed past the quarter, the warnings come again when it runs low again.
    l.w.Run(8.0);
    // About 2 units are left by now, so the meal lifts the bar to roughly 22, clear of the 7.5
    // mark.
    n.Feed(20.f, 0.f);
    // Frames pass with the bar high before it is set low again, so the refill can be seen by
    // per-frame code.
    l.w.Step(2);
    n.CurrentEatStatus = 7.55f;
    l.w.Run(1.0);
    EXPECT_EQ(Posted(), std::vector<std::string>{hungry});
}

// The cases fix the order in which causes are tried: empty food comes before the last attacker, an
// empty bar before a fight, and the general text is used when nothing else applies.
TEST(SurvivalNeeds, TheRevivePanelSaysWhatTheAnimalDiedOf) {
    struct Case {
        const char* what;
        float food, water;
        const char* hitBy;
        std::string said;
    };
    // The first case names a Wolf as well, so it fails if the attacker is looked at before hunger.
    const Case cases[] = {
        {"starved", -1.f, 20.f, "Wolf", engine::Localization::Get("Revive_Starved")},
        {"thirst", 20.f, -1.f, "", engine::Localization::Get("Revive_Thirst")},
        {"a fight", 20.f, 20.f, "Wolf",
         engine::Localization::Format("Revive_Killed", {engine::Localization::Get("Species_Wolf")})},
        {"unknown", 20.f, 20.f, "", engine::Localization::Get("Revive_Died")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestLevel l({{"CurrentQuest", 0}});
        ASSERT_TRUE(l.loaded);
        l.Confirm();
        Needs().CurrentEatStatus = c.food;
        Needs().CurrentDrinkStatus = c.water;
        l.Obj("Player")->GetComponent<game::StatusC>()->lastHitBy = c.hitBy;
        // Failing the quest directly, with no frame in between, keeps the values set above from
        // draining or raising a failure of their own.
        l.qm().QuestFail();
        ASSERT_TRUE(l.Active("UI/RevivePanel"));
        EXPECT_EQ(l.Text("UI/RevivePanel/Reason"), c.said);
    }
}

// Starts from saved sizes of 40 to show that the bars take their size from the saved progress. An
// upgrade adds 10 to both, fills the food bar and saves the new size.
TEST(SurvivalNeeds, LevelUpEnlargesAndRefills) {
    QuestLevel l({{"CurrentQuest", 0}, {"EatStat", 40}, {"DrinkStat", 40}});
    ASSERT_TRUE(l.loaded);
    auto& n = Needs();
    EXPECT_EQ(n.EatStatus, 40);
    n.CurrentEatStatus = 3.f;
    n.UpgradeStatus();
    EXPECT_EQ(n.EatStatus, 50);
    EXPECT_EQ(n.DrinkStatus, 50);
    EXPECT_FLOAT_EQ(n.CurrentEatStatus, 50.f);
    EXPECT_EQ(engine::SavedProgress::GetInt("EatStat"), 50);
    n.CurrentEatStatus = 45.f;
    // 45 + 10 would be 55, so the cap at the bar's size of 50 is what gets tested.
    n.Feed(10.f, 0.f);
    EXPECT_FLOAT_EQ(n.CurrentEatStatus, 50.f);  // capped
}

// Follows one meal from the offer of the button to the reward. While it runs, the player loses the
// "Player" tag and the other camera is on; both must be undone at the end.
TEST(Eating, AFiveSecondMealRefillsHungerAndHealthAndSpendsTheCarcass) {
    QuestLevel l({{"CurrentQuest", 0}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto& n = Needs();
    auto* gp = game::GamePlay::ins.get();
    auto* s = l.Player();
    // Low enough to see a gain, yet high enough that the 10 units of the meal run into the cap: 25
    // + 10 = 35, held at 30.
    n.CurrentEatStatus = 25.f;
    s->health = 40;
    const int exp = s->exp;
    Put(l, "Player", {0, 0, -29.5f});
    ASSERT_TRUE(l.Active("UI/Actions/Eat"));
    EXPECT_EQ(gp->Eatable.get(), l.Obj("Carcass"));
    ASSERT_TRUE(l.Click("UI/Actions/Eat"));
    EXPECT_TRUE(gp->inAction);
    EXPECT_TRUE(l.Active("Player/OtherCam"));
    // The tag is how these tests tell a busy player from one in play, so it has to change at the
    // press.
    EXPECT_EQ(l.Obj("Player")->tag, "Untagged");
    l.w.Run(2.0);
    // After 2 s the ring has made 10 of its 20 steps. One step is 0.05, so the tolerance of 0.06
    // allows for being a single step early or late.
    EXPECT_NEAR(Fill(l, "UI/Actions/Eat/Ring"), 0.5f, 0.06f);
    EXPECT_TRUE(l.Active("UI/Actions/Eat"));  // the ring fills on a visible button
    l.w.Run(3.05);                            // the meal takes 5 s
    EXPECT_FALSE(gp->inAction);
    EXPECT_FALSE(l.Active("UI/Actions/Eat"));
    EXPECT_EQ(l.Obj("Player")->tag, "Player");
    EXPECT_TRUE(l.Active("Player/MainCam"));
    EXPECT_GE(n.CurrentEatStatus, 29.f);  // 25 + 10, capped at 30, less the drain
    EXPECT_LE(n.CurrentEatStatus, 30.f);
    // The meal heals 15 points, from 40 to 55.
    EXPECT_EQ(s->health, 55);
    // The reward is not one fixed number, so a range from 25 to 49 is checked.
    EXPECT_GE(s->exp - exp, 25);
    EXPECT_LE(s->exp - exp, 49);
    // Gravity on the carcass is the mark of having been eaten; the cancelled meal below must leave
    // it off.
    EXPECT_TRUE(l.w.Get<engine::Rigidbody>("Carcass")->useGravity);  // spent
    // A spent carcass offers its button again, but pressing it starts no meal.
    Put(l, "Player", Home());
    Put(l, "Player", {0, 0, -29.5f});
    // The button may or may not be shown at this point. What matters is that pressing it leaves
    // the player in play.
    if (l.Active("UI/Actions/Eat")) {
        l.Click("UI/Actions/Eat");
        EXPECT_FALSE(gp->inAction);
        EXPECT_EQ(l.Obj("Player")->tag, "Player");
    }
}

// Both ways of breaking off must give control back at once, reset the ring and leave the carcass
// for another try.
TEST(Eating, AHitOrAPushAwayCancelsTheMealWithoutItsReward) {
    for (bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "hit" : "pushed away");
        QuestLevel l({{"CurrentQuest", 0}, {"MaxExp", 1000}});
        ASSERT_TRUE(l.loaded);
        l.Confirm();
        auto& n = Needs();
        auto* gp = game::GamePlay::ins.get();
        n.CurrentEatStatus = 20.f;
        Put(l, "Player", {0, 0, -29.5f});
        ASSERT_TRUE(l.Click("UI/Actions/Eat"));
        l.w.Run(1.0);
        // The hit is made by lowering health directly, so the meal has to notice the loss itself
        // without being told of an attack.
        if (hit)
            l.Player()->health -= 5;
        else
            l.Obj("Player")->transform()->SetPosition(Home());
        l.w.Step(2);
        EXPECT_FALSE(gp->inAction);
        EXPECT_EQ(l.Obj("Player")->tag, "Player");
        EXPECT_TRUE(l.Active("UI/GameBtns"));
        EXPECT_FALSE(l.Active("Player/OtherCam"));
        EXPECT_FLOAT_EQ(Fill(l, "UI/Actions/Eat/Ring"), 0.f);
        // Together with the first second this is longer than a whole meal, so a sequence still
        // running unseen would have paid out by now.
        l.w.Run(5.0);
        EXPECT_LT(n.CurrentEatStatus, 20.f);                              // nothing eaten
        EXPECT_FALSE(l.w.Get<engine::Rigidbody>("Carcass")->useGravity);  // still edible
    }
}

TEST(Drinking, OnlyInWaterRefillsThirstAndHidesTheButton) {
    QuestLevel l({{"CurrentQuest", 0}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto& n = Needs();
    EXPECT_FALSE(l.Active("UI/Actions/Drink"));
    // Entering a trigger of another kind must not bring up the drink button.
    Put(l, "Player", {20, 0, -30});  // a check point is no water
    EXPECT_FALSE(l.Active("UI/Actions/Drink"));
    Put(l, "Player", {12, 0, -20});
    ASSERT_TRUE(l.Active("UI/Actions/Drink"));
    n.CurrentDrinkStatus = 25.f;
    ASSERT_TRUE(l.Click("UI/Actions/Drink"));
    EXPECT_EQ(l.Obj("Player")->tag, "Untagged");
    l.w.Run(4.5);
    // The drink ends at 4 s, leaving about 0.5 s of drain. At 0.07 a second that is 0.035, which
    // is why the bound lies just under 30.
    EXPECT_GE(n.CurrentDrinkStatus, 29.95f);
    EXPECT_LE(n.CurrentDrinkStatus, 30.f);
    EXPECT_FALSE(l.Active("UI/Actions/Drink"));
    EXPECT_EQ(l.Obj("Player")->tag, "Player");
    // A finished drink leaves its ring full, while a cancelled meal sets its ring back to 0.
    EXPECT_FLOAT_EQ(Fill(l, "UI/Actions/Drink/Ring"), 1.f);
}

// A meal (twenty 0.2 s steps of the ring and a second to swallow) takes 5 s and a drink 4 s,
// from the press to the player back in play, at any of the usual frame rates.
TEST(Eating, AMealAndADrinkLastTheirTimeAtEveryFrameRate) {
    for (const double fps : {30.0, 60.0, 120.0}) {
        for (const bool meal : {true, false}) {
            SCOPED_TRACE(std::string(meal ? "meal" : "drink") + " at " + std::to_string(fps) + " fps");
            QuestLevel l({{"CurrentQuest", 0}, {"MaxExp", 1000}});
            ASSERT_TRUE(l.loaded);
            l.Confirm();
            const std::string button = meal ? "UI/Actions/Eat" : "UI/Actions/Drink";
            Put(l, "Player", meal ? glm::vec3(0, 0, -29.5f) : glm::vec3(12, 0, -20));
            ASSERT_TRUE(l.Active(button));
            const double dt = 1.0 / fps;
            // One frame of the tested length runs before the press, so the start time is read at
            // this frame rate.
            l.w.Step(1, dt);
            const double pressed = engine::Time::timeAsDouble();
            ASSERT_TRUE(l.Click(button));
            ASSERT_EQ(l.Obj("Player")->tag, "Untagged");
            // Advances frame by frame to catch the frame in which the tag returns. The limit of 10
            // × fps frames, or 10 s, makes a stuck sequence fail instead of looping for ever.
            for (int i = 0; i < 10 * fps && l.Obj("Player")->tag != "Player"; ++i) l.w.Step(1, dt);
            const double took = engine::Time::timeAsDouble() - pressed;
            // One frame of lateness is allowed for the whole sequence, not for each step. At 30
            // fps, twenty steps each a frame late would add up to 0.67 s and fail.
            EXPECT_NEAR(took, meal ? 5.0 : 4.0, dt + 1e-6);
        }
    }
}

TEST(CheckPoints, CountedOnceWakeAHiddenAnimalAndReleaseAMate) {
    QuestLevel l({{"CurrentQuest", 0}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    auto& qm = l.qm();
    Put(l, "Player", {20, 0, -30});
    EXPECT_EQ(qm.checkPoints, 1);
    EXPECT_FALSE(l.Active("CheckPoints/Flag1"));
    // Leaving and coming back makes a second entry, which must not raise the count again.
    Put(l, "Player", Home());
    Put(l, "Player", {20, 0, -30});
    EXPECT_EQ(qm.checkPoints, 1);

    // The boar is hidden by having its AI component disabled, so the check is on that component
    // and not on whether the object is active.
    EXPECT_FALSE(l.w.Get<game::AIsetC>("CheckPoints/HiddenBoar")->enabled());
    Put(l, "Player", {30, 0, -30});
    EXPECT_EQ(qm.checkPoints, 2);
    EXPECT_TRUE(l.w.Get<game::AIsetC>("CheckPoints/HiddenBoar")->enabled());
    EXPECT_TRUE(l.Active("Player/FindEffect"));
    // The effect is checked on both sides of its life: on right after the find, off after 1.1 s.
    // The heart further down is given 5.1 s.
    l.w.Run(1.1);
    EXPECT_FALSE(l.Active("Player/FindEffect"));

    Put(l, "Player", {40, 0, -30});
    EXPECT_EQ(qm.checkPoints, 3);
    EXPECT_FALSE(l.Active("CheckPoints/MateSpot"));
    auto* mate = l.w.Get<game::FollowPlayer>("Mate");  // detached from its spot
    ASSERT_NE(mate, nullptr);
    // The spot has just been switched off, and a child of it would be inactive too, so this holds
    // only if the mate was moved out of it.
    EXPECT_TRUE(mate->isActiveAndEnabled());
    EXPECT_TRUE(l.Active("Player/HeartEffect"));
    l.w.Run(5.1);
    EXPECT_FALSE(l.Active("Player/HeartEffect"));
}

TEST(Swimming, TheSwimVolumeTakesGravityAwayOnceAndGivesItBack) {
    QuestLevel l({{"CurrentQuest", 0}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    // The test adds the motor itself, so that there is a gravity setting to watch while the player
    // swims.
    auto* motor = l.Obj("Player")->AddComponent<game::CharacterMotorC>();
    auto* gp = game::GamePlay::ins.get();
    Put(l, "Player", {-30, 0, -20});
    EXPECT_TRUE(gp->swimming);
    EXPECT_TRUE(motor->swimming);
    EXPECT_EQ(motor->movement.gravity, 0.f);
    EXPECT_TRUE(l.Active("Player/SwimEffect"));
    Put(l, "Player", {-31, 0, -20});  // still inside: nothing changes
    EXPECT_TRUE(gp->swimming);
    Put(l, "Player", Home());
    EXPECT_FALSE(gp->swimming);
    // Leaving the water must bring back working values for both gravity and fall speed; a gravity
    // left at 0 would keep the player from falling on land.
    EXPECT_EQ(motor->movement.gravity, 10.f);
    EXPECT_EQ(motor->movement.maxFallSpeed, 20.f);
    EXPECT_FALSE(l.Active("Player/SwimEffect"));
}

TEST(Summoning, RefusedBeforeTheUnlockWithTheLevelShownAndCalledOnceAfter) {
    {
        // The inner scope ends this level before the next one loads, so two levels never exist at
        // the same time.
        QuestLevel l({{"CurrentQuest", 2}, {"Level", 3}});
        ASSERT_TRUE(l.loaded);
        l.Confirm();
        ASSERT_TRUE(l.Click("UI/GameBtns/Clan"));
        EXPECT_TRUE(l.Active("UI/GameBtns/Clan/Bubble"));
        EXPECT_EQ(l.Text("UI/GameBtns/Clan/Bubble/Number"), "5");  // quest 3 runs from level 4
        EXPECT_FALSE(l.Active("Clan/Wolf1"));
        // The bubble takes itself away within 1.6 s, with no second press.
        l.w.Run(1.6);
        EXPECT_FALSE(l.Active("UI/GameBtns/Clan/Bubble"));
    }
    QuestLevel l({{"CurrentQuest", 4}, {"Level", 5}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    ASSERT_TRUE(l.Click("UI/GameBtns/Clan"));
    EXPECT_TRUE(l.Active("Clan/Wolf1"));
    EXPECT_TRUE(l.Active("Clan/Wolf2"));
    // The button is locked after the call, which keeps the clan from being called twice.
    EXPECT_FALSE(l.w.Get<engine::Button>("UI/GameBtns/Clan")->interactable);
    EXPECT_FALSE(l.Active("UI/GameBtns/Clan/Bubble"));
    // The pet unlocks later.
    l.Obj("Pet")->SetActive(false);
    ASSERT_TRUE(l.Click("UI/GameBtns/Pet"));
    // The pet was switched off by hand just before the press, so finding it still off shows that
    // the refusal called nothing.
    EXPECT_FALSE(l.Active("Pet"));
    EXPECT_TRUE(l.Active("UI/GameBtns/Pet/Bubble"));
}

// Switching the object off and on again must not pay a second time: the total stays at 20.
TEST(GainExp, PaysOnceWhenItsObjectFirstRuns) {
    QuestLevel l({{"CurrentQuest", 0}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    const int exp = l.Player()->exp;
    // A copy of an existing scene object serves as the carrier, so the component is added and
    // first runs while the level is already going.
    auto* gift = engine::Instantiate(l.Obj("Sun"), glm::vec3(0.f), glm::quat(1, 0, 0, 0));
    gift->AddComponent<game::GainEXPC>();
    l.w.Step(3);
    gift->SetActive(false);
    gift->SetActive(true);
    l.w.Step(2);
    EXPECT_EQ(l.Player()->exp - exp, 20);
}

// Uses the Sandbox scene instead of the quest fixture, because the player's animator and model
// have to work together here.
TEST(Swimming, ThePlayersAnimatorSwimsInTheLakeAndEatsAtAMeal) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("Sandbox"));
    w.Step(2);
    auto* anim = w.Get<engine::Animator>("Player");
    auto* model = w.Get<engine::AnimalModel>("Player");
    ASSERT_TRUE(anim->HasParameter("Swiming"));
    ASSERT_TRUE(anim->HasParameter("isEating"));
    w.Find("Player")->transform()->SetPosition({80, 2.5f, 95});  // mid-lake
    // Gives the animator time to move into the swim state as well as to set the flag; the state
    // name is checked, not just the parameter.
    w.Run(0.6);
    ASSERT_TRUE(game::GamePlay::ins->swimming);
    EXPECT_TRUE(anim->GetBool("Swiming"));
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, "Swim");
    EXPECT_EQ(model->shownAction(), engine::AnimalAction::Swim);
    EXPECT_EQ(model->action, engine::AnimalAction::Auto);  // posed by the animator, not forced

    // Drinking there: the eat state (head down) while the ring fills, then back.
    game::GamePlay::ins->StartSequence(game::GamePlay::ins->StartDrinking());
    // One second into the 4 s drink, so the eat state must be showing.
    w.Run(1.0);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, "Eat");
    EXPECT_EQ(model->shownAction(), engine::AnimalAction::Eat);
    // This makes 4.5 s since the start, past the end of the drink. The flag is down by then, and
    // the next 0.5 s lets the animator go back to swimming.
    w.Run(3.5);
    EXPECT_FALSE(anim->GetBool("isEating"));
    w.Run(0.5);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, "Swim");
}
