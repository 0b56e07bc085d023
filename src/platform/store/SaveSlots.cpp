#include "platform/store/SaveSlots.h"

#include <sqlite3.h>

#include <array>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/FileSync.h"
#include "platform/store/SavedProgress.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStore = "progress.db";
constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};
// What the single-store layout's file is called once its progress lives in slot 1.
constexpr const char* kMoved = "progress.db.moved-to-slot1";

int g_active = 0;

using filesync::SyncFile;
using filesync::SyncFolder;
using filesync::UtcStamp;

bool Fail(const std::string& problem, std::string* error) {
    Log::Error("save slots: " + problem);
    if (error) *error = problem;
    return false;
}

// Renames the old store's companions, then the store itself, out of the way: a kill between the
// two leaves the main file, and the next start renames it too.
void RetireSingleStore(const fs::path& dataDir) {
    std::error_code ec;
    std::string target = (dataDir / kMoved).string();
    if (fs::exists(target, ec)) target += "-" + UtcStamp();
    const fs::path old = dataDir / kStore;
    for (const char* suffix : kCompanions)
        if (fs::exists(old.string() + suffix, ec)) fs::rename(old.string() + suffix, target + suffix, ec);
    fs::rename(old, target, ec);
    if (ec)
        Log::Warning("save slots: cannot rename " + old.string() + " (" + ec.message() +
                     "); slot 1 already holds its progress");
    SyncFolder(dataDir);
}

// Reads an unopened slot's store without writing to it.
SaveSlots::Summary PeekFile(const fs::path& file) {
    SaveSlots::Summary s;
    std::error_code ec;
    if (!fs::exists(file, ec)) return s;
    sqlite3* db = nullptr;
    // Read-write without create: SQLite needs to write the -shm to read a store in WAL mode, but
    // nothing is checkpointed into the file on closing.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(
            db,
            "SELECT key, value FROM prefs WHERE key IN ('Started', 'Level', 'CurrentQuest', "
            "'PlayerName') UNION ALL SELECT 'coins', balance FROM coins WHERE id = 1",
            -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const int number = sqlite3_column_int(st, 1);
            if (key == "PlayerName") {
                if (const unsigned char* t = sqlite3_column_text(st, 1))
                    s.name = reinterpret_cast<const char*>(t);
            } else if (key == "coins") {
                s.coins = number;
            } else if (key == "Level") {
                s.level = number;
            }
            if (key != "coins" ? (key != "Started" || number != 0) : number > 0) s.used = true;
            rc = SQLITE_OK;
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        s.used = true;
        s.readable = false;
    }
    return s;
}

}  // namespace

fs::path SaveSlots::Folder(const fs::path& dataDir, int slot) {
    return dataDir / ("slot" + std::to_string(slot));
}

bool SaveSlots::MigrateSingleStore(const fs::path& dataDir, std::string* error) {
    std::error_code ec;
    const fs::path old = dataDir / kStore;
    if (!fs::exists(old, ec)) return true;
    const fs::path slot = Folder(dataDir, 1);
    if (fs::exists(slot, ec)) {
        // An earlier start copied it and was stopped before renaming the old store.
        RetireSingleStore(dataDir);
        return true;
    }
    // Only ever our own unfinished copy: the old store stays where it is until slot 1 is whole.
    const fs::path staging = dataDir / ".slot1.migrating";
    fs::remove_all(staging, ec);
    if (!fs::create_directory(staging, ec) || ec)
        return Fail("cannot make " + staging.string() + ": " + ec.message(), error);
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const fs::path from = old.string() + suffix;
        if (!fs::exists(from, ec)) continue;
        const fs::path to = staging / (std::string(kStore) + suffix);
        if (!fs::copy_file(from, to, ec) || !SyncFile(to)) {
            const std::string why = ec ? ec.message() : "cannot sync the copy";
            fs::remove_all(staging, ec);
            return Fail("cannot copy " + from.string() + " into slot 1: " + why, error);
        }
    }
    SyncFolder(staging);
    fs::rename(staging, slot, ec);
    if (ec) {
        const std::string why = ec.message();
        fs::remove_all(staging, ec);
        return Fail("cannot make " + slot.string() + ": " + why, error);
    }
    SyncFolder(dataDir);
    Log::Info("save slots: the saved progress of " + old.string() + " is slot 1 now");
    RetireSingleStore(dataDir);
    return true;
}

bool SaveSlots::Use(const fs::path& dataDir, int slot, int initialCoins, std::string* error) {
    g_active = slot;
    std::error_code ec;
    // The old store could not be copied into slot 1 (a full disk): it is played where it is, so
    // that no empty slot 1 ever stands in for it.
    if (slot == 1 && fs::exists(dataDir / kStore, ec) && !fs::exists(Folder(dataDir, 1), ec)) {
        Log::Warning("save slots: playing slot 1 from " + (dataDir / kStore).string() +
                     " until it can be moved into " + Folder(dataDir, 1).string());
        return SavedProgress::Open(dataDir, initialCoins, error);
    }
    return SavedProgress::Open(Folder(dataDir, slot), initialCoins, error);
}

int SaveSlots::Active() {
    return g_active;
}

SaveSlots::Summary SaveSlots::Peek(const fs::path& dataDir, int slot) {
    if (slot != g_active || g_active == 0) return PeekFile(Folder(dataDir, slot) / kStore);
    Summary s;
    s.name = SavedProgress::GetString("PlayerName");
    s.coins = SavedProgress::GetCoins();
    s.level = SavedProgress::GetInt("Level", 1);
    s.used = SavedProgress::GetInt("Started") != 0 || SavedProgress::HasKey("Level") ||
             SavedProgress::HasKey("CurrentQuest") || s.coins > 0;
    return s;
}

bool SaveSlots::Delete(const fs::path& dataDir, int slot, std::string* error) {
    if (!Valid(slot)) return Fail("there is no slot " + std::to_string(slot), error);
    const bool active = slot == g_active;
    if (active) SavedProgress::Close();
    std::error_code ec;
    const fs::path folder = Folder(dataDir, slot);
    const fs::path away = dataDir / (".slot" + std::to_string(slot) + ".deleting-" + UtcStamp());
    bool ok = true;
    std::string problem;
    if (fs::exists(folder, ec)) {
        fs::rename(folder, away, ec);
        if (ec) {
            ok = false;
            problem = "cannot delete " + folder.string() + ": " + ec.message();
        } else {
            SyncFolder(dataDir);
            fs::remove_all(away, ec);
        }
    }
    if (active) Use(dataDir, slot);
    return ok ? true : Fail(problem, error);
}

}  // namespace engine
