/*
 * Checks that save slots keep progress apart and that a store from before slots moves into slot 1
 * whole. WriteSingleStore makes the old store in a child process, MigrateSingleStore moves it, and
 * ExpectSlotOneIntact opens slot 1 and compares the values. Migration is also tried from half-done
 * states and after kills at random moments. The open store is shared by the process, so a test
 * closes it before it compares or replaces files.
 */
#include "platform/store/SaveSlots.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "platform/store/SavedProgress.h"
#include "support/Child.h"
#include "support/World.h"

namespace fs = std::filesystem;
using engine::SavedProgress;
using engine::SaveSlots;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), {}};
}

// The store as this version without slots leaves it in the data folder: written through the
// store itself, by a process that ends without closing it when `leaveWal` (its last commits are
// then only in progress.db-wal).
void WriteSingleStore(const fs::path& dir, bool leaveWal) {
    // The store's state belongs to the process, so a child does the writing: the parent's store
    // stays closed, and the child can end without calling Close.
    const std::string report = wktest::InChild([&] {
        if (!SavedProgress::Open(dir)) return std::string("cannot open");
        SavedProgress::SetString("PlayerName", "Kira");
        SavedProgress::SetInt("Level", 7);
        SavedProgress::SetInt("CurrentQuest", 4);
        SavedProgress::SetFloat("MaxExp", 12.5f);
        SavedProgress::AddCoins(250);
        SavedProgress::SetInt("Tutorial", 1);
        // AddCoins has already committed the keys set before it; "Tutorial" comes after it and
        // would be lost without this commit when the store is left unclosed.
        SavedProgress::CommitFrame();
        if (!leaveWal) SavedProgress::Close();
        return std::string("ok");
    });
    ASSERT_EQ(report, "ok");
}

// Slot 1 holds everything WriteSingleStore wrote.
void ExpectSlotOneIntact(const fs::path& dir) {
    ASSERT_TRUE(SaveSlots::Use(dir, 1));
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "Kira");
    EXPECT_EQ(SavedProgress::GetInt("Level"), 7);
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 4);
    EXPECT_FLOAT_EQ(SavedProgress::GetFloat("MaxExp"), 12.5f);
    EXPECT_EQ(SavedProgress::GetInt("Tutorial"), 1);
    EXPECT_EQ(SavedProgress::GetCoins(), 250);
    SavedProgress::Close();
}

class SaveSlotsTest : public ::testing::Test {
  protected:
    fs::path dir = wktest::MakeTempDir("wk-slots");
    void TearDown() override {
        // A test that stopped at a failed assertion can leave a store open in this folder, so it
        // is closed before the files go.
        SavedProgress::Close();
        fs::remove_all(dir);
    }
};

TEST_F(SaveSlotsTest, TheSingleStoreBecomesSlotOneWithNothingLost) {
    for (const bool leaveWal : {false, true}) {
        SCOPED_TRACE(leaveWal ? "commits only in its -wal" : "closed");
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteSingleStore(dir, leaveWal);
        if (leaveWal) {
            // Proves the premise of this pass: with commits in the -wal, moving progress.db alone
            // would lose them.
            ASSERT_GT(fs::file_size(dir / "progress.db-wal"), 0u);
        }

        ASSERT_TRUE(SaveSlots::MigrateSingleStore(dir));
        ExpectSlotOneIntact(dir);
        EXPECT_FALSE(fs::exists(dir / "progress.db"));
        EXPECT_TRUE(fs::exists(dir / "progress.db.moved-to-slot1"));
        EXPECT_FALSE(fs::exists(dir / ".slot1.migrating"));

        // Later starts leave slot 1 alone.
        ASSERT_TRUE(SaveSlots::Use(dir, 1));
        // The renamed old store still says 7, so a second migration that copied it again would
        // show up as 7 instead of 8.
        SavedProgress::SetInt("Level", 8);
        SavedProgress::Close();
        ASSERT_TRUE(SaveSlots::MigrateSingleStore(dir));
        ASSERT_TRUE(SaveSlots::Use(dir, 1));
        EXPECT_EQ(SavedProgress::GetInt("Level"), 8);
        SavedProgress::Close();
    }
}

// Where a run can stop: the next start finds the progress whole in one place and finishes.
TEST_F(SaveSlotsTest, AMigrationStoppedAnywhereLosesNothing) {
    struct Case {
        const char* what;
        void (*stop)(const fs::path& dir);
    };
    const Case cases[] = {
        {"while copying",
         [](const fs::path& d) {
             fs::create_directories(d / ".slot1.migrating");
             // These bytes are no SQLite database, so a migration that took the leftover folder
             // for a finished copy would fail the check of slot 1.
             std::ofstream(d / ".slot1.migrating" / "progress.db") << "half a cop";
         }},
        {"before the old store was renamed",
         [](const fs::path& d) {
             ASSERT_TRUE(SaveSlots::MigrateSingleStore(d));
             // Puts the old store back under its first name after a full migration, so slot 1 and
             // progress.db both exist, as they do just before the rename.
             fs::copy_file(d / "progress.db.moved-to-slot1", d / "progress.db");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteSingleStore(dir, true);
        c.stop(dir);
        ASSERT_TRUE(SaveSlots::MigrateSingleStore(dir));
        ExpectSlotOneIntact(dir);
        EXPECT_FALSE(fs::exists(dir / "progress.db"));
    }

    // And killed at a random moment.
    const unsigned seed = std::random_device{}();
    // The seed appears in the failure message, so the same delays can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Even rounds leave commits in the -wal, odd rounds start from a closed store.
        WriteSingleStore(dir, round % 2 == 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SaveSlots::MigrateSingleStore(dir);
            // Leaves without running the exit handlers and static destructors the child inherited
            // from the test process.
            _exit(0);
        }
        // Waits 0 to 2999 microseconds. The child may be done by then, so its exit status is not
        // checked: the next migration has to cope with either end.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(SaveSlots::MigrateSingleStore(dir));
        ExpectSlotOneIntact(dir);
    }
}

TEST_F(SaveSlotsTest, EachSlotKeepsItsOwnProgressAndADamagedOneIsKeptAsideAlone) {
    WriteSingleStore(dir, false);
    ASSERT_TRUE(SaveSlots::MigrateSingleStore(dir));
    ASSERT_TRUE(SaveSlots::Use(dir, 3));
    SavedProgress::SetString("PlayerName", "Odo");
    SavedProgress::AddCoins(9);
    SavedProgress::Close();
    fs::create_directories(SaveSlots::Folder(dir, 2));
    std::ofstream(SaveSlots::Folder(dir, 2) / "progress.db") << "this is not a store";
    // Taken with no store open and compared again at the end, so neither peeking nor the repair of
    // slot 2 may change a byte of these two files.
    const std::string one = ReadFile(SaveSlots::Folder(dir, 1) / "progress.db");
    const std::string three = ReadFile(SaveSlots::Folder(dir, 3) / "progress.db");

    // Peek reports the damage and leaves the file in place; it is Use, below, that moves it aside
    // and starts an empty store.
    EXPECT_FALSE(SaveSlots::Peek(dir, 2).readable);
    const SaveSlots::Summary first = SaveSlots::Peek(dir, 1);
    EXPECT_TRUE(first.used);
    EXPECT_TRUE(first.readable);
    EXPECT_EQ(first.name, "Kira");
    EXPECT_EQ(first.level, 7);
    EXPECT_EQ(first.coins, 250);

    ASSERT_TRUE(SaveSlots::Use(dir, 2));
    EXPECT_EQ(SaveSlots::Active(), 2);
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "");
    EXPECT_EQ(SavedProgress::GetCoins(), 0);
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(SaveSlots::Folder(dir, 2)))
        keptAside = keptAside || e.path().filename().string().rfind("progress.db.broken-", 0) == 0;
    EXPECT_TRUE(keptAside);
    // An opened slot without progress counts as unused, even with the broken file still in its
    // folder.
    EXPECT_FALSE(SaveSlots::Peek(dir, 2).used);
    SavedProgress::Close();
    EXPECT_EQ(ReadFile(SaveSlots::Folder(dir, 1) / "progress.db"), one);
    EXPECT_EQ(ReadFile(SaveSlots::Folder(dir, 3) / "progress.db"), three);
    EXPECT_EQ(SaveSlots::Peek(dir, 3).name, "Odo");
}

TEST_F(SaveSlotsTest, DeletingASlotTouchesNoOther) {
    ASSERT_TRUE(SaveSlots::Use(dir, 1));
    SavedProgress::SetString("PlayerName", "Kira");
    SavedProgress::AddCoins(5);
    ASSERT_TRUE(SaveSlots::Use(dir, 2));
    SavedProgress::SetString("PlayerName", "Odo");
    // Not committed yet when the slot is deleted; it must not be written into the emptied store
    // afterwards.
    SavedProgress::SetInt("Started", 1);

    // The slot being played is deleted: it stays open, empty.
    ASSERT_TRUE(SaveSlots::Delete(dir, 2));
    EXPECT_EQ(SaveSlots::Active(), 2);
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "");
    EXPECT_FALSE(SaveSlots::Peek(dir, 2).used);
    EXPECT_EQ(SaveSlots::Peek(dir, 1).name, "Kira");

    ASSERT_TRUE(SaveSlots::Delete(dir, 1));
    // Slot 1 is not the one being played, so its whole folder goes, unlike slot 2, which stays
    // open.
    EXPECT_FALSE(fs::exists(SaveSlots::Folder(dir, 1)));
    EXPECT_FALSE(SaveSlots::Peek(dir, 1).used);
    EXPECT_FALSE(SaveSlots::Delete(dir, 4));
    // A folder entry with "deleting" in its name would be the remains of an unfinished delete.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("deleting"), std::string::npos) << e.path();
}

}  // namespace
