/*
 * Checks how a CharacterController moves, collides and reports contacts, by playing short physics
 * runs and looking at where it ends up. Walker drives a controller from FixedUpdate, so a test
 * sets a speed through WalkerAt, runs StepPhysics and then reads the position, the flags in
 * Walker::last and the height of Foot. Other tests call Move themselves to study a single move.
 * Contacts are recorded twice, as text lines drained by TakeContacts and as full records in
 * ContactProbe::hits, so a test that counts them first drops what its setup moves left behind.
 */
#include <cmath>
#include <limits>

#include "PhysicsFixture.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"

using namespace engine;
using wktest::ContactProbe;
using wktest::TakeContacts;

namespace {

// Walks its controller every physics step, the way the game's motor does.
class Walker : public Behaviour {
  public:
    glm::vec3 speed{0.f};
    bool simple = true;  // SimpleMove; else Move with our own gravity
    CollisionFlags last = CollisionFlags::None;
    float fall = 0.f;
    void FixedUpdate() override {
        auto* cc = GetComponent<CharacterController>();
        if (simple) {
            cc->SimpleMove(speed);
            last = cc->collisionFlags();
            return;
        }
        // Like the game's motor: gravity in the air, a push down the slope on the ground.
        glm::vec3 d = speed * Time::deltaTime;
        // isGrounded still tells the outcome of the previous move here. The fall speed must be
        // updated before d.y uses it: standing resets it to 0, and one second in the air brings it
        // to -10.
        fall = cc->isGrounded() ? 0.f : fall - 10.f * Time::deltaTime;
        // On the ground the push down is at least as long as the step itself, which keeps contact
        // on downhill slopes up to 45 degrees at any walking speed. With speed {4, 0, 3} and a
        // 0.02 s step, d is 0.1 long, so a larger stepOffset decides.
        d.y = cc->isGrounded() ? -std::max(cc->stepOffset, glm::length(d)) : fall * Time::deltaTime;
        last = cc->Move(d);
    }
};

class Controllers : public wktest::PhysicsTest {
  protected:
    CharacterController* WalkerAt(const glm::vec3& pos, const glm::vec3& speed, bool simple = true) {
        CharacterController* cc = Controller("Wolf", pos);
        auto* w = cc->gameObject()->AddComponent<Walker>();
        w->speed = speed;
        w->simple = simple;
        return cc;
    }
    // Takes the transform as the middle of the controller's height: a height of 2 at y = 1 puts
    // the foot at 0.
    static float Foot(const CharacterController* cc) {
        return cc->transform()->position().y - cc->height * 0.5f;
    }
};

TEST_F(Controllers, WalksOverHillyTerrainStayingOnItAndGrounded) {
    for (bool simple : {true, false}) {
        SCOPED_TRACE(simple ? "SimpleMove" : "Move");
        TerrainCollider* hills = Terrain({-100, -3, -100}, Hills(6.f));
        // SampleHeight counts from the terrain's base, which lies at y = -3, so 3 is taken off to
        // get a world height.
        float h0 = hills->SampleHeight(-60, -60) - 3.f;
        CharacterController* cc = WalkerAt({-60, h0 + 1.05f, -60}, {4.f, 0, 3.f}, simple);
        cc->slopeLimit = 60.f;
        StepPhysics(20);  // settle
        float worstBelow = 0.f, worstAbove = 0.f;
        int airborne = 0;
        for (int i = 0; i < 500; ++i) {
            StepPhysics();
            glm::vec3 p = cc->transform()->position();
            float ground = hills->SampleHeight(p.x, p.z) - 3.f;
            // Both extremes start at 0 and only grow, so one bad step out of the 500 is enough to
            // break the limits after the loop.
            worstBelow = std::max(worstBelow, ground - Foot(cc));
            worstAbove = std::max(worstAbove, Foot(cc) - ground);
            if (!HasFlag(cc->GetComponent<Walker>()->last, CollisionFlags::Below) || !cc->isGrounded())
                ++airborne;
        }
        glm::vec3 p = cc->transform()->position();
        EXPECT_GT(p.x, -60.f + 30.f) << "it travelled";
        EXPECT_LT(worstBelow, 0.02f) << "never sank into the ground";
        EXPECT_LT(worstAbove, 0.35f) << "never floated off it";
        EXPECT_EQ(airborne, 0);
        // Both passes share one world, so this controller and terrain must go before the next pass
        // builds its own in the same place.
        Destroy(cc->gameObject());
        Destroy(hills->gameObject());
        StepPhysics();
    }
}

TEST_F(Controllers, SlidesAlongAWallInsteadOfStopping) {
    Terrain({-50, 0, -50}, Flat());
    // One unit wide and centred at x = 5, so the near face is at x = 4.5, the value the checks
    // below build on.
    auto* wall = Box("Wall", {5, 1, 0}, {1, 4, 40});
    wall->gameObject()->layer = 9;
    CharacterController* cc = WalkerAt({3, 1, -10}, {3.f, 0, 3.f});
    cc->gameObject()->AddComponent<ContactProbe>()->quiet = true;
    StepPhysics(150);
    glm::vec3 p = cc->transform()->position();
    EXPECT_LE(p.x, 4.5f - cc->radius + 0.01f) << "not through the wall";
    EXPECT_GT(p.x, 4.5f - cc->radius - 0.1f) << "pressed against it";
    // 150 steps of 0.02 s at 3 units per second make 9 units along z, and 95 percent of that,
    // 8.55, must remain although the x part is blocked.
    EXPECT_GT(p.z, -10.f + 150 * 0.02f * 3.f * 0.95f) << "the along-wall part of the motion is kept";
    EXPECT_TRUE(HasFlag(cc->GetComponent<Walker>()->last, CollisionFlags::Sides));
    EXPECT_TRUE(HasFlag(cc->GetComponent<Walker>()->last, CollisionFlags::Below));
    // The wall's hit carries what the bump handlers read.
    const auto& hits = cc->GetComponent<ContactProbe>()->hits;
    auto it =
        std::find_if(hits.begin(), hits.end(), [](const auto& h) { return h.gameObject->name == "Wall"; });
    ASSERT_NE(it, hits.end());
    EXPECT_EQ(it->gameObject->layer, 9);
    EXPECT_EQ(it->collider, wall);
    EXPECT_EQ(it->controller, cc);
    EXPECT_NEAR(it->normal.x, -1.f, 1e-3f);
    EXPECT_NEAR(it->point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(glm::length(it->moveDirection), 1.f, 1e-4f);
}

TEST_F(Controllers, EachMoveTellsEveryTouchedColliderOnceWithItsNameTagAndLayer) {
    Terrain({-50, 0, -50}, Flat());
    auto* rock = Box("Rock", {0, 0.5f, 1.2f}, {2, 1, 1});
    rock->gameObject()->tag = "Props";
    rock->gameObject()->layer = 8;
    CharacterController* cc = Controller("Deer", {0, 1.0f, 0});
    auto* probe = cc->gameObject()->AddComponent<ContactProbe>();
    StepPhysics();
    // Brings the controller down to the ground first. The contacts of that move are then dropped
    // from both the log and the probe, so the checks see the next move alone.
    cc->Move({0, -0.1f, 0});
    TakeContacts();
    probe->hits.clear();
    // Into the rock, several sub-steps long: one hit for the rock, one for the ground it
    // comes down on after lifting its feet for a step.
    CollisionFlags f = cc->Move({0, -0.05f, 1.0f});
    EXPECT_EQ(TakeContacts(), (std::vector<std::string>{"Deer.Hit(Rock)", "Deer.Hit(Terrain)"}));
    ASSERT_EQ(probe->hits.size(), 2u);
    const ControllerColliderHit& h = probe->hits[0];
    EXPECT_EQ(h.gameObject->tag, "Props");
    EXPECT_EQ(h.gameObject->layer, 8);
    // moveLength covers one part of the move: the whole of it is about 1 unit long, far over the
    // 0.3 allowed here.
    EXPECT_GT(h.moveLength, 0.1f);
    EXPECT_LT(h.moveLength, 0.3f);
    EXPECT_EQ(f, CollisionFlags::Sides | CollisionFlags::Below);
}

// Adds a probe to its object at its first contact.
class Recruiter : public Behaviour {
  public:
    ContactProbe* recruit = nullptr;
    void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) override {
        // The check keeps it to one probe. A second one would log each later contact twice.
        if (!recruit) recruit = gameObject()->AddComponent<ContactProbe>();
    }
};

// Who hears a controller's contacts follows the object's components as they come and go:
// one added while a contact is told hears it and the move's later ones, one added after the
// controller has moved hears the next move, and a removed one hears nothing more.
TEST_F(Controllers, ContactListenersFollowTheComponentsThatComeAndGo) {
    Terrain({-50, 0, -50}, Flat());
    Box("Rock", {0, 0.5f, 1.2f}, {2, 1, 1});
    CharacterController* cc = Controller("Deer", {0, 1.0f, 0});
    StepPhysics();
    cc->Move({0, -0.1f, 0});
    // Added after the settling move, so that the rock is the first contact it hears.
    auto* recruiter = cc->gameObject()->AddComponent<Recruiter>();
    TakeContacts();
    cc->Move({0, -0.05f, 1.0f});
    ASSERT_TRUE(recruiter->recruit);
    EXPECT_EQ(TakeContacts(), (std::vector<std::string>{"Deer.Hit(Rock)", "Deer.Hit(Terrain)"}))
        << "the probe added at the rock is told of it, and of the ground after it";

    Scene::Active().Destroy(recruiter->recruit);
    StepPhysics();
    TakeContacts();
    // The recruiter is still there, but its recruit field stays set, so this contact adds no new
    // probe and the log stays empty.
    cc->Move({0, -0.1f, 0});
    EXPECT_TRUE(TakeContacts().empty());
    auto* late = cc->gameObject()->AddComponent<ContactProbe>();
    cc->Move({0, -0.1f, 0});
    EXPECT_FALSE(late->hits.empty());
}

struct Obstacle {
    // Also names the generated test, so it must be unique and use only characters GoogleTest
    // accepts in a name.
    const char* what;
    glm::vec3 size;
    float pitch;  // degrees about x: a ramp
    bool climbs;
};
void PrintTo(const Obstacle& o, std::ostream* os) {
    *os << o.what;
}

class ControllerObstacles : public Controllers, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(ControllerObstacles, ClimbsStepsAndSlopesWithinItsLimitsOnly) {
    const Obstacle& o = GetParam();
    Terrain({-50, 0, -50}, Flat());
    // Steps start at z = 3; ramps are centred at z = 4 and dip into the ground.
    SceneObject* ob = Make(
        "Obstacle", o.pitch == 0.f ? glm::vec3(0, o.size.y * 0.5f, 3 + o.size.z * 0.5f) : glm::vec3(0, 0, 4));
    // The minus sign raises the far end: at 25 degrees the end 4 units from the centre rises by 4
    // * sin 25 = 1.7, and the near end sinks as much.
    ob->transform()->SetEulerAngles({-o.pitch, 0, 0});
    ob->AddComponent<BoxCollider>()->size = o.size;
    CharacterController* cc = WalkerAt({0, 1.05f, 0}, {0, 0, 3.f});
    // Unhindered, 120 steps reach z = 7.2. That is past the limit of 4 and still on the obstacle:
    // the steps run from z = 3 to 23, the gentle ramp to about 7.6.
    StepPhysics(120);
    float z = cc->transform()->position().z;
    if (o.climbs) {
        EXPECT_GT(z, 4.f) << "got onto it";
        EXPECT_GT(Foot(cc), 0.2f) << "standing on it";
    } else {
        EXPECT_LT(z, 4.f) << "stopped in front of it";
        EXPECT_LT(Foot(cc), 0.1f) << "did not climb";
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, ControllerObstacles,
                         ::testing::Values(Obstacle{"LowStep", {4, 0.25f, 20}, 0.f, true},
                                           Obstacle{"HighStep", {4, 0.6f, 20}, 0.f, false},
                                           Obstacle{"GentleRamp", {4, 0.2f, 8}, 25.f, true},
                                           Obstacle{"SteepRamp", {4, 0.2f, 8}, 60.f, false}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(Controllers, NeverBlockedByItsOwnCollidersOrIgnoredOnes) {
    Terrain({-50, 0, -50}, Flat());
    CharacterController* cc = WalkerAt({0, 1.0f, 0}, {0, 0, 3.f});
    // Wild animals carry a box collider beside their controller, and hit boxes as children.
    cc->gameObject()->AddComponent<BoxCollider>()->size = {1.5f, 2.f, 1.5f};
    Make("Jaw", {0, 1, 0.6f}, cc->transform())->AddComponent<SphereCollider>();
    auto* gate = Box("Gate", {0, 1, 3}, {4, 2, 0.5f});
    // Without this the gate's near face at z = 2.75 would stop the walker, which gets to about z =
    // 6 when free.
    Physics::IgnoreCollision(cc, gate);
    StepPhysics(100);
    EXPECT_GT(cc->transform()->position().z, 5.f);
    EXPECT_NEAR(Foot(cc), 0.f, 0.1f);
}

TEST_F(Controllers, ControllersBlockEachOther) {
    Terrain({-50, 0, -50}, Flat());
    CharacterController* a = WalkerAt({0, 1.0f, 0}, {0, 0, 3.f});
    // Has no Walker, so it stands still, and a change in its position could come only from being
    // pushed.
    CharacterController* b = Controller("Bear", {0, 1.0f, 3});
    StepPhysics(100);
    EXPECT_LT(a->transform()->position().z, 3.f - a->radius - b->radius + 0.02f);
    EXPECT_NEAR(b->transform()->position().z, 3.f, 1e-5f) << "never pushed";
    b->detectCollisions = false;
    StepPhysics(100);
    EXPECT_GT(a->transform()->position().z, 4.f) << "passes a controller that does not collide";
}

TEST_F(Controllers, DisabledOrBadMovesChangeNothing) {
    Terrain({-50, 0, -50}, Flat());
    CharacterController* cc = Controller("Wolf", {0, 1.0f, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(cc->Move({nan, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(cc->Move({0, std::numeric_limits<float>::infinity(), 0}), CollisionFlags::None);
    // No physics step has run, so the position can be compared exactly. A NaN that got in would
    // fail here too, since NaN equals nothing.
    EXPECT_EQ(cc->transform()->position(), glm::vec3(0, 1.0f, 0));
    cc->SetEnabled(false);
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_EQ(cc->transform()->position(), glm::vec3(0, 1.0f, 0));
}

}  // namespace
