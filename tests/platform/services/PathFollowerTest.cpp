/*
 * Drives a PathFollower through simulated frames and checks where it is, what it aims at and how
 * often it reports the end of its path. Most scenes hold one object with the follower and a probe
 * beside it; when the follower reaches its last waypoint it calls the probe's EndRace, which
 * records the follower's state at that instant. Comparing that record with the state after the
 * frame shows the order of the call and the end behaviour. Distances and speeds are chosen so that
 * the expected positions can be worked out by hand.
 */
#include "platform/services/PathFollower.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "support/World.h"

using engine::PathEnd;
using engine::PathFollower;
using nlohmann::json;

// Stands in for the rival's race controller: notes every EndRace and what the follower
// looked like at that moment.
class RaceProbe : public engine::Behaviour {
  public:
    // A copy taken during the callback; by the time a test looks at the follower itself, the end
    // behaviour has already changed it.
    struct Call {
        glm::vec3 position;
        int target;
        bool moving;
    };
    std::vector<Call> calls;
    // Makes the probe call back into the follower while the follower is still handling its
    // arrival.
    bool stopOnEnd = false;

    // The record is made before StopPath, so `moving` shows the state the follower had when it
    // called.
    void EndRace() {
        auto* f = GetComponent<PathFollower>();
        calls.push_back({transform()->position(), f->targetIndex(), f->moving()});
        if (stopOnEnd) f->StopPath();
    }
    // Binds the method to the name "EndRace", the name under which it is reached from outside the
    // class.
    static void Reflect(engine::TypeInfo<RaceProbe>& t) { t.op("EndRace", &RaceProbe::EndRace); }
};
ENGINE_COMPONENT(RaceProbe);

namespace {

// From the origin: 10 units north, then 10 east, at 10 units per second.
json Rival(const char* end, json waypoints = json::parse("[[0, 0, 10], [10, 0, 10]]")) {
    return {{"objects", json::array({{{"name", "Rival"},
                                      {"components", json::array({{{"type", "PathFollower"},
                                                                   {"waypoints", waypoints},
                                                                   {"speed", 10},
                                                                   {"endBehaviour", end}},
                                                                  {{"type", "RaceProbe"}}})}}})}};
}

// Positions are sums of many 0.1 s float steps, so they are compared within a thousandth of a unit
// per axis.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

TEST(PathFollower, MovesAtItsSpeedAroundCorners) {
    wktest::World world;
    ASSERT_TRUE(world.Load(Rival("Stop")));
    auto* f = world.Get<PathFollower>("Rival");
    f->StartPath();
    // 15 frames of 0.1 s at 10 units per second make 15 units: 10 along z to the corner, then 5
    // along x, hence (5, 0, 10). Distance left over at a corner must carry on into the next side.
    world.Step(15, 0.1);
    ExpectNear(world.Find("Rival")->transform()->position(), {5, 0, 10}, "1.5 s in");
    EXPECT_NEAR(world.Find("Rival")->transform()->eulerAngles().y, 90.f, 1e-2);  // facing east
    // Frames still run at time scale 0, but no game time passes, so the position must not change.
    engine::Time::timeScale = 0.f;
    world.Step(5, 0.1);
    ExpectNear(world.Find("Rival")->transform()->position(), {5, 0, 10}, "paused");
}

TEST(PathFollower, EndRaceIsCalledOnceBeforeTheEndBehaviour) {
    struct Case {
        const char* end;
        bool movingAfter;
        int targetAfter;
    };
    // Waypoint 1 is the goal. Stop keeps it as the target, while Loop and Reverse both aim at
    // waypoint 0 afterwards. That point is 10 units away, so the extra frame, worth 1 unit, cannot
    // reach it and move the target on.
    const Case cases[] = {
        {"Stop", false, 1},
        {"Loop", true, 0},
        {"Reverse", true, 0},
    };
    for (const Case& c : cases) {
        wktest::World world;
        ASSERT_TRUE(world.Load(Rival(c.end)));
        auto* f = world.Get<PathFollower>("Rival");
        auto* probe = world.Get<RaceProbe>("Rival");
        f->StartPath();
        world.Step(21, 0.1);  // arrives at 2.0 s, then one more frame
        // An ASSERT, because calls[0] is read next and must exist.
        ASSERT_EQ(probe->calls.size(), 1u) << c.end;
        ExpectNear(probe->calls[0].position, {10, 0, 10}, c.end);
        EXPECT_EQ(probe->calls[0].target, 1) << c.end;  // not yet looped or turned
        EXPECT_TRUE(probe->calls[0].moving) << c.end;
        EXPECT_EQ(f->moving(), c.movingAfter) << c.end;
        EXPECT_EQ(f->targetIndex(), c.targetAfter) << c.end;
    }
}

TEST(PathFollower, EveryLapEndsWithOneEndRace) {
    wktest::World world;
    // A square: a lap is 40 units, 4 s.
    ASSERT_TRUE(world.Load(Rival("Loop", json::parse("[[0, 0, 10], [10, 0, 10], [10, 0, 0], [0, 0, 0]]"))));
    world.Get<PathFollower>("Rival")->StartPath();
    // 85 units travelled, less two laps of 40, leaves 5 units on the first side: (0, 0, 5).
    world.Step(85, 0.1);  // 8.5 s: two laps done
    EXPECT_EQ(world.Get<RaceProbe>("Rival")->calls.size(), 2u);
    ExpectNear(world.Find("Rival")->transform()->position(), {0, 0, 5}, "half way up the first side again");
}

TEST(PathFollower, AReceiverThatStopsTheFollowerWins) {
    wktest::World world;
    ASSERT_TRUE(world.Load(Rival("Loop")));
    world.Get<RaceProbe>("Rival")->stopOnEnd = true;
    world.Get<PathFollower>("Rival")->StartPath();
    // 4 s is twice the time to the goal. A follower that looped in spite of the stop would leave
    // the goal and be on its way back to it.
    world.Step(40, 0.1);
    EXPECT_EQ(world.Get<RaceProbe>("Rival")->calls.size(), 1u);
    EXPECT_FALSE(world.Get<PathFollower>("Rival")->moving());
    ExpectNear(world.Find("Rival")->transform()->position(), {10, 0, 10}, "stopped at the goal");
}

TEST(PathFollower, APathWithoutLengthEndsOnceInsteadOfEveryFrame) {
    wktest::World world;
    // Both waypoints lie on the start position, so a lap takes no time. Even with Loop the
    // follower must stop after one EndRace, or it would finish a lap in every one of the ten
    // frames.
    ASSERT_TRUE(world.Load(Rival("Loop", json::parse("[[0, 0, 0], [0, 0, 0]]"))));
    testing::internal::CaptureStderr();
    world.Get<PathFollower>("Rival")->StartPath();
    world.Step(10, 0.1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(world.Get<RaceProbe>("Rival")->calls.size(), 1u);
    EXPECT_FALSE(world.Get<PathFollower>("Rival")->moving());
}

TEST(PathFollower, WaypointsFromChildrenOfAPathObject) {
    wktest::World world;
    ASSERT_TRUE(world.Load(json::parse(R"({"objects": [
      {"name": "Track", "children": [{"name": "A", "position": [0, 0, 4]}, {"name": "B", "position": [4, 0, 4]}]},
      {"name": "Rival", "components": [{"type": "PathFollower", "path": {"ref": "Track"}, "speed": 4,
                                        "startOnAwake": true}, {"type": "RaceProbe"}]}
    ]})")));
    // The children serve as waypoints in their listed order: 4 units to A and 4 to B take 2 s at
    // speed 4, and 2.5 s are run. No endBehaviour is given, so this also relies on the default
    // leaving the follower at B.
    world.Step(25, 0.1);
    EXPECT_EQ(world.Get<RaceProbe>("Rival")->calls.size(), 1u);
    ExpectNear(world.Find("Rival")->transform()->position(), {4, 0, 4}, "at B");
}

TEST(PathFollower, RefusesToStartWithoutAPathOrSpeed) {
    struct Case {
        const char* what;
        json waypoints;
        float speed;
    };
    const Case cases[] = {{"no waypoints", json::array(), 10.f},
                          {"no speed", json::parse("[[0, 0, 1]]"), 0.f},
                          {"backwards", json::parse("[[0, 0, 1]]"), -3.f}};
    for (const Case& c : cases) {
        wktest::World world;
        json scene = Rival("Stop", c.waypoints);
        scene["objects"][0]["components"][0]["speed"] = c.speed;
        ASSERT_TRUE(world.Load(scene));
        testing::internal::CaptureStderr();
        world.Get<PathFollower>("Rival")->StartPath();
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(world.Get<PathFollower>("Rival")->moving()) << c.what;
        // The message must name the object, so that a badly set up follower can be found in a
        // scene.
        EXPECT_NE(log.find("Rival"), std::string::npos) << c.what;
        // A refused start must not count as an arrival either, so no EndRace may follow in later
        // frames.
        world.Step(5, 0.1);
        EXPECT_TRUE(world.Get<RaceProbe>("Rival")->calls.empty()) << c.what;
    }
}

}  // namespace
