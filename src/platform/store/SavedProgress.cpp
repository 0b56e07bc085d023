#include "platform/store/SavedProgress.h"

#include "platform/core/Engine.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/FileSync.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Trouble = SavedProgress::Trouble;
using Clock = std::chrono::steady_clock;

constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x574b5350;  // "WKSP": tells our store from any other SQLite file
constexpr const char* kFileName = "progress.db";
// A frame must not stall long on a second copy of the game holding the write lock.
constexpr int kBusyTimeoutMs = 250;
// How often a store that could not be opened for writing is tried again.
constexpr auto kRetryEvery = std::chrono::seconds(5);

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
    // Open was asked for a store and none can be written: writes stay pending, so they are known
    // (and dumped) as unsaved. A store never opened is a plain in-memory one.
    bool unsavable = false;
    Trouble trouble = Trouble::None;  // why the last Open or commit could not write
    // For trying an unsavable store again: what Open was asked, and what the run started from.
    fs::path dataDir;
    int initialCoins = 0;
    bool readFile = false;  // the cache came from the file (it was only not writable)
    int coinsAtOpen = 0;
    Clock::time_point nextRetry{};
    bool retrying = false;  // a retry's failures are not logged again
};
Store g;

// The first cause of trouble seen while opening: later failures are often its consequences.
Trouble g_noted = Trouble::None;

void Note(Trouble t) {
    if (g_noted == Trouble::None) g_noted = t;
}

Trouble TroubleOfErrno(int e) {
    switch (e) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // a file size limit, to the player no different from a full disk
            return Trouble::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return Trouble::ReadOnly;
        default:
            return Trouble::Other;
    }
}

Trouble TroubleOf(sqlite3* db, int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return Trouble::DiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Trouble::Locked;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Trouble::ReadOnly;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            if (const int e = db ? sqlite3_system_errno(db) : 0) return TroubleOfErrno(e);
            return Trouble::Other;
        default:
            return Trouble::Other;
    }
}

// Damage to the file itself; anything else (locked, no permission, disk trouble) is not the file's
// fault, so it is never moved aside for it.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// SQLite reports a failed write as a plain I/O error unless the disk said ENOSPC, and the errno it
// keeps for the connection is often not the write's. What the folder and the process's limits say
// is asked instead.
Trouble Refined(Trouble t, const fs::path& file) {
    if (t != Trouble::Other) return t;
    struct statvfs fsInfo {};
    if (::statvfs(file.parent_path().c_str(), &fsInfo) == 0) {
        if (fsInfo.f_flag & ST_RDONLY) return Trouble::ReadOnly;
        if (fsInfo.f_bavail == 0) return Trouble::DiskFull;
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-journal"}) {
            const auto size = fs::file_size(file.string() + suffix, ec);
            if (!ec && size + 65536 >= limit.rlim_cur) return Trouble::DiskFull;
        }
    }
    return t;
}

std::string Describe(sqlite3* db, int rc) {
    Note(TroubleOf(db, rc));
    std::string text = sqlite3_errstr(rc);
    // The connection's message is about its last call, which need not be the one that gave rc.
    if (!db || (sqlite3_extended_errcode(db) != rc && sqlite3_errcode(db) != rc)) return text;
    const char* msg = sqlite3_errmsg(db);
    if (msg && text != msg) text += std::string(": ") + msg;
    const int primary = rc & 0xff;
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL)
        if (const int e = sqlite3_system_errno(db)) text += std::string(" (") + std::strerror(e) + ")";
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

using filesync::SyncFolder;
using filesync::UtcStamp;

constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

bool AnyCompanion(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : kCompanions)
        if (fs::exists(fs::path(file.string() + suffix), ec)) return true;
    return false;
}

// Renames file and its companions to <file>.broken-<stamp>[-n](-wal|-shm|-journal), so the kept copy
// still opens as one database; with keepMain the main file is copied and stays in use. Returns the
// new main name, or "" (with *problem) when nothing could be kept safely.
std::string MoveAside(const fs::path& file, std::string* problem, bool keepMain = false) {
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
        if (keepMain)
            fs::copy_file(file, target, ec);
        else
            fs::rename(file, target, ec);
        if (ec) {
            Note(TroubleOfErrno(ec.value()));
            *problem = "cannot " + std::string(keepMain ? "copy " : "move ") + file.string() +
                       " aside: " + ec.message();
            return "";
        }
    }
    for (const char* suffix : kCompanions) {
        const fs::path from = file.string() + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, target + suffix, ec);
        // A stale -wal or -journal beside a fresh database would be replayed into it.
        if (ec) {
            Note(TroubleOfErrno(ec.value()));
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

// BadWal: the main file may be fine but its -wal is not.
enum class Verdict { Ready, Empty, Damaged, Failed, BadWal };

// Up to n bytes from the start of a file; false with *problem when it cannot be read (a missing
// file reads as empty).
bool ReadHead(const fs::path& file, size_t n, std::string& out, std::string* problem) {
    out.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        Note(TroubleOfErrno(errno));
        *problem = file.filename().string() + ": " + std::strerror(errno);
        return false;
    }
    out.resize(n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, out.data() + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            Note(TroubleOfErrno(errno));
            *problem = file.filename().string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    out.resize(got);
    return true;
}

uint32_t Big32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The 32-byte header SQLite writes at the start of every -wal: magic, format version, page size
// and a checksum of the rest. SQLite treats a -wal with a bad header as empty and deletes it.
bool WalHeaderOk(const std::string& h) {
    constexpr size_t kWalHeader = 32;
    if (h.size() < kWalHeader) return false;
    const uint32_t magic = Big32(h, 0);
    const uint32_t pageSize = Big32(h, 8);
    if ((magic & ~1u) != 0x377f0682u || Big32(h, 4) != 3007000u) return false;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return false;
    // The checksum's words are big-endian when the magic's low bit is set, little-endian otherwise.
    auto word = [&](size_t at) {
        const uint32_t v = Big32(h, at);
        return (magic & 1u) ? v : __builtin_bswap32(v);
    };
    uint32_t s1 = 0, s2 = 0;
    for (size_t at = 0; at < 24; at += 8) {
        s1 += word(at) + s2;
        s2 += word(at + 4) + s1;
    }
    return s1 == Big32(h, 24) && s2 == Big32(h, 28);
}

// Decided before SQLite opens the file, because SQLite acts on what it finds: it deletes the -wal
// of a main file it sees as empty (0 bytes, and a file shorter than a page reads as no database at
// all) and silently drops a -wal whose header is damaged, and that -wal may hold the last commits.
Verdict PreCheck(const fs::path& file, std::string& problem) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: the first 16 bytes
    constexpr size_t kMinHeader = 100;
    std::string head, wal;
    if (!ReadHead(file, kMinHeader, head, &problem)) return Verdict::Failed;
    if (!ReadHead(file.string() + "-wal", 32, wal, &problem)) return Verdict::Failed;
    if (head.empty()) {
        if (wal.empty()) return Verdict::Empty;
        problem = "empty database beside a non-empty -wal";
        return Verdict::Damaged;
    }
    if (head.size() < kMinHeader || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) {
        problem = "not an SQLite database" +
                  (head.size() < kMinHeader ? " (" + std::to_string(head.size()) + " bytes)" : std::string());
        return Verdict::Damaged;
    }
    if (!wal.empty() && !WalHeaderOk(wal)) {
        problem = "its -wal has no valid header";
        return Verdict::BadWal;
    }
    return Verdict::Ready;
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
    g.unsavable = false;
    g.trouble = Trouble::None;
    g.readFile = false;
    g.coinsAtOpen = coins;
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
    if (!g.db && g.unsavable && Clock::now() >= g.nextRetry) SavedProgress::Retry();
    if (!g.db) {
        if (g.unsavable) return false;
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
        g.trouble = Refined(TroubleOf(g.db, rc), g.file);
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
    g.trouble = Trouble::None;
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

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    auto tail = [&](size_t k) { return (at(k) & 0xc0u) == 0x80u; };
    const unsigned c = at(0);
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) return tail(1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        const unsigned lo = c == 0xe0 ? 0xa0 : 0x80, hi = c == 0xed ? 0x9f : 0xbf;
        return at(1) >= lo && at(1) <= hi && tail(2) ? 3 : 0;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        const unsigned lo = c == 0xf0 ? 0x90 : 0x80, hi = c == 0xf4 ? 0x8f : 0xbf;
        return at(1) >= lo && at(1) <= hi && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

// JSON text must be UTF-8. A key or value that is not (an edited or damaged file) is written with
// \xNN for each stray byte and \\ for a backslash; well-formed text is written as it is.
std::string DumpText(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && Utf8Length(s, i) != 0) i += Utf8Length(s, i);
    if (i == s.size()) return s;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (i = 0; i < s.size();) {
        const size_t n = Utf8Length(s, i);
        if (n == 0) {
            const auto c = static_cast<unsigned char>(s[i++]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += s[i] == '\\' ? std::string("\\\\") : s.substr(i, n);
            i += n;
        }
    }
    return out;
}

void BecomeUnsavable() {
    g.unsavable = true;
    g.trouble = Refined(g_noted == Trouble::None ? Trouble::Other : g_noted, g.dataDir / kFileName);
    g.nextRetry = Clock::now() + kRetryEvery;
}

bool Fail(const std::string& problem, std::string* error) {
    if (!g.retrying)
        Log::Error("saved progress: " + problem + "; progress is kept in memory until it can be saved");
    if (error) *error = problem;
    BecomeUnsavable();
    return false;
}

// Every byte outside [A-Za-z0-9/._~-] percent-encoded, for a file: URI.
std::string UriPath(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || std::strchr("/._~-", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Reads a store that cannot be written (read-only file or folder, full disk) without writing
// anything: no -shm can be made in a read-only folder, so a store whose -wal holds nothing is read
// as immutable and one with commits in its -wal through its existing -shm.
Verdict ReadWithoutWriting(const fs::path& file, Cache& cache, int& coins, std::string& problem) {
    std::error_code ec;
    const bool walHolds = fs::file_size(file.string() + "-wal", ec) > 0 && !ec;
    const std::string name = walHolds ? file.string() : "file:" + UriPath(file) + "?immutable=1";
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (walHolds ? 0 : SQLITE_OPEN_URI),
                             nullptr);
    Verdict verdict = Verdict::Failed;
    if (rc == SQLITE_OK) {
        Configure(db);
        verdict = Inspect(db, cache, coins, problem);
    } else {
        problem = "opening it to read: " + Describe(db, rc);
    }
    sqlite3_close(db);
    return verdict;
}

// SQLite falls back to opening a file it cannot create read-only, so its error is that one's: "No
// such file or directory" for a folder that is read-only or immutable. Making a file there says why.
std::string WhyNoFileCanBeMade(const fs::path& dir, const std::string& sqliteWhy) {
    std::string probe = (dir / ".progress.db.XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return sqliteWhy;
    }
    const int e = errno;
    g_noted = TroubleOfErrno(e);
    return "no file can be made in " + dir.string() + " (" + std::strerror(e) + ")";
}

// The store was read but cannot be written: the game plays from what it holds and saves nothing.
bool PlayWithoutSaving(const fs::path& file, Cache cache, int coins, const std::string& why,
                       std::string* error) {
    const std::string problem = "cannot write " + file.string() + " (" + why + ")";
    if (!g.retrying)
        Log::Error("saved progress: " + problem + "; playing from its " + std::to_string(cache.size()) +
                   " keys and " + std::to_string(coins) + " coins, progress is not saved until it can be");
    g.file = file;
    g.cache = std::move(cache);
    g.coins = coins;
    g.coinsAtOpen = coins;
    g.readFile = true;
    BecomeUnsavable();
    if (error) *error = problem;
    return false;
}

// An existing store that cannot be opened for writing, for a reason that is not damage.
bool OpenUnwritable(const fs::path& file, int initialCoins, const std::string& why, std::string* error) {
    Cache cache;
    int coins = initialCoins;
    std::string problem;
    switch (ReadWithoutWriting(file, cache, coins, problem)) {
        case Verdict::Ready:
            return PlayWithoutSaving(file, std::move(cache), coins, why, error);
        case Verdict::Empty:
            return Fail("cannot write " + file.string() + " (" + why + ")", error);
        default:
            // Left exactly as it is: what cannot be written cannot be moved aside either.
            return Fail("cannot use " + file.string() + " (" + why + "; reading it: " + problem + ")", error);
    }
}

// The store opened for writing after a run that could not save: the run's changes go into it. False
// when it holds progress the run never read (it could not even be read at the start), which the
// run's changes must not overwrite.
bool TakeOver(Store& kept) {
    if (!kept.readFile && (!g.cache.empty() || g.coins != kept.initialCoins)) return false;
    for (auto* kv : kept.dirty) std::visit([&](const auto& v) { Set(kv->first, v); }, kv->second.value);
    if (kept.coinsDirty) {
        // What the run earned or spent, on top of the balance the file holds now.
        const long long sum = static_cast<long long>(g.coins) + kept.coins - kept.coinsAtOpen;
        g.coins = sum < 1 ? 0 : sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
        g.coinsDirty = true;
    }
    return true;
}

}  // namespace

bool SavedProgress::Retry() {
    if (g.db) return CommitPending();
    if (!g.unsavable || g.dataDir.empty()) return false;
    Store kept = std::move(g);
    g = Store{};
    g.retrying = true;
    const bool opened = Open(kept.dataDir, kept.initialCoins);
    if (opened && TakeOver(kept)) {
        g.retrying = false;
        Log::Info("saved progress: " + g.file.string() + " can be written again; saving the " +
                  std::to_string(g.dirty.size()) + " unsaved keys" + (g.coinsDirty ? " and the coins" : ""));
        return CommitPending();
    }
    const Trouble trouble = opened ? Trouble::Other : g.trouble;
    if (opened) {
        Log::Error("saved progress: " + g.file.string() +
                   " can be written now but holds progress this run never read; this run's changes "
                   "stay unsaved");
        Close();
    }
    g = std::move(kept);
    g.trouble = trouble;
    g.retrying = false;
    g.nextRetry = opened ? Clock::time_point::max() : Clock::now() + kRetryEvery;
    return false;
}

SavedProgress::Trouble SavedProgress::CurrentTrouble() {
    return g.trouble;
}

bool SavedProgress::Open(const fs::path& dataDir, int initialCoins, std::string* error) {
    Close();
    initialCoins = initialCoins < 0 ? 0 : initialCoins;
    ResetState(initialCoins);
    g_noted = Trouble::None;
    g.dataDir = dataDir;
    g.initialCoins = initialCoins;

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        Note(TroubleOfErrno(ec.value()));
        return Fail("cannot create data folder " + dataDir.string() + ": " + ec.message(), error);
    }
    const fs::path file = dataDir / kFileName;
    const bool existed = fs::exists(file, ec);
    if (ec) {
        Note(TroubleOfErrno(ec.value()));
        return Fail("cannot look at " + file.string() + ": " + ec.message(), error);
    }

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
        const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (db) Configure(db);
        return rc;
    };
    auto closeDb = [&] {
        sqlite3_close(db);
        db = nullptr;
    };
    // SQLite opens a file it may not write read-only, without an error.
    auto readOnly = [&] { return db && sqlite3_db_readonly(db, "main") == 1; };
    const std::string kReadOnly = sqlite3_errstr(SQLITE_READONLY);

    Cache cache;
    int coins = initialCoins;
    bool fresh = !existed;
    if (existed) {
        std::string problem;
        Verdict verdict = PreCheck(file, problem);
        if (verdict == Verdict::BadWal) {
            // SQLite would drop that -wal, and with it any commits it holds: they are kept aside with
            // a copy of the main file, which is read as it stands.
            std::string moveProblem;
            const std::string kept = MoveAside(file, &moveProblem, true);
            if (kept.empty()) return OpenUnwritable(file, initialCoins, moveProblem, error);
            Log::Warning("saved progress: " + file.string() + ": " + problem + "; kept it as " + kept +
                         "-wal, reading the store without it");
            verdict = Verdict::Ready;
        }
        if (verdict == Verdict::Ready) {
            const int rc = openDb(false);
            if (rc != SQLITE_OK || readOnly()) {
                // Read without writing from the start, before SQLite makes any -wal or -shm.
                if (rc == SQLITE_OK) Note(Trouble::ReadOnly);
                problem = rc != SQLITE_OK ? Describe(db, rc) : kReadOnly;
                verdict = Verdict::Failed;
            } else {
                // Until the file proves to be ours, closing must neither checkpoint into it nor delete
                // its -wal: a broken store is kept exactly as it was found.
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
                verdict = Inspect(db, cache, coins, problem);
                if (verdict == Verdict::Ready || verdict == Verdict::Empty)
                    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
            }
        }
        switch (verdict) {
            case Verdict::Ready:
                break;
            case Verdict::Empty:
                fresh = true;
                break;
            case Verdict::Failed:
            case Verdict::BadWal:
                // Locked by a second copy, a read-only folder, a full disk: not the file's fault, so
                // it stays where it is and is read without writing.
                closeDb();
                return OpenUnwritable(file, initialCoins, problem, error);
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
        int rc = openDb(true);
        if (rc == SQLITE_OK && readOnly()) rc = SQLITE_READONLY;
        if (rc != SQLITE_OK) {
            if (rc == SQLITE_READONLY) Note(Trouble::ReadOnly);
            std::string why = rc == SQLITE_READONLY ? kReadOnly : Describe(db, rc);
            if ((rc & 0xff) == SQLITE_CANTOPEN) why = WhyNoFileCanBeMade(dataDir, why);
            closeDb();
            return Fail("cannot create " + file.string() + ": " + why, error);
        }
    }
    // Past this point a failure of a store that was read keeps what was read.
    auto setupFailed = [&](const std::string& what, int rc) {
        const std::string why = Describe(db, rc);
        FinalizeAll();
        g.db = nullptr;
        closeDb();
        if (!fresh) return PlayWithoutSaving(file, std::move(cache), coins, why, error);
        return Fail("cannot " + what + " " + file.string() + ": " + why, error);
    };

    // WAL: a commit is one append and one fsync, and a kill mid-write leaves the last commit intact.
    std::string mode;
    int rc = Query(db, "PRAGMA journal_mode = WAL",
                   [&](sqlite3_stmt* s) { mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous = FULL");
    if (rc == SQLITE_OK && fresh) rc = CreateSchema(db, initialCoins);
    if (rc != SQLITE_OK) return setupFailed("set up", rc);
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
        if (rc != SQLITE_OK) return setupFailed("prepare statements for", rc);
    }
    // The new file's directory entry must be as durable as the first coins written into it.
    if (fresh) SyncFolder(dataDir);

    g.file = file;
    g.cache = std::move(cache);
    g.coins = coins;
    g.coinsAtOpen = coins;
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
    nlohmann::json unsaved = nlohmann::json::array();
    for (const auto& [key, entry] : g.cache) {
        const std::string name = DumpText(key);
        if (entry.dirty) unsaved.push_back(name);
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, float>) {
                    // Shortest text that reads back as the same float: 0.1f dumps as 0.1.
                    std::array<char, 64> buf{};
                    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x);
                    keys[name] = std::strtod(std::string(buf.data(), res.ptr).c_str(), nullptr);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    keys[name] = DumpText(x);
                } else {
                    keys[name] = x;
                }
            },
            entry.value);
    }
    nlohmann::json dump = {{"coins", g.coins}, {"keys", std::move(keys)}};
    if (!unsaved.empty() || g.coinsDirty) {
        std::sort(unsaved.begin(), unsaved.end());
        dump["unsaved"] = {{"coins", g.coinsDirty}, {"keys", std::move(unsaved)}};
    }
    return dump;
}

// Whatever a frame wrote reaches the disk in one synced transaction at its end.
[[maybe_unused]] static const bool g_commitHook = [] {
    Engine::AddHook(
        Phase::EndOfFrame, 0, [] { SavedProgress::CommitFrame(); }, "saved progress");
    return true;
}();

}  // namespace engine
