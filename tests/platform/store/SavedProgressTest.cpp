/*
 * Checks the store behind the player's progress: typed keys held in memory and written once a
 * frame, and a coin balance written at once. Tests use the store's static calls, then look at the
 * outcome through Reopen, through a second SQLite connection (RawDb) or through the raw bytes of
 * the files. Children made by fork stand in for runs that are killed or lack the right to write.
 * The later tests damage, lock or block the files and check that the old bytes are kept.
 * SavedProgress is one store per process, so Close must come before its files are replaced.
 */
#include "platform/store/SavedProgress.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "support/Cases.h"
#include "support/Child.h"

namespace fs = std::filesystem;
using engine::SavedProgress;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    // Old contents are cut off first, and the stream closes on return, so the next step finds the
    // bytes in the file.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<fs::path> BrokenFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("progress.db.broken-", 0) == 0) found.push_back(e.path());
    // Sorting puts a kept store ahead of its own "-wal", whose name is the same with a suffix.
    // Tests rely on the first entry being the main file.
    std::sort(found.begin(), found.end());
    return found;
}

// A second, plain SQLite connection: sees only what the store has really committed.
class RawDb {
  public:
    explicit RawDb(const fs::path& file) {
        // Without the create flag a missing file is an error instead of a new empty database.
        // SQLite usually hands out a handle even when opening fails, so it is closed before the
        // pointer is cleared.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~RawDb() { sqlite3_close(db_); }
    // Two copies would close the same connection twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    bool ok() const { return db_ != nullptr; }

    // First column of the first row as text; "<no row>" or the error message otherwise.
    std::string Text(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        // Only the first statement in sql is prepared. An error comes back as text, so a failed
        // comparison shows SQLite's own message.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
        std::string out = "<no row>";
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            // The text belongs to the statement and is gone after finalize, so it is copied here.
            // SQL NULL gives a null pointer, hence "<null>".
            out = t ? reinterpret_cast<const char*>(t) : "<null>";
        } else if (rc != SQLITE_DONE) {
            out = sqlite3_errmsg(db_);
        }
        // An unfinalized statement would make sqlite3_close refuse to close and could keep a read
        // of the database open.
        sqlite3_finalize(s);
        return out;
    }
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

  private:
    sqlite3* db_ = nullptr;
};

class SavedProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "wk-store-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so tmpl holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        file_ = dir_ / "progress.db";
    }
    void TearDown() override {
        SavedProgress::Close();
        fs::remove_all(dir_);
    }
    void Reopen(int initialCoins = 0) {
        // Closing writes what is pending and empties the cache, so reads after Reopen come from
        // the files. initialCoins counts only if the store has to be made anew.
        SavedProgress::Close();
        std::string error;
        ASSERT_TRUE(SavedProgress::Open(dir_, initialCoins, &error)) << error;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(SavedProgressTest, ReadsGiveTheReadersDefaultForAbsentKeysAndKeysOfAnotherType) {
    struct Case {
        std::string key;
        std::variant<int, float, std::string> written;
    };
    // Holds values that a careless round trip would spoil: both ends of int, a negative zero, an
    // empty string and a string with a NUL inside, which needs its length of 3 given.
    const std::vector<Case> cases = {
        {"Level", 7},
        {"Min", INT_MIN},
        {"Max", INT_MAX},
        {"PlayerX", 0.1f},
        {"PlayerY", -0.f},
        {"PlayerName", std::string("Kit \xc3\xa9")},
        {"Empty", std::string()},
        {"Nul", std::string("a\0b", 3)},
        {"Digits", std::string("42")},  // text that looks like a number stays text
    };
    ASSERT_TRUE(SavedProgress::Open(dir_));
    EXPECT_EQ(SavedProgress::GetInt("Level", 1), 1);
    EXPECT_EQ(SavedProgress::GetInt("Exp"), 0);
    EXPECT_EQ(SavedProgress::GetFloat("PlayerX"), 0.f);
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "");
    EXPECT_EQ(SavedProgress::GetString("C_Date", "2024-01-01"), "2024-01-01");
    EXPECT_FALSE(SavedProgress::HasKey("Level"));

    for (const auto& c : cases) {
        // The variant holds one type, so just one of the three setters runs for a case.
        if (auto* i = std::get_if<int>(&c.written)) SavedProgress::SetInt(c.key, *i);
        if (auto* f = std::get_if<float>(&c.written)) SavedProgress::SetFloat(c.key, *f);
        if (auto* s = std::get_if<std::string>(&c.written)) SavedProgress::SetString(c.key, *s);
    }
    // Pass 0 reads what the setters left in memory; the Reopen at its end makes pass 1 read the
    // same keys from disk.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "from the cache" : "after Close/Open");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_TRUE(SavedProgress::HasKey(c.key));
            const auto* i = std::get_if<int>(&c.written);
            const auto* f = std::get_if<float>(&c.written);
            const auto* s = std::get_if<std::string>(&c.written);
            // The defaults differ from the written values, so a default coming back means the type
            // did not match. "Level", written as int 7, must read as 7, 9.5 and "dflt" through the
            // three getters.
            EXPECT_EQ(SavedProgress::GetInt(c.key, -5), i ? *i : -5);
            // Compares bits because -0.f == 0.f would hide a lost sign.
            EXPECT_EQ(std::bit_cast<uint32_t>(SavedProgress::GetFloat(c.key, 9.5f)),
                      std::bit_cast<uint32_t>(f ? *f : 9.5f));
            EXPECT_EQ(SavedProgress::GetString(c.key, "dflt"), s ? *s : "dflt");
        }
        Reopen();
    }

    // A write of another type replaces the key's type.
    SavedProgress::SetString("Level", "high");
    Reopen();
    EXPECT_EQ(SavedProgress::GetInt("Level", 1), 1);
    EXPECT_EQ(SavedProgress::GetString("Level"), "high");
}

TEST_F(SavedProgressTest, KeysAreCaseSensitive) {
    ASSERT_TRUE(SavedProgress::Open(dir_));
    SavedProgress::SetInt("CurrentQuest", 4);
    EXPECT_EQ(SavedProgress::GetInt("currentQuest"), 0);
    EXPECT_FALSE(SavedProgress::HasKey("currentQuest"));
    Reopen();
    EXPECT_EQ(SavedProgress::GetInt("CurrentQuest"), 4);
    EXPECT_EQ(SavedProgress::GetInt("currentQuest"), 0);
    EXPECT_FALSE(SavedProgress::HasKey("currentQuest"));
}

TEST_F(SavedProgressTest, CoinBalanceNeverGoesBelowZeroNorWraps) {
    ASSERT_TRUE(SavedProgress::Open(dir_, 600));
    EXPECT_EQ(SavedProgress::GetCoins(), 600);
    // 600 - 1000 would be -400, which is held at 0.
    EXPECT_EQ(SavedProgress::AddCoins(-1000), 0);
    EXPECT_EQ(SavedProgress::GetCoins(), 0);
    EXPECT_EQ(SavedProgress::AddCoins(1), 1);
    EXPECT_EQ(SavedProgress::AddCoins(-1), 0);
    EXPECT_EQ(SavedProgress::AddCoins(INT_MAX), INT_MAX);
    EXPECT_EQ(SavedProgress::AddCoins(1000), INT_MAX);
    // INT_MAX + INT_MIN is -1, so this lands on 0 as well. The sum of the call before, INT_MAX +
    // 1000, does not fit an int and stays at INT_MAX.
    EXPECT_EQ(SavedProgress::AddCoins(INT_MIN), 0);
    EXPECT_EQ(SavedProgress::AddCoins(1000), 1000);

    // A game key called "coins" is not the balance.
    SavedProgress::SetInt("coins", 5);
    EXPECT_EQ(SavedProgress::GetCoins(), 1000);
    EXPECT_EQ(SavedProgress::AddCoins(1), 1001);
    EXPECT_EQ(SavedProgress::GetInt("coins"), 5);

    // The initial balance is for a fresh store only.
    Reopen(50);
    EXPECT_EQ(SavedProgress::GetCoins(), 1001);
    EXPECT_EQ(SavedProgress::GetInt("coins"), 5);
}

TEST_F(SavedProgressTest, CloseCommitsWritesOfTheUnfinishedFrame) {
    ASSERT_TRUE(SavedProgress::Open(dir_));
    SavedProgress::SetInt("Tutorial", 1);
    SavedProgress::SetFloat("PlayerZ", 12.25f);
    SavedProgress::SetString("PlayerName", "Rook");
    SavedProgress::Close();
    EXPECT_FALSE(SavedProgress::IsOpen());
    // After Close the cache is empty too, so the values read below can come only from disk.
    EXPECT_FALSE(SavedProgress::HasKey("Tutorial"));
    Reopen();
    EXPECT_EQ(SavedProgress::GetInt("Tutorial"), 1);
    EXPECT_EQ(SavedProgress::GetFloat("PlayerZ"), 12.25f);
    EXPECT_EQ(SavedProgress::GetString("PlayerName"), "Rook");
}

TEST_F(SavedProgressTest, CommitFrameWritesOnceAndOnlyWhenSomethingChanged) {
    ASSERT_TRUE(SavedProgress::Open(dir_));
    RawDb raw(file_);
    ASSERT_TRUE(raw.ok());
    // SQLite changes data_version on a connection when another connection has committed, so a new
    // number means the store wrote to the database.
    std::string version = raw.Text("PRAGMA data_version");
    auto wroteSinceLastLook = [&] {
        const std::string now = raw.Text("PRAGMA data_version");
        const bool changed = now != version;
        // Moves the mark, so each call covers only the time since the call before.
        version = now;
        return changed;
    };

    SavedProgress::SetInt("Level", 2);
    SavedProgress::SetInt("Exp", 10);
    EXPECT_FALSE(wroteSinceLastLook()) << "a key write reached the disk before the end of the frame";
    SavedProgress::CommitFrame();
    EXPECT_TRUE(wroteSinceLastLook());
    EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = 'Level'"), "2");
    EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = 'Exp'"), "10");
    // No transaction is left open between frames: another writer gets the lock at once.
    EXPECT_EQ(raw.Exec("BEGIN IMMEDIATE; ROLLBACK"), SQLITE_OK);

    SavedProgress::CommitFrame();
    EXPECT_FALSE(wroteSinceLastLook()) << "a frame without changes wrote";
    SavedProgress::SetInt("Level", 2);
    SavedProgress::CommitFrame();
    EXPECT_FALSE(wroteSinceLastLook()) << "writing the same value wrote";
    EXPECT_EQ(SavedProgress::AddCoins(0), 0);
    EXPECT_FALSE(wroteSinceLastLook()) << "an unchanged balance wrote";

    // 2.f equals the stored int 2 in value, so a check for changes that ignored the type would
    // skip this write.
    SavedProgress::SetFloat("Level", 2.f);
    SavedProgress::CommitFrame();
    EXPECT_TRUE(wroteSinceLastLook()) << "a change of type was not written";
    EXPECT_EQ(raw.Text("SELECT typeof(value) FROM prefs WHERE key = 'Level'"), "real");

    // Coins are written through, with the key writes made before them in the frame.
    SavedProgress::SetInt("CurrentQuest", 3);
    EXPECT_EQ(SavedProgress::AddCoins(25), 25);
    EXPECT_TRUE(wroteSinceLastLook());
    EXPECT_EQ(raw.Text("SELECT balance FROM coins"), "25");
    EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = 'CurrentQuest'"), "3");
    // AddCoins has already taken "CurrentQuest" along in its commit, so the frame has nothing left
    // to write.
    SavedProgress::CommitFrame();
    EXPECT_FALSE(wroteSinceLastLook());
}

// The child adds one coin at a time and reports every balance AddCoins returned; the parent kills
// it at random moments, including while it opens the store.
[[noreturn]] void AddCoinsUntilKilled(const fs::path& dir, int reportFd) {
    // The exit codes 3 and 4 turn up in the parent's message when the child ends before it is
    // killed.
    if (!SavedProgress::Open(dir)) _exit(3);
    for (;;) {
        const int next = SavedProgress::GetCoins() + 1;
        // Set to the balance that the next AddCoins will give. Both go out in one commit, so the
        // parent can demand that they are equal after a kill.
        SavedProgress::SetInt("Counter", next);
        // The length runs from 0 to 299 characters, so the commits differ in size and a kill can
        // land in writes of different lengths.
        SavedProgress::SetString("Note", std::string(static_cast<size_t>(next % 300), 'n'));
        const int got = SavedProgress::AddCoins(1);
        // Reported after AddCoins has returned, so a number in the pipe stands for a coin that
        // must survive. A pipe takes a write this small whole or not at all.
        if (write(reportFd, &got, sizeof got) != sizeof got) _exit(4);
        // These 16 keys go out in a commit of their own, so kills can also hit a frame without
        // coins.
        SavedProgress::SetInt("Frame" + std::to_string(got % 16), got);
        SavedProgress::CommitFrame();
    }
}

TEST_F(SavedProgressTest, KillDuringWritesNeverLosesAReturnedCoinNorTearsTheStore) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The rounds share one folder and the balance grows on, so this carries the last proven
    // balance into the next round.
    int confirmed = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            AddCoinsUntilKilled(dir_, fds[1]);
        }
        // The parent's copy of the write end has to go, or the read below would not see an end of
        // file once the child is dead.
        close(fds[1]);
        // Rounds 0, 4 and 8 kill within the first 3 ms, when the child may still be opening the
        // store; the others wait 5 to 65 ms and so aim at the writes.
        const int delayUs =
            round % 4 == 0 ? static_cast<int>(rng() % 3000) : 5000 + static_cast<int>(rng() % 60000);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited early with " << WEXITSTATUS(status);

        // The pipe keeps what the child wrote before it died.
        const std::string reports = wktest::ReadAll(fds[0]);
        close(fds[0]);
        // Without a report in this round the balance of the round before still holds. Otherwise
        // the last whole int counts: 12 bytes are 3 reports, so it is read at offset 8.
        int lastReturned = confirmed;
        if (reports.size() >= sizeof(int))
            std::memcpy(&lastReturned, reports.data() + (reports.size() / sizeof(int) - 1) * sizeof(int),
                        sizeof(int));

        // A child killed very early may not have created the file yet.
        if (fs::exists(file_)) {
            RawDb raw(file_);
            ASSERT_TRUE(raw.ok());
            EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
        }
        Reopen();
        EXPECT_TRUE(BrokenFiles(dir_).empty()) << "a killed write left a store that had to be moved aside";
        const int coins = SavedProgress::GetCoins();
        // One more than reported is right too: if the kill falls between the commit and the
        // report, the last report says 41 while the store holds 42.
        EXPECT_TRUE(coins == lastReturned || coins == lastReturned + 1)
            << "balance " << coins << ", last returned " << lastReturned;
        EXPECT_EQ(SavedProgress::GetInt("Counter"), coins) << "a key and the coins of one commit came apart";
        confirmed = coins;
        SavedProgress::Close();
    }
    // Rounds in which the child never got to add a coin would pass the checks above; this asks for
    // at least one that did.
    EXPECT_GT(confirmed, 0);
}

TEST_F(SavedProgressTest, OpenFailsCleanlyWhenNoStoreCanBeMade) {
    // A folder cannot be made below a plain file, whoever runs the test; permission bits would not
    // stop root.
    WriteFile(dir_ / "plainfile", "x");
    std::string error;
    EXPECT_FALSE(SavedProgress::Open(dir_ / "plainfile" / "data", 300, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SavedProgress::IsOpen());
    // Without a file the store goes on in memory: the key reads its default, then the written 3,
    // and the coins start from the initial 300, so taking 100 leaves 200.
    EXPECT_EQ(SavedProgress::GetInt("Level", 1), 1);
    SavedProgress::SetInt("Level", 3);
    SavedProgress::CommitFrame();
    EXPECT_EQ(SavedProgress::GetInt("Level", 1), 3);
    EXPECT_EQ(SavedProgress::AddCoins(-100), 200);
}

TEST_F(SavedProgressTest, DumpListsTypedKeysAndCoinsApart) {
    ASSERT_TRUE(SavedProgress::Open(dir_));
    SavedProgress::SetInt("Level", 3);
    SavedProgress::SetFloat("PlayerX", 0.1f);
    SavedProgress::SetFloat("PlayerY", 2.f);
    SavedProgress::SetString("PlayerName", "Kit");
    SavedProgress::SetInt("coins", 7);
    SavedProgress::AddCoins(20);
    const nlohmann::json dump = SavedProgress::Dump();
    // The keys come out sorted. 0.1f has to appear as 0.1 and not with the digits of its double
    // value, and 2.0 keeps its decimal point, which tells it from an int.
    EXPECT_EQ(dump.dump(),
              R"({"coins":20,"keys":{"Level":3,"PlayerName":"Kit","PlayerX":0.1,"PlayerY":2.0,"coins":7}})");
}

TEST_F(SavedProgressTest, ValuesOfNoKnownTypeInAnEditedStoreReadAsAbsent) {
    ASSERT_TRUE(SavedProgress::Open(dir_));
    SavedProgress::SetInt("Level", 4);
    SavedProgress::Close();
    {
        RawDb raw(file_);
        // 4294967296 is 2^32 and does not fit an int; cut to 32 bits it would read as 0. The blob
        // and the NULL are of no type that the setters write.
        ASSERT_EQ(raw.Exec("INSERT INTO prefs VALUES ('Big', 4294967296), ('Blob', x'00'), ('Null', NULL)"),
                  SQLITE_OK);
    }
    Reopen();
    // Odd values cost only their own keys; the store as a whole still counts as healthy.
    EXPECT_TRUE(BrokenFiles(dir_).empty());
    EXPECT_EQ(SavedProgress::GetInt("Level"), 4);
    for (const char* key : {"Big", "Blob", "Null"}) EXPECT_FALSE(SavedProgress::HasKey(key)) << key;
}

// Runs body in a forked child that is not root in effect (it drops every capability), so
// permission bits hold for it as for a player.
std::string AsPlayer(const std::function<std::string()>& body) {
    return wktest::InChild([&]() -> std::string {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the call takes the capability sets in two 32-bit halves, hence two structs.
        // All zeros clears the effective, permitted and inheritable sets, and pid 0 in the header
        // means the caller.
        __user_cap_data_struct none[2] = {};
        // If the drop fails, its message becomes the report and fails the test, rather than
        // letting body run with root's rights.
        return syscall(SYS_capset, &header, none) == 0 ? body() : "cannot drop capabilities";
    });
}

// Every file of the folder that holds data, its size and a hash of its bytes. (SQLite may make an
// empty -wal and a -shm, its index of the -wal, just to read.)
std::vector<std::string> Snapshot(const fs::path& dir) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string bytes = ReadFile(e.path());
        const std::string name = e.path().filename().string();
        if (name.ends_with("-shm") || (name.ends_with("-wal") && bytes.empty())) continue;
        // std::hash need only agree with itself within one run of a program, which is enough here
        // because the parent takes both snapshots.
        files.push_back(e.path().filename().string() + " " + std::to_string(bytes.size()) + " " +
                        std::to_string(std::hash<std::string>{}(bytes)));
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(SavedProgressTest, AStoreThatCannotBeWrittenIsReadAndNothingIsWritten) {
    enum class Block { ReadOnlyFile, ReadOnlyFolder, ReadOnlyFolderWithWal, FileSizeLimit };
    const std::pair<Block, const char*> cases[] = {
        {Block::ReadOnlyFile, "read-only file"},
        {Block::ReadOnlyFolder, "read-only folder"},
        {Block::ReadOnlyFolderWithWal, "read-only folder, commits in the -wal"},
        {Block::FileSizeLimit, "file size limit (as a full disk)"}};
    for (const auto& [block, name] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_TRUE(SavedProgress::Open(dir_));
        SavedProgress::SetInt("Level", 4);
        SavedProgress::SetString("Name", "Kit");
        SavedProgress::AddCoins(50);
        if (block == Block::ReadOnlyFolderWithWal) {
            // The files as a killed run leaves them: the last commit only in the -wal.
            SavedProgress::SetInt("Level", 5);
            SavedProgress::CommitFrame();
            // Copied while the store is open, because Close would move the -wal's commits into the
            // main file and remove the -wal. The copy then takes the place of the closed folder.
            const fs::path kept = dir_.string() + "-kept";
            fs::create_directories(kept);
            for (const char* suffix : {"", "-wal", "-shm"})
                fs::copy_file(file_.string() + suffix, kept / ("progress.db" + std::string(suffix)));
            SavedProgress::Close();
            fs::remove_all(dir_);
            fs::rename(kept, dir_);
        }
        SavedProgress::Close();
        // Level 5 was committed last and is only in the -wal, so reading 4 would mean that the
        // -wal was passed over.
        const int level = block == Block::ReadOnlyFolderWithWal ? 5 : 4;
        if (block == Block::ReadOnlyFile || block == Block::ReadOnlyFolderWithWal)
            for (const auto& e : fs::directory_iterator(dir_))
                fs::permissions(e.path(), fs::perms::owner_read);
        // The folder can still be listed and entered, but no file can be created in it, so SQLite
        // cannot add a -wal or -shm.
        if (block == Block::ReadOnlyFolder || block == Block::ReadOnlyFolderWithWal)
            fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        const auto before = Snapshot(dir_);

        const std::string report = AsPlayer([&, block = block]() -> std::string {
            if (block == Block::FileSizeLimit) {
                // Writing past the limit raises SIGXFSZ, which ends the process by default.
                // Ignored, it leaves the write to fail with an error, much as on a full disk.
                signal(SIGXFSZ, SIG_IGN);
                // The limit is 4096 bytes, soft and hard, and holds for the child alone, so the
                // parent can go on writing.
                const rlimit limit{4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::string error, problems;
            // A failed EXPECT in the child would not reach the parent's test result, so problems
            // are gathered as text and returned.
            auto expect = [&](bool ok, const std::string& what) {
                if (!ok) problems += what + "; ";
            };
            expect(!SavedProgress::Open(dir_, 0, &error), "Open claimed progress can be saved");
            // "not an error" is SQLite's text for success; finding it would mean the message was
            // fetched when the failure was no longer the latest result.
            expect(error.find("not an error") == std::string::npos, "garbled error: " + error);
            expect(SavedProgress::GetCoins() == 50, "coins " + std::to_string(SavedProgress::GetCoins()));
            expect(SavedProgress::GetInt("Level") == level,
                   "Level " + std::to_string(SavedProgress::GetInt("Level")));
            expect(SavedProgress::GetString("Name") == "Kit", "Name lost");
            SavedProgress::SetInt("Level", 9);
            SavedProgress::CommitFrame();
            expect(SavedProgress::AddCoins(5) == 55, "coins cannot be added in memory");
            expect(SavedProgress::GetInt("Level") == 9, "a write was not kept in memory");
            const nlohmann::json unsaved = SavedProgress::Dump()["unsaved"];
            // "Name" is missing here because it was read but not changed. The nested braces make
            // an object whose "keys" is an array with one string.
            expect(unsaved == nlohmann::json{{"coins", true}, {"keys", {"Level"}}},
                   "unsaved " + unsaved.dump());
            SavedProgress::Close();
            // The error text is added only beside a problem, so an empty report means that
            // everything held.
            return problems + (problems.empty() ? "" : "error: " + error);
        });
        EXPECT_EQ(report, "");
        // The folder comes first, since its files are made writable next and TearDown has to
        // delete them.
        fs::permissions(dir_, fs::perms::owner_all);
        for (const auto& e : fs::directory_iterator(dir_))
            fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Snapshot(dir_), before) << "the store's folder changed";
    }
}

TEST_F(SavedProgressTest, ALockedStoreIsNeverMovedAside) {
    ASSERT_TRUE(SavedProgress::Open(dir_));
    SavedProgress::SetInt("Level", 4);
    SavedProgress::Close();
    {
        // A second copy of the game in the middle of a write that shuts out every reader.
        RawDb other(file_);
        ASSERT_EQ(other.Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE"), SQLITE_OK);
        std::string error;
        EXPECT_FALSE(SavedProgress::Open(dir_, 0, &error));
        EXPECT_FALSE(error.empty());
        // This 7 stays in memory, as the lock keeps Close from writing it; the store must still
        // say 4 at the end.
        SavedProgress::SetInt("Level", 7);
        SavedProgress::Close();
        EXPECT_TRUE(BrokenFiles(dir_).empty());
        // Ends the transaction, but the lock goes only when the block ends and other closes its
        // connection, before Reopen needs the file.
        other.Exec("COMMIT");
    }
    Reopen();
    EXPECT_EQ(SavedProgress::GetInt("Level"), 4);
}

TEST_F(SavedProgressTest, TextThatIsNotUtf8IsDumpedEscaped) {
    ASSERT_TRUE(SavedProgress::Open(dir_));
    SavedProgress::SetString("Name", "Kit \xc3\xa9");       // well-formed: as it is
    SavedProgress::SetString("Bad", "a\xff\\b\xc3");        // stray bytes and a backslash
    SavedProgress::SetString("Surrogate", "\xed\xa0\x80");  // UTF-16 surrogates are not UTF-8
    SavedProgress::SetInt("Key\x80", 1);
    SavedProgress::Close();
    Reopen();
    std::string text;
    // nlohmann's dump() throws on text that is not UTF-8, so Dump has to escape such bytes
    // beforehand.
    ASSERT_NO_THROW(text = SavedProgress::Dump().dump());
    // JSON doubles each backslash once more. Decoded, "Bad" reads a\xff\\b\xc3: the stray bytes
    // are spelled out, and the real backslash is doubled so that it cannot be taken for the start
    // of an escape.
    EXPECT_EQ(
        text,
        R"({"coins":0,"keys":{"Bad":"a\\xff\\\\b\\xc3","Key\\x80":1,"Name":"Kit é","Surrogate":"\\xed\\xa0\\x80"}})");
    EXPECT_EQ(SavedProgress::GetString("Bad"), "a\xff\\b\xc3") << "the value itself changed";
}

TEST_F(SavedProgressTest, AWalWithADamagedHeaderIsKeptAsideAndTheMainFileRead) {
    ASSERT_TRUE(SavedProgress::Open(dir_));
    SavedProgress::SetInt("Level", 9);
    SavedProgress::AddCoins(789);
    // Read while the store is open, because the file goes away with Close.
    std::string wal = ReadFile(file_.string() + "-wal");
    SavedProgress::Close();
    // A -wal starts with a header of 32 bytes, so the byte changed next lies inside it.
    ASSERT_GE(wal.size(), 32u);
    wal[20] ^= 0x40;  // a salt: the header's checksum no longer matches
    // Close has moved all commits into the main file, so it is complete by itself and only this
    // -wal put back beside it is bad.
    WriteFile(file_.string() + "-wal", wal);
    const std::string main = ReadFile(file_);

    Reopen();
    const auto broken = BrokenFiles(dir_);
    // Two files are kept, the main one and its -wal, byte for byte and under one common name. The
    // store still comes up with the old coins and level, not with a fresh balance.
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(ReadFile(broken[0]), main);
    EXPECT_EQ(ReadFile(broken[1]), wal);
    EXPECT_EQ(broken[1].string(), broken[0].string() + "-wal");
    EXPECT_EQ(SavedProgress::GetCoins(), 789);
    EXPECT_EQ(SavedProgress::GetInt("Level"), 9);
}

enum class Damage { Garbage, Truncated, ForeignSchema, EmptyWithWal, OneByteWithWal, ShortWithWal };
void PrintTo(Damage d, std::ostream* os) {
    // Indexed by the enum's value, so the names must stand in the order of Damage: ForeignSchema
    // is 2 and takes the third. A new kind needs its name at the same place.
    constexpr const char* kNames[] = {"Garbage",      "Truncated",      "ForeignSchema",
                                      "EmptyWithWal", "OneByteWithWal", "ShortWithWal"};
    *os << kNames[static_cast<int>(d)];
}

// Each kind of damage runs as a test of its own, with the temporary folder that the base fixture
// makes for it.
class BrokenStoreTest : public SavedProgressTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(BrokenStoreTest, IsKeptAsideAndAFreshStoreWorks) {
    // The -wal bytes that must be found again beside the kept store; left empty, as for Truncated,
    // it turns that check off.
    std::string companion;
    switch (GetParam()) {
        case Damage::Garbage: {
            // The fixed seed makes the same 8192 bytes in every run.
            std::mt19937 rng(7);
            std::string bytes(8192, '\0');
            for (char& c : bytes) c = static_cast<char>(rng());
            WriteFile(file_, bytes);
            companion = "not a wal either";
            WriteFile(file_.string() + "-wal", companion);
            break;
        }
        case Damage::Truncated: {
            ASSERT_TRUE(SavedProgress::Open(dir_));
            // 3000 values of 100 characters come to 300,000 bytes, so cutting the file in half
            // takes away pages in use and not just spare room at the end.
            for (int i = 0; i < 3000; ++i)
                SavedProgress::SetString("ImageName_" + std::to_string(i), std::string(100, 'i'));
            SavedProgress::Close();
            fs::resize_file(file_, fs::file_size(file_) / 2);
            break;
        }
        case Damage::ForeignSchema: {
            // A healthy database of someone else's, with commits still in its -wal.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db,
                                   "PRAGMA journal_mode = WAL; CREATE TABLE prefs(k, v);"
                                   "INSERT INTO prefs VALUES ('Level', 9)",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // Read before sqlite3_close, which would move the commits over and delete the -wal; it
            // is put back afterwards.
            companion = ReadFile(file_.string() + "-wal");
            sqlite3_close(db);
            WriteFile(file_.string() + "-wal", companion);
            break;
        }
        case Damage::EmptyWithWal:
        case Damage::OneByteWithWal:
        case Damage::ShortWithWal: {
            ASSERT_TRUE(SavedProgress::Open(dir_));
            for (int i = 0; i < 317; ++i) SavedProgress::SetInt("Key" + std::to_string(i), i);
            SavedProgress::SetInt("Level", 9);
            // The keys above are still pending at this point. AddCoins commits them with the
            // coins, so the -wal read next holds them all.
            SavedProgress::AddCoins(789);
            companion = ReadFile(file_.string() + "-wal");
            SavedProgress::Close();
            const std::map<Damage, uintmax_t> size = {
                {Damage::EmptyWithWal, 0}, {Damage::OneByteWithWal, 1}, {Damage::ShortWithWal, 99}};
            // A SQLite file begins with a header of 100 bytes, so lengths 0, 1 and 99 all leave
            // less than a full header.
            fs::resize_file(file_, size.at(GetParam()));
            WriteFile(file_.string() + "-wal", companion);
            break;
        }
    }
    const std::string original = ReadFile(file_);

    std::string error;
    // 42 marks a fresh store: the damaged ones that held coins had 789, so any other balance below
    // would show old data coming through.
    ASSERT_TRUE(SavedProgress::Open(dir_, 42, &error)) << error;
    const auto broken = BrokenFiles(dir_);
    ASSERT_FALSE(broken.empty());
    EXPECT_EQ(ReadFile(broken.front()), original) << "the broken store was not kept as it was";
    if (!companion.empty()) {
        const fs::path keptWal = broken.front().string() + "-wal";
        ASSERT_TRUE(fs::exists(keptWal));
        EXPECT_EQ(ReadFile(keptWal), companion) << "the broken store's -wal was not kept as it was";
    }
    EXPECT_EQ(SavedProgress::GetCoins(), 42);
    // A -wal left beside the new file could bring old rows back, and "Level" 9 was in several of
    // them.
    EXPECT_FALSE(SavedProgress::HasKey("Level"));

    SavedProgress::SetInt("Level", 5);
    EXPECT_EQ(SavedProgress::AddCoins(8), 50);
    Reopen();
    EXPECT_EQ(SavedProgress::GetInt("Level"), 5);
    EXPECT_EQ(SavedProgress::GetCoins(), 50);
    // The new store opens as healthy, so the second opening moves nothing more aside.
    EXPECT_EQ(BrokenFiles(dir_).size(), broken.size());
}

// A kind of damage that is not listed here compiles but is not run.
INSTANTIATE_TEST_SUITE_P(Damage, BrokenStoreTest,
                         ::testing::Values(Damage::Garbage, Damage::Truncated, Damage::ForeignSchema,
                                           Damage::EmptyWithWal, Damage::OneByteWithWal,
                                           Damage::ShortWithWal),
                         wktest::NameByPrint());

}  // namespace
