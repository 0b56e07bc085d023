#pragma once
// The saved progress store: typed keys and the coin balance, kept in
// <dataDir>/progress.db (SQLite, WAL, synchronous=FULL).
//
// Reads come from an in-memory cache. Key writes update the cache at once and reach the disk at
// CommitFrame (end of every frame) or Close, all of a frame's writes in one transaction. AddCoins
// writes through: the balance, together with any key written earlier in the frame, is committed and
// synced before it returns, so a crash right after a reward never loses the coins nor splits them
// from the progress that earned them.
//
// Frame thread only; there is no locking.
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class SavedProgress {
  public:
    // Opens (or creates) <dataDir>/progress.db. initialCoins is the balance of a fresh store.
    // A file that is not a healthy store (not SQLite, of any size including an empty file beside a
    // non-empty -wal; a -wal with a damaged header; fails quick_check; unknown schema) is renamed to
    // progress.db.broken-<UTC timestamp> with its -wal/-shm before anything is written, one line is
    // logged and a fresh store is started.
    // Returns false with *error set (and logs it once) when progress cannot be saved: a store that
    // exists but cannot be written (read-only file or folder, full disk, locked by a second copy) is
    // still read and played from; otherwise (the folder cannot be written, a broken file cannot be
    // moved aside) reads give defaults. Either way writes then live in memory only, the file on disk
    // is left untouched, and Dump lists them as unsaved.
    static bool Open(const std::filesystem::path& dataDir, int initialCoins = 0,
                     std::string* error = nullptr);
    // Commits what is pending and closes. Afterwards the store behaves like a fresh in-memory one.
    static void Close();
    static bool IsOpen();

    // A key holds one type; reading it with another type's getter gives that reader's default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    // NaN cannot be stored (SQLite would turn it into NULL); such a write is ignored with a warning.
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);

    static int GetCoins();
    // new = old + n, clamped to INT_MAX, and 0 when below 1. Committed and synced before it returns.
    static int AddCoins(int n);

    // End of every frame: commits the writes made since the last commit in one synced transaction,
    // only if something changed. A failed commit is logged and retried at the next call. A store
    // that Open could not write is tried again every few seconds; once it opens for writing, the
    // run's unsaved changes go into it (coins as what was earned or spent meanwhile) and the
    // store works as usual. Changes made before a store that could not even be read are never
    // written over it.
    static void CommitFrame();

    // Tries again now to write what is pending, and for a store that Open could not write, to open
    // it (CommitFrame does so every few seconds); true when progress reaches the disk again.
    static bool Retry();

    // Why progress is not reaching the disk now, for the interface to tell the player.
    enum class Trouble { None, DiskFull, ReadOnly, Locked, Other };
    // None while writes reach the disk, and for a store that was never opened (an in-memory one).
    [[nodiscard]] static Trouble CurrentTrouble();

    // {"coins": <balance>, "keys": {<key>: <int | float | string>, ...}} for --dump-store, plus
    // "unsaved": {"coins": <bool>, "keys": [<key>, ...]} when some values are not on disk. Text that
    // is not UTF-8 is dumped with \xNN escapes.
    static nlohmann::json Dump();
};

}  // namespace engine
