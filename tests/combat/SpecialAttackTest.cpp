/*
 * Plays the special attack from picking targets to the strike, together with its charges, its
 * slowed time and the video offer that earns a charge. Arena loads a scene with five animals, the
 * player and two hidden buttons. The tests then call GetTargets, tap animals on the screen and end
 * with BeginSuperAttack or CancelAttack. Ads adds an advertising service to a loaded Arena when a
 * test needs a real video to finish. The time scale and the saved charge count are global, so they
 * are set and checked outside the scene.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/AdsSequence.h"
#include "combat/HitOnpoint.h"
#include "combat/StatusC.h"
#include "creatures/AnimalWorld.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/ads/AdNetworkSettings.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Camera.h"
#include "support/World.h"

namespace {

// One more than the four picks an attack allows, so a fifth can be tried and one animal must
// survive.
constexpr int kAnimals = 5;

// i counts from 1 and places the animals 2 apart: A1 at x = -4, A3 at 0, A5 at 4. The AI is
// disabled so that they stay where the taps are aimed. The references include the animal's own
// name, so each one finds its own Marker and Picked.
nlohmann::json Animal(int i) {
    const std::string name = "A" + std::to_string(i);
    nlohmann::json a =
        wktest::Character(name, "Enemy", {-4.f + 2.f * static_cast<float>(i - 1), 0.f, 0.f}, 30);
    a["components"].push_back({{"type", "PatrollingAiC"},
                               {"enabled", false},
                               {"Target", {{"ref", name + "/Marker"}}},
                               {"SelectedParticles", {{"ref", name + "/Picked"}}}});
    a["children"] = {{{"name", "Marker"}, {"active", false}, {"position", {0, 2, 0}}},
                     {{"name", "Picked"}, {"active", false}}};
    return a;
}

// A negative count leaves the saved value alone, which stands for a new player. Any other count is
// saved before the load, so that the attack starts with it.
struct Arena {
    explicit Arena(int charges = -1) {
        if (charges >= 0) engine::SavedProgress::SetInt("S_Atk", charges);
        nlohmann::json objs = nlohmann::json::array();
        objs.push_back(wktest::FlatGround());
        objs.push_back({{"name", "Cam"},
                        {"tag", "MainCamera"},
                        {"position", {0, 3, -10}},
                        {"rotation", {10, 0, 0}},
                        {"components", {{{"type", "Camera"}}}}});
        nlohmann::json player = wktest::Character("Player", "Player", {0, 0, -6}, 100);
        player["components"].push_back({{"type", "HitOnpoint"},
                                        {"WatchVideoMsg", {{"ref", "UI/Offer"}}},
                                        {"cancelBtn", {{"ref", "UI/Cancel"}}}});
        objs.push_back(player);
        auto button = [](const char* name) {
            return nlohmann::json{{"name", name},
                                  {"active", false},
                                  {"components",
                                   {{{"type", "RectTransform"},
                                     {"anchorMin", {0, 0}},
                                     {"anchorMax", {0, 0}},
                                     {"anchoredPosition", {60, 30}},
                                     {"sizeDelta", {100, 40}}},
                                    {{"type", "Image"}},
                                    {{"type", "Button"}}}}};
        };
        objs.push_back({{"name", "UI"},
                        {"components", {{{"type", "Canvas"}}}},
                        {"children", {button("Offer"), button("Cancel")}}});
        for (int i = 1; i <= kAnimals; ++i) objs.push_back(Animal(i));
        // Kept for the test to assert on, because a constructor cannot stop the test itself.
        loaded = w.Load({{"objects", objs}});
        w.Step(2);
    }
    // Valid only while the Player exists; after destroying it a test must not call this.
    game::HitOnpoint& hop() const { return *w.Get<game::HitOnpoint>("Player"); }
    game::StatusC& player() const { return *w.Get<game::StatusC>("Player"); }
    game::StatusC& animal(int i) const { return *w.Get<game::StatusC>("A" + std::to_string(i)); }
    // A missing object counts as not shown, so a misspelt path passes an EXPECT_FALSE.
    bool Shown(const std::string& path) const {
        auto* o = w.Find(path);
        return o && o->activeSelf();
    }
    bool Marked(int i) const { return Shown("A" + std::to_string(i) + "/Marker"); }
    // Taps the animal in the 3D view, as a player would.
    void Tap(int i) {
        // Aims 0.6 above the feet, at the body rather than the ground under it.
        const glm::vec3 at = w.Find("A" + std::to_string(i))->transform()->position() + glm::vec3(0, 0.6f, 0);
        const glm::vec3 p = engine::Camera::main()->WorldToScreenPoint(at);
        // Press and release fall in separate frames, so one tap takes two steps.
        engine::Input::PointerDown(0, {p.x, p.y});
        w.Step();
        engine::Input::PointerUp(0, {p.x, p.y});
        w.Step();
    }
    // Counts every dead animal, whether the strike or something else killed it.
    int Dead() const {
        int n = 0;
        for (int i = 1; i <= kAnimals; ++i) n += animal(i).dead ? 1 : 0;
        return n;
    }
    wktest::World w;
    bool loaded = false;
};

// The advertising service with one network that fills every request with a 1 s video.
game::AdsSequence& Ads(wktest::World& w) {
    std::string error;
    // A certain fill, no load delay and no failures take chance out of the result, so only the
    // video's length of 1 s matters.
    const nlohmann::json net = {{"name", "AdMob"},  {"fillRate", 1},         {"loadDelay", 0},
                                {"videoLength", 1}, {"closableEarly", true}, {"closeDelay", 0.25},
                                {"failureRate", 0}};
    EXPECT_TRUE(engine::ads::ConfigureNetworks({{"networks", {net}}}, &error)) << error;
    w.Load({{"objects", {{{"name", "AdsService"}, {"components", {{{"type", "AdsSequence"}}}}}}}});
    w.Step();
    // The instance is read only after a step has let the service start.
    auto& ads = *game::AdsSequence::instance.get();
    std::vector<std::string> ids(15);
    ids[1] = "admob-rewarded-unit-2222";
    ads.AdsIdsInit(ids);
    ads.InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, game::AdsSequence::kRewardedPlacement);
    w.Step(2);
    return ads;
}

// Restores normal time even when an ASSERT leaves the test early. Declared before the Arena, it is
// destroyed after it and so has the last word.
struct ScaleReset {
    ~ScaleReset() { engine::Time::timeScale = 1.f; }
};

}  // namespace

// Picks four of the five animals, kills one of them by other means, then follows the strike by
// counting the dead at chosen times.
TEST(SpecialAttack, PicksUpToFourOnceEachAndStrikesThemInSlowedTime) {
    ScaleReset reset;
    Arena a;
    ASSERT_TRUE(a.loaded);
    auto& hop = a.hop();
    EXPECT_EQ(hop.AttackLeft, 1);  // a new player's one charge
    hop.GetTargets();
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.15f);
    for (int i = 1; i <= kAnimals; ++i) EXPECT_TRUE(a.Marked(i));

    a.Tap(2);
    a.Tap(2);  // the same animal again: still one pick
    EXPECT_EQ(hop.noOfEnemies, 1);
    EXPECT_FALSE(a.Marked(2));
    EXPECT_TRUE(a.Shown("A2/Picked"));
    a.Tap(1);
    a.Tap(3);
    a.Tap(4);
    EXPECT_EQ(hop.noOfEnemies, 4);
    a.Tap(5);  // a fifth pick ends picking instead
    EXPECT_EQ(hop.noOfEnemies, 4);
    EXPECT_FALSE(hop.GetTarget);
    EXPECT_FALSE(a.Marked(5));
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.15f);

    a.animal(3).OnDamage(1000, 0);  // one pick dies of something else first
    hop.BeginSuperAttack();
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.7f);
    EXPECT_EQ(hop.AttackLeft, 0);
    // The fallback of 1 differs from the expected 0, so a count that was never saved would fail.
    EXPECT_EQ(engine::SavedProgress::GetInt("S_Atk", 1), 0);
    hop.BeginSuperAttack();  // the strike is running: no second charge
    EXPECT_EQ(engine::SavedProgress::GetInt("S_Atk", 1), 0);
    // The player is hit during the strike, and the counts below require that the strike goes on
    // regardless.
    a.player().OnDamage(5, 0);
    // Game time runs at 0.7: 1.5 s, then one pick each 0.5 s.
    a.w.Run(1.4 / 0.7);
    // Run takes real seconds, so dividing by 0.7 gives 1.4 s of game time. Nobody has been struck
    // yet and the one dead animal is A3.
    EXPECT_EQ(a.Dead(), 1);
    a.w.Run(1.2 / 0.7);
    // At 2.6 s of game time two picks have been struck. A3, dead already, adds nothing.
    EXPECT_EQ(a.Dead(), 3);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.7f);
    a.w.Run(2.0 / 0.7);
    EXPECT_EQ(a.Dead(), 4);
    EXPECT_FALSE(a.animal(5).dead);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.f);
    EXPECT_EQ(hop.noOfEnemies, 0);

    hop.GetTargets();  // no charge left: the offer instead of picking
    EXPECT_FALSE(hop.GetTarget);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.f);
    // Calls the reward directly, without a video, to check that it grants one charge and saves it.
    hop.watchVideo();
    EXPECT_EQ(hop.AttackLeft, 1);
    EXPECT_EQ(engine::SavedProgress::GetInt("S_Atk", 0), 1);
}

// Cancels one attack and launches another in the same scene, so a pick left over from the first
// would show up as a dead A1.
TEST(SpecialAttack, CancelSpendsNothingAndForgetsThePicks) {
    ScaleReset reset;
    Arena a(2);
    ASSERT_TRUE(a.loaded);
    auto& hop = a.hop();
    EXPECT_FALSE(a.Shown("UI/Cancel"));
    hop.GetTargets();
    EXPECT_TRUE(a.Shown("UI/Cancel"));  // only while picking
    a.Tap(1);
    hop.CancelAttack();
    EXPECT_FALSE(a.Shown("UI/Cancel"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.f);
    EXPECT_EQ(hop.AttackLeft, 2);
    EXPECT_EQ(engine::SavedProgress::GetInt("S_Atk", 0), 2);
    EXPECT_FALSE(a.Marked(1));
    EXPECT_FALSE(a.Shown("A1/Picked"));

    hop.GetTargets();
    a.Tap(2);
    hop.BeginSuperAttack();
    EXPECT_FALSE(a.Shown("UI/Cancel"));  // a strike cannot be called back
    // Four seconds cover the wait and the single pick even at a scale of 0.7, where they are 2.8 s
    // of game time.
    a.w.Run(4.0);
    EXPECT_TRUE(a.animal(2).dead);
    EXPECT_FALSE(a.animal(1).dead);  // cancelled earlier: spared
    EXPECT_EQ(hop.AttackLeft, 1);
}

TEST(SpecialAttack, ChargesNeverGoBelowZeroAndTheSlowdownEndsWithTheLevel) {
    Arena a(0);
    ASSERT_TRUE(a.loaded);
    a.hop().AttackLeft = 1;  // the launch itself does not check the charges
    a.hop().GetTargets();
    a.Tap(1);
    // GetTargets needed a charge to start picking. Taking it away before the launch would bring
    // the count to -1 without a lower limit.
    a.hop().AttackLeft = 0;
    a.hop().BeginSuperAttack();
    EXPECT_EQ(a.hop().AttackLeft, 0);
    EXPECT_EQ(engine::SavedProgress::GetInt("S_Atk", 1), 0);
    // Removed while the strike is still running, so the slowdown has to be undone by the removal
    // and not by the strike's end.
    engine::Destroy(a.w.Find("Player"));
    a.w.Step();
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.f);
}

TEST(SpecialAttack, TheOfferPaysOneChargeOnlyForItsOwnVideoWatchedToTheEnd) {
    Arena a(0);
    ASSERT_TRUE(a.loaded);
    auto& ads = Ads(a.w);
    auto& hop = a.hop();
    // Raised without any request from the offer, so it must be ignored.
    ads.onRewardedVideoAdCompleted();  // someone else's video: not ours to pay
    EXPECT_EQ(hop.AttackLeft, 0);

    hop.GetTargets();
    EXPECT_TRUE(a.Shown("UI/Offer"));
    EXPECT_TRUE(a.Shown("UI/Cancel"));
    hop.OfferVideo();
    a.w.Run(0.5);
    EXPECT_EQ(hop.AttackLeft, 0);  // nothing before the video ends
    // Makes 2 s in all, well past the end of the 1 s video.
    a.w.Run(1.5);
    EXPECT_EQ(hop.AttackLeft, 1);
    EXPECT_EQ(engine::SavedProgress::GetInt("S_Atk", 0), 1);
    EXPECT_FALSE(a.Shown("UI/Offer"));
    EXPECT_FALSE(a.Shown("UI/Cancel"));
    ads.onRewardedVideoAdCompleted();  // a later video pays nothing more
    EXPECT_EQ(hop.AttackLeft, 1);

    // Asked, then the offer cancelled: the video finishing later grants nothing.
    hop.AttackLeft = 0;
    hop.GetTargets();
    hop.OfferVideo();
    // Cancelling must also drop the pending request, or the video ending during the next run would
    // still pay.
    hop.CancelAttack();
    EXPECT_FALSE(a.Shown("UI/Offer"));
    a.w.Run(2.0);
    EXPECT_EQ(hop.AttackLeft, 0);
}

// Ads() is not called here, so no video can finish. The offer stays open because it closes on
// payment or on Cancel.
TEST(SpecialAttack, WithoutAnAdvertisingServiceTheOfferGrantsNothing) {
    Arena a(0);
    ASSERT_TRUE(a.loaded);
    a.hop().GetTargets();
    a.hop().OfferVideo();
    a.w.Run(2.0);
    EXPECT_EQ(a.hop().AttackLeft, 0);
    EXPECT_TRUE(a.Shown("UI/Offer"));  // still open; Cancel leaves it
}
