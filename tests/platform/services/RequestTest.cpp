/*
 * Checks how a request for a value settles when its answer comes late, twice or not at all.
 * MakeRequest gives a request to await and a resolver to answer it with, tied to an asker and a
 * timeout. Awaiter components run sequences that wait on the request and write the outcome to a
 * vector owned by the test, so the result can be read after the component is gone. Answers may
 * come from other threads, but they take effect when the test steps the world, which is why steps
 * follow the joins.
 */
#include "platform/services/Request.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "support/Cases.h"
#include "support/World.h"

using namespace engine;

namespace {

// Awaits a request and notes how it ended; `seen` outlives the component.
class Awaiter : public Behaviour {
  public:
    // Must be set before Await resumes, since it is used there unchecked.
    std::vector<std::string>* seen = nullptr;
    // The request is taken by value, so the coroutine keeps its own copy while it is suspended,
    // whatever becomes of the caller's.
    Sequence Await(Request<std::string> r) {
        RequestStatus s = co_await r;
        seen->push_back(std::to_string(static_cast<int>(s)) + ":" + (r.value() ? *r.value() : "-"));
    }
};

// Builds the same "status:value" text as Await, with "-" for no value. The two formats have to be
// changed together.
std::string Noted(RequestStatus s, const char* value = "-") {
    return std::to_string(static_cast<int>(s)) + ":" + value;
}

Awaiter* MakeAwaiter(const char* name, std::vector<std::string>* seen) {
    auto* a = Scene::Active().CreateObject(name)->AddComponent<Awaiter>();
    a->seen = seen;
    return a;
}

// The answer comes from a worker thread after something happened to the asker or the run.
enum class Meanwhile { Nothing, AskerDestroyed, SceneChanged, SceneChangedAskerKept, EngineReset };
// One row: what happens between asking and answering, and what must come of it.
struct LateAnswer {
    const char* name;
    Meanwhile meanwhile;
    RequestStatus status;
    bool watcherSees;  // the watching sequence (on an object that survives scene loads) resumes
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const LateAnswer& c, std::ostream* os) {
    *os << c.name;
}

class Requests : public ::testing::TestWithParam<LateAnswer> {
  protected:
    // Changes to an empty scene at the start of the next frame.
    void ChangeScene() {
        std::filesystem::create_directories(content_ / "scenes");
        std::ofstream(content_ / "scenes" / "Next.json") << R"({"objects": []})";
        Paths::SetContentDir(content_);
        SceneManager::LoadScene("Next");
    }
    // The content folder is global, so it is set back before the temporary one is deleted;
    // otherwise later tests would look in a folder that is gone.
    void TearDown() override {
        Paths::SetContentDir(WILDKIN_CONTENT_DIR);
        std::filesystem::remove_all(content_);
    }
    wktest::World world;
    std::filesystem::path content_ = wktest::MakeTempDir("wildkin-request");
};

TEST_P(Requests, AnAnswerReachesOnlyAFreshAsker) {
    const LateAnswer& c = GetParam();
    std::vector<std::string> seen;
    SceneObject* askerObj = Scene::Active().CreateObject("Asker");
    auto* asker = askerObj->AddComponent<Awaiter>();
    asker->seen = &seen;
    Awaiter* watcher = MakeAwaiter("Watcher", &seen);
    DontDestroyOnLoad(watcher->gameObject());

    // 60 s of real time is far more than the few frames run here, so a timeout cannot be what
    // settles the request.
    auto [request, resolver] = MakeRequest<std::string>(asker, Timeout::Realtime(60.f));
    // The asker starts waiting before the watcher, and the expected order of the entries in `seen`
    // depends on it.
    asker->StartSequence(asker->Await(request));
    watcher->StartSequence(watcher->Await(request));
    world.Step();

    switch (c.meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::AskerDestroyed:
            Destroy(askerObj);
            break;
        case Meanwhile::SceneChangedAskerKept:
            // Keeps the asker alive, then falls through to the same scene change as the next case.
            // The two rows thus differ only in whether the asker survives.
            DontDestroyOnLoad(askerObj);
            [[fallthrough]];
        case Meanwhile::SceneChanged:
            ChangeScene();
            break;
        case Meanwhile::EngineReset:
            Engine::Reset();
            break;
    }
    // Lets the destruction or the scene change take place before the answer is given, so the
    // answer really is late.
    world.Step();
    // Joined at once, so the answer has been given before the next frames run and the outcome does
    // not depend on thread timing.
    std::thread([r = resolver] { r.Resolve("answer"); }).join();
    world.Step(2);

    EXPECT_EQ(request.status(), c.status);
    const bool done = c.status == RequestStatus::Done;
    EXPECT_EQ(request.value() != nullptr, done);
    std::vector<std::string> expected;
    // The asker's own sequence sees the answer only while it exists, and so first.
    if (done) expected.push_back(Noted(c.status, "answer"));
    // A dropped request still wakes the watcher, with the status and "-". After Engine::Reset the
    // watcher is gone as well, so that row expects nothing to be noted.
    if (c.watcherSees) expected.push_back(Noted(c.status, done ? "answer" : "-"));
    EXPECT_EQ(seen, expected);
    // An answer nobody can receive any more must not stay in the queue.
    EXPECT_EQ(Dispatcher::Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lifetimes, Requests,
    ::testing::Values(LateAnswer{"Fresh", Meanwhile::Nothing, RequestStatus::Done, true},
                      LateAnswer{"AskerDestroyed", Meanwhile::AskerDestroyed, RequestStatus::Dropped, true},
                      LateAnswer{"SceneChanged", Meanwhile::SceneChanged, RequestStatus::Dropped, true},
                      LateAnswer{"AskerSurvivesTheSceneChange", Meanwhile::SceneChangedAskerKept,
                                 RequestStatus::Done, true},
                      LateAnswer{"EngineReset", Meanwhile::EngineReset, RequestStatus::Dropped, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Timing {
    const char* name;
    Timeout timeout;
    RequestStatus afterTwoSeconds;
};
void PrintTo(const Timing& c, std::ostream* os) {
    *os << c.name;
}

class RequestTimeouts : public ::testing::TestWithParam<Timing> {
  protected:
    wktest::World world;
};

TEST_P(RequestTimeouts, AtTimeScaleZeroOnlyRealTimeCounts) {
    const Timing& c = GetParam();
    std::vector<std::string> seen;
    Awaiter* a = MakeAwaiter("Asker", &seen);
    auto [request, resolver] = MakeRequest<std::string>(a, c.timeout);
    a->StartSequence(a->Await(request));
    Time::timeScale = 0.f;
    // Both rows allow 1 s. At time scale 0 the game clock gains nothing in these 2 s, so that
    // request is still pending, while the real-time one has run out.
    world.Run(2.0);
    EXPECT_EQ(request.status(), c.afterTwoSeconds);
    resolver.Resolve("late");
    world.Step();
    // The time scale is global, so it is put back before the checks.
    Time::timeScale = 1.f;
    if (c.afterTwoSeconds == RequestStatus::TimedOut) {
        // Comparing the whole vector also proves that the late answer did not wake the sequence a
        // second time.
        EXPECT_EQ(seen, std::vector<std::string>{Noted(RequestStatus::TimedOut)});
        EXPECT_EQ(request.value(), nullptr);  // the late answer is ignored
    } else {
        EXPECT_EQ(seen, std::vector<std::string>{Noted(RequestStatus::Done, "late")});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lifetimes, RequestTimeouts,
    ::testing::Values(Timing{"GameTimeStandsStill", Timeout::GameTime(1.f), RequestStatus::Pending},
                      Timing{"RealTimeFires", Timeout::Realtime(1.f), RequestStatus::TimedOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestAnswers, AFailureOrAForgottenAnswerFailsTheRequest) {
    wktest::World world;
    auto* asker = Scene::Active().CreateObject("Asker");
    auto [failed, failing] = MakeRequest<int>(asker, Timeout::GameTime(10.f));
    failing.Fail("ad network offline");
    failing.Resolve(3);  // only the first answer counts
    // Only the request is kept. Its resolver goes with the temporary pair at the end of this
    // statement, and losing the last one without an answer counts as a failure. One frame is far
    // short of the 10 s timeout, so the timeout is not the cause.
    auto forgotten = MakeRequest<int>(asker, Timeout::GameTime(10.f)).first;
    world.Step();
    EXPECT_EQ(failed.status(), RequestStatus::Failed);
    EXPECT_EQ(failed.error(), "ad network offline");
    EXPECT_EQ(failed.value(), nullptr);
    EXPECT_EQ(forgotten.status(), RequestStatus::Failed);
    EXPECT_EQ(forgotten.error(), "no answer");
}

// Workers answer at random moments while the frame thread times requests out and
// destroys their askers; under the sanitizers this is where a race would show.
TEST(RequestAnswers, AnswersRacingTimeoutsAndDeathsSettleEachRequestOnce) {
    wktest::World world;
    constexpr int kRequests = 300;
    std::vector<SceneObject*> askers;
    std::vector<Request<int>> requests;
    std::vector<Resolver<int>> resolvers;
    for (int i = 0; i < kRequests; ++i) {
        askers.push_back(Scene::Active().CreateObject("Asker" + std::to_string(i)));
        // The timeouts run from 0 to 0.2 s in steps of 0.05, so they fall due across the 0.3 s of
        // frames below while the workers are answering.
        auto [q, r] = MakeRequest<int>(askers.back(), Timeout::Realtime(0.05f * static_cast<float>(i % 5)));
        requests.push_back(std::move(q));
        resolvers.push_back(std::move(r));
    }
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([w, rs = resolvers] {
            std::mt19937 rng(static_cast<unsigned>(w));
            // Worker w takes w, w + 4, w + 8 and so on, so each request gets its answer from
            // exactly one worker.
            for (std::size_t i = static_cast<std::size_t>(w); i < rs.size(); i += 4) {
                if (rng() % 3 == 0) std::this_thread::yield();
                rs[i].Resolve(static_cast<int>(i));
            }
        });
    // The workers hold copies of their own; clearing these leaves the main thread with no
    // resolvers.
    resolvers.clear();
    for (int f = 0; f < 30; ++f) {
        // Destroys three askers out of each ten, such as 20, 21 and 22 in frame 2, 90 in all. The
        // bound keeps the index inside the vector if kRequests is made smaller.
        if (f < kRequests / 10)
            for (int i = f * 10; i < f * 10 + 3; ++i) Destroy(askers[static_cast<std::size_t>(i)]);
        world.Step(1, 0.01);
    }
    for (auto& t : workers) t.join();
    // Runs after the joins, so answers still queued are delivered before the statuses are read.
    world.Step(2);
    for (int i = 0; i < kRequests; ++i) {
        const Request<int>& q = requests[static_cast<std::size_t>(i)];
        // Which outcome a request gets depends on timing, so only the rules are checked: it is
        // settled, it has a value exactly when it is Done, and that value is its own index and not
        // another request's.
        ASSERT_NE(q.status(), RequestStatus::Pending) << i;
        EXPECT_EQ(q.value() != nullptr, q.status() == RequestStatus::Done) << i;
        if (q.value()) {
            EXPECT_EQ(*q.value(), i);
        }
    }
}

}  // namespace
