/*
 * Checks when the engine calls a component's lifecycle hooks and when objects go away. Probe
 * components write entries such as "A.Awake" to the shared CallLog, and Take reads and empties it,
 * so an expectation covers just the calls since the log was last emptied. Loading, activating and
 * enabling run their hooks at once, while Start, Update and the effect of Destroy wait for the
 * world to step. The tests on messages, cloning and scene changes look at the objects instead.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Reflect.h"
#include "support/Probes.h"
#include "support/World.h"

using namespace engine;
using wktest::CallLog;
using wktest::Probe;

namespace {

// Plain auto drops the reference, so v is a copy and survives the clear.
std::vector<std::string> Take() {
    auto v = CallLog();
    CallLog().clear();
    return v;
}

class Lifecycle : public ::testing::Test {
  protected:
    // The log outlives a single test, so anything left by the previous one is dropped here.
    void SetUp() override { CallLog().clear(); }
    wktest::World world;
};

// Hooks run in document order, parents before children, with Awake and OnEnable paired per object.
// The first step then runs all three Starts before the first Update.
TEST_F(Lifecycle, LoadedSceneAwakensEverythingBeforeAnyStart) {
    world.Load({{"objects",
                 {{{"name", "A"}, {"components", {{{"type", "Probe"}}}}},
                  {{"name", "B"},
                   {"components", {{{"type", "Probe"}}}},
                   {"children", {{{"name", "C"}, {"components", {{{"type", "Probe"}}}}}}}}}}});
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake",
                                                "C.OnEnable"}));
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update",
                                                "C.Update"}));
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Update", "B.Update", "C.Update"}));
}

TEST_F(Lifecycle, InactiveObjectIsAwokenWhenFirstActivated) {
    world.Load(
        {{"objects", {{{"name", "Panel"}, {"active", false}, {"components", {{{"type", "Probe"}}}}}}}});
    world.Step(2);
    EXPECT_TRUE(Take().empty());
    // SetActive runs the hooks before it returns. Awake comes once: switching off and on again
    // gives only OnDisable and OnEnable, and Start still waits for the next step.
    world.Find("Panel")->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel.Awake", "Panel.OnEnable"}));
    world.Find("Panel")->SetActive(false);
    world.Find("Panel")->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel.OnDisable", "Panel.OnEnable"}));
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel.Start", "Panel.Update"}));
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrame) {
    world.Load({{"objects", {{{"name", "Spawner"}, {"components", {{{"type", "Probe"}}}}}}}});
    world.Step();
    Take();
    bool spawned = false;
    // This runs on each update, so the flag limits it to one spawn. Late is awoken and enabled
    // within the same step, but its Start and first Update come in the next.
    world.Get<Probe>("Spawner")->onUpdate = [&](Probe*) {
        if (spawned) return;
        spawned = true;
        SceneObject* o = Scene::Active().CreateObject("Late");
        o->AddComponent<Probe>();
    };
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Spawner.Update", "Late.Awake", "Late.OnEnable"}));
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Late.Start", "Spawner.Update", "Late.Update"}));
}

TEST_F(Lifecycle, DisabledBeforeFirstFrameStartsOnlyWhenEnabled) {
    world.Load({{"objects", {{{"name", "A"}, {"components", {{{"type", "Probe"}, {"enabled", false}}}}}}}});
    // A disabled component on an active object is still awoken, unlike one on an inactive object;
    // only OnEnable and what follows wait.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake"}));
    world.Step(2);
    EXPECT_TRUE(Take().empty());
    world.Get<Probe>("A")->SetEnabled(true);
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnEnable", "A.Start", "A.Update"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    world.Load({{"objects",
                 {{{"name", "A"}, {"components", {{{"type", "Probe"}}}}},
                  {{"name", "B"}, {"components", {{{"type", "Probe"}}}}}}}});
    world.Step();
    Take();
    // A Ref turns null once its object is gone, so it can be tested after the step, where a raw
    // pointer would dangle.
    Ref<Probe> b = world.Get<Probe>("B");
    world.Get<Probe>("A")->onUpdate = [&](Probe*) {
        if (b) Destroy(b->gameObject());
    };
    world.Step();
    // B still updates in the frame it was destroyed in, then goes.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Update", "B.Update", "B.OnDisable", "B.OnDestroy"}));
    EXPECT_FALSE(b);
    EXPECT_EQ(world.Find("B"), nullptr);
}

TEST_F(Lifecycle, RemovedBeforeItsFirstFrameNeverStarts) {
    // A second copy of a persistent service removes itself at once; its start-up work must not run.
    world.Load({{"objects", {{{"name", "A"}, {"components", {{{"type", "Probe"}}}}}}}});
    // Start is still pending here, as no step has run. The next step must take the object down
    // without running Start or Update.
    Destroy(world.Find("A"));
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(Lifecycle, DelayedDestroyCountsGameTime) {
    world.Load({{"objects", {{{"name", "Carcass"}, {"components", {{{"type", "Probe"}}}}}}}});
    Ref<SceneObject> c = world.Find("Carcass");
    // Half a second passes, then 2 s with time stopped, then 0.6 s. Game time reaches 1.1, past
    // the delay of 1; had the pause counted, the object would be gone before the second check.
    Destroy(c.get(), 1.0f);
    world.Run(0.5);
    EXPECT_TRUE(c);
    Time::timeScale = 0.f;  // paused: the delay must not run out
    world.Run(2.0);
    EXPECT_TRUE(c);
    Time::timeScale = 1.f;
    world.Run(0.6);
    EXPECT_FALSE(c);
}

TEST_F(Lifecycle, RefIsNullAfterDestroyEvenWhenTheSlotIsReused) {
    SceneObject* a = Scene::Active().CreateObject("A");
    Ref<SceneObject> ref = a;
    Destroy(a);
    // Destroy takes effect at the end of a frame, so the reference can't be expected to be null
    // before this step.
    world.Step();
    EXPECT_EQ(ref.get(), nullptr);
    SceneObject* b = Scene::Active().CreateObject("B");  // likely takes the freed slot
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_NE(Ref<SceneObject>(b).get(), nullptr);
}

TEST_F(Lifecycle, OnlyOverridersAreUpdated) {
    // A component without Update must cost nothing per frame; one with it is called once.
    SceneObject* o = Scene::Active().CreateObject("Mixed");
    o->AddComponent<wktest::Quiet>();
    o->AddComponent<Probe>();
    Take();
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Mixed.Start", "Mixed.Update"}));
    // Reads the type's hook mask: the kHookUpdate bit is clear for a type without an Update.
    EXPECT_EQ(TypeOf<wktest::Quiet>().hooks & kHookUpdate, 0u);
}

TEST_F(Lifecycle, SendMessageReachesEveryComponentWithTheOperation) {
    SceneObject* o = Scene::Active().CreateObject("Target");
    auto* p1 = o->AddComponent<Probe>();
    auto* p2 = o->AddComponent<Probe>();
    o->AddComponent<wktest::Quiet>();
    o->SendMessage("Add", 3);
    o->SendMessage("Add", 1.9f);  // floats convert like a button argument
    o->SendMessage("NoSuchOperation");
    // 3 plus 1.9 cut to 1 makes 4, where rounding would give 5. The unknown operation changes
    // neither value.
    EXPECT_EQ(p1->value, 4);
    EXPECT_EQ(p2->value, 4);
}

TEST_F(Lifecycle, CloneReferencesPointToTheClonesOwnParts) {
    // other and peer name the same child, but one holds the object and the other its Probe. Both
    // point inside Wolf, so the clone's must point to its own Head. Head has no position of its
    // own and therefore follows the copy to x 5.
    world.Load(
        {{"objects",
          {{{"name", "Outside"}},
           {{"name", "Wolf"},
            {"components",
             {{{"type", "Probe"},
               {"other", {{"ref", "Wolf/Head"}}},
               {"peer", {{"ref", "Wolf/Head"}}},
               {"list", {{{"ref", "Outside"}}, {{"ref", "Wolf"}}}}}}},
            {"children", {{{"name", "Head"}, {"components", {{{"type", "Probe"}, {"value", 7}}}}}}}}}}});
    SceneObject* wolf = world.Find("Wolf");
    SceneObject* copy = Instantiate(wolf, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    auto* p = copy->GetComponent<Probe>();
    Transform* head = copy->transform()->Find("Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(p->other.get(), head->gameObject());
    EXPECT_EQ(p->peer.get(), head->gameObject()->GetComponent<Probe>());
    EXPECT_EQ(p->peer->value, 7);
    EXPECT_EQ(p->list[0].get(), world.Find("Outside"));  // outside the template: kept
    EXPECT_EQ(p->list[1].get(), copy);
    EXPECT_FLOAT_EQ(copy->transform()->position().x, 5.f);
    EXPECT_FLOAT_EQ(head->position().x, 5.f);
}

TEST_F(Lifecycle, DontDestroyOnLoadSurvivesSceneChanges) {
    SceneObject* keep = Scene::Active().CreateObject("Ads");
    DontDestroyOnLoad(keep);
    Scene::Active().CreateObject("Level");
    // No step runs after this, so Find must already miss Level.
    Scene::Active().DestroySceneObjects();
    EXPECT_NE(world.Find("Ads"), nullptr);
    EXPECT_EQ(world.Find("Level"), nullptr);
}

}  // namespace
