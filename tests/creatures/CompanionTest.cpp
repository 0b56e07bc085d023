// Companions and followers through the frame loop: whom a clan member strikes, how it keeps
// to its master, and the kid walking and running after the player.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/BulletStatusC.h"
#include "creatures/AIfriendC.h"
#include "creatures/FollowPlayer.h"
#include "platform/core/Scene.h"
#include "quest/QuestFixture.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// Builds the JSON of one scene object. With no component list given, the object is just a named,
// tagged transform, which is how the rock and the players in these tests are made.
json Obj(const std::string& name, const std::string& tag, glm::vec3 p, json comps = json::array()) {
    return {{"name", name}, {"tag", tag}, {"position", {p.x, p.y, p.z}}, {"components", comps}};
}

json Wolf(glm::vec3 p) {
    return Obj("Wolf", "Ally", p,
               {{{"type", "StatusC"}, {"atk", 5}, {"maxHealth", 50}, {"health", 50}},
                {{"type", "AIfriendC"},
                 {"master", {{"ref", "Player"}}},
                 {"approachDistance", 3.0},
                 {"detectRange", 20.0},
                 {"attackAnimation", {"bite", "bite", "bite"}},
                 {"attackPrefab", {{"prefab", "tests/Bite"}}}}});
}

// Registers the attack prefab that Wolf names. A failed ASSERT_TRUE in a void helper returns from
// the helper alone, so the calling test would still run on.
void DefineBite(wktest::World& w) {
    ASSERT_TRUE(w.DefinePrefab(
        "tests/Bite", {{"root", {{"name", "Bite"}, {"components", {{{"type", "BulletStatusC"}}}}}}}));
}

// Counts the BulletStatusC components in the scene at this moment, not strikes made over time. It
// can serve as a running total here because the bites stay in the scene: three seconds after the
// last one the count is still 3.
std::size_t Strikes() {
    return engine::FindObjectsOfType<game::BulletStatusC>().size();
}

}  // namespace

TEST(Companion, StrikesOnlyWildAnimalsNeverFriendsOrUntaggedThings) {
    wktest::World w;
    DefineBite(w);
    // The kid and a rock stand closer to the wolf than the player does.
    ASSERT_TRUE(
        w.Load({{"objects",
                 {Obj("Player", "Player", {0, 0, 0}), Wolf({0, 0, 0}),
                  Obj("Kid", "Friend", {1, 0, 1}, {{{"type", "StatusC"}, {"maxHealth", 10}, {"health", 10}}}),
                  Obj("Rock", "Untagged", {-1, 0, 1})}}}));
    w.Step(2);
    auto* wolf = w.Get<game::AIfriendC>("Wolf");
    // The kid and the rock are each about 1.41 units from the wolf, far inside its detectRange of
    // 20, so it is not distance that rules them out as targets.
    w.Run(5.0);
    EXPECT_EQ(wolf->followTarget.get(), w.Find("Player")->transform());
    EXPECT_EQ(Strikes(), 0u);
    EXPECT_FALSE(wolf->freeze);

    // A deer comes within reach: a combo of three strikes.
    auto* deer = engine::Instantiate(w.Find("Rock"), glm::vec3(2, 0, 0), glm::quat(1, 0, 0, 0));
    deer->name = "Deer";
    // The copy of the rock carries no StatusC, so the tag alone turns it into a target. At x = 2
    // it is already inside the approachDistance of 3.
    deer->tag = "Enemy";
    w.Run(0.6);
    EXPECT_EQ(wolf->followTarget.get(), deer->transform());
    EXPECT_TRUE(wolf->freeze);
    EXPECT_EQ(Strikes(), 1u);
    // With 0.5 s of wind-up and 0.8 s between, the strikes fall at about 0.5, 1.8 and 3.1 s, and
    // this run ends at 3.2 s.
    w.Run(2.6);  // 0.8 s apart after a 0.5 s wind-up each
    EXPECT_EQ(Strikes(), 3u);
    // Once it is no wild animal any more (a carcass), no more strikes.
    deer->tag = "DeathBody";
    // Three seconds would fit two more strikes at 1.3 s apart, so an unchanged count shows that
    // the combo really ended with the change of tag.
    w.Run(3.0);
    EXPECT_EQ(wolf->followTarget.get(), w.Find("Player")->transform());
    EXPECT_EQ(Strikes(), 3u);
}

TEST(Companion, WithoutWildAnimalsItRunsBackToThePlayerAndStandsBesideIt) {
    wktest::World w;
    DefineBite(w);
    ASSERT_TRUE(w.Load({{"objects", {Obj("Player", "Player", {0, 0, 0}), Wolf({0, 0, 0})}}}));
    w.Step(2);
    // The jump is twice the detectRange, so the wolf can only come back if that range does not
    // limit how far it follows its master.
    w.Find("Player")->transform()->SetPosition({40, 0, 0});
    // To get from 40 units away to within 3, the wolf has to cover 37 units in 12 s, a little over
    // 3 units per second.
    w.Run(12.0);
    const float d = glm::distance(w.Find("Wolf")->transform()->position(), glm::vec3(40, 0, 0));
    EXPECT_LE(d, 3.0f);
    EXPECT_EQ(w.Get<game::AIfriendC>("Wolf")->followState, game::AIfriendC::AIStatef::Pausing);
}

TEST(Companion, HiddenAndFrozenWhileThePlayerIsOutOfPlayAndBackAfter) {
    questtest::QuestLevel l({{"CurrentQuest", 4}, {"Level", 5}});
    ASSERT_TRUE(l.loaded);
    l.Confirm();
    ASSERT_TRUE(l.Click("UI/GameBtns/Clan"));
    ASSERT_TRUE(l.Active("Clan/Wolf1"));
    // No frame runs between this call and the checks below, so hiding and freezing must take
    // effect inside the call itself. The same holds for the return with true further down.
    l.qm().TagPlayer(false);
    EXPECT_FALSE(l.Active("Clan/Wolf1"));
    EXPECT_FALSE(l.Active("Pet"));
    EXPECT_TRUE(l.w.Get<game::AIfriendC>("Pet")->freeze);
    const glm::vec3 at = l.Obj("Pet")->transform()->position();
    // Moving the player gives a pet that still followed a reason to move. The position is then
    // compared for exact equality, without any tolerance.
    l.Obj("Player")->transform()->SetPosition({0, 0, 20});
    l.w.Run(2.0);
    EXPECT_EQ(l.Obj("Pet")->transform()->position(), at);
    l.qm().TagPlayer(true);
    EXPECT_TRUE(l.Active("Clan/Wolf1"));
    EXPECT_TRUE(l.Active("Clan/Wolf2"));
    EXPECT_TRUE(l.Active("Pet"));
    EXPECT_FALSE(l.w.Get<game::AIfriendC>("Pet")->freeze);
    l.w.Run(1.0);
    // The check goes through followTarget, so the pet must have a target again by now. A target
    // tagged Friend would mean it was following another companion.
    EXPECT_FALSE(l.w.Get<game::AIfriendC>("Pet")->followTarget->gameObject()->CompareTag(
        "Friend"));  // on its way to the player again
}

TEST(Follower, TheKidWalksRunsWhenFarBehindAndStopsAtItsDistance) {
    struct Case {
        float behind;
        float speed;
    };
    // The pair 24.9 and 25 pins the switch from walking at 3 to running at 7, and shows that 25
    // itself already counts as far behind.
    for (const Case& c : {Case{10.f, 3.f}, Case{24.9f, 3.f}, Case{25.f, 7.f}}) {
        SCOPED_TRACE(c.behind);
        wktest::World w;
        ASSERT_TRUE(w.Load({{"objects",
                             {Obj("Player", "Player", {0, 0, 0}),
                              Obj("Kid", "Untagged", {0, 0, 0},
                                  {{{"type", "FollowPlayer"}, {"master", {{"ref", "Player"}}}}})}}}));
        w.Step(2);
        auto* kid = w.Get<game::FollowPlayer>("Kid");
        // The kid was loaded as Untagged, and FollowPlayer is its only component, so the tag comes
        // from the script's own start-up.
        EXPECT_EQ(w.Find("Kid")->tag, "Friend");
        w.Find("Player")->transform()->SetPosition({c.behind, 0, 0});
        w.Step(2);
        EXPECT_FLOAT_EQ(kid->speed, c.speed);
        // The time allowed is the gap at walking speed plus one second: 10 / 3 + 1 is about 4.3 s.
        // A kid that runs the 25 units has time to spare.
        w.Run(static_cast<double>(c.behind) / 3.0 + 1.0);
        const float d = glm::distance(w.Find("Kid")->transform()->position(), glm::vec3(c.behind, 0, 0));
        // The 1.0 is the script's own stopping distance, as the JSON sets none, and 0.2 is slack.
        EXPECT_LE(d, 1.0f + 0.2f);
        EXPECT_EQ(kid->followState, game::FollowPlayer::AIStatef::Idle);
    }
}
