/*
 * Steps the physics a known number of times and compares the whole contact log with the expected
 * one, so a missing, doubled or reordered event fails the test. Probes on the objects write one
 * line per event heard, such as "Zone.Enter(Deer)", and TakeContacts hands over what has gathered
 * since the last call. The tests therefore come in rounds: change the scene, step, take the log. A
 * table of endings runs one shared test over the ways a contact can stop, and the remaining tests
 * cover ignored pairs, which pairs report at all, and changes made from inside a handler.
 */
#include <functional>

#include "PhysicsFixture.h"
#include "platform/core/Reflect.h"

using namespace engine;
using wktest::ContactProbe;
using wktest::TakeContacts;
using Log = std::vector<std::string>;

namespace {

// Both objects carry a probe, so one contact gives two lines, the zone's first. The deer's centre
// is 0.5 from the centre of a zone of radius 2, so they overlap from the first step on.
class Triggers : public wktest::PhysicsTest {
  protected:
    // A static trigger zone and a kinematic body standing in it.
    void SetUpPair() {
        zone = Sphere("Zone", {0, 0, 0}, 2.f, true);
        zone->gameObject()->AddComponent<ContactProbe>();
        SceneObject* deer = Make("Deer", {0.5f, 0, 0});
        body = deer->AddComponent<Rigidbody>();
        // Being kinematic, the deer is not moved by forces, so the overlap lasts until a test ends
        // it.
        body->isKinematic = true;
        mover = deer->AddComponent<SphereCollider>();
        deer->AddComponent<ContactProbe>();
    }
    // These stay null until SetUpPair runs, and a test that builds its own scene must not use
    // them.
    SphereCollider* zone = nullptr;
    SphereCollider* mover = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(Triggers, EnterOnceThenStayEveryStepThenExitOnce) {
    SetUpPair();
    StepPhysics();
    EXPECT_EQ(TakeContacts(), (Log{"Zone.Enter(Deer)", "Deer.Enter(Zone)"}));
    // Three steps must give three rounds of two lines, with no second Enter among them.
    StepPhysics(3);
    EXPECT_EQ(TakeContacts(), (Log{"Zone.Stay(Deer)", "Deer.Stay(Zone)", "Zone.Stay(Deer)", "Deer.Stay(Zone)",
                                   "Zone.Stay(Deer)", "Deer.Stay(Zone)"}));
    // Ten units out is far beyond the zone's radius of 2, so the next step finds the pair apart.
    mover->transform()->SetPosition({10, 0, 0});
    StepPhysics();
    EXPECT_EQ(TakeContacts(), (Log{"Zone.Exit(Deer)", "Deer.Exit(Zone)"}));
    StepPhysics(2);
    EXPECT_TRUE(TakeContacts().empty());
}

// Every way a contact can end: who hears the exit, when, and how it comes back.
struct Ending {
    // It also becomes the test's name through the generator at the end of the table, so it must be
    // unique and hold only letters, digits and underscores.
    const char* what;
    // It takes the base fixture because TriggerEndings is declared further down and itself needs
    // Ending. The lambdas cast back down, which holds because the only caller passes a
    // TriggerEndings.
    std::function<void(Triggers&)> end;
    Log atOnce;                              // heard before the next step
    Log later;                               // heard over the next two frames
    std::function<void(Triggers&)> restore;  // null: gone for good
};
// GoogleTest finds this by argument lookup and prints the name for a failing case instead of the
// raw bytes of the struct.
void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.what;
}

// The pair's pointers are protected in the fixture and the table's lambdas stand outside it, so
// they reach them through these public getters.
class TriggerEndings : public Triggers, public ::testing::WithParamInterface<Ending> {
  public:
    SphereCollider* Zone() { return zone; }
    SphereCollider* Mover() { return mover; }
    Rigidbody* Body() { return body; }
};

TEST_P(TriggerEndings, ExitIsToldOnceAndContactCanComeBack) {
    const Ending& e = GetParam();
    SetUpPair();
    // The first step gives Enter and the second Stay. Both are taken and dropped so that the next
    // log holds only what the ending causes.
    StepPhysics(2);
    TakeContacts();
    e.end(*this);
    // No step has run since the ending, so a line here was told from within the call itself.
    EXPECT_EQ(TakeContacts(), e.atOnce) << "at once";
    // Two steps are needed for removals, where the first still gives Stay and the second gives
    // Exit. For endings told at once, they show that the exit is not told again.
    StepPhysics(2);
    EXPECT_EQ(TakeContacts(), e.later) << "over the next frames";
    if (!e.restore) return;
    e.restore(*this);
    StepPhysics();
    EXPECT_EQ(TakeContacts(), (Log{"Zone.Enter(Deer)", "Deer.Enter(Zone)"}));
}

const Log kBoth{"Zone.Exit(Deer)", "Deer.Exit(Zone)"};
// Removal waits for the end of the frame, so that frame's step still sees the contact.
const Log kStay{"Zone.Stay(Deer)", "Deer.Stay(Zone)"};
// The first log is taken by value, so the shared constant stays as it is. Then(kStay, kBoth) gives
// four lines: both Stays, then both Exits.
Log Then(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Disabling or deactivating is told at once, so the later log is empty. Destroying and ignoring
// say nothing at once and show up only when the physics steps.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerEndings,
    ::testing::Values(
        Ending{"MoverDisabled",
               [](Triggers& t) { static_cast<TriggerEndings&>(t).Mover()->SetEnabled(false); },
               kBoth,
               {},
               [](Triggers& t) { static_cast<TriggerEndings&>(t).Mover()->SetEnabled(true); }},
        Ending{"ZoneDisabled",
               [](Triggers& t) { static_cast<TriggerEndings&>(t).Zone()->SetEnabled(false); },
               kBoth,
               {},
               [](Triggers& t) { static_cast<TriggerEndings&>(t).Zone()->SetEnabled(true); }},
        // A deactivated side is not told: its behaviours are switched off with it.
        Ending{"MoverDeactivated",
               [](Triggers& t) { static_cast<TriggerEndings&>(t).Mover()->gameObject()->SetActive(false); },
               {"Zone.Exit(Deer)"},
               {},
               [](Triggers& t) { static_cast<TriggerEndings&>(t).Mover()->gameObject()->SetActive(true); }},
        Ending{"ZoneDeactivated",
               [](Triggers& t) { static_cast<TriggerEndings&>(t).Zone()->gameObject()->SetActive(false); },
               {"Deer.Exit(Zone)"},
               {},
               [](Triggers& t) { static_cast<TriggerEndings&>(t).Zone()->gameObject()->SetActive(true); }},
        Ending{"MoverDestroyed",
               [](Triggers& t) { Destroy(static_cast<TriggerEndings&>(t).Mover()->gameObject()); },
               {},
               Then(kStay, {"Zone.Exit(Deer)"}),
               nullptr},
        Ending{"ZoneDestroyed",
               [](Triggers& t) { Destroy(static_cast<TriggerEndings&>(t).Zone()->gameObject()); },
               {},
               Then(kStay, {"Deer.Exit(Zone)"}),
               nullptr},
        // Without a body neither side can report the contact any more.
        Ending{"BodyRemoved",
               [](Triggers& t) { Destroy(static_cast<TriggerEndings&>(t).Body()); },
               {},
               Then(kStay, kBoth),
               [](Triggers& t) {
                   // The fixture's body pointer still refers to the destroyed component, so the
                   // way back starts from the mover's object, which was never removed, and gives
                   // it a new body.
                   auto* rb =
                       static_cast<TriggerEndings&>(t).Mover()->gameObject()->AddComponent<Rigidbody>();
                   rb->isKinematic = true;
               }},
        Ending{"Ignored",
               [](Triggers& t) {
                   // Unlike a removal, ignoring gives no last Stay: the next step already leaves
                   // the pair out and tells both sides the exit.
                   auto& s = static_cast<TriggerEndings&>(t);
                   Physics::IgnoreCollision(s.Zone(), s.Mover());
               },
               {},
               kBoth,
               [](Triggers& t) {
                   auto& s = static_cast<TriggerEndings&>(t);
                   // The third argument false lifts the ignore, and since the two still overlap,
                   // the next step enters afresh.
                   Physics::IgnoreCollision(s.Zone(), s.Mover(), false);
               }}),
    [](const ::testing::TestParamInfo<Ending>& i) { return std::string(i.param.what); });

TEST_F(Triggers, IgnoredBeforeTheyMeetNeverEnter) {
    SetUpPair();
    Physics::IgnoreCollision(zone, mover);
    // The pair was stored as zone and mover and is asked for the other way round, so the order of
    // the two must not matter.
    EXPECT_TRUE(Physics::GetIgnoreCollision(mover, zone));
    StepPhysics(3);
    EXPECT_TRUE(TakeContacts().empty());
}

TEST_F(Triggers, IgnoreIsForgottenWhenAColliderIsDestroyed) {
    SetUpPair();
    Physics::IgnoreCollision(zone, mover);
    Destroy(mover->gameObject());
    // Destruction is delayed, so this step lets the old collider go before the new one is made.
    StepPhysics();
    // A new collider must not inherit the old pair's state.
    auto* fresh = Make("Fawn", {0, 0, 0})->AddComponent<SphereCollider>();
    fresh->gameObject()->AddComponent<Rigidbody>()->isKinematic = true;
    EXPECT_FALSE(Physics::GetIgnoreCollision(zone, fresh));
    StepPhysics();
    // The fawn carries no probe, so only the zone's line can appear. No exit for the deer is
    // expected either, since the ignored pair never entered.
    EXPECT_EQ(TakeContacts(), (Log{"Zone.Enter(Fawn)"}));
}

TEST_F(Triggers, NeedATriggerAndABodyOrController) {
    // Static trigger and static solid: nothing. Solid body against static solid: no trigger events.
    Sphere("Zone", {0, 0, 0}, 2.f, true)->gameObject()->AddComponent<ContactProbe>();
    // The rock lies wholly inside the zone, 1 from its centre with a radius of 0.5, so the silence
    // comes from the missing body and not from a missing overlap.
    Sphere("Rock", {1, 0, 0}, 0.5f)->gameObject()->AddComponent<ContactProbe>();
    StepPhysics(2);
    EXPECT_TRUE(TakeContacts().empty());
    // A controller counts as a body.
    Controller("Wolf", {-1, 0, 0})->gameObject()->AddComponent<ContactProbe>();
    // The rock is still in the zone and still silent, so both lines belong to the wolf alone.
    StepPhysics();
    EXPECT_EQ(TakeContacts(), (Log{"Zone.Enter(Wolf)", "Wolf.Enter(Zone)"}));
}

TEST_F(Triggers, TwoTriggersOnBodiesMeetOnce) {
    auto* a = Sphere("Bite", {0, 0, 0}, 1.f, true);
    a->gameObject()->AddComponent<Rigidbody>()->isKinematic = true;
    a->gameObject()->AddComponent<ContactProbe>();
    auto* b = Sphere("Claw", {1, 0, 0}, 1.f, true);
    b->gameObject()->AddComponent<Rigidbody>()->isKinematic = true;
    b->gameObject()->AddComponent<ContactProbe>();
    StepPhysics();
    // Each side is both a trigger and a body, so the pair could be found from either end. One
    // Enter per side shows that it is counted once.
    EXPECT_EQ(TakeContacts(), (Log{"Bite.Enter(Claw)", "Claw.Enter(Bite)"}));
}

TEST_F(Triggers, ABodyHearsTheContactsOfItsChildColliders) {
    SceneObject* deer = Make("Deer", {0, 0, 0});
    deer->AddComponent<Rigidbody>()->isKinematic = true;
    deer->AddComponent<ContactProbe>();
    // The collider sits on the child, while the body and the probe sit on the parent.
    SceneObject* head = Make("Head", {0, 0, 0}, deer->transform());
    head->AddComponent<SphereCollider>()->radius = 0.3f;
    Sphere("Water", {0, 0, 0}, 1.f, true);
    StepPhysics();
    // The line starts with Deer although Head holds the collider: the event goes to the body's
    // object. The water has no probe, so it adds nothing.
    EXPECT_EQ(TakeContacts(), (Log{"Deer.Enter(Water)"}));
}

TEST_F(Triggers, HandlerThatDisablesTheOtherSideGetsOneExitAndNoStaleEvents) {
    SetUpPair();
    // It has the same centre and size as the first zone, so one step finds both contacts.
    auto* second = Sphere("Zone2", {0, 0, 0}, 2.f, true);
    second->gameObject()->AddComponent<ContactProbe>();
    // When the first zone hears the deer, it switches the deer's collider off: the deer's
    // contact with the second zone, found in the same step but not yet told, must neither
    // enter afterwards nor exit without having entered.
    struct Switch : Behaviour {
        Collider* target = nullptr;
        void OnTriggerEnter(Collider*) override {
            // The target is set only after AddComponent returns, so the handler has to cope with
            // null.
            if (target) target->SetEnabled(false);
        }
    };
    zone->gameObject()->AddComponent<Switch>()->target = mover;
    StepPhysics();
    Log log = TakeContacts();
    // The collider goes off during the zone's Enter, yet the deer still hears its own Enter before
    // either Exit. No line may name Zone2.
    EXPECT_EQ(log, (Log{"Zone.Enter(Deer)", "Deer.Enter(Zone)", "Zone.Exit(Deer)", "Deer.Exit(Zone)"}));
    StepPhysics();
    EXPECT_TRUE(TakeContacts().empty());
}

}  // namespace
