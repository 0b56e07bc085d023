/*
 * Exercises coroutine sequences that components start and a frame-stepped world resumes, along
 * with the bounds of the random ranges. Runner's coroutines append a word to a log at each stage,
 * so a test steps the world by a known amount of time and compares the log with what should have
 * run by then. Celebration counts in memory the test owns, which shows whether a sequence went on
 * after its component was destroyed. Handles and the sequencer's active count confirm that
 * sequences have ended.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "support/Cases.h"
#include "support/Probes.h"
#include "support/World.h"

using namespace engine;

namespace {

class Runner : public Behaviour {
  public:
    std::vector<std::string> log;
    // Timeline from the start: "start" at once, "after 1s" at about 1 s, "next frame" one frame
    // later, and "child" then "child done" about half a second after that.
    Sequence Steps() {
        log.push_back("start");
        co_await Wait(1.f);
        log.push_back("after 1s");
        co_await NextFrame();
        log.push_back("next frame");
        co_await Child();
        log.push_back("child done");
    }
    Sequence Child() {
        co_await Wait(0.5f);
        log.push_back("child");
    }
    Sequence StopsItself() {
        log.push_back("before");
        StopAllSequences();
        log.push_back("same step");  // runs until the next wait, like the engine we mirror
        co_await NextFrame();
        log.push_back("never");
    }
    Sequence Realtime() {
        co_await WaitRealtime(0.5f);
        log.push_back("real");
    }
    // The handle is taken by value so that the coroutine frame holds its own copy; a reference
    // could dangle across the wait.
    Sequence Joins(SequenceHandle h) {
        co_await h;
        log.push_back("joined");
    }
};

class Sequences : public ::testing::Test {
  protected:
    wktest::World world;
    Runner* MakeRunner() { return Scene::Active().CreateObject("R")->AddComponent<Runner>(); }
    // Steps until the log holds that many entries. The limit of 600 steps turns a sequence that
    // never resumes into a failed expectation instead of an endless loop.
    void StepUntil(Runner* r, std::size_t entries) {
        for (int i = 0; i < 600 && r->log.size() < entries; ++i) world.Step();
    }
};

TEST_F(Sequences, RunsToFirstWaitThenResumesInGameTime) {
    Runner* r = MakeRunner();
    r->StartSequence(r->Steps());
    // StartSequence runs the body up to its first wait before it returns, so the first entry is
    // there without a step.
    EXPECT_EQ(r->log, std::vector<std::string>{"start"});
    world.Run(0.9);
    EXPECT_EQ(r->log.size(), 1u);
    StepUntil(r, 2);
    EXPECT_NEAR(Time::time, 1.0, 1.0 / 60.0 + 1e-4);
    EXPECT_EQ(r->log.back(), "after 1s");
    world.Step();
    EXPECT_EQ(r->log.back(), "next frame");
    world.Run(0.6);
    EXPECT_EQ(r->log, (std::vector<std::string>{"start", "after 1s", "next frame", "child", "child done"}));
    EXPECT_EQ(Sequencer::ActiveCount(), 0u);
}

TEST_F(Sequences, GameTimeWaitsStandStillAtTimeScaleZero) {
    Runner* r = MakeRunner();
    r->StartSequence(r->Steps());
    r->StartSequence(r->Realtime());
    Time::timeScale = 0.f;
    world.Run(5.0);
    EXPECT_EQ(r->log, (std::vector<std::string>{"start", "real"}));
    Time::timeScale = 1.f;
    // The five paused seconds counted for nothing: 0.95 s of game time is still short of the 1 s
    // wait, so the log keeps its two entries.
    world.Run(0.95);
    EXPECT_EQ(r->log.size(), 2u);
    StepUntil(r, 3);
    EXPECT_EQ(r->log.back(), "after 1s");
}

TEST_F(Sequences, StopAllSequencesEndsThemIncludingSubSequences) {
    Runner* r = MakeRunner();
    r->StartSequence(r->Steps());
    world.Run(1.1);
    world.Step();  // now inside Child's wait
    r->StopAllSequences();
    // Child's remaining wait is under 0.5 s, so two seconds would have logged "child" had the
    // sub-sequence survived.
    world.Run(2.0);
    EXPECT_EQ(r->log.back(), "next frame");
    EXPECT_EQ(Sequencer::ActiveCount(), 0u);
}

TEST_F(Sequences, StoppingFromInsideEndsAtTheNextWait) {
    Runner* r = MakeRunner();
    r->StartSequence(r->StopsItself());
    world.Step(3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"before", "same step"}));
}

TEST_F(Sequences, DestroyingTheOwnerStopsItsSequencesButDeactivatingDoesNot) {
    Runner* r = MakeRunner();
    r->StartSequence(r->Steps());
    r->gameObject()->SetActive(false);
    StepUntil(r, 2);
    EXPECT_EQ(r->log.back(), "after 1s");
    Destroy(r->gameObject());
    world.Step();
    EXPECT_EQ(Sequencer::ActiveCount(), 0u);
    world.Run(2.0);  // nothing resumes a freed frame (the sanitizer run would catch it)
}

TEST_F(Sequences, AwaitingAnotherSequenceResumesWhenItEnds) {
    Runner* a = MakeRunner();
    Runner* b = MakeRunner();
    SequenceHandle h = a->StartSequence(a->Child());
    b->StartSequence(b->Joins(h));
    world.Run(0.4);
    EXPECT_TRUE(b->log.empty());
    world.Run(0.2);
    EXPECT_EQ(b->log, std::vector<std::string>{"joined"});
}

TEST_F(Sequences, ASequenceThatEndsBeforeItsFirstWaitHandsBackAnEndedHandle) {
    Runner* r = MakeRunner();
    // A coroutine lambda reads its captures from the closure object, not from its frame, so the
    // closure must be a named local that outlives the sequence. This holds for the other lambdas
    // here too.
    auto immediate = [&]() -> Sequence {
        r->log.push_back("ran");
        co_return;
    };
    SequenceHandle h = r->StartSequence(immediate());  // its task is freed before Start returns
    EXPECT_FALSE(h.Running());
    SequenceHandle next = r->StartSequence(r->Child());  // may reuse the freed slot
    // The stale handle must not stop the sequence that may now occupy its slot.
    r->StopSequence(h);
    EXPECT_TRUE(next.Running());
    EXPECT_EQ(r->log, std::vector<std::string>{"ran"});
}

TEST_F(Sequences, AWaiterStoppedInTheFrameItsSequenceEndedIsNotResumed) {
    Runner* a = MakeRunner();
    Runner* b = MakeRunner();
    SequenceHandle h = a->StartSequence(a->Child());
    b->StartSequence(b->Joins(h));
    a->StopSequence(h);     // the waiter is due to resume in the sequence phase...
    b->StopAllSequences();  // ...but its frame is freed first
    world.Step(2);
    EXPECT_TRUE(b->log.empty());
}

TEST_F(Sequences, ASubSequenceThatThrowsEndsTheWholeSequence) {
    Runner* r = MakeRunner();
    auto throws = [&]() -> Sequence {
        // The wait moves the throw into a world step, so it reaches the sequencer on a resume and
        // not inside StartSequence.
        co_await NextFrame();
        throw std::runtime_error("broken step");
    };
    auto outer = [&]() -> Sequence {
        co_await throws();
        r->log.push_back("after the throw");
    };
    SequenceHandle h = r->StartSequence(outer());
    testing::internal::CaptureStderr();
    world.Step(2);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(r->log.empty());
    EXPECT_NE(log.find("threw"), std::string::npos);
}

// A wait of t seconds resumes in the first frame at which t seconds of its clock have passed
// since it began: a chain of twenty keeps its pace at every frame rate, in game and in real
// time, and a step that frames do not divide takes the frames that cover it, no more.
TEST(TimedWaits, ResumeOnTheFirstFrameTheirTimeHasPassed) {
    // framesPerStep is step times fps rounded up, apart from float rounding: 0.25 s at 30 fps is
    // 7.5 frames, so 8. 0.2f is slightly more than 0.2, which puts 0.2f * 30 just above 6, yet the
    // wait must take 6 frames and not 7.
    struct Case {
        float step;
        double fps;
        bool realtime;
        int framesPerStep;
    };
    const Case cases[] = {{0.2f, 30, false, 6},  {0.2f, 60, false, 12}, {0.2f, 120, false, 24},
                          {0.8f, 60, false, 48}, {0.1f, 60, false, 6},  {0.7f, 30, false, 21},
                          {0.2f, 60, true, 12},  {0.8f, 30, true, 24},  {0.25f, 30, false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " s steps at " + std::to_string(c.fps) + " fps" +
                     (c.realtime ? " in real time" : ""));
        wktest::World world;
        if (c.realtime) Time::timeScale = 0.f;
        world.Step(3, 1.0 / c.fps);
        std::vector<int> resumed;
        auto* r = Scene::Active().CreateObject("R")->AddComponent<Runner>();
        auto chain = [&]() -> Sequence {
            for (int i = 0; i < 20; ++i) {
                if (c.realtime)
                    co_await WaitRealtime(c.step);
                else
                    co_await Wait(c.step);
                resumed.push_back(Time::frameCount);
            }
        };
        const int start = Time::frameCount;
        r->StartSequence(chain());
        for (int i = 0; i < 40 * c.framesPerStep && resumed.size() < 20; ++i) world.Step(1, 1.0 / c.fps);
        ASSERT_EQ(resumed.size(), 20u);
        // Checking each link against the start exposes drift: at 6 frames a step, the last link
        // must land on frame 120, and one lost frame per link would make it 140.
        for (std::size_t i = 0; i < resumed.size(); ++i)
            EXPECT_EQ(resumed[i] - start, c.framesPerStep * static_cast<int>(i + 1)) << "link " << i;
        Time::timeScale = 1.f;
    }
}

// A component whose member sequences other components run, like the growth celebration
// that runs on the status component. Its code touches `this` after every wait.
class Celebration : public Behaviour {
  public:
    // Points at the test's own counter, which can still be read after the component is freed. It
    // must be set before a sequence passes its first wait, where it is dereferenced.
    int* ticks = nullptr;
    // Written on each resume, so running on after the component is freed touches its memory.
    int own = 0;
    Sequence Loop() {
        for (;;) {
            co_await Wait(0.1f);
            ++own;
            ++*ticks;
        }
    }
    Sequence Briefly() {
        co_await Wait(0.1f);
        ++own;
        ++*ticks;
    }
};

struct Gone {
    const char* name;
    bool member;       // the member's object goes, else the one running the sequence
    bool component;    // only the component, not its object
    bool subSequence;  // awaited as a sub-sequence of the runner's own sequence
};
// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const Gone& c, std::ostream* os) {
    *os << c.name;
}

class MemberSequences : public ::testing::TestWithParam<Gone> {
  protected:
    wktest::World world;
};

TEST_P(MemberSequences, EndWhenTheComponentTheyBelongToOrRunOnGoes) {
    const Gone& c = GetParam();
    int ticks = 0;
    Runner* runner = Scene::Active().CreateObject("Status")->AddComponent<Runner>();
    auto* member = Scene::Active().CreateObject("GamePlay")->AddComponent<Celebration>();
    member->ticks = &ticks;
    auto outer = [&]() -> Sequence {
        co_await member->Loop();
        runner->log.push_back("after the member");  // never: the member loops until it goes
    };
    SequenceHandle h = runner->StartSequence(c.subSequence ? outer() : member->Loop());
    // Ticks fall at 0.1 s and 0.2 s; the third would come at 0.3 s.
    world.Run(0.25);
    EXPECT_EQ(ticks, 2);
    Component* gone = c.member ? static_cast<Component*>(member) : runner;
    if (c.component)
        Destroy(gone);
    else
        Destroy(gone->gameObject());
    world.Step();
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(Sequencer::ActiveCount(), 0u);
    world.Run(0.5);  // the sanitizer run catches any resume into the freed component
    EXPECT_EQ(ticks, 2);
    // In the other rows the runner itself has been freed, so its log can't be read.
    if (!c.member) return;
    EXPECT_TRUE(runner->log.empty());
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, MemberSequences,
                         ::testing::Values(Gone{"MemberObject", true, false, false},
                                           Gone{"MemberComponent", true, true, false},
                                           Gone{"RunnerObject", false, false, false},
                                           Gone{"RunnerComponent", false, true, false},
                                           Gone{"MemberOfASubSequence", true, false, true},
                                           Gone{"RunnerOfASubSequence", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sequences, AMemberSubSequenceThatReturnedNoLongerTiesTheCallerToItsComponent) {
    int ticks = 0;
    Runner* r = MakeRunner();
    auto* member = Scene::Active().CreateObject("GamePlay")->AddComponent<Celebration>();
    member->ticks = &ticks;
    auto outer = [&]() -> Sequence {
        co_await member->Briefly();
        r->log.push_back("member done");
        co_await Wait(0.5f);
        r->log.push_back("end");
    };
    r->StartSequence(outer());
    // Briefly ends at 0.1 s, so the caller is already in its own 0.5 s wait when the member goes.
    // That wait ends at about 0.6 s, inside the 0.7 s run in all.
    world.Run(0.2);
    Destroy(member->gameObject());
    world.Run(0.5);
    EXPECT_EQ(r->log, (std::vector<std::string>{"member done", "end"}));
    EXPECT_EQ(ticks, 1);
}

TEST(RandomRanges, StayInsideTheirBoundsAndReachThem) {
    Random::InitState(7);
    // Each of the 75 values is expected about 267 times in 20000 draws, so missing an end by
    // chance is very unlikely, and the fixed seed repeats the same draws.
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        int n = Random::Range(75, 150);
        ASSERT_GE(n, 75);
        ASSERT_LT(n, 150);  // half-open: 150 never comes out
        sawLow |= n == 75;
        sawHigh |= n == 149;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(0, 1), 0);
    for (int i = 0; i < 20000; ++i) {
        float f = Random::Range(-2.f, 2.f);
        ASSERT_GE(f, -2.f);
        // Unlike the integer range, the float range may return its upper bound.
        ASSERT_LE(f, 2.f);
    }
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
    Random::InitState(7);
    int first = Random::Range(0, 1000000);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 1000000), first);
}

}  // namespace
