#pragma once
// Three save slots, three animals: each slot is a folder of the data folder, <dataDir>/slot<N>,
// holding that animal's own progress store (progress.db, see SavedProgress.h). The settings stay in
// the data folder itself and are shared by every slot.
//
// Only one slot's store is open at a time; SavedProgress reads and writes the open one.
// Frame thread only.
#include <filesystem>
#include <string>

namespace engine {

struct SaveSlots {
    static constexpr int kCount = 3;

    [[nodiscard]] static std::filesystem::path Folder(const std::filesystem::path& dataDir, int slot);
    [[nodiscard]] static bool Valid(int slot) { return slot >= 1 && slot <= kCount; }

    // A data folder of the single-store layout (<dataDir>/progress.db, with its -wal) becomes slot
    // 1: the files are copied into a folder of their own, synced, and the folder renamed to slot1 in
    // one step; only then is the old store renamed to progress.db.moved-to-slot1. A run killed at
    // any point finds either the old store whole or slot 1 whole, and the next start finishes the
    // job. A damaged old store is copied as it is; opening slot 1 keeps it aside as usual. Nothing
    // to do (no old store, or slot 1 already there) gives true. False with *error (and the old store
    // untouched) when the copy cannot be made.
    static bool MigrateSingleStore(const std::filesystem::path& dataDir, std::string* error = nullptr);

    // Closes the open store and opens the slot's (creating it when new). Returns what
    // SavedProgress::Open returns; the slot is the active one either way.
    static bool Use(const std::filesystem::path& dataDir, int slot, int initialCoins = 0,
                    std::string* error = nullptr);
    // The slot whose store is open, 0 before any.
    [[nodiscard]] static int Active();

    // What the slot screen shows of an animal.
    struct Summary {
        bool used = false;     // holds progress (an animal was named or anything was saved)
        bool readable = true;  // false: the store could not be read (opening it keeps it aside)
        std::string name;      // "PlayerName"
        int coins = 0;
        int level = 1;  // "Level"
    };
    // The active slot is read from the open store; another is read from its file without writing.
    [[nodiscard]] static Summary Peek(const std::filesystem::path& dataDir, int slot);

    // Removes the slot's folder (renamed away first, so a kill mid-removal never leaves half a
    // store under the slot's name). The active slot is closed first and opened again empty.
    static bool Delete(const std::filesystem::path& dataDir, int slot, std::string* error = nullptr);
};

}  // namespace engine
