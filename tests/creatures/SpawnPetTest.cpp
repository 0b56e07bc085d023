// The pet summon: a character keeps at most one pet, which follows it.
#include <gtest/gtest.h>

#include "combat/AttackTriggerC.h"
#include "combat/BulletStatusC.h"
#include "combat/StatusC.h"
#include "creatures/AIfriendC.h"
#include "creatures/AnimalWorld.h"
#include "creatures/SpawnPetC.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Scene.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// Sets up the two templates and a player who can own a pet, then runs two frames so the scene has
// started before a test casts anything. A fatal assertion cannot be used in a constructor, so the
// result of loading is kept in `loaded` and each test asserts it first.
struct Summoning {
    Summoning() {
        const json pet = {{"root",
                           {{"name", "Pet"},
                            {"components",
                             {{{"type", "StatusC"}, {"maxHealth", 40}, {"health", 40}},
                              {{"type", "AIfriendC"}, {"enabled", false}}}}}}};
        const json call = {
            {"root",
             {{"name", "CallPet"},
              {"components",
               {{{"type", "BulletStatusC"}},
                {{"type", "SpawnPetC"}, {"petPrefab", {{"prefab", "tests/Pet"}}}, {"additionY", 0.5}}}}}}};
        EXPECT_TRUE(w.DefinePrefab("tests/Pet", pet));
        EXPECT_TRUE(w.DefinePrefab("tests/CallPet", call));
        json player = wktest::Character("Player", "Player", {0, 0, 0});
        // The summon is cloned with no rotation, so a pet that faces 90 degrees can only have
        // taken that from its caller.
        player["rotation"] = {0, 90, 0};
        // The pet is recorded on this component, and Pet() reads it there without a null check.
        player["components"].push_back({{"type", "AttackTriggerC"}});
        loaded = w.Load({{"objects", {wktest::FlatGround(), player}}});
        w.Step(2);
    }
    // Clones the summon at `at`, cast by the player or by nobody.
    engine::SceneObject* Call(glm::vec3 at, bool byPlayer = true) {
        engine::SceneObject* tpl = engine::content::GetPrefab("tests/CallPet");
        engine::SceneObject* o = engine::Instantiate(tpl, at, glm::quat(1, 0, 0, 0));
        // The caster has to be set before the frames below run, because the summon does its work
        // in them and is gone afterwards.
        if (byPlayer) o->GetComponent<game::BulletStatusC>()->Setting(5, 5, "Player", w.Find("Player"));
        w.Step(2);
        return o;
    }
    // Gives null when the player has no pet or the recorded one has been destroyed.
    engine::SceneObject* Pet() const {
        return w.Find("Player")->GetComponent<game::AttackTriggerC>()->pet.get();
    }
    // Counts pets in the whole scene, so it also finds one that was created but never recorded on
    // the player.
    static int Pets() {
        int n = 0;
        for (auto* f : engine::FindObjectsOfType<game::AIfriendC>())
            n += f->gameObject()->name == "Pet" ? 1 : 0;
        return n;
    }
    wktest::World w;
    bool loaded = false;
};

}  // namespace

TEST(SpawnPet, ASecondCallReplacesThePetAndEachFollowsItsCaller) {
    Summoning s;
    ASSERT_TRUE(s.loaded);
    s.Call({3, 0, 4});
    engine::SceneObject* first = s.Pet();
    ASSERT_NE(first, nullptr);
    // The call was at y = 0 and additionY is 0.5, so the pet stands at y = 0.5 with x and z
    // unchanged.
    EXPECT_EQ(first->transform()->position(), glm::vec3(3, 0.5f, 4));
    EXPECT_NEAR(first->transform()->eulerAngles().y, 90.f, 0.01f);  // faces as its caller does
    EXPECT_EQ(first->GetComponent<game::AIfriendC>()->master.get(), s.w.Find("Player")->transform());
    EXPECT_EQ(engine::FindObjectsOfType<game::SpawnPetC>().size(), 0u);  // the summon is gone

    // Taken while the first pet lives. The reference turns null if the pet is destroyed during the
    // second call, whereas the raw pointer `first` may then only be compared, not followed.
    engine::Ref<game::StatusC> old = first->GetComponent<game::StatusC>();
    s.Call({-2, 0, 1});
    ASSERT_NE(s.Pet(), nullptr);
    EXPECT_NE(s.Pet(), first);
    // The old pet died (it may already be on its way out).
    if (auto* st = old.get()) {
        EXPECT_TRUE(st->dead);
    }
    EXPECT_FALSE(s.Pet()->GetComponent<game::StatusC>()->dead);
}

TEST(SpawnPet, ASummonWithoutACasterOrPetTemplateCallsNothingAndGoes) {
    Summoning s;
    ASSERT_TRUE(s.loaded);
    s.Call({1, 0, 1}, false);
    EXPECT_EQ(s.Pet(), nullptr);
    EXPECT_EQ(Summoning::Pets(), 0);
    EXPECT_EQ(engine::FindObjectsOfType<game::SpawnPetC>().size(), 0u);

    // Cloned by hand because Call() would run frames before the template could be removed. The
    // reset touches this clone alone, and the caster is set, so the pet template is the one thing
    // it lacks.
    engine::SceneObject* bare = engine::Instantiate(engine::content::GetPrefab("tests/CallPet"),
                                                    glm::vec3(0.f), glm::quat(1, 0, 0, 0));
    bare->GetComponent<game::SpawnPetC>()->petPrefab.reset();
    bare->GetComponent<game::BulletStatusC>()->Setting(5, 5, "Player", s.w.Find("Player"));
    s.w.Step(2);
    EXPECT_EQ(s.Pet(), nullptr);
    EXPECT_EQ(engine::FindObjectsOfType<game::SpawnPetC>().size(), 0u);
}
