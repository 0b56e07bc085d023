/*
 * Plays the care screen from its opening to the end of its quest, checking both what the player
 * sees (highlights, counters, bars, sprites) and what the quest has counted. The drag tests build
 * a level of their own, open the screen, drop items on areas and then let game time pass, because
 * an action runs on after the drop. The run times, such as 7 s for a meal and 8 or 9 s for a toy
 * or a wash, therefore have to outlast the action before its results are checked.
 */
#include <gtest/gtest.h>

#include "CareLevel.h"
#include "platform/anim/Animator.h"

using caretest::CareLevel;
using engine::SavedProgress;

TEST(KidCare, CareButtonOpensTheScreenInTheCareQuestOnly) {
    CareLevel l;
    ASSERT_TRUE(l.loaded);
    l.Open();
    EXPECT_TRUE(l.Active("CareScreen"));
    EXPECT_FALSE(l.Active("Player"));
    EXPECT_FALSE(l.Active("UI"));
    ASSERT_NE(l.care(), nullptr);
    EXPECT_EQ(l.care()->ToysCount, 2);  // 5 check points: 2 plays, 2 washes
    EXPECT_EQ(l.care()->washCount, 2);
    EXPECT_EQ(l.Text("CareScreen/Canvas/ToysLeft"), "0 : 2");
    EXPECT_EQ(l.Text("CareScreen/Canvas/BonesLeft"), "0 : 2");
    EXPECT_TRUE(l.Click("CareScreen/Canvas/Close"));
    l.w.Step();
    EXPECT_FALSE(l.Active("CareScreen"));
    EXPECT_TRUE(l.Active("Player"));
    EXPECT_TRUE(l.Active("UI"));

    // Quest 3 means level 8. The button still accepts the click, which Open expects, but a bubble
    // showing 12 appears instead of the care screen and is gone after 1.6 s.
    CareLevel early(3);
    early.Open();
    EXPECT_FALSE(early.Active("CareScreen"));
    EXPECT_TRUE(early.Active("UI/GameBtns/Care/Bubble"));
    EXPECT_EQ(early.Text("UI/GameBtns/Care/Bubble/Number"), "12");
    early.w.Run(1.6);
    EXPECT_FALSE(early.Active("UI/GameBtns/Care/Bubble"));
}

TEST(KidCare, BoneOnTheFeedingAreaFeedsOnceOnThePlayAreaNothing) {
    CareLevel l;
    l.Open();
    auto& qm = l.qm();
    auto* care = l.care();
    l.GetBones();
    EXPECT_EQ(SavedProgress::GetInt("Bone"), 4);
    ASSERT_EQ(care->BonesCount, 4);

    // The wrong area for a bone: the feeding area lights up to show the right one, yet letting go
    // here must feed nothing and cost no bone.
    l.DragTo("Bone", l.ScreenOf("CareScreen/PlayArea"));
    EXPECT_TRUE(l.Active("CareScreen/FeedArea/Highlight"));  // where a bone goes, while held
    l.Release();
    EXPECT_FALSE(l.Active("CareScreen/FeedArea/Highlight"));
    l.w.Run(3);
    EXPECT_FALSE(care->inAction);
    EXPECT_EQ(qm.EatCount, 0);

    l.Drop("Bone", "CareScreen/FeedArea");
    EXPECT_TRUE(care->inAction);
    EXPECT_FALSE(l.Active("CareScreen/Bone"));  // taken from the hand, back home after 3 s
    EXPECT_TRUE(l.Active("CareScreen/BoneBeingEaten"));
    l.w.Run(7);
    EXPECT_EQ(qm.EatCount, 1);
    EXPECT_EQ(care->BonesCount, 3);
    EXPECT_FALSE(care->inAction);
    // One of the two meals needed fills half the bar. The label counts meals eaten against meals
    // needed, not the stock, so it reads 1 : 2 while three bones remain.
    EXPECT_NEAR(l.Fill("CareScreen/Canvas/Hunger"), 0.5f, 0.011f);
    EXPECT_EQ(l.Text("CareScreen/Canvas/BonesLeft"), "1 : 2");
    EXPECT_TRUE(l.Active("CareScreen/Bone"));
    EXPECT_LT(glm::distance(l.Local("Bone"), l.w.Get<game::DragDropScript>("CareScreen/Bone")->InitialPos),
              1e-3f);
}

TEST(KidCare, ItemsAtZeroAreRefusedWithTheirHint) {
    CareLevel l;
    l.Open();
    auto* care = l.care();
    // Another item's hint is switched on beforehand, to show that refusing the bone puts up its
    // own hint and takes down the one already there.
    l.Obj("CareScreen/Canvas/ToysLeft/Hint")->SetActive(true);
    l.DragTo("Bone", l.ScreenOf("CareScreen/FeedArea"));
    EXPECT_TRUE(l.Active("CareScreen/Canvas/BonesLeft/Hint"));
    EXPECT_FALSE(l.Active("CareScreen/Canvas/ToysLeft/Hint"));
    EXPECT_FALSE(l.Active("CareScreen/FeedArea/Highlight"));
    // The bone is held over its area for longer than the two frames Drop waits, so an action that
    // could start would have had time to.
    l.w.Step(3);
    EXPECT_FALSE(care->inAction);  // no bone in stock
    l.Release();
    l.w.Run(1.6);
    EXPECT_FALSE(l.Active("CareScreen/Canvas/BonesLeft/Hint"));
    EXPECT_EQ(l.qm().EatCount, 0);

    // With the mood bar full, toys are refused although plays are left.
    l.w.Get<engine::Image>("CareScreen/Canvas/Mood")->SetFillAmount(1.f);
    l.Drop("Toy", "CareScreen/PlayArea");
    EXPECT_FALSE(care->inAction);
    EXPECT_EQ(care->ToysCount, 2);
}

TEST(KidCare, ReleaseOutsideAnyAreaGlidesBackToTheExactStart) {
    CareLevel l;
    l.Open();
    const glm::vec3 home = l.Local("Toy");
    auto* sprite = l.w.Get<engine::SpriteRenderer>("CareScreen/Toy");
    l.DragTo("Toy", {150.f, 600.f});  // clear of the kid's areas
    // A held item is drawn one order higher than at rest, 2 against 1, and must drop back once it
    // is home.
    EXPECT_EQ(sprite->sortingOrder, 2);
    EXPECT_GT(glm::distance(l.Local("Toy"), home), 3.f);
    EXPECT_FLOAT_EQ(l.Local("Toy").z, -2.f);
    l.Release();
    l.w.Run(3);
    EXPECT_LT(glm::distance(l.Local("Toy"), home), 1e-3f);  // not left where the glide slowed down
    EXPECT_EQ(sprite->sortingOrder, 1);
    EXPECT_FALSE(l.Active("CareScreen/PlayArea/Highlight"));
}

TEST(KidCare, TwoItemsCannotBeDraggedAtOnce) {
    CareLevel l;
    l.Open();
    const glm::vec3 cakeHome = l.Local("Cake"), toyHome = l.Local("Toy");
    l.DragTo("Toy", {150.f, 600.f}, 0);
    // Finger 0 has not been lifted, so the toy is still held when the second finger presses the
    // cake. The toy must stay where it was dragged and the cake must not leave its place.
    l.DragTo("Cake", {1200.f, 650.f}, 1);
    EXPECT_GT(glm::distance(l.Local("Toy"), toyHome), 3.f);
    EXPECT_LT(glm::distance(l.Local("Cake"), cakeHome), 1e-3f);
}

TEST(KidCare, ToyAndWashCountOneCheckPointEachAndTheQuestCompletes) {
    CareLevel l;
    l.Open();
    auto& qm = l.qm();
    auto* care = l.care();
    l.GetBones();

    l.Drop("Toy", "CareScreen/PlayArea");
    EXPECT_TRUE(l.Active("CareScreen/ToyBeingPlayedWith"));
    // A wash dropped while the kid plays does nothing; the soap glides home.
    l.Drop("Soap", "CareScreen/PlayArea");
    EXPECT_EQ(care->washCount, 2);
    // Long enough for the toy to finish, so that the next soap drop finds the kid free. The
    // refused wash has used up nothing: the only check point comes from the toy.
    l.w.Run(8);
    EXPECT_EQ(qm.checkPoints, 1);
    EXPECT_EQ(care->ToysCount, 1);
    EXPECT_EQ(l.Text("CareScreen/Canvas/ToysLeft"), "1 : 2");

    l.Drop("Soap", "CareScreen/PlayArea");
    EXPECT_TRUE(l.Active("CareScreen/WashEffect"));
    l.w.Run(9);
    EXPECT_EQ(qm.checkPoints, 2);
    EXPECT_EQ(care->washCount, 1);
    EXPECT_EQ(l.Text("CareScreen/Canvas/WashLeft"), "1 : 2");

    // The guide's first step is the fifth check point; with everything counted the quest completes.
    care->nextStep();
    // One toy, one wash and the guide step make three; the second toy and the second wash in the
    // loop below bring it to the full five.
    EXPECT_EQ(qm.checkPoints, 3);
    for (const char* item : {"Toy", "Soap"}) {
        l.w.Run(3.5);
        l.Drop(item, "CareScreen/PlayArea");
        l.w.Run(9);
    }
    EXPECT_EQ(qm.checkPoints, 5);
    EXPECT_FLOAT_EQ(l.Fill("CareScreen/Canvas/Mood"), 1.f);
    for (int meal = 0; meal < 2; ++meal) {
        l.w.Run(3.5);
        l.Drop("Bone", "CareScreen/FeedArea");
        // The first meal runs to its end, but the second only for half a second, so the next check
        // sees the quest with all five check points and one meal still in progress.
        l.w.Run(meal == 0 ? 7.0 : 0.5);
    }
    // Full check points are not enough: the quest stays open until the second meal has been eaten
    // as well.
    EXPECT_FALSE(qm.isCompleted);
    l.w.Run(7);
    EXPECT_EQ(qm.EatCount, 2);
    ASSERT_TRUE(qm.isCompleted);
    // The care screen closes by itself a short while after completion, handing back to the player
    // and the success panel with the saved quest moved on from 5 to 6.
    l.w.Run(2.2);
    EXPECT_FALSE(l.Active("CareScreen"));
    EXPECT_TRUE(l.Active("Player"));
    EXPECT_TRUE(l.Active("UI/SuccessPanel"));
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 6);
}

TEST(KidCare, GuideStepsInOrder) {
    CareLevel l;
    l.Open();
    auto& qm = l.qm();
    EXPECT_TRUE(l.Active("CareScreen/Canvas/GuidePanel"));
    EXPECT_TRUE(l.Active("CareScreen/Canvas/Hand0"));
    EXPECT_FALSE(l.Active("CareScreen/Canvas/Hand1"));
    // The first press counts the guide's check point and moves the hand to the next step; the
    // second only closes the panel and saves that the guide was seen.
    EXPECT_TRUE(l.Click("CareScreen/Canvas/GuidePanel/Next"));
    l.w.Step();
    EXPECT_FALSE(l.Active("CareScreen/Canvas/Hand0"));
    EXPECT_TRUE(l.Active("CareScreen/Canvas/Hand1"));
    // Compared through the localization table, so the check does not depend on the wording of the
    // text.
    EXPECT_EQ(l.Text("CareScreen/Canvas/GuidePanel/Text"), engine::Localization::Get("Care Guide 1"));
    EXPECT_EQ(qm.checkPoints, 1);
    EXPECT_TRUE(l.Click("CareScreen/Canvas/GuidePanel/Next"));
    l.w.Step();
    EXPECT_FALSE(l.Active("CareScreen/Canvas/GuidePanel"));
    EXPECT_FALSE(l.Active("CareScreen/Canvas/Hand1"));
    EXPECT_EQ(qm.checkPoints, 1);  // closing the guide counts nothing
    EXPECT_EQ(SavedProgress::GetInt("Care"), 1);
    EXPECT_EQ(l.Obj("Player")->tag, "Player");
}

// The kid's animator follows what the care controller starts, and its rig shows it.
TEST(KidCare, TheKidEatsPlaysAndIsWashedInItsAnimator) {
    struct Case {
        const char *item, *area, *state, *shown, *hidden;
    };
    // Playing and washing swap an open eye for a happy one, so each names a part to hide. Eating
    // only adds the mouth, hence the null.
    const Case cases[] = {
        {"Bone", "CareScreen/FeedArea", "Eat", "Head/Mouth", nullptr},
        {"Toy", "CareScreen/PlayArea", "Play", "Head/HappyL", "Head/EyeL"},
        {"Soap", "CareScreen/PlayArea", "Wash", "Head/HappyR", "Head/EyeR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A fresh level for each item, so no action, count or animator state carries over from the
        // case before.
        CareLevel l;
        l.Open();
        l.GetBones();
        auto* anim = l.w.Get<engine::Animator>("CareScreen/Kid");
        // Asks whether the part's renderer is enabled on an active object, so it does not matter
        // which of the two the animation switches.
        auto drawn = [&](const char* part) {
            return l.w.Get<engine::SpriteRenderer>(std::string("CareScreen/Kid/") + part)
                ->isActiveAndEnabled();
        };
        ASSERT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Idle"));
        EXPECT_FALSE(drawn(c.shown));
        l.Drop(c.item, c.area);
        // Time for the animator to move from Idle into the new state, yet short enough that the
        // action is still running.
        l.w.Run(0.6);
        EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName(c.state));
        EXPECT_TRUE(drawn(c.shown));
        if (c.hidden) {
            EXPECT_FALSE(drawn(c.hidden));
        }
        l.w.Run(12);  // done: back to standing, the usual face
        EXPECT_FALSE(l.care()->inAction);
        EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Idle"));
        EXPECT_FALSE(drawn(c.shown));
        if (c.hidden) {
            EXPECT_TRUE(drawn(c.hidden));
        }
    }
}
