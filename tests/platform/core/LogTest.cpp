/*
 * Writes through the global logger into a temporary folder and reads the files back to check
 * stamps, run headers and rotation by size. The fixture saves the log level and restores it with
 * the default limit, because those settings outlive a test.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/World.h"

namespace {
namespace fs = std::filesystem;
using engine::Log;

std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = Log::Level();
        Log::SetLevel(engine::LogLevel::Info);
    }
    void TearDown() override {
        // The logger lets go of the file before its folder is deleted, since some platforms refuse
        // to remove an open file.
        Log::SetFile({});
        Log::SetFileLimit(Log::kDefaultFileLimit);
        Log::SetLevel(saved_);
        fs::remove_all(dir_);
    }
    // Declared before file_, whose initializer uses it; members are initialized in order of
    // declaration.
    fs::path dir_ = wktest::MakeTempDir("wildkin-log");
    fs::path file_ = dir_ / "wildkin.log";
    engine::LogLevel saved_ = engine::LogLevel::Info;
};

TEST_F(LogFile, EveryLineHasATimeStampAndEveryRunAHeader) {
    Log::SetFile(file_, "wildkin 1.2.3, seed 7, scene Sandbox");
    Log::Info("first run");
    Log::Debug("below the level: not written");
    // Opening the same path again appends a new header and keeps the first run's lines.
    Log::SetFile(file_, "wildkin 1.2.3, seed 8, scene Race");
    Log::Warning("second run");
    // Used with match_continuous below, which ties the match to the start of the line.
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d{4} )");
    const auto lines = Lines(file_);
    // Two headers and two messages; the Debug line is below the Info level set by the fixture.
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines)
        EXPECT_TRUE(std::regex_search(l, stamp, std::regex_constants::match_continuous)) << l;
    EXPECT_TRUE(lines[0].ends_with(" [run] wildkin 1.2.3, seed 7, scene Sandbox")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" [info] first run")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(" [run] wildkin 1.2.3, seed 8, scene Race")) << lines[2];
    EXPECT_TRUE(lines[3].ends_with(" [warning] second run")) << lines[3];
}

TEST_F(LogFile, IsKeptUnderItsLimitWithOneOlderFile) {
    constexpr std::uintmax_t kLimit = 4096;
    Log::SetFileLimit(kLimit);
    // A file left over at the limit by an earlier run is moved aside at start.
    std::ofstream(file_) << std::string(kLimit, 'x');
    Log::SetFile(file_, "run header");
    EXPECT_EQ(fs::file_size(file_.string() + ".1"), kLimit);
    const std::string line(100, 'a');
    // Each line has over 100 characters, so 200 of them write more than 20000 bytes and force
    // several rotations at a limit of 4096.
    for (int i = 0; i < 200; ++i) Log::Info(line + std::to_string(i));
    Log::SetFile({});

    EXPECT_LT(fs::file_size(file_), kLimit);
    // The allowance of 200 bytes leaves room for one stamped line past the limit.
    EXPECT_LE(fs::file_size(file_.string() + ".1"), kLimit + 200);
    EXPECT_FALSE(fs::exists(file_.string() + ".2"));
    // The newest lines are in the current file, which starts with the run's header again.
    const auto lines = Lines(file_);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().ends_with(" [run] run header")) << lines.front();
    EXPECT_TRUE(lines.back().ends_with(line + "199")) << lines.back();
    const auto older = Lines(file_.string() + ".1");
    ASSERT_FALSE(older.empty());
    EXPECT_TRUE(older.front().ends_with(" [run] run header")) << older.front();
}

}  // namespace
