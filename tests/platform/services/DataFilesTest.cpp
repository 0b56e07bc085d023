#include "platform/services/DataFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "support/Child.h"
#include "support/World.h"

namespace {
namespace fs = std::filesystem;
using engine::DataFiles;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every line of the file that does not parse as JSON, and whether it ends in a line break.
std::vector<std::string> BadLines(const fs::path& p) {
    const std::string text = ReadText(p);
    std::vector<std::string> bad;
    if (!text.empty() && text.back() != '\n') bad.push_back("<no line break at the end>");
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!nlohmann::json::accept(line)) bad.push_back(line);
    return bad;
}

const std::string kLine = R"({"event":"level_success","params":{"Score":428,"level_name":"Level: 5"}})";

// A full disk that lets only part of a line in: the part is cut back, so every line stays whole.
TEST(DataFilesTest, AnAppendThatCannotBeWrittenWholeLeavesNothingOfIt) {
    wktest::World w;
    const fs::path log = w.dataDir() / "analytics.jsonl";
    ASSERT_TRUE(DataFiles::AppendLine("analytics.jsonl", kLine));
    const std::string before = ReadText(log);
    const std::string report = wktest::InChild([&]() -> std::string {
        // The file may grow by half a line: the write is cut short there.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(before.size() + kLine.size() / 2), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        if (DataFiles::AppendLine("analytics.jsonl", kLine, &error)) return "the append claimed success";
        return error.empty() ? "no error" : "";
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadText(log), before);
    ASSERT_TRUE(DataFiles::AppendLine("analytics.jsonl", R"({"event":"game_start"})"));
    EXPECT_EQ(BadLines(log), std::vector<std::string>{});
}

// A line torn by a kill in an earlier run is cut back before the next one goes on.
TEST(DataFilesTest, ATornLastLineIsCutBackBeforeTheNextAppend) {
    wktest::World w;
    const fs::path log = w.dataDir() / "analytics.jsonl";
    const std::pair<std::string, std::string> cases[] = {
        {kLine + "\n" + R"({"event":"level_success","params":{"Sco)", kLine + "\n"},
        {R"({"event":"level_su)", ""},
        {"", ""},
        {kLine + "\n", kLine + "\n"},
    };
    for (const auto& [torn, kept] : cases) {
        SCOPED_TRACE(torn);
        std::ofstream(log, std::ios::binary | std::ios::trunc) << torn;
        ASSERT_TRUE(DataFiles::AppendLine("analytics.jsonl", R"({"event":"game_start"})"));
        EXPECT_EQ(ReadText(log), kept + R"({"event":"game_start"})" + "\n");
    }
}

// A kill in the middle of a download leaves ".Promo_0.png.XXXXXX"; the next start removes those of
// ours that nobody is still writing, and nothing else.
TEST(DataFilesTest, StaleTemporariesOfOursAreRemovedAndNothingElse) {
    wktest::World w;
    const fs::path dir = w.dataDir();
    fs::create_directories(dir / "promo");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    struct File {
        fs::path path;
        bool old;
        bool removed;
    };
    const File files[] = {
        {dir / "promo" / ".Promo_0.png.a1B2c3", true, true},
        {dir / ".settings.json.Zz9yX8", true, true},
        {dir / "promo" / ".Promo_1.png.q7w8e9", false, false},  // a second copy is writing it
        {dir / "promo" / "Promo_2.png", true, false},
        {dir / ".hidden", true, false},
        {dir / ".notes.txt.bak", true, false},
        {dir / "progress.db", true, false},
    };
    for (const File& f : files) {
        std::ofstream(f.path) << "x";
        if (f.old) fs::last_write_time(f.path, old);
    }
    EXPECT_EQ(engine::RemoveStaleTemporaries(dir), 2u);
    for (const File& f : files) EXPECT_EQ(fs::exists(f.path), !f.removed) << f.path;
}

// A folder the game may not create in (immutable, read-only, a file in the way) is named as such,
// not as a missing file.
TEST(DataFilesTest, AFolderThatCannotBeMadeIsSaidSo) {
    wktest::World w;
    std::ofstream(w.dataDir() / "promo") << "a file where the folder goes";
    std::string error;
    EXPECT_FALSE(DataFiles::Write("promo/Promo_0.png", {1, 2, 3}, &error));
    EXPECT_NE(error.find("cannot create the folder"), std::string::npos) << error;
    EXPECT_EQ(error.find("No such file"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(DataFiles::AppendLine("promo/log.jsonl", "{}", &error));
    EXPECT_NE(error.find("cannot create the folder"), std::string::npos) << error;
}

}  // namespace
