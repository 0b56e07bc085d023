/*
 * Runs GlobalConditionC in small worlds built from JSON and checks what it does to its target once
 * an event variable meets the condition value. Two helpers build the condition object and its
 * target, and a probe component on the target or on a prefab counts the message that the condition
 * sends. A test loads the objects, steps a few frames, then looks at which objects remain, whether
 * they are active and how often they were pinged. The event variables and freeze flags are static
 * and outlive any component, so the last test checks that a new world starts with them cleared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "combat/GlobalConditionC.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "support/World.h"

using game::GlobalConditionC;
using nlohmann::json;

namespace {

// Counts the "Ping" messages its object receives.
class PingProbe : public engine::Behaviour {
  public:
    int pings = 0;
    void Ping() { ++pings; }
    // The condition knows its message just as the string in `sendMsgTo`, so Ping has to be
    // registered under that name to be reachable.
    static void Reflect(engine::TypeInfo<PingProbe>& t) {
        t.field("pings", &PingProbe::pings).op("Ping", &PingProbe::Ping);
    }
};
ENGINE_COMPONENT(PingProbe);

// Builds the condition object. `fields` is merged last and so overrides the defaults on a shared
// key. The position (3, 0, 4) is what the spawn test expects its clone to take over.
json Condition(json fields) {
    json c = {{"type", "GlobalConditionC"}, {"sendMsgTo", "Ping"}};
    c.update(fields);
    return {{"name", "Condition"}, {"position", {3, 0, 4}}, {"components", {c}}};
}

json Target(bool active) {
    return {{"name", "Target"}, {"active", active}, {"components", {{{"type", "PingProbe"}}}}};
}

}  // namespace

TEST(GlobalCondition, ZeroConditionActsAtFirstUpdateAndRemovesItself) {
    struct Case {
        const char* action;
        bool targetActiveBefore;
        bool targetThere, targetActive;
        int pings;
        // Probes expected beyond the target's own, which shows whether a copy was made.
        unsigned clones;
    };
    // Enable starts from an inactive target so that the change shows. For Spawn the target's own
    // count stays 0, because the message goes to the clone and not to the object it was copied
    // from.
    const Case cases[] = {
        {"Enable", false, true, true, 1, 0},
        {"Delete", true, false, false, 0, 0},
        {"None", true, true, true, 1, 0},
        {"Spawn", true, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        wktest::World w;
        ASSERT_TRUE(
            w.Load({{"objects",
                     {Target(c.targetActiveBefore), Condition({{"conditionValue", 0},
                                                               {"eventAction", c.action},
                                                               {"targetObject", {{"ref", "Target"}}}})}}}));
        w.Step();
        EXPECT_EQ(w.Find("Condition"), nullptr);
        auto* target = w.Find("Target");
        EXPECT_EQ(target != nullptr, c.targetThere);
        if (target) {
            EXPECT_EQ(target->activeSelf(), c.targetActive);
            EXPECT_EQ(target->GetComponent<PingProbe>()->pings, c.pings);
        }
        // Spawn must give 1 + 1 = 2 probes and Delete 0, while the other actions leave the single
        // one. This catches a stray clone that the lookup by name would miss.
        EXPECT_EQ(engine::FindObjectsOfType<PingProbe>().size(), (c.targetThere ? 1u : 0u) + c.clones);
    }
}

TEST(GlobalCondition, SpawnPlacesTheCloneAndMessagesIt) {
    wktest::World w;
    ASSERT_TRUE(w.DefinePrefab(
        "tests/PingThing", {{"root", {{"name", "PingThing"}, {"components", {{{"type", "PingProbe"}}}}}}}));
    ASSERT_TRUE(w.Load({{"objects",
                         {Condition({{"conditionValue", 0},
                                     {"eventAction", "Spawn"},
                                     {"keepUpdate", true},
                                     {"targetObject", {{"prefab", "tests/PingThing"}}}})}}}));
    w.Step(3);
    auto clones = engine::FindObjectsOfType<PingProbe>();
    // Acting at first update and again in the same frame's update would make two.
    ASSERT_EQ(clones.size(), 1u);
    EXPECT_EQ(clones[0]->pings, 1);
    EXPECT_EQ(clones[0]->transform()->position(), glm::vec3(3.f, 0.f, 4.f));
}

TEST(GlobalCondition, WaitsForItsEventVariable) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {Target(false), Condition({{"eventId", 5},
                                                    {"conditionValue", 2},
                                                    {"eventAction", "Enable"},
                                                    {"keepUpdate", true},
                                                    {"destroyWhenPass", false},
                                                    {"targetObject", {{"ref", "Target"}}}})}}}));
    w.Step(3);
    EXPECT_FALSE(w.Find("Target")->activeSelf());
    // Writes the static table directly, as game code would from elsewhere. A value of 1 is still
    // short of the required 2, so the target must stay inactive.
    GlobalConditionC::eventVar[5] = 1;
    w.Step(2);
    EXPECT_FALSE(w.Find("Target")->activeSelf());
    GlobalConditionC::eventVar[5] = 2;
    w.Step(2);
    EXPECT_TRUE(w.Find("Target")->activeSelf());
    EXPECT_NE(w.Find("Condition"), nullptr);  // kept: it was told not to go
}

TEST(GlobalCondition, BadContentDoesNothing) {
    struct Case {
        const char* what;
        json fields;
    };
    const Case cases[] = {
        {"event id past the table", {{"eventId", 20}, {"conditionValue", 0}, {"eventAction", "Enable"}}},
        {"negative event id", {{"eventId", -1}, {"conditionValue", -5}, {"eventAction", "Enable"}}},
        {"no target", {{"conditionValue", 0}, {"eventAction", "Delete"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wktest::World w;
        json fields = c.fields;
        // The comparison goes through std::string because `what` is a plain character pointer, and
        // comparing two of those would compare addresses.
        if (std::string(c.what) != "no target") fields["targetObject"] = {{"ref", "Target"}};
        ASSERT_TRUE(w.Load({{"objects", {Target(false), Condition(fields)}}}));
        w.Step(2);
        // The target is loaded in all three cases. Staying inactive rules out Enable, and still
        // being found rules out that Delete picked some object when it was given none.
        EXPECT_FALSE(w.Find("Target")->activeSelf());
    }
}

TEST(GlobalCondition, TemplateTargetIsOnlyEverCloned) {
    wktest::World w;
    ASSERT_TRUE(w.DefinePrefab(
        "tests/PingThing", {{"root", {{"name", "PingThing"}, {"components", {{{"type", "PingProbe"}}}}}}}));
    // The first condition tries to delete the template itself, then the spawner clones it. The
    // single clone shows that the template survived. `checkFromStart` false moves the spawner's
    // check from its first update to the regular one, after the delete has been tried.
    ASSERT_TRUE(w.Load({{"objects",
                         {Condition({{"conditionValue", 0},
                                     {"eventAction", "Delete"},
                                     {"targetObject", {{"prefab", "tests/PingThing"}}}}),
                          {{"name", "Spawner"},
                           {"components",
                            {{{"type", "GlobalConditionC"},
                              {"conditionValue", 0},
                              {"eventAction", "Spawn"},
                              {"checkFromStart", false},
                              {"keepUpdate", true},
                              {"targetObject", {{"prefab", "tests/PingThing"}}}}}}}}}}));
    w.Step(2);
    EXPECT_EQ(engine::FindObjectsOfType<PingProbe>().size(), 1u);
}

TEST(GlobalCondition, FlagsStartClearInEveryRun) {
    {
        wktest::World w;
        GlobalConditionC::freezeAll = true;
        GlobalConditionC::freezePlayer = true;
        GlobalConditionC::eventVar[3] = 9;
    }
    wktest::World w;
    EXPECT_FALSE(GlobalConditionC::freezeAll);
    EXPECT_FALSE(GlobalConditionC::freezePlayer);
    EXPECT_FALSE(GlobalConditionC::interacting);
    EXPECT_EQ(GlobalConditionC::playerId, 0);
    // Goes through the whole table, so it covers slot 3, which was set to 9 above, as well as the
    // untouched ones.
    for (int v : GlobalConditionC::eventVar) EXPECT_EQ(v, 0);
}
