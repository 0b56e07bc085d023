// The saved progress store against plain SQLite doing the same writes, in one temp folder on one disk.
// Goals: AddCoins within 1.1x of a raw WAL synchronous=FULL upsert; CommitFrame of 100 changed keys
// within 1.2x of one raw transaction of 100 upserts. The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SavedProgress.h"

namespace fs = std::filesystem;
using engine::SavedProgress;

namespace {

// Set once by main before any benchmark runs. Both stores of each pair open their own subfolder
// under it, so a single remove_all at the end clears everything.
fs::path g_root;

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back("Key" + std::to_string(i));
    return keys;
}

// The plain SQLite side of each pair. Its statements are compiled once in the constructor, so the
// timed calls pay for bind, step and reset but not for parsing SQL.
class RawStore {
  public:
    explicit RawStore(const fs::path& dir) {
        fs::create_directories(dir);
        sqlite3_open((dir / "raw.db").c_str(), &db_);
        // This must run before the Prepare calls, which compile against tables that have to exist
        // already. The synchronous setting belongs to the connection, not the database file, so
        // every open has to set it again.
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                     "CREATE TABLE IF NOT EXISTS coins(id INTEGER PRIMARY KEY, balance INTEGER NOT NULL);",
                     nullptr, nullptr, nullptr);
        Prepare(
            "INSERT INTO kv(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
            "excluded.value",
            &upsert_);
        // The table only ever holds row 1: the first call inserts it and later ones take the
        // conflict branch and update it.
        Prepare(
            "INSERT INTO coins(id, balance) VALUES (1, ?1) ON CONFLICT(id) DO UPDATE SET balance = "
            "excluded.balance",
            &coins_);
        Prepare("BEGIN", &begin_);
        Prepare("COMMIT", &commit_);
    }
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    ~RawStore() {
        for (sqlite3_stmt* s : {upsert_, coins_, begin_, commit_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    // With no BEGIN around it, the upsert is a transaction of its own, so each call pays for a
    // full commit.
    void SetCoins(int balance) {
        sqlite3_bind_int(coins_, 1, balance);
        Run(coins_);
    }
    void Upsert100(const std::vector<std::string>& keys, int value) {
        Run(begin_);
        for (const std::string& k : keys) {
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the key
            // must stay alive and unchanged until Run has stepped the statement.
            sqlite3_bind_text(upsert_, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 2, value);
            Run(upsert_);
        }
        Run(commit_);
    }

  private:
    void Prepare(const char* sql, sqlite3_stmt** s) {
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr);
    }
    // Accepts only statements that return no rows, since SQLITE_ROW would abort too. Aborting
    // keeps a failed write from being timed as a quick one. The reset lets the same statement run
    // again and leaves its bindings in place.
    static void Run(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) std::abort();
        sqlite3_reset(s);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* coins_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

// A failed open doesn't stop the caller: SkipWithError makes its timing loop run zero times, and
// the reporter then drops the run.
void OpenStore(benchmark::State& state, const char* sub) {
    std::string error;
    if (!SavedProgress::Open(g_root / sub, 0, &error)) state.SkipWithError(error.c_str());
}

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values: {4, 1, 3, 2} yields 3. Empty input, as after a skipped run, gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Every iteration runs one operation of ours and the raw one, in alternating order, and times each.
// Pairing them this closely is what makes the ratio hold still: fsync latency on a shared disk drifts
// by more than the 10% being measured. Medians keep a single stalled fsync from deciding it.
template <typename Ours, typename Raw>
void RunPaired(benchmark::State& state, Ours&& ours, Raw&& raw) {
    using Clock = std::chrono::steady_clock;
    // Returns microseconds for the operation alone; the push_back that stores the result happens
    // after the clock has stopped.
    auto timed = [](auto& op) {
        const auto t0 = Clock::now();
        op();
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    };
    std::vector<double> oursUs, rawUs;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursUs.push_back(timed(ours));
            rawUs.push_back(timed(raw));
        } else {
            rawUs.push_back(timed(raw));
            oursUs.push_back(timed(ours));
        }
        oursFirst = !oursFirst;
    }
    const double o = Median(oursUs), r = Median(rawUs);
    state.counters["ours_us"] = o;
    state.counters["raw_us"] = r;
    // Above 1 means ours is slower: medians of 110 and 100 us give 1.1. The guard covers a run
    // with no samples.
    state.counters["ratio"] = r > 0 ? o / r : 0;
}

void BM_AddCoins_vs_RawUpsert(benchmark::State& state) {
    OpenStore(state, "store-coins");
    RawStore raw(g_root / "raw-coins");
    int balance = 0;
    RunPaired(
        state, [] { benchmark::DoNotOptimize(SavedProgress::AddCoins(1)); },
        [&] { raw.SetCoins(++balance); });
    SavedProgress::Close();
}

void BM_CommitFrame100_vs_RawTransaction100(benchmark::State& state) {
    const auto keys = Keys();
    OpenStore(state, "store-frame");
    RawStore raw(g_root / "raw-frame");
    // Counting up gives all 100 keys a different value from the one the previous iteration wrote.
    int ours = 0, theirs = 0;
    RunPaired(
        state,
        [&] {
            ++ours;
            for (const std::string& k : keys) SavedProgress::SetInt(k, ours);
            SavedProgress::CommitFrame();
        },
        [&] { raw.Upsert100(keys, ++theirs); });
    SavedProgress::Close();
}

// Most of the cost is waiting for the disk, which CPU time would miss, so wall time decides the
// iteration count. The reported time covers both operations of a pair; the ratio counter is the
// figure to compare.
BENCHMARK(BM_AddCoins_vs_RawUpsert)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitFrame100_vs_RawTransaction100)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's ratio: the median over repetitions, or the single run's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find("ratio");
            if (it == r.counters.end() || r.error_occurred) continue;
            // The bare function name has no suffix such as "/real_time", so it matches the names
            // main passes to PrintRatio.
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                ratios_[name] = it->second.value;
                // Once a median is stored, single runs no longer overwrite it. With one repetition
                // there is no median, and the run's own ratio stays.
                fromMedian_[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !fromMedian_[name]) {
                ratios_[name] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints nothing for a benchmark that was filtered out or failed. The unrounded ratio is
    // compared, so 1.1004 against a goal of 1.1 shows as 1.100 and still reads MISSED.
    void PrintRatio(const std::string& name, double goal) {
        const auto it = ratios_.find(name);
        if (it == ratios_.end()) return;
        std::printf("%-40s ratio %.3f (goal <= %.2f) %s\n", name.c_str(), it->second, goal,
                    it->second <= goal ? "ok" : "MISSED");
    }

  private:
    std::map<std::string, double> ratios_;
    std::map<std::string, bool> fromMedian_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string tmpl = (fs::temp_directory_path() / "wk-bench-store-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the X's in tmpl, so g_root can
    // only be set afterwards.
    if (!mkdtemp(tmpl.data())) return 1;
    g_root = tmpl;
    engine::Log::SetLevel(engine::LogLevel::Warning);

    // Defaults first, so flags given on the command line win.
    std::vector<char*> args = {argv[0]};
    // Named strings, because args keeps pointers into their buffers while Initialize reads them.
    std::string reps = "--benchmark_repetitions=5", aggregates = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), {reps.data(), aggregates.data()});
    args.insert(args.end(), argv + 1, argv + argc);
    int n = static_cast<int>(args.size());
    // Removes the flags it recognises and lowers n, so whatever remains after the program name is
    // an unknown argument.
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

    std::printf("temp folder: %s\n", g_root.c_str());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_AddCoins_vs_RawUpsert", 1.1);
    reporter.PrintRatio("BM_CommitFrame100_vs_RawTransaction100", 1.2);
    benchmark::Shutdown();
    fs::remove_all(g_root);
    return 0;
}
