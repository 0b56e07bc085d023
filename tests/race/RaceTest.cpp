#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/services/PathFollower.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "quest/QuestManager.h"
#include "race/RaceController.h"
#include "support/World.h"

using engine::SavedProgress;

namespace {

// The race fixture at its race quest, started with the instructions' button.
struct RaceLevel {
    RaceLevel() {
        SavedProgress::SetInt("Tutorial", 1);
        SavedProgress::SetInt("CurrentQuest", 2);
        SavedProgress::SetInt("Level", 3);
        SavedProgress::SetInt("MaxExp", 1000);
        loaded = w.LoadScene("tests/RaceFixture");
        w.Step(2);
        EXPECT_TRUE(w.Get<engine::Button>("UI/InstructionPanel/OK")->Click());
        w.Step();
    }
    game::QuestManager& qm() const { return *game::QuestManager::ins.get(); }
    bool Active(const std::string& path) const {
        auto* o = w.Find(path);
        return o && o->activeInHierarchy();
    }
    engine::PathFollower* Path(int i) const {
        return w.Get<engine::PathFollower>("Rivals/Rival" + std::to_string(i));
    }
    // The player steps into the finish line: the contact itself counts the check point.
    void TouchFinish() {
        w.Find("Player")->transform()->SetPosition(
            w.Find("Quests/Quest2/FinishLine")->transform()->position());
        w.Step(2);
    }
    wktest::World w;
    bool loaded = false;
};

}  // namespace

TEST(Race, RivalArrivingFirstLosesTheRaceWithoutPay) {
    RaceLevel l;
    ASSERT_TRUE(l.loaded);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(l.Path(i)->moving()) << i;
    l.w.Run(7);
    EXPECT_FALSE(l.Active("UI/FailurePanel"));
    l.w.Run(1.5);  // the fastest rival covers its 30 units in 7.5 s
    EXPECT_FALSE(l.Path(1)->moving());
    EXPECT_TRUE(l.Active("UI/FailurePanel"));
    EXPECT_FALSE(l.Active("UI/GameBtns"));
    EXPECT_EQ(l.w.Find("Player")->tag, "Untagged");
    EXPECT_FALSE(l.qm().Failed);
    l.w.Run(6);  // the others arrive too: the same panel, still nothing paid
    EXPECT_FALSE(l.Path(2)->moving());
    EXPECT_TRUE(l.Active("UI/FailurePanel"));
    EXPECT_FALSE(l.Active("UI/RevivePanel"));
    EXPECT_EQ(SavedProgress::GetCoins(), 0);
}

TEST(Race, PlayerAtTheFinishFirstWinsAndLateRivalsOnlyStop) {
    RaceLevel l;
    l.w.Run(1);
    l.TouchFinish();
    EXPECT_EQ(l.qm().checkPoints, 1);
    EXPECT_FALSE(l.Active("Quests/Quest2/FinishLine"));
    ASSERT_TRUE(l.qm().isCompleted);
    l.w.Run(12);
    EXPECT_TRUE(l.Active("UI/SuccessPanel"));
    EXPECT_FALSE(l.Active("UI/FailurePanel"));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(l.Path(i)->moving()) << i;
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 3);
    EXPECT_GT(SavedProgress::GetCoins(), 0);
}

// Run on foot, pushing the stick from `start` seconds: straight away the player is home first;
// set off late, the race is lost on the way, and running on over the line wins nothing.
TEST(Race, RunOnFootWinsFromTheStartAndALostRaceCannotBeRunOn) {
    constexpr std::uint64_t kStick = 7101;
    for (const double start : {0.0, 6.0}) {
        SCOPED_TRACE(start);
        RaceLevel l;
        l.w.Run(start);
        engine::Input::SetAxisSource(kStick, "Vertical", 1.f);
        l.w.Run(14.0 - start);
        engine::Input::ClearAxisSource(kStick, "Vertical");
        const bool won = start == 0.0;
        EXPECT_EQ(l.qm().isCompleted, won);
        EXPECT_EQ(l.Active("UI/FailurePanel"), !won);
        EXPECT_EQ(l.qm().checkPoints, won ? 1 : 0);
        EXPECT_EQ(SavedProgress::GetCoins() > 0, won);
    }
}

TEST(Race, RunnersKeepToTheGroundFliersFlyAndFaceTheirWay) {
    RaceLevel l;
    auto* runner = l.w.Find("Rivals/Rival1");
    auto* flier = l.w.Find("Rivals/Rival3");
    auto* runAnim = runner->GetComponent<engine::Animator>();
    auto* flyAnim = flier->GetComponent<engine::Animator>();
    EXPECT_TRUE(runAnim->GetBool("run"));
    EXPECT_FALSE(runAnim->GetBool("fly"));
    EXPECT_TRUE(flyAnim->GetBool("fly"));
    EXPECT_FALSE(flyAnim->GetBool("run"));
    auto* terrain = l.w.Get<engine::TerrainCollider>("Terrain");
    for (int i = 0; i < 3; ++i) {
        l.w.Run(1);
        const glm::vec3 p = runner->transform()->position();
        EXPECT_NEAR(p.y, terrain->transform()->position().y + terrain->SampleHeight(p), 1e-3f);
        EXPECT_GT(runner->transform()->forward().z, 0.99f);
    }
    EXPECT_GT(flier->transform()->position().y, 4.f);
    l.w.Run(9);  // the flier, slowest on the longest way, is home after 10 s
    EXPECT_FALSE(flyAnim->GetBool("fly"));
    EXPECT_FALSE(flyAnim->GetBool("run"));
    EXPECT_FALSE(runAnim->GetBool("run"));
}
