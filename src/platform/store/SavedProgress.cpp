#include "platform/store/SavedProgress.h"

#include "platform/core/Engine.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x574b5350;  // "WKSP": tells our store from any other SQLite file
constexpr const char* kFileName = "progress.db";
// A frame must not stall long on a second copy of the game holding the write lock.
constexpr int kBusyTimeoutMs = 250;

// Stored exactly like this in sqlite_schema; Open compares the text, so any change here is a new
// schema version. No CHECK constraints: with one, every upsert of a multi-key commit opens a statement
// journal, several times the CPU cost of the write itself. Values are checked when loaded instead.
constexpr const char* kPrefsTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// Its own table, so a game key named "coins" is just another key.
constexpr const char* kCoinsTable = "CREATE TABLE coins(id INTEGER PRIMARY KEY, balance INTEGER NOT NULL)";

using Value = std::variant<int, float, std::string>;
struct Entry {
    Value value;
    bool dirty = false;
};
using Cache = std::unordered_map<std::string, Entry>;

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* setCoins = nullptr;
    fs::path file;
    Cache cache;
    // Map nodes never move and keys are never erased, so these stay valid until the cache is reset.
    std::vector<Cache::value_type*> dirty;
    int coins = 0;
    bool coinsDirty = false;
    bool failing = false;  // the last commit failed; logged once until a commit succeeds again
};
Store g;

// Damage to the file itself; anything else (locked, no permission, disk trouble) is not the file's
// fault, so it is never moved aside for it.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg) text += std::string(": ") + msg;
    }
    return text;
}

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s); }
};

// Runs sql and hands every row to onRow; returns the SQLite result code (SQLITE_OK on success).
template <typename F>
int Query(sqlite3* db, const char* sql, F&& onRow) {
    Statement st;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) onRow(st.s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Steps a kept statement once and makes it ready for the next use.
int Step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
}

void SyncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::array<char, 32> buf{};
    std::strftime(buf.data(), buf.size(), "%Y%m%dT%H%M%SZ", &tm);
    return buf.data();
}

constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

bool AnyCompanion(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : kCompanions)
        if (fs::exists(fs::path(file.string() + suffix), ec)) return true;
    return false;
}

// Renames file and its companions to <file>.broken-<stamp>[-n](-wal|-shm|-journal), so the kept copy
// still opens as one database. Returns the new main name, or "" (with *problem) when nothing could be
// kept safely.
std::string MoveAside(const fs::path& file, std::string* problem) {
    const std::string base = file.string() + ".broken-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2;; ++n) {
        bool taken = fs::exists(target, ec);
        for (const char* suffix : kCompanions) taken = taken || fs::exists(target + suffix, ec);
        if (!taken) break;
        target = base + "-" + std::to_string(n);
    }
    if (fs::exists(file, ec)) {
        fs::rename(file, target, ec);
        if (ec) {
            *problem = "cannot move " + file.string() + " aside: " + ec.message();
            return "";
        }
    }
    for (const char* suffix : kCompanions) {
        const fs::path from = file.string() + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, target + suffix, ec);
        // A stale -wal or -journal beside a fresh database would be replayed into it.
        if (ec) {
            *problem = "cannot move " + from.string() + " aside: " + ec.message();
            return "";
        }
    }
    return fs::path(target).filename().string();
}

// quick_check can report hundreds of lines; the log gets the first real one.
std::string FirstProblem(const std::string& report) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= report.size()) {
        const size_t end = std::min(report.find('\n', start), report.size());
        std::string line = report.substr(start, end - start);
        if (!line.empty() && line.rfind("***", 0) != 0) lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.empty()) return report;
    return lines.size() == 1 ? lines[0] : lines[0] + " (and " + std::to_string(lines.size() - 1) + " more)";
}

enum class Verdict { Ready, Empty, Damaged, Failed };

// Decided before SQLite opens the file: SQLite deletes the -wal of an empty database, and here that
// -wal would be all that is left of the store.
Verdict PreCheck(const fs::path& file, std::string& problem) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) {
        problem = ec.message();
        return Verdict::Failed;
    }
    if (size > 0) return Verdict::Ready;
    const auto walSize = fs::file_size(file.string() + "-wal", ec);
    if (!ec && walSize > 0) {
        problem = "empty database beside a non-empty -wal";
        return Verdict::Damaged;
    }
    return Verdict::Empty;
}

// Reads an existing file into cache/coins, deciding whether it is our store, empty, or damaged.
Verdict Inspect(sqlite3* db, Cache& cache, int& coins, std::string& problem) {
    auto fromCode = [&](int rc, const char* what) {
        problem = std::string(what) + ": " + Describe(db, rc);
        return IsDamage(rc) ? Verdict::Damaged : Verdict::Failed;
    };
    int userVersion = 0, applicationId = 0;
    int rc =
        Query(db, "PRAGMA user_version", [&](sqlite3_stmt* s) { userVersion = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return fromCode(rc, "reading the header");
    rc = Query(db, "PRAGMA application_id",
               [&](sqlite3_stmt* s) { applicationId = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return fromCode(rc, "reading the header");

    std::string check;
    rc = Query(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
        if (check.empty()) check = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    });
    if (rc != SQLITE_OK) return fromCode(rc, "checking");
    if (check != "ok") {
        problem = "quick_check: " + FirstProblem(check);
        return Verdict::Damaged;
    }

    std::vector<std::array<std::string, 3>> objects;
    rc = Query(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", [&](sqlite3_stmt* s) {
        std::array<std::string, 3> row;
        for (int i = 0; i < 3; ++i) {
            const unsigned char* t = sqlite3_column_text(s, i);
            row[i] = t ? reinterpret_cast<const char*>(t) : "";
        }
        objects.push_back(std::move(row));
    });
    if (rc != SQLITE_OK) return fromCode(rc, "reading the schema");
    // A file created but killed before its first transaction committed: nothing to lose.
    if (objects.empty() && userVersion == 0 && applicationId == 0) return Verdict::Empty;
    const std::vector<std::array<std::string, 3>> expected = {{"table", "coins", kCoinsTable},
                                                              {"table", "prefs", kPrefsTable}};
    if (applicationId != kApplicationId || userVersion != kSchemaVersion || objects != expected) {
        problem = "unknown schema (application id " + std::to_string(applicationId) + ", version " +
                  std::to_string(userVersion) + ", " + std::to_string(objects.size()) + " objects)";
        return Verdict::Damaged;
    }

    // Only an edited file holds other values; they are left in the file and read as absent.
    int skipped = 0;
    rc = Query(db, "SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        switch (sqlite3_column_type(s, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(s, 1);
                if (v < INT_MIN || v > INT_MAX) break;
                cache[std::move(key)].value = static_cast<int>(v);
                return;
            }
            case SQLITE_FLOAT:
                cache[std::move(key)].value = static_cast<float>(sqlite3_column_double(s, 1));
                return;
            case SQLITE_TEXT:
                cache[std::move(key)].value =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                static_cast<size_t>(sqlite3_column_bytes(s, 1)));
                return;
            default:
                break;
        }
        ++skipped;
    });
    if (rc != SQLITE_OK) return fromCode(rc, "reading keys");
    if (skipped > 0)
        Log::Warning("saved progress: ignoring " + std::to_string(skipped) +
                     " keys whose stored values are not a 32-bit int, float or string");

    bool haveCoins = false;
    rc = Query(db, "SELECT balance FROM coins WHERE id = 1", [&](sqlite3_stmt* s) {
        const sqlite3_int64 v = sqlite3_column_int64(s, 0);
        coins = v < 0 ? 0 : v > INT_MAX ? INT_MAX : static_cast<int>(v);
        haveCoins = sqlite3_column_type(s, 0) == SQLITE_INTEGER;
    });
    if (rc != SQLITE_OK) return fromCode(rc, "reading the coin balance");
    if (!haveCoins) {
        problem = "no coin balance";
        return Verdict::Damaged;
    }
    return Verdict::Ready;
}

int CreateSchema(sqlite3* db, int initialCoins) {
    int rc = Exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    const std::string sql = std::string(kPrefsTable) + ";" + kCoinsTable +
                            ";INSERT INTO coins(id, balance) VALUES (1, " + std::to_string(initialCoins) +
                            ");PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                            ";PRAGMA application_id = " + std::to_string(kApplicationId) + ";COMMIT";
    rc = Exec(db, sql.c_str());
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    return rc;
}

void Configure(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The file is player-writable data: never let it run triggers/functions or rewrite its own schema.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
}

void FinalizeAll() {
    for (sqlite3_stmt** s : {&g.begin, &g.commit, &g.rollback, &g.upsert, &g.setCoins}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

void ResetState(int coins) {
    g.cache.clear();
    g.dirty.clear();
    g.coins = coins;
    g.coinsDirty = false;
    g.failing = false;
}

void BindValue(sqlite3_stmt* s, int index, const Value& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int>)
                return sqlite3_bind_int(s, index, x);
            else if constexpr (std::is_same_v<T, float>)
                return sqlite3_bind_double(s, index, x);
            else
                return sqlite3_bind_text(s, index, x.data(), static_cast<int>(x.size()), SQLITE_STATIC);
        },
        v);
}

// Writes every pending change in one transaction. On failure nothing is lost from the cache: the
// changes stay pending and the next commit tries again.
bool CommitPending() {
    if (!g.db) {
        for (auto* kv : g.dirty) kv->second.dirty = false;
        g.dirty.clear();
        g.coinsDirty = false;
        return true;
    }
    if (g.dirty.empty() && !g.coinsDirty) return true;

    int rc = Step(g.begin);
    bool ok = rc == SQLITE_DONE;
    for (size_t i = 0; ok && i < g.dirty.size(); ++i) {
        const auto& [key, entry] = *g.dirty[i];
        sqlite3_bind_text(g.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        BindValue(g.upsert, 2, entry.value);
        ok = (rc = Step(g.upsert)) == SQLITE_DONE;
    }
    if (ok && g.coinsDirty) {
        sqlite3_bind_int(g.setCoins, 1, g.coins);
        ok = (rc = Step(g.setCoins)) == SQLITE_DONE;
    }
    if (ok) ok = (rc = Step(g.commit)) == SQLITE_DONE;

    if (!ok) {
        const std::string why = Describe(g.db, rc);
        if (!sqlite3_get_autocommit(g.db)) Step(g.rollback);
        if (!g.failing) {
            Log::Error("saved progress: cannot write " + g.file.string() + " (" + why +
                       "); keeping the changes and trying again every frame");
            g.failing = true;
        }
        return false;
    }
    for (auto* kv : g.dirty) kv->second.dirty = false;
    g.dirty.clear();
    g.coinsDirty = false;
    if (g.failing) {
        Log::Info("saved progress: writing " + g.file.string() + " works again");
        g.failing = false;
    }
    return true;
}

template <typename T>
bool SameValue(const Value& v, const T& x) {
    const T* p = std::get_if<T>(&v);
    return p && *p == x;
}

template <typename T>
void Set(const std::string& key, T value) {
    auto [it, inserted] = g.cache.try_emplace(key);
    Entry& e = it->second;
    if (!inserted && SameValue(e.value, value)) return;
    e.value = std::move(value);
    if (!e.dirty) {
        e.dirty = true;
        g.dirty.push_back(&*it);
    }
}

template <typename T>
T Get(const std::string& key, const T& defaultValue) {
    const auto it = g.cache.find(key);
    if (it == g.cache.end()) return defaultValue;
    const T* p = std::get_if<T>(&it->second.value);
    return p ? *p : defaultValue;
}

bool Fail(const std::string& problem, std::string* error) {
    Log::Error("saved progress: " + problem + "; progress is kept in memory only this run");
    if (error) *error = problem;
    return false;
}

}  // namespace

bool SavedProgress::Open(const fs::path& dataDir, int initialCoins, std::string* error) {
    Close();
    initialCoins = initialCoins < 0 ? 0 : initialCoins;
    ResetState(initialCoins);

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return Fail("cannot create data folder " + dataDir.string() + ": " + ec.message(), error);
    const fs::path file = dataDir / kFileName;
    const bool existed = fs::exists(file, ec);
    if (ec) return Fail("cannot look at " + file.string() + ": " + ec.message(), error);

    if (!existed && AnyCompanion(file)) {
        std::string problem;
        const std::string kept = MoveAside(file, &problem);
        if (kept.empty()) return Fail(problem, error);
        Log::Warning("saved progress: " + file.string() +
                     " is missing but its journal files are not; kept them as " + kept +
                     "-* and started a fresh store");
    }

    sqlite3* db = nullptr;
    auto openDb = [&](bool create) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (db) Configure(db);
        if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) rc = SQLITE_READONLY;
        return rc;
    };
    auto closeDb = [&] {
        sqlite3_close(db);
        db = nullptr;
    };

    Cache cache;
    int coins = initialCoins;
    bool fresh = !existed;
    if (existed) {
        std::string problem;
        Verdict verdict = PreCheck(file, problem);
        if (verdict == Verdict::Ready) {
            const int rc = openDb(false);
            if (rc != SQLITE_OK) {
                const std::string why = Describe(db, rc);
                closeDb();
                return Fail("cannot open " + file.string() + ": " + why, error);
            }
            // Until the file proves to be ours, closing must neither checkpoint into it nor delete its -wal:
            // a broken store is kept exactly as it was found.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
            verdict = Inspect(db, cache, coins, problem);
            if (verdict == Verdict::Ready || verdict == Verdict::Empty)
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
        }
        switch (verdict) {
            case Verdict::Ready:
                break;
            case Verdict::Empty:
                fresh = true;
                break;
            case Verdict::Failed:
                closeDb();
                return Fail("cannot read " + file.string() + " (" + problem + ")", error);
            case Verdict::Damaged: {
                closeDb();
                std::string moveProblem;
                const std::string kept = MoveAside(file, &moveProblem);
                if (kept.empty()) return Fail(moveProblem, error);
                Log::Warning("saved progress: " + file.string() + " is not a readable store (" + problem +
                             "); kept it as " + kept + " and started a fresh one");
                cache.clear();
                coins = initialCoins;
                fresh = true;
                break;
            }
        }
    }
    if (!db) {
        const int rc = openDb(true);
        if (rc != SQLITE_OK) {
            const std::string why = Describe(db, rc);
            closeDb();
            return Fail("cannot create " + file.string() + ": " + why, error);
        }
    }

    // WAL: a commit is one append and one fsync, and a kill mid-write leaves the last commit intact.
    std::string mode;
    int rc = Query(db, "PRAGMA journal_mode = WAL",
                   [&](sqlite3_stmt* s) { mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous = FULL");
    if (rc == SQLITE_OK && fresh) rc = CreateSchema(db, initialCoins);
    if (rc != SQLITE_OK) {
        const std::string why = Describe(db, rc);
        closeDb();
        return Fail("cannot set up " + file.string() + ": " + why, error);
    }
    if (mode != "wal")
        Log::Warning("saved progress: " + file.string() + " cannot use WAL here, using journal mode " + mode);

    g.db = db;
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&g.begin, "BEGIN IMMEDIATE"},
        {&g.commit, "COMMIT"},
        {&g.rollback, "ROLLBACK"},
        {&g.upsert,
         "INSERT INTO prefs(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value"},
        {&g.setCoins, "UPDATE coins SET balance = ?1 WHERE id = 1"},
    };
    for (const auto& [slot, sql] : statements) {
        rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (rc != SQLITE_OK) {
            const std::string why = Describe(db, rc);
            FinalizeAll();
            g.db = nullptr;
            closeDb();
            return Fail("cannot prepare statements for " + file.string() + ": " + why, error);
        }
    }
    // The new file's directory entry must be as durable as the first coins written into it.
    if (fresh) SyncFolder(dataDir);

    g.file = file;
    g.cache = std::move(cache);
    g.coins = coins;
    Log::Info("saved progress: " + file.string() + (fresh ? " (new)" : "") + ", " +
              std::to_string(g.cache.size()) + " keys, " + std::to_string(g.coins) + " coins");
    if (error) error->clear();
    return true;
}

void SavedProgress::Close() {
    if (g.db) {
        if (!CommitPending())
            Log::Error("saved progress: closing with " + std::to_string(g.dirty.size()) +
                       " unsaved key changes" + (g.coinsDirty ? " and an unsaved coin balance" : ""));
        FinalizeAll();
        const int rc = sqlite3_close(g.db);
        if (rc != SQLITE_OK)
            Log::Warning("saved progress: closing " + g.file.string() + ": " + sqlite3_errstr(rc));
        g.db = nullptr;
        g.file.clear();
    }
    ResetState(0);
}

bool SavedProgress::IsOpen() {
    return g.db != nullptr;
}

int SavedProgress::GetInt(const std::string& key, int defaultValue) {
    return Get<int>(key, defaultValue);
}
void SavedProgress::SetInt(const std::string& key, int value) {
    Set(key, value);
}

float SavedProgress::GetFloat(const std::string& key, float defaultValue) {
    return Get<float>(key, defaultValue);
}
void SavedProgress::SetFloat(const std::string& key, float value) {
    if (std::isnan(value)) {
        Log::Warning("saved progress: ignoring NaN written to \"" + key + "\"");
        return;
    }
    Set(key, value);
}

std::string SavedProgress::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}
void SavedProgress::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

bool SavedProgress::HasKey(const std::string& key) {
    return g.cache.count(key) != 0;
}

int SavedProgress::GetCoins() {
    return g.coins;
}

int SavedProgress::AddCoins(int n) {
    const long long sum = static_cast<long long>(g.coins) + n;
    const int next = sum < 1 ? 0 : sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
    if (next != g.coins) {
        g.coins = next;
        g.coinsDirty = true;
    }
    // Also carries the frame's earlier key writes, so the reward and the progress that earned it
    // reach the disk together.
    CommitPending();
    return g.coins;
}

void SavedProgress::CommitFrame() {
    CommitPending();
}

nlohmann::json SavedProgress::Dump() {
    nlohmann::json keys = nlohmann::json::object();
    for (const auto& [key, entry] : g.cache) {
        std::visit(
            [&, &k = key](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, float>) {
                    // Shortest text that reads back as the same float: 0.1f dumps as 0.1.
                    std::array<char, 64> buf{};
                    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x);
                    keys[k] = std::strtod(std::string(buf.data(), res.ptr).c_str(), nullptr);
                } else {
                    keys[k] = x;
                }
            },
            entry.value);
    }
    return {{"coins", g.coins}, {"keys", std::move(keys)}};
}

// Whatever a frame wrote reaches the disk in one synced transaction at its end.
[[maybe_unused]] static const bool g_commitHook = [] {
    Engine::AddHook(
        Phase::EndOfFrame, 0, [] { SavedProgress::CommitFrame(); }, "saved progress");
    return true;
}();

}  // namespace engine
