#include <gtest/gtest.h>

#include "QuestFixture.h"
#include "ads/AdsSequence.h"
#include "feeding/PlayerStatus.h"
#include "platform/ui/Image.h"

using engine::SavedProgress;
using questtest::QuestLevel;

namespace {

// Quest 0 under way, the player at full health `hp` of `hp` and mana 10 of 50.
struct Attempt : QuestLevel {
    explicit Attempt(int hp)
        : QuestLevel({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}, {"HP", hp}, {"MP", 50}}) {
        Confirm();
        Player()->mana = 10.f;
    }
    void Die() {
        Player()->OnDamage(100000, 0);
        w.Step();
    }
    void VideoCompleted() {
        game::AdsSequence::onRewardedVideoAdCompletedEvent.Raise();
        w.Step();
    }
    bool Revived() const {
        return !Active("UI/RevivePanel") && !Player()->dead && Obj("Player")->tag == "Player" &&
               Active("UI/GameBtns") && Active("UI/MapPanel") &&
               w.Get<engine::Button>("UI/PauseButton")->interactable;
    }
};

}  // namespace

TEST(Revive, ForCoinsNeedsAThousand) {
    struct Case {
        int coins, coinsAfter;
        bool revived;
    };
    for (const Case c : {Case{1500, 500, true}, Case{999, 999, false}, Case{1000, 0, true}}) {
        SCOPED_TRACE(c.coins);
        Attempt a(100);
        ASSERT_TRUE(a.loaded);
        SavedProgress::AddCoins(c.coins);
        a.Die();
        ASSERT_TRUE(a.Active("UI/RevivePanel"));
        EXPECT_TRUE(a.Click("UI/RevivePanel/Coins"));
        a.w.Step();
        EXPECT_EQ(SavedProgress::GetCoins(), c.coinsAfter);
        if (!c.revived) {
            // Nothing at all: the offer stays, the player stays dead.
            EXPECT_TRUE(a.Active("UI/RevivePanel"));
            EXPECT_TRUE(a.Player()->dead);
            EXPECT_EQ(a.Player()->health, 0);
            continue;
        }
        EXPECT_TRUE(a.Revived());
        EXPECT_EQ(a.Player()->health, 70);
        EXPECT_FLOAT_EQ(a.Player()->mana, 45.f);
        // Back in play: the attempt goes on, and a second death offers the revive again.
        a.w.Run(1);
        EXPECT_TRUE(a.Revived());
        EXPECT_FALSE(a.qm().Failed);
    }
}

TEST(Revive, ByVideoRestoresFourTenthsRoundedDown) {
    for (const auto& [hp, expected] : {std::pair{75, 30}, std::pair{81, 32}, std::pair{100, 40}}) {
        SCOPED_TRACE(hp);
        Attempt a(hp);
        ASSERT_TRUE(a.loaded);
        a.Die();
        EXPECT_TRUE(a.Click("UI/RevivePanel/Video"));
        EXPECT_EQ(a.qm().ad, 1);
        a.w.Run(0.5);  // a video not (yet) completed grants nothing
        EXPECT_TRUE(a.Active("UI/RevivePanel"));
        EXPECT_TRUE(a.Player()->dead);
        a.VideoCompleted();
        EXPECT_TRUE(a.Revived());
        EXPECT_EQ(a.Player()->health, expected);
        EXPECT_FLOAT_EQ(a.Player()->mana, 10.f + 20.f);
    }
}

TEST(Revive, FromAnEmptyNeedBarAddsToTheHealthLeftAndRefillsBothNeeds) {
    Attempt a(100);
    ASSERT_TRUE(a.loaded);
    auto* needs = game::PlayerStatus::ins.get();
    ASSERT_NE(needs, nullptr);
    a.Player()->health = 55;
    needs->CurrentEatStatus = 0.f;
    a.w.Run(3);  // the bar glides down and the attempt fails
    ASSERT_TRUE(a.Active("UI/RevivePanel"));
    EXPECT_FALSE(a.Player()->dead);

    EXPECT_TRUE(a.Click("UI/RevivePanel/Video"));
    a.VideoCompleted();
    EXPECT_TRUE(a.Revived());
    EXPECT_EQ(a.Player()->health, 95);  // 55 + 40
    // Full, less the one frame's drain since.
    EXPECT_NEAR(needs->CurrentEatStatus, static_cast<float>(needs->EatStatus), 0.01f);
    EXPECT_NEAR(needs->CurrentDrinkStatus, static_cast<float>(needs->DrinkStatus), 0.01f);
    // The empty bar refills rather than failing the attempt again.
    a.w.Run(3);
    EXPECT_FALSE(a.Active("UI/RevivePanel"));
    EXPECT_FALSE(a.Active("UI/FailurePanel"));
    EXPECT_GT(needs->EatStatusBar->fillAmount(), 0.5f);

    // `ad` stays 1: any later completed video, whoever asked for it, revives (heals) again.
    a.Player()->health = 20;
    a.VideoCompleted();
    EXPECT_EQ(a.qm().ad, 1);
    EXPECT_EQ(a.Player()->health, 60);
}

TEST(Rewards, DoubleRewardOncePerSuccessPanel) {
    QuestLevel l({{"CurrentQuest", 0}, {"Level", 1}, {"MaxExp", 1000}});
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    l.Confirm();
    for (const char* deer : {"Deer1", "Deer2", "Deer3"}) l.Kill(deer);
    l.w.Run(2.1);
    ASSERT_TRUE(l.Active("UI/SuccessPanel"));
    const int score = qm.currentScore;
    ASSERT_GT(score, 0);
    EXPECT_EQ(SavedProgress::GetCoins(), score);

    EXPECT_TRUE(l.Click("UI/SuccessPanel/Double"));
    EXPECT_EQ(qm.ad, 2);
    EXPECT_EQ(SavedProgress::GetCoins(), score) << "nothing before the video completes";
    game::AdsSequence::onRewardedVideoAdCompletedEvent.Raise();
    EXPECT_EQ(SavedProgress::GetCoins(), 2 * score);
    EXPECT_EQ(qm.currentScore, 2 * score);
    EXPECT_EQ(l.Text("UI/SuccessPanel/Score"), std::to_string(2 * score));
    EXPECT_FALSE(l.Active("UI/SuccessPanel/Double"));
    // `ad` is still 2, but the offer is gone with its button.
    game::AdsSequence::onRewardedVideoAdCompletedEvent.Raise();
    EXPECT_EQ(SavedProgress::GetCoins(), 2 * score);
    EXPECT_EQ(qm.currentScore, 2 * score);
}
