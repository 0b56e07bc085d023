// Hit carriers, projectiles, swings and damage zones through the real frame loop.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <set>

#include "combat/AttackTriggerC.h"
#include "combat/BulletChildGetDamageC.h"
#include "combat/BulletStatusC.h"
#include "combat/DamagePopupC.h"
#include "combat/StatusC.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "support/Cases.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// A fixed frame of 1/60 s, which makes the durations below countable in frames: 0.4 s is 24 of
// them.
constexpr double kDt = 1.0 / 60.0;

// A fighter standing still: a controller so contacts reach it, and its stats.
json Fighter(const std::string& name, const std::string& tag, glm::vec3 at, int health = 100,
             json extra = {}) {
    json status = {{"type", "StatusC"}, {"maxHealth", health}, {"health", health}};
    // Extra fields are written over the defaults, so a case can make the victim dead or immortal.
    // When none are given `extra` is null, and the loop has nothing to do.
    for (auto& [k, v] : extra.items()) status[k] = v;
    return {{"name", name},
            {"tag", tag},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "CharacterController"}, {"height", 1.5}, {"radius", 0.4}, {"center", {0, 0.8, 0}}},
              status}}};
}

// A carrier template: a kinematic trigger ball.
json Carrier(json carrier, json more = json::array(), float radius = 0.3f) {
    // Kinematic with a trigger collider: scripts move the ball and it reports contacts without
    // pushing or being pushed.
    json comps = {{{"type", "Rigidbody"}, {"useGravity", false}, {"isKinematic", true}},
                  {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", radius}}};
    // Setting a key turns a null `carrier` into an object, so a caller with no fields of its own
    // can pass empty braces.
    carrier["type"] = "BulletStatusC";
    comps.push_back(carrier);
    // An empty array and null both add nothing here, so `more` may be given as empty braces too.
    for (auto& c : more) comps.push_back(c);
    return {{"root", {{"name", "Hit"}, {"components", comps}}}};
}

struct Arena {
    wktest::World w;

    // Uses EXPECT and not ASSERT because a fatal assertion returns from the function, which
    // googletest does not allow in a constructor. The popup lasts 5 s, longer than the tests run,
    // so popups can be counted at the end.
    Arena(std::initializer_list<json> objects) {
        EXPECT_TRUE(w.DefinePrefab(
            "test/Popup",
            {{"root", {{"name", "Popup"}, {"components", {{{"type", "DamagePopupC"}, {"duration", 5}}}}}}}));
        // Starts as an explicit array so that an arena without fighters still loads an empty list
        // and not null.
        json list = json::array();
        for (const json& o : objects) list.push_back(o);
        EXPECT_TRUE(w.Load({{"objects", list}}));
        // Two frames let the fighters finish starting up before a test changes their stats or
        // fires at them.
        w.Step(2, kDt);
    }
    // Clones a carrier template and sets it up as an attack of `owner` (its tag as side).
    game::BulletStatusC* Fire(const std::string& prefab, glm::vec3 at, const std::string& side,
                              engine::SceneObject* owner, int str = 10, glm::vec3 euler = {0, 0, 0}) {
        std::string err;
        engine::SceneObject* tpl = engine::content::GetPrefab(prefab, &err);
        EXPECT_NE(tpl, nullptr) << err;
        engine::SceneObject* o = engine::Instantiate(tpl, at, engine::EulerToQuat(euler));
        auto* c = o->GetComponent<game::BulletStatusC>();
        // Setting rolls the damage at once, so callers can read `totalDamage` before any frame has
        // run. The same strength is passed for both attack values.
        c->Setting(str, str, side, owner);
        return c;
    }
    game::StatusC* Status(const std::string& path) const { return w.Get<game::StatusC>(path); }
    int Popups() const { return static_cast<int>(engine::FindObjectsOfType<game::DamagePopupC>().size()); }
};

}  // namespace

// The roll is v x (attack + base) / 100 with base in damage..damageMax-1 and v in
// (100-variance)..(99+variance): 85 x 22 / 100 = 18 up to 114 x 31 / 100 = 35.
TEST(HitCarrier, DamageRollStaysInItsBoundsAndReachesThem) {
    Arena a({});
    ASSERT_TRUE(
        a.w.DefinePrefab("test/Roll", Carrier({{"damage", 10}, {"damageMax", 20}, {"variance", 15}})));
    // Both start outside the possible range, so the first roll replaces them.
    int lo = 1000, hi = 0;
    // There are 10 bases and 30 values of v, so 300 pairs. Just two of them give 18 (85 x 22 and
    // 86 x 22) and two give 35 (113 x 31 and 114 x 31). Drawn evenly, 4000 rolls practically
    // always reach both ends.
    for (int i = 0; i < 4000; ++i) {
        auto* c = a.Fire("test/Roll", {0, -50, 0}, "Player", nullptr, 12);
        lo = std::min(lo, c->totalDamage);
        hi = std::max(hi, c->totalDamage);
        engine::Destroy(c->gameObject());
    }
    EXPECT_EQ(lo, 18);
    EXPECT_EQ(hi, 35);
}

TEST(HitCarrier, ItsDamageIsFixedWhenSetUpAndTheVarianceIsClampedAfterwards) {
    Arena a({Fighter("Owner", "Player", {0, 0, -30})});
    ASSERT_TRUE(
        a.w.DefinePrefab("test/Wide", Carrier({{"damage", 10}, {"damageMax", 11}, {"variance", 400}})));
    auto* c = a.Fire("test/Wide", {0, -50, 0}, "Player", a.w.Find("Owner"), 0);
    const int rolled = c->totalDamage;
    a.Status("Owner")->atk = 500;  // later stats do not touch a hit in flight
    a.w.Step(1, kDt);
    EXPECT_EQ(c->totalDamage, rolled);
    // The variance went in as 400 and is 100 a frame later, yet the total is still the one Setting
    // rolled: clamping does not roll again.
    EXPECT_EQ(c->variance, 100);
}

struct SideCase {
    const char* what;
    const char* shooterSide;
    const char* victimTag;
    bool hurts;
};
// googletest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.what;
}

class HitSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(HitSides, OnlyOpponentsAreHurtAndOthersLetTheHitFlyOn) {
    const SideCase& k = GetParam();
    Arena a({Fighter("Victim", k.victimTag, {0, 0, 0})});
    // With strength 10 the roll is 99 or 100 times 20 / 100, so 19 or 20. The victim survives the
    // hit and can still be looked up afterwards.
    ASSERT_TRUE(
        a.w.DefinePrefab("test/Shot", Carrier({{"damage", 10}, {"damageMax", 11}, {"variance", 1}},
                                              {{{"type", "BulletShotC"}, {"Speed", 10}, {"duration", 3}}})));
    auto* c = a.Fire("test/Shot", {0, 0.8f, -2}, k.shooterSide, nullptr);
    // The reference reads as null once the object is destroyed, where a raw pointer would be left
    // dangling.
    engine::Ref<engine::SceneObject> shot(c->gameObject());
    // At speed 10 the shot covers 4 units in 0.4 s, from z = -2 past the victim at 0. Its duration
    // is 3 s, so a shot that is gone has hit something and not run out of time.
    a.w.Run(0.4, kDt);
    EXPECT_EQ(a.Status("Victim")->health < 100, k.hurts) << k.what;
    EXPECT_EQ(shot.get() == nullptr, k.hurts) << k.what << ": a hit goes, a pass flies on";
}

// The player's hits hurt animals alone; an animal's hits hurt the player and allies but not other
// animals. Allies are thus on the player's side in both directions.
INSTANTIATE_TEST_SUITE_P(Pairs, HitSides,
                         ::testing::Values(SideCase{"player on animal", "Player", "Enemy", true},
                                           SideCase{"player on ally", "Player", "Ally", false},
                                           SideCase{"player on player", "Player", "Player", false},
                                           SideCase{"animal on animal", "Enemy", "Enemy", false},
                                           SideCase{"animal on player", "Enemy", "Player", true},
                                           SideCase{"animal on ally", "Enemy", "Ally", true}),
                         wktest::NameByWhat());

TEST(HitCarrier, APenetratingShotHurtsEveryAnimalOnItsWayByTheSameAmount) {
    Arena a({Fighter("A", "Enemy", {0, 0, 0}), Fighter("B", "Enemy", {0, 0, 3}),
             Fighter("C", "Enemy", {0, 0, 6})});
    ASSERT_TRUE(a.w.DefinePrefab(
        "test/Pierce",
        Carrier(
            {{"damage", 10}, {"damageMax", 30}, {"penetrate", true}, {"Popup", {{"prefab", "test/Popup"}}}},
            {{{"type", "BulletShotC"}, {"Speed", 12}, {"duration", 3}}})));
    auto* c = a.Fire("test/Pierce", {0, 0.8f, -2}, "Player", nullptr);
    // Read before the flight, since the damage is rolled once for the whole shot and not for each
    // victim.
    const int dmg = c->totalDamage;
    // The last animal is 8 units from the start and the shot flies 12 in this second, so it has
    // passed all three.
    a.w.Run(1.0, kDt);
    for (const char* n : {"A", "B", "C"}) EXPECT_EQ(a.Status(n)->health, 100 - dmg) << n;
    EXPECT_EQ(a.Popups(), 3);
}

TEST(HitCarrier, ASwingThatTouchesTwoAnimalsAtOnceLandsOnce) {
    Arena a({Fighter("A", "Enemy", {-0.5f, 0, 0}), Fighter("B", "Enemy", {0.5f, 0, 0})});
    // A radius of 1.5 reaches both animals, 0.5 to either side, in the same frame. Removing the
    // carrier after its first hit is not enough if a second contact is already reported, so the
    // carrier has to refuse that one.
    ASSERT_TRUE(a.w.DefinePrefab("test/Wide", Carrier({{"damage", 10}, {"damageMax", 11}}, {}, 1.5f)));
    a.Fire("test/Wide", {0, 0.8f, 0}, "Player", nullptr);
    a.w.Step(3, kDt);
    // Which of the two is hurt depends on the order of contacts, so the test counts victims
    // instead of naming one.
    const int hurt = (a.Status("A")->health < 100 ? 1 : 0) + (a.Status("B")->health < 100 ? 1 : 0);
    EXPECT_EQ(hurt, 1);
}

struct DrainCase {
    const char* what;
    int damage;   // the roll is exactly this (attack 0, variance 0)
    int drainHp;  // percent
    json victim;  // extra StatusC fields
    int attackerHealth, attackerMax;
    int healed;  // health the attacker gains
};
void PrintTo(const DrainCase& c, std::ostream* os) {
    *os << c.what;
}

class Drain : public ::testing::TestWithParam<DrainCase> {};

TEST_P(Drain, GivesBackItsShareOfRealDamageOnly) {
    const DrainCase& k = GetParam();
    Arena a({Fighter("Cat", "Player", {0, 0, -20}, k.attackerMax),
             Fighter("Deer", "Enemy", {0, 0, 0}, 100, k.victim)});
    // Set after loading because Fighter starts at full health, which would leave no room to drain.
    a.Status("Cat")->health = k.attackerHealth;
    ASSERT_TRUE(a.w.DefinePrefab("test/Bite", Carrier({{"damage", k.damage},
                                                       {"damageMax", k.damage + 1},
                                                       {"variance", 0},
                                                       {"drainHp", k.drainHp},
                                                       {"Popup", {{"prefab", "test/Popup"}}}})));
    // The carrier appears on top of the deer and needs no flight, while the attacker stands 20
    // units away where the ball cannot touch it.
    a.Fire("test/Bite", {0, 0.8f, 0}, "Player", a.w.Find("Cat"), 0);
    a.w.Step(3, kDt);
    EXPECT_EQ(a.Status("Cat")->health - k.attackerHealth, k.healed) << k.what;
}

// The first three cases fix the amount: a share below 1 is raised to 1 (3 x 10% = 0.3), and 95 +
// 20 stops at 100. In the other four the deer loses no health to the hit, so nothing may be given
// back.
INSTANTIATE_TEST_SUITE_P(
    Cases, Drain,
    ::testing::Values(
        DrainCase{"3 damage at 10% still drains 1", 3, 10, json::object(), 50, 100, 1},
        DrainCase{"40 damage at 50% drains 20", 40, 50, json::object(), 50, 100, 20},
        DrainCase{"drain stops at the attacker's maximum", 40, 50, json::object(), 95, 100, 5},
        DrainCase{"an evaded hit drains nothing", 40, 50, {{"dodge", true}}, 50, 100, 0},
        DrainCase{"a refused hit drains nothing", 40, 50, {{"immortal", true}}, 50, 100, 0},
        DrainCase{
            "a guarded hit drains nothing", 40, 50, {{"hiddenStatus", {{"autoGuard", 100}}}}, 50, 100, 0},
        DrainCase{"a dead body gives nothing back", 40, 50, {{"dead", true}}, 50, 100, 0}),
    wktest::NameByWhat());

TEST(HitCarrier, AnAttackerGoneBeforeTheHitLandsStillHurtsAndDrainsNothing) {
    Arena a({Fighter("Wolf", "Enemy", {0, 0, -20}), Fighter("Cat", "Player", {0, 0, 0})});
    ASSERT_TRUE(a.w.DefinePrefab(
        "test/Spit", Carrier({{"damage", 10}, {"damageMax", 11}, {"drainHp", 100}, {"flinch", true}},
                             {{{"type", "BulletShotC"}, {"Speed", 10}, {"duration", 3}}})));
    a.Fire("test/Spit", {0, 0.8f, -3}, "Enemy", a.w.Find("Wolf"));
    // The wolf goes after Setting has taken it as the owner but before the shot arrives. With
    // `drainHp` at 100 the landing hit has healing to give and must cope with having nobody to
    // receive it.
    engine::Destroy(a.w.Find("Wolf"));
    a.w.Run(0.5, kDt);
    EXPECT_LT(a.Status("Cat")->health, 100);
}

TEST(HitCarrier, APlayerHitByAnAnimalReactsOnceThoughItIsToldTwice) {
    Arena a({Fighter("Cat", "Player", {0, 0, 0})});
    auto* cat = a.w.Find("Cat");
    // Both components are added by hand because Fighter has just a controller and stats, and the
    // reaction needs a voice to play and a source to play it.
    cat->AddComponent<engine::AudioSource>();
    auto* atk = cat->AddComponent<game::AttackTriggerC>();
    atk->sound.hurtVoice = engine::AudioClip("sounds/cat_hurt");
    ASSERT_TRUE(a.w.DefinePrefab("test/Claw", Carrier({{"damage", 5}, {"damageMax", 6}, {"flinch", true}})));
    a.Fire("test/Claw", {0, 0.8f, 0.2f}, "Enemy", nullptr);
    a.w.Step(2, kDt);
    EXPECT_TRUE(atk->flinch);
    const auto played = engine::RecordingAudioBackend::Installed()->Played();
    // Counting the recorded sound catches a second reaction, which the flag cannot show: setting
    // it twice looks the same as once.
    EXPECT_EQ(std::count(played.begin(), played.end(), "sounds/cat_hurt"), 1);
    // The flinch still held after two frames and must have worn off by itself 0.55 s later.
    a.w.Run(0.55, kDt);
    EXPECT_FALSE(atk->flinch);
}

TEST(Swing, FollowsItsAttackerStopsAtWallsAndGoesWhenItsTimeIsUp) {
    Arena a({Fighter("Cat", "Player", {0, 0, 0}),
             json{{"name", "Wall"},
                  {"tag", "Wall"},
                  {"position", {0, 1, 6}},
                  {"components", {{{"type", "BoxCollider"}, {"size", {4, 2, 0.4}}}}}}});
    ASSERT_TRUE(
        a.w.DefinePrefab("test/Swing", Carrier({}, {{{"type", "BulletSetParentC"}, {"duration", 0.3}}})));
    auto* cat = a.w.Find("Cat");
    auto* swing = a.Fire("test/Swing", {0, 0.8f, 1}, "Player", cat);
    engine::Ref<engine::SceneObject> s(swing->gameObject());
    a.w.Step(1, kDt);
    // The swing is attached to its attacker within the first frame, not when it is created.
    EXPECT_EQ(s->transform()->parent(), cat->transform());
    cat->transform()->SetPosition({2, 0, 0});
    // No frame is stepped after the move: a child's world position follows its parent directly, so
    // moving the cat to x = 2 carries the swing along.
    EXPECT_NEAR(s->transform()->position().x, 2.f, 1e-4f);
    a.w.Run(0.35, kDt);
    EXPECT_EQ(s.get(), nullptr);

    // The wall's near face is at z = 6 - 0.2 = 5.8. The ball is placed at 5.6 with a radius of
    // 0.3, so it reaches 5.9 and overlaps the wall from the start.
    cat->transform()->SetPosition({0, 0, 4.6f});
    a.w.Step(2, kDt);
    engine::Ref<engine::SceneObject> blocked(
        a.Fire("test/Swing", {0, 0.8f, 5.6f}, "Player", cat)->gameObject());
    // Three frames are 0.05 s, far below the swing's 0.3 s, so its end here is the wall's doing
    // and not the timer's.
    a.w.Step(3, kDt);
    EXPECT_EQ(blocked.get(), nullptr) << "a wall stops a swing at once";
}

TEST(ChildPart, DealsItsParentsDamageForItsSide) {
    Arena a({Fighter("Deer", "Enemy", {0, 0, 0})});
    ASSERT_TRUE(a.w.DefinePrefab("test/Big", Carrier({{"damage", 40}, {"damageMax", 41}, {"variance", 0}})));
    // The parent is 50 units below the deer, so the child alone can touch it.
    auto* parent = a.Fire("test/Big", {0, -50, 0}, "Player", nullptr, 0);
    // The child starts with the side "Enemy", which could not hurt the deer. The loss of 40
    // therefore shows that it took over the parent's side as well as its damage.
    json child = {{"name", "Part"},
                  {"position", {0, 0.8, 0}},
                  {"components",
                   {{{"type", "Rigidbody"}, {"useGravity", false}, {"isKinematic", true}},
                    {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.3}},
                    {{"type", "BulletStatusC"}, {"shooterTag", "Enemy"}},
                    {{"type", "BulletChildGetDamageC"}}}}};
    ASSERT_TRUE(a.w.Load({{"objects", {child}}}));
    // The link is set before the first frame, so the child has its parent's values when contacts
    // start.
    a.w.Get<game::BulletChildGetDamageC>("Part")->master = parent->gameObject();
    a.w.Step(3, kDt);
    EXPECT_EQ(parent->totalDamage, 40);
    EXPECT_EQ(a.Status("Deer")->health, 60);
}

TEST(DamageZone, HurtsThePlayerOnEveryEntryButNotWhileInsideNorAnyoneElse) {
    Arena a({Fighter("Cat", "Player", {0, 0, -10}), Fighter("Cub", "Ally", {0, 0, 0}),
             Fighter("Deer", "Enemy", {0.5f, 0, 0}),
             json{{"name", "Thorns"},
                  {"position", {0, 0.5, 0}},
                  {"components",
                   {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {3, 1, 3}}},
                    {{"type", "DamageAreaC"}, {"damage", 10}}}}}});
    auto* cat = a.w.Find("Cat");
    auto* cc = cat->GetComponent<engine::CharacterController>();
    // Takes the cat from z = -10 to the middle of the zone, where the cub and the deer have been
    // standing since loading without harm.
    cc->Move({0, 0, 10});
    a.w.Run(1.0, kDt);
    // A full second inside costs 10 once, not 10 per frame.
    EXPECT_EQ(a.Status("Cat")->health, 90);
    cc->Move({0, 0, -10});
    // The frames between leaving and returning let the zone notice the exit; without them the
    // second move would not count as a new entry.
    a.w.Step(3, kDt);
    cc->Move({0, 0, 10});
    a.w.Step(3, kDt);
    EXPECT_EQ(a.Status("Cat")->health, 80);
    EXPECT_EQ(a.Status("Cub")->health, 100);
    EXPECT_EQ(a.Status("Deer")->health, 100);
}

TEST(Burning, SetsFireToWhatCanBurnOnce) {
    Arena a({json{{"name", "Bush"},
                  {"tag", "CanBurn"},
                  {"position", {0, 0.5, 0}},
                  {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}}}}});
    ASSERT_TRUE(a.w.DefinePrefab("test/Flame", {{"root", {{"name", "Flame"}}}}));
    json fire = {{"root",
                  {{"name", "Ember"},
                   {"components",
                    {{{"type", "Rigidbody"}, {"useGravity", false}, {"isKinematic", true}},
                     {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.3}},
                     {{"type", "burnObjects"}, {"firePrefab", {{"prefab", "test/Flame"}}}}}}}}};
    ASSERT_TRUE(a.w.DefinePrefab("test/Ember", fire));
    // The prefab template carries the name "Flame" too, so assets are skipped, as are objects
    // already due for removal. What remains are the flames burning in the scene.
    auto count = [] {
        int n = 0;
        for (const auto& o : engine::Scene::Active().objects())
            if (o->name == "Flame" && !o->destroyPending() && !o->isAsset()) ++n;
        return n;
    };
    // Drops two embers on the same bush, one after the other. The first lights it, and the second
    // must not add another flame.
    for (int i = 0; i < 2; ++i) {
        std::string err;
        engine::Instantiate(engine::content::GetPrefab("test/Ember", &err), {0, 0.5f, 0}, {1, 0, 0, 0});
        a.w.Step(3, kDt);
    }
    EXPECT_EQ(count(), 1);
    // Catching fire turns the bush's collider from a trigger into a solid one.
    EXPECT_FALSE(a.w.Get<engine::BoxCollider>("Bush")->isTrigger);
}
