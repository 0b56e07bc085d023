// The headless runner as a bot or a bug report uses it: scripts, traces, dumps, hashes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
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
    float vertical = 0.f, mouseX = 0.f;
    int coinsOnStart = 0;
    std::string said;
    // Every probe shares this, and the test process runs the game many times, so Start sets it
    // back to 0. Without that a later run would go on counting from an earlier one, and the trace
    // test that compares it with the frame number would fail.
    static inline int updates = 0;  // class-wide
    void Start() override {
        if (coinsOnStart) engine::SavedProgress::AddCoins(coinsOnStart);
        updates = 0;
    }
    void Update() override {
        vertical = engine::Input::GetAxisRaw("Vertical");
        mouseX = engine::Input::GetAxisRaw("Mouse X");
        ++updates;
    }
    void Count(int n) { clicks += n; }
    void Pay(int coins, float times, bool save, const std::string& key) {
        // The product is cut to a whole number, not rounded: 10 coins times 2.5 pay 25, and 5
        // times 0.5 would pay 2. The text stored under the key names the amount after the cut.
        const int n = static_cast<int>(static_cast<float>(coins) * times);
        engine::SavedProgress::AddCoins(n);
        if (save) engine::SavedProgress::SetString(key, "paid " + std::to_string(n));
    }
    void Say(std::string s) { said = std::move(s); }
    // The strings here are the names that traces, scripts and scene files use, such as
    // "ScriptProbe.clicks" in --trace, "coinsOnStart" in a scene and "ScriptProbe.Pay" after send.
    // Renaming one breaks the tests that spell it out, though the code still compiles. The static
    // counter goes in as a class field, since it belongs to no single object.
    static void Reflect(engine::TypeInfo<ScriptProbe>& t) {
        t.field("clicks", &ScriptProbe::clicks)
            .field("vertical", &ScriptProbe::vertical)
            .field("mouseX", &ScriptProbe::mouseX)
            .field("coinsOnStart", &ScriptProbe::coinsOnStart)
            .field("said", &ScriptProbe::said)
            .classField("updates", &ScriptProbe::updates)
            .op("Count", &ScriptProbe::Count)
            .op("Pay", &ScriptProbe::Pay)
            .op("Say", &ScriptProbe::Say);
    }
};

ENGINE_COMPONENT(ScriptProbe);

struct RunResult {
    int status = 0;
    std::string out, err;
};

// Each test gets a temporary folder of its own for scripts, content and saved data, so no test
// sees what another one stored. The game runs inside the test process through AppMain, which is
// why static state such as the content folder has to be put back afterwards.
class Headless : public ::testing::Test {
  protected:
    std::filesystem::path dir = wktest::MakeTempDir("wildkin-headless");
    void TearDown() override {
        std::filesystem::remove_all(dir);
        engine::Paths::SetContentDir(WILDKIN_CONTENT_DIR);  // --content outlives the run
    }

    // The stream is a temporary, so it is closed and its text written out by the end of that
    // statement, before a run reads the file. Writing the same name again replaces the old text,
    // which lets a loop of cases reuse one script name.
    std::string Write(const std::string& name, const std::string& text) {
        auto p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Runs the game with the given arguments behind a common set, and captures both output streams
    // and the exit status. A test that passes its own --content keeps it; otherwise the fixture
    // content is used. Within one test the data folder stays the same from call to call, so a
    // second Start finds what the first one saved.
    RunResult Start(std::vector<std::string> args) {
        // The fixture scene uses the probe above, which the game does not have: it lives with the tests.
        if (std::find(args.begin(), args.end(), "--content") == args.end())
            args.insert(args.begin(), {"--content", std::string(WILDKIN_SOURCE_DIR) + "/tests/app/content"});
        args.insert(args.begin(),
                    {"--headless", "--data-dir", (dir / "data").string(), "--log-level", "off"});
        std::ostringstream out, err;
        RunResult r;
        r.status = wildkin::AppMain(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    // Only lines that begin with a brace count as trace records, so other output between them is
    // passed over. A line that begins like a record but is not valid JSON throws, which fails the
    // test.
    static std::vector<nlohmann::json> Lines(const std::string& text) {
        std::vector<nlohmann::json> v;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] == '{') v.push_back(nlohmann::json::parse(l));
        return v;
    }
};

// Two clicks on Confirm bring the counter to 4, so one click adds 2. A click on the locked button
// that got through would raise the total or, at the least, show that a disabled control still
// reacts.
TEST_F(Headless, ScriptClicksAndHoldsWithATrace) {
    auto script = Write("play.txt",
                        "# click the live button twice and the locked one once\n"
                        "0.5 click UI/Panel/Confirm\n"
                        "0.6 click UI/Panel/Locked\n"
                        "0.7 click UI/Panel/Confirm\n"
                        "1.0 hold Vertical 1 for 0.5\n");
    RunResult r =
        Start({"--scene", "HeadlessFixture", "--input", script, "--seconds", "2", "--trace",
               "ScriptProbe.clicks,ScriptProbe@Counter.vertical,Time.timeScale", "--trace-every", "6"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 20u);  // 120 frames, every 6th
    EXPECT_EQ(lines.front()["ScriptProbe.clicks"], 0);
    EXPECT_EQ(lines.back()["ScriptProbe.clicks"], 4);  // the locked button did nothing
    bool held = false;
    for (auto& l : lines) {
        double t = l["time"].get<double>();
        // The hold lasts from 1.0 to 1.5 s. The checks stay a little inside and outside those
        // times, so they do not depend on the exact frame in which the axis changes. With a record
        // every 0.1 s several fall inside the window, and one that reads 1 is enough; after 1.6 s
        // each of them must read 0.
        if (t > 1.05 && t < 1.45) held |= l["ScriptProbe@Counter.vertical"].get<double>() == 1.0;
        if (t > 1.6) {
            EXPECT_EQ(l["ScriptProbe@Counter.vertical"].get<double>(), 0.0);
        }
        EXPECT_EQ(l["Time.timeScale"].get<double>(), 1.0);
    }
    EXPECT_TRUE(held);
}

TEST_F(Headless, BadRequestsStopBeforeTheRun) {
    // The script becomes play.txt, the extra arguments follow the common ones, and the message has
    // to appear somewhere in the error output. The number after "play.txt:" is the line of the
    // script that is at fault.
    struct Case {
        std::string script;
        std::vector<std::string> extra;
        std::string message;
    };
    // The numbers sit just past certain limits. 1e39 and 1e99 are too large for a float, whose
    // largest value is about 3.4e38. 1e300 still fits a double and so gets the message about the
    // range, while 1e400 does not fit one and counts as no time at all. With --frames 30 the run
    // ends at 0.5 s, at 60 frames a second, so an action at 1 s comes too late.
    std::vector<Case> cases = {
        {"0.5 press Jump\nsoon key A down\n", {}, "play.txt:2: expected a time in seconds"},
        {"1 key Banana down\n", {}, "play.txt:1: unknown key \"Banana\""},
        {"1 hold Vertical 1 during 3\n", {}, "play.txt:1: expected: TIME hold AXIS VALUE for SECONDS"},
        {"1 dance\n", {}, "play.txt:1: unknown command \"dance\""},
        {"1 press Senses for -2\n", {}, "play.txt:1: expected: TIME press BUTTON [for SECONDS]"},
        {"1 wait-until Nope.field\n", {}, "play.txt:1: \"Nope.field\": unknown component type"},
        {"", {"--trace", "ScriptProbe.clickz"}, "ScriptProbe has no field \"clickz\""},
        {"", {"--trace", "NoSuchThing.x"}, "unknown component type \"NoSuchThing\""},
        {"",
         {"--trace", "Object@Counter.colour"},
         "unknown Object value (active, activeInHierarchy, tag, layer)"},
        {"", {"--trace", "Transform.position"}, "expected Transform@Object/Path.position"},
        // Numbers beyond a float, times beyond the run.
        {"1 tap 1e99 5\n", {}, "play.txt:1: expected: TIME tap X Y"},
        {"1 pointer 5 -1e39 down\n", {}, "play.txt:1: expected: TIME pointer X Y down|move|up"},
        {"1 hold Vertical 1e99 for 1\n",
         {},
         "play.txt:1: expected a number for the axis value, got \"1e99\""},
        {"1 hold Vertical 1 for 1e300\n", {}, "play.txt:1: expected seconds >= 0 after \"for\""},
        {"1e300 press Jump\n",
         {"--seconds", "5"},
         "play.txt:1: expected a time in seconds from 0 to 1000000"},
        {"1 press Jump\n1e400 press Jump\n", {}, "play.txt:2: expected a time in seconds"},
        {"1 press Jump\n6 press Jump\n2 press Jump\n",
         {"--seconds", "5"},
         "play.txt:2: time 6 s is after the end of the run (5 s)"},
        {"1 press Jump\n", {"--frames", "30"}, "play.txt:1: time 1 s is after the end of the run (0.5 s)"},
        {"1 hold \"Mouse X 1 for 1\n", {}, "play.txt:1: a quote is not closed"},
        // Save slots are 1 to 3.
        {"", {"--slot", "0"}, "--slot needs a save slot: 1, 2 or 3"},
        {"", {"--slot", "4"}, "--slot needs a save slot: 1, 2 or 3"},
        {"", {"--slot", "two"}, "--slot needs a save slot: 1, 2 or 3"},
        {"", {"--slot", "-1"}, "--slot needs a save slot: 1, 2 or 3"},
        {"", {"--slot"}, "--slot needs a save slot: 1, 2 or 3"},
        // Operations sent from a script.
        {"1 send Counter ScriptProbe.Count\n", {}, "play.txt:1: ScriptProbe.Count takes 1 argument, got 0"},
        {"1 send Counter ScriptProbe.Count 1e99\n",
         {},
         "play.txt:1: expected an int for argument 1 of ScriptProbe.Count, got \"1e99\""},
        {"1 send Counter ScriptProbe.Pay 1 2 yes K\n",
         {},
         "play.txt:1: expected a bool for argument 3 of ScriptProbe.Pay, got \"yes\""},
        {"1 send Counter ScriptProbe.Pay 1 1e39 true K\n", {}, "expected a float for argument 2"},
        {"1 send Counter ScriptProbe.Explode\n", {}, "play.txt:1: ScriptProbe has no operation \"Explode\""},
        {"1 send Counter Nope.Count 1\n", {}, "play.txt:1: unknown component type \"Nope\""},
        {"1 send Counter\n", {}, "play.txt:1: expected: TIME send OBJECT/PATH Component.Operation [ARG...]"},
    };
    for (const auto& c : cases) {
        auto script = Write("play.txt", c.script);
        // The script is passed even when it is empty, so in those cases the extra argument alone
        // has to cause the error.
        std::vector<std::string> args = {"--scene", "HeadlessFixture", "--input", script};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunResult r = Start(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The cases share one data folder that is not cleared in between. If one of them did
        // create the store, the later ones would fail here as well, so the first failure names the
        // guilty case.
        EXPECT_FALSE(std::filesystem::exists(dir / "data" / "slot1" / "progress.db"))
            << "nothing may be stored: " << c.message;
    }
}

// --today sets the day the daily missions count from: a run on the next day opens the mission
// again, a run on the same day does not; a date that is not one stops before anything is stored.
TEST_F(Headless, TodayComesFromTheCommandLine) {
    // The bad dates are a day that February does not have, a word, a date without its leading
    // zeros and an empty text. They have to run before the valid dates, because the first valid
    // run creates the store that must not exist here.
    for (const std::string bad : {"2027-02-30", "tomorrow", "2027-1-2", ""}) {
        RunResult r = Start({"--today", bad, "--frames", "1"});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--today"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "data" / "slot1" / "progress.db")) << bad;
    }
    // The menu comes from the shipped content, and naming --content here keeps Start from adding
    // the fixture content.
    const std::vector<std::string> menu = {"--content", WILDKIN_CONTENT_DIR, "--scene",
                                           "MainMenu",  "--frames",          "3"};
    auto run = [&](const std::string& today) {
        std::vector<std::string> args = menu;
        args.insert(args.end(), {"--today", today});
        RunResult r = Start(args);
        EXPECT_EQ(r.status, 0) << r.err;
    };
    // Opens the store of slot 1 between two runs to look at it or change it, and closes it again
    // so that the next run opens it afresh and sees the change.
    auto saved = [&](auto&& read) {
        engine::SavedProgress::Open(dir / "data" / "slot1", 0, nullptr);
        read();
        engine::SavedProgress::Close();
    };
    // The first run writes its day into C_Date. The 2 in DM_Progress is then planted by hand,
    // because these runs play no mission: the second run on that day has to keep it, and the run
    // on the 16th has to set it to 0 and move C_Date on.
    run("2030-06-15");
    saved([] {
        EXPECT_EQ(engine::SavedProgress::GetString("C_Date"), "2030-06-15");
        engine::SavedProgress::SetInt("Tutorial", 1);
        engine::SavedProgress::SetInt("DM_Progress", 2);  // today's mission is done
    });
    run("2030-06-15");
    saved([] { EXPECT_EQ(engine::SavedProgress::GetInt("DM_Progress"), 2); });
    run("2030-06-16");
    saved([] {
        EXPECT_EQ(engine::SavedProgress::GetInt("DM_Progress"), 0);
        EXPECT_EQ(engine::SavedProgress::GetString("C_Date"), "2030-06-16");
    });
    EXPECT_NE(wildkin::HelpText().find("--today YYYY-MM-DD  for testing"), std::string::npos);
}

TEST_F(Headless, ExitStatusForTimeoutsAndBrokenScenes) {
    // Nothing clicks here, so the counter stays 0, the wait that begins at 0.5 s gives up after
    // one second, and the status is 3. The run itself would last 3 s, so it is the wait that ends
    // it badly and not the end of the run.
    auto script = Write("wait.txt", "0.5 wait-until ScriptProbe.clicks for 1\n");
    EXPECT_EQ(Start({"--scene", "HeadlessFixture", "--input", script, "--seconds", "3"}).status, 3);
    // The click at 0.2 s comes before the wait begins, so the condition already holds at 0.5 s and
    // the run ends with 0.
    auto met = Write("met.txt", "0.2 click UI/Panel/Confirm\n0.5 wait-until ScriptProbe.clicks for 1\n");
    EXPECT_EQ(Start({"--scene", "HeadlessFixture", "--input", met, "--seconds", "3"}).status, 0);
    // A scene that cannot be found gives 1, while arguments that make no sense give 2.
    RunResult r = Start({"--scene", "tests/NoSuchScene", "--seconds", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NoSuchScene"), std::string::npos);
    EXPECT_EQ(Start({"--frames", "abc"}).status, 2);
    EXPECT_EQ(Start({"--quality", "ultra"}).status, 2);
}

TEST_F(Headless, StateHashRepeatsAndFollowsInput) {
    auto a = Write("a.txt", "0.5 click UI/Panel/Confirm\n");
    auto b = Write("b.txt", "0.5 click UI/Panel/Confirm\n0.9 click UI/Panel/Confirm\n");
    // The data folder is removed first, so that each run starts from the same empty store and with
    // the same seed. Then only the script can make two hashes differ.
    auto hash = [&](const std::string& script) {
        std::filesystem::remove_all(dir / "data");
        RunResult r = Start({"--scene", "HeadlessFixture", "--input", script, "--seconds", "1.5", "--seed",
                             "9", "--state-hash"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The label with its blank is 11 characters long and the hash is the 16 after it. Without
        // the label the result is empty, and the length check on the first hash catches that;
        // otherwise two missing hashes would pass as equal.
        auto p = r.out.find("state-hash ");
        return p == std::string::npos ? std::string() : r.out.substr(p + 11, 16);
    };
    // The same script twice must give the same hash. The second script adds one more click at 0.9
    // s, which leaves a different counter at the end, so its hash must differ.
    std::string first = hash(a);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(hash(a), first);
    EXPECT_NE(hash(b), first);
}

TEST_F(Headless, DumpStoreShowsTheCoinsAdded) {
    // A content folder with a single scene is enough for this run. Its one object pays 250 coins
    // in Start on top of the 100 given on the command line, so the dump has to show 350.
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

// A data folder from before the save slots: its store is slot 1 at the first start, and --slot
// plays another animal from nothing, leaving slot 1 as it was.
TEST_F(Headless, TheSingleStoreIsSlotOneAndSlotTwoStartsEmpty) {
    const auto data = dir / "data";
    // Opened without a slot, the store lies directly in the data folder, which is the old layout
    // that the first run has to take over.
    ASSERT_TRUE(engine::SavedProgress::Open(data));
    engine::SavedProgress::SetString("PlayerName", "Kira");
    engine::SavedProgress::SetInt("CurrentQuest", 6);
    engine::SavedProgress::AddCoins(40);
    engine::SavedProgress::Close();
    // Plays two frames and returns the store as the run dumped it. The dump file is the same for
    // each call, so it is read before the next run writes over it.
    auto dumped = [&](std::vector<std::string> extra) {
        const auto file = (dir / "dump.json").string();
        extra.insert(extra.end(), {"--scene", "HeadlessFixture", "--frames", "2", "--dump-store", file});
        RunResult r = Start(extra);
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(std::ifstream(file));
    };
    auto one = dumped({});
    EXPECT_EQ(one["coins"], 40);
    EXPECT_EQ(one["keys"]["PlayerName"], "Kira");
    EXPECT_EQ(one["keys"]["CurrentQuest"], 6);
    // The old file must be gone from the top folder after the takeover, so that there is only one
    // store for slot 1.
    EXPECT_FALSE(std::filesystem::exists(data / "progress.db"));

    // Slot 2 shows 5 coins and not 45, and no name, so nothing of slot 1 has leaked into it.
    auto two = dumped({"--slot", "2", "--initial-coins", "5"});
    EXPECT_EQ(two["coins"], 5);
    EXPECT_FALSE(two["keys"].contains("PlayerName"));
    // The whole dump is compared, so any key or coin that the run in slot 2 changed in slot 1
    // would show.
    EXPECT_EQ(dumped({"--slot", "1"}), one);
}

TEST_F(Headless, ScriptsSendOperationsAndQuoteNamesAndTracesReadObjectsTransformsStoreAndClassValues) {
    // Quotes keep a name with blanks together as one argument. A # outside quotes starts a
    // comment, while inside them it is plain text, which the last line tests.
    auto script = Write("play.txt",
                        "0.2 hold \"Mouse X\" 0.5 for 0.3   # an axis whose name has a blank\n"
                        "0.6 send Counter ScriptProbe.Pay 10 2.5 true \"Last Pay\"\n"
                        "0.7 send \"UI/Panel/Confirm\" Button.Click\n"
                        "0.8 send Counter ScriptProbe.Say \"two words # not a comment\"\n");
    RunResult r = Start(
        {"--scene", "HeadlessFixture", "--input", script, "--seconds", "1", "--trace",
         "ScriptProbe.mouseX,Store.coins,Store.Last Pay,Object@Counter.active,Object@UI/Panel.tag,"
         "Transform@Counter.position,Transform@Counter.eulerAngles.y,ScriptProbe.updates,ScriptProbe.said,"
         "ScriptProbe.clicks",
         "--trace-every", "6"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 10u);
    bool held = false;
    for (auto& l : lines) {
        double t = l["time"].get<double>();
        // 0.5 has an exact binary form, so comparing with == is sound here.
        held |= l["ScriptProbe.mouseX"].get<double>() == 0.5;
        EXPECT_EQ(l["Object@Counter.active"], true);
        EXPECT_EQ(l["Object@UI/Panel.tag"], "Untagged");
        EXPECT_EQ(l["Transform@Counter.position"], nlohmann::json::array({0.0, 0.0, 0.0}));
        EXPECT_EQ(l["Transform@Counter.eulerAngles.y"], 0.0);
        EXPECT_EQ(l["ScriptProbe.updates"], l["frame"]);
        // The payment comes at 0.6 s. Records between 0.55 and 0.65 s are left unchecked, so the
        // test does not depend on the frame in which the coins arrive. Before it the key does not
        // exist and is traced as null; after it 10 times 2.5 gives 25.
        if (t < 0.55) {
            EXPECT_EQ(l["Store.coins"], 0);
            EXPECT_TRUE(l["Store.Last Pay"].is_null());
        } else if (t > 0.65) {
            EXPECT_EQ(l["Store.coins"], 25);
            EXPECT_EQ(l["Store.Last Pay"], "paid 25");
        }
    }
    EXPECT_TRUE(held);
    EXPECT_EQ(lines.back()["ScriptProbe.said"], "two words # not a comment");
    // Sending Button.Click once has the same effect as one click with the pointer on Confirm,
    // which adds 2.
    EXPECT_EQ(lines.back()["ScriptProbe.clicks"], 2);
}

TEST_F(Headless, CheckContentReportsEveryBrokenSceneAndPrefab) {
    // The shipped content is clean.
    RunResult shipped = Start({"--check-content", "--content", WILDKIN_CONTENT_DIR});
    EXPECT_EQ(shipped.status, 0) << shipped.err;
    EXPECT_TRUE(shipped.err.empty()) << shipped.err;
    EXPECT_NE(shipped.out.find(": 0 errors"), std::string::npos) << shipped.out;

    auto content = dir / "content";
    // One scene lies in a subfolder and still has to be found: Good, levels/Click and Wolf make
    // the three scenes in the count.
    std::filesystem::create_directories(content / "scenes" / "levels");
    std::filesystem::create_directories(content / "prefabs" / "animals");
    std::ofstream(content / "scenes" / "Good.json") << R"({"objects": [{"name": "A"}]})";
    std::ofstream(content / "scenes" / "levels" / "Click.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": {"ref": "A"}, "op": "Nope"}]}]}]})";
    std::ofstream(content / "scenes" / "Wolf.json") << R"({"objects": [{"prefab": "animals/Wolf"}]})";
    std::ofstream(content / "prefabs" / "animals" / "Wolf.json")
        << R"({"root": {"name": "Wolf", "colour": 1}})";
    // The three errors come from two mistakes. The click names an operation that does not exist,
    // and the unknown key in the prefab is reported once for the prefab and once more for the
    // scene that uses it.
    RunResult r = Start({"--check-content", "--content", content.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("checked 3 scenes and 1 prefabs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": 3 errors"), std::string::npos) << r.out;
    EXPECT_NE(
        r.err.find("Click.json: /objects/0/components/0/onClick/0/op: no component of \"A\" has an operation "
                   "\"Nope\""),
        std::string::npos)
        << r.err;
    // The scene and the prefab are both called Wolf.json, so the path behind the name is what
    // tells their two messages apart.
    EXPECT_NE(r.err.find("Wolf.json: /root/colour: unknown key"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Wolf.json: /objects/0/prefab: prefab \"animals/Wolf\""), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "slot1" / "progress.db"));
}

TEST_F(Headless, TextInTheStoreThatIsNotUtf8IsDumpedAndHashed) {
    ASSERT_TRUE(engine::SavedProgress::Open(dir / "data"));
    // The byte FF never occurs in valid UTF-8, and the JSON library by default throws when it has
    // to write such a text.
    engine::SavedProgress::SetString("PlayerName", "Kit\xff");
    engine::SavedProgress::Close();
    RunResult r = Start({"--scene", "HeadlessFixture", "--frames", "2", "--dump-store", "--state-hash"});
    ASSERT_EQ(r.status, 0) << r.err;
    // In the dump the byte appears as the visible text \xff, and JSON doubles its backslash.
    // --dump-store has no file name here, so the dump goes to the standard output.
    EXPECT_NE(r.out.find(R"("PlayerName": "Kit\\xff")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("state-hash "), std::string::npos) << r.out;
}

// A file size limit (ulimit -f) must make writes fail, not kill the game.
TEST_F(Headless, AFileSizeLimitIsAWriteErrorNotAKill) {
    auto scene = dir / "content";
    std::filesystem::create_directories(scene / "scenes");
    std::ofstream(scene / "scenes" / "Coins.json")
        << R"({"objects": [{"name": "Giver", "components": [{"type": "ScriptProbe", "coinsOnStart": 250}]}]})";
    // The store is made with 100 coins before the limit applies, so that there is a known state on
    // disk to compare with at the end.
    ASSERT_TRUE(engine::SavedProgress::Open(dir / "data", 100));
    engine::SavedProgress::Close();
    const std::string report = wktest::InChild([&] {
        // Both the soft and the hard limit are 4096 bytes. Going past such a limit raises SIGXFSZ,
        // which ends a process by default; only when that signal is ignored or handled does the
        // write fail with an error instead. A process without special rights cannot raise its hard
        // limit again, so the limit must not reach the other tests.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        RunResult r =
            Start({"--content", scene.string(), "--scene", "Coins", "--frames", "3", "--dump-store"});
        // The report is the status, a line break and then the dump. The checks below rely on this:
        // the first two characters must be "0\n", and all the rest is parsed as one JSON document,
        // so the run may print nothing else.
        return std::to_string(r.status) + "\n" + r.out;
    });
    ASSERT_EQ(report.substr(0, 2), "0\n") << report;
    const auto dump = nlohmann::json::parse(report.substr(2));
    // The game goes on with 100 + 250 = 350 coins in memory and marks them as unsaved, while the
    // disk keeps the 100.
    EXPECT_EQ(dump["coins"], 350) << dump.dump();
    EXPECT_EQ(dump["unsaved"]["coins"], true) << dump.dump();
    // Nothing reached the disk: the store still holds what it held.
    ASSERT_TRUE(engine::SavedProgress::Open(dir / "data"));
    EXPECT_EQ(engine::SavedProgress::GetCoins(), 100);
    engine::SavedProgress::Close();
}

}  // namespace

TEST_F(Headless, CheckLayoutFindsCoveredControlsAndSpillingTexts) {
    // The shipped game: nothing covers anything, on every screen it checks.
    RunResult shipped = Start({"--check-layout", "--content", WILDKIN_CONTENT_DIR});
    EXPECT_EQ(shipped.status, 0) << shipped.out;
    // The summary is the last text that begins with "layout:". If it is missing, substr throws and
    // the test fails.
    const std::string last = shipped.out.substr(shipped.out.rfind("layout:"));
    int overlaps = -1, screens = 0;
    ASSERT_EQ(std::sscanf(last.c_str(), "layout: %d overlaps in %d screens", &overlaps, &screens), 2) << last;
    EXPECT_EQ(overlaps, 0) << shipped.out;
    // A check that looked at no screens would also find no overlaps, so the number of screens
    // needs a lower bound.
    EXPECT_GE(screens, 200);

    // A menu whose two buttons touch and whose title is too long for its box, beside a label
    // on its own bar and a button's text inside it (neither counts).
    auto content = dir / "layout";
    std::filesystem::create_directories(content / "scenes");
    // Play and Quit are each 80 high but only 60 apart, so they share a strip 20 high. The bar's
    // text, 380 by 28, fits within the bar of 400 by 30, and the title's long line at size 40 has
    // a box only 200 wide.
    std::ofstream(content / "scenes" / "MainMenu.json") << R"({"objects": [{"name": "UI",
      "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [300, 80]},
                                        {"type": "Image"}],
         "children": [{"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [300, 80]},
                                                       {"type": "Text", "text": "Play", "fontSize": 30}]}]},
        {"name": "Quit", "components": [{"type": "RectTransform", "anchoredPosition": [0, -60], "sizeDelta": [300, 80]},
                                        {"type": "Image"}]},
        {"name": "Bar", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [400, 30]},
                                       {"type": "Image"}]},
        {"name": "BarText", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [380, 28]},
                                           {"type": "Text", "text": "75/75", "fontSize": 20}]},
        {"name": "Title", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [200, 40]},
                                         {"type": "Text", "text": "A title far too long for its little box", "fontSize": 40}]}
      ]}]})";
    RunResult r = Start({"--check-layout", "--content", content.string()});
    // Findings in the layout give status 1, as broken content does, while the shipped game above
    // ends with 0.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("MainMenu menu 1280x720 en 100%: UI/Play overlaps UI/Quit"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("MainMenu menu 1024x768 en 175%: text of UI/Title does not fit its box"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("overlaps UI/BarText"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("UI/Play overlaps UI/Play/Label"), std::string::npos) << r.out;
    // Play covers Quit, and so does its label (the label is Play's, not Quit's), on each of the 16 screens.
    EXPECT_NE(r.out.find("layout: 48 overlaps in 16 screens"), std::string::npos) << r.out;
}
