// The headless runner as a bot or a bug report uses it: scripts, traces, dumps, hashes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/App.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"
#include "platform/input/Input.h"
#include "platform/store/SavedProgress.h"
#include "support/Child.h"
#include "support/World.h"

namespace {

// Counts clicks, follows the Vertical axis and pays coins when asked.
class ScriptProbe : public engine::Behaviour {
  public:
    int clicks = 0;
    float vertical = 0.f;
    int coinsOnStart = 0;
    void Start() override {
        if (coinsOnStart) engine::SavedProgress::AddCoins(coinsOnStart);
    }
    void Update() override { vertical = engine::Input::GetAxisRaw("Vertical"); }
    void Count(int n) { clicks += n; }
    static void Reflect(engine::TypeInfo<ScriptProbe>& t) {
        t.field("clicks", &ScriptProbe::clicks)
            .field("vertical", &ScriptProbe::vertical)
            .field("coinsOnStart", &ScriptProbe::coinsOnStart)
            .op("Count", &ScriptProbe::Count);
    }
};

ENGINE_COMPONENT(ScriptProbe);

struct RunResult {
    int status = 0;
    std::string out, err;
};

class Headless : public ::testing::Test {
  protected:
    std::filesystem::path dir = wktest::MakeTempDir("wildkin-headless");
    void TearDown() override {
        std::filesystem::remove_all(dir);
        engine::Paths::SetContentDir(WILDKIN_CONTENT_DIR);  // --content outlives the run
    }

    std::string Write(const std::string& name, const std::string& text) {
        auto p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    RunResult Start(std::vector<std::string> args) {
        args.insert(args.begin(),
                    {"--headless", "--data-dir", (dir / "data").string(), "--log-level", "off"});
        std::ostringstream out, err;
        RunResult r;
        r.status = wildkin::AppMain(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    static std::vector<nlohmann::json> Lines(const std::string& text) {
        std::vector<nlohmann::json> v;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] == '{') v.push_back(nlohmann::json::parse(l));
        return v;
    }
};

TEST_F(Headless, ScriptClicksAndHoldsWithATrace) {
    auto script = Write("play.txt",
                        "# click the live button twice and the locked one once\n"
                        "0.5 click UI/Panel/Confirm\n"
                        "0.6 click UI/Panel/Locked\n"
                        "0.7 click UI/Panel/Confirm\n"
                        "1.0 hold Vertical 1 for 0.5\n");
    RunResult r =
        Start({"--scene", "tests/HeadlessFixture", "--input", script, "--seconds", "2", "--trace",
               "ScriptProbe.clicks,ScriptProbe@Counter.vertical,Time.timeScale", "--trace-every", "6"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 20u);  // 120 frames, every 6th
    EXPECT_EQ(lines.front()["ScriptProbe.clicks"], 0);
    EXPECT_EQ(lines.back()["ScriptProbe.clicks"], 4);  // the locked button did nothing
    bool held = false;
    for (auto& l : lines) {
        double t = l["time"].get<double>();
        if (t > 1.05 && t < 1.45) held |= l["ScriptProbe@Counter.vertical"].get<double>() == 1.0;
        if (t > 1.6) {
            EXPECT_EQ(l["ScriptProbe@Counter.vertical"].get<double>(), 0.0);
        }
        EXPECT_EQ(l["Time.timeScale"].get<double>(), 1.0);
    }
    EXPECT_TRUE(held);
}

TEST_F(Headless, BadRequestsStopBeforeTheRun) {
    struct Case {
        std::string script;
        std::vector<std::string> extra;
        std::string message;
    };
    std::vector<Case> cases = {
        {"0.5 press Jump\nsoon key A down\n", {}, "play.txt:2: expected a time in seconds"},
        {"1 key Banana down\n", {}, "play.txt:1: unknown key \"Banana\""},
        {"1 hold Vertical 1 during 3\n", {}, "play.txt:1: expected: TIME hold AXIS VALUE for SECONDS"},
        {"1 dance\n", {}, "play.txt:1: unknown command \"dance\""},
        {"1 wait-until Nope.field\n", {}, "play.txt:1: \"Nope.field\": unknown component type"},
        {"", {"--trace", "ScriptProbe.clickz"}, "ScriptProbe has no field \"clickz\""},
        {"", {"--trace", "NoSuchThing.x"}, "unknown component type \"NoSuchThing\""},
    };
    for (const auto& c : cases) {
        auto script = Write("play.txt", c.script);
        std::vector<std::string> args = {"--scene", "tests/HeadlessFixture", "--input", script};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunResult r = Start(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "data" / "progress.db"))
            << "nothing may be stored: " << c.message;
    }
}

TEST_F(Headless, ExitStatusForTimeoutsAndBrokenScenes) {
    auto script = Write("wait.txt", "0.5 wait-until ScriptProbe.clicks for 1\n");
    EXPECT_EQ(Start({"--scene", "tests/HeadlessFixture", "--input", script, "--seconds", "3"}).status, 3);
    auto met = Write("met.txt", "0.2 click UI/Panel/Confirm\n0.5 wait-until ScriptProbe.clicks for 1\n");
    EXPECT_EQ(Start({"--scene", "tests/HeadlessFixture", "--input", met, "--seconds", "3"}).status, 0);
    RunResult r = Start({"--scene", "tests/NoSuchScene", "--seconds", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NoSuchScene"), std::string::npos);
    EXPECT_EQ(Start({"--frames", "abc"}).status, 2);
}

TEST_F(Headless, StateHashRepeatsAndFollowsInput) {
    auto a = Write("a.txt", "0.5 click UI/Panel/Confirm\n");
    auto b = Write("b.txt", "0.5 click UI/Panel/Confirm\n0.9 click UI/Panel/Confirm\n");
    auto hash = [&](const std::string& script) {
        std::filesystem::remove_all(dir / "data");
        RunResult r = Start({"--scene", "tests/HeadlessFixture", "--input", script, "--seconds", "1.5",
                             "--seed", "9", "--state-hash"});
        EXPECT_EQ(r.status, 0) << r.err;
        auto p = r.out.find("state-hash ");
        return p == std::string::npos ? std::string() : r.out.substr(p + 11, 16);
    };
    std::string first = hash(a);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(hash(a), first);
    EXPECT_NE(hash(b), first);
}

TEST_F(Headless, DumpStoreShowsTheCoinsAdded) {
    auto scene = dir / "content";
    std::filesystem::create_directories(scene / "scenes");
    std::ofstream(scene / "scenes" / "Coins.json")
        << R"({"objects": [{"name": "Giver", "components": [{"type": "ScriptProbe", "coinsOnStart": 250}]}]})";
    auto dump = (dir / "dump.json").string();
    RunResult r = Start({"--content", scene.string(), "--scene", "Coins", "--frames", "3", "--initial-coins",
                         "100", "--dump-store", dump});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(std::ifstream(dump));
    EXPECT_EQ(j["coins"], 350) << j.dump();
}

TEST_F(Headless, TextInTheStoreThatIsNotUtf8IsDumpedAndHashed) {
    ASSERT_TRUE(engine::SavedProgress::Open(dir / "data"));
    engine::SavedProgress::SetString("PlayerName", "Kit\xff");
    engine::SavedProgress::Close();
    RunResult r =
        Start({"--scene", "tests/HeadlessFixture", "--frames", "2", "--dump-store", "--state-hash"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(R"("PlayerName": "Kit\\xff")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("state-hash "), std::string::npos) << r.out;
}

// A file size limit (ulimit -f) must make writes fail, not kill the game.
TEST_F(Headless, AFileSizeLimitIsAWriteErrorNotAKill) {
    auto scene = dir / "content";
    std::filesystem::create_directories(scene / "scenes");
    std::ofstream(scene / "scenes" / "Coins.json")
        << R"({"objects": [{"name": "Giver", "components": [{"type": "ScriptProbe", "coinsOnStart": 250}]}]})";
    ASSERT_TRUE(engine::SavedProgress::Open(dir / "data", 100));
    engine::SavedProgress::Close();
    const std::string report = wktest::InChild([&] {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        RunResult r =
            Start({"--content", scene.string(), "--scene", "Coins", "--frames", "3", "--dump-store"});
        return std::to_string(r.status) + "\n" + r.out;
    });
    ASSERT_EQ(report.substr(0, 2), "0\n") << report;
    const auto dump = nlohmann::json::parse(report.substr(2));
    EXPECT_EQ(dump["coins"], 350) << dump.dump();
    EXPECT_EQ(dump["unsaved"]["coins"], true) << dump.dump();
    // Nothing reached the disk: the store still holds what it held.
    ASSERT_TRUE(engine::SavedProgress::Open(dir / "data"));
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 100);
    engine::SavedProgress::Close();
}

}  // namespace
