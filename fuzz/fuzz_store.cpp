// The saved progress store from damaged files: each input is a progress.db and its -wal
// (a 4-byte little-endian length of the database, the database, then the -wal; no -wal
// when nothing follows). The store is opened, read, dumped as --dump-store does, written
// and closed.
//
// WILDKIN_FUZZ_STORE_SEEDS=DIR writes seed inputs made from real stores to DIR and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/store/SavedProgress.h"
#include "support/FuzzSupport.h"

namespace fs = std::filesystem;
using engine::SavedProgress;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Pack(const std::string& db, const std::string& wal) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((db.size() >> (8 * i)) & 0xFF);
    return out + db + wal;
}

// Stores as the game leaves them: open with the frame's writes in the -wal, and closed.
void WriteSeeds(const fs::path& out) {
    fs::create_directories(out);
    const fs::path dir = wkfuzz::Scratch() / "seed";
    for (int variant = 0; variant < 3; ++variant) {
        wkfuzz::EmptyDir(dir);
        if (!SavedProgress::Open(dir, 100)) std::abort();
        SavedProgress::SetInt("CurrentQuest", 3 + variant);
        SavedProgress::SetFloat("Volume", 0.75f);
        SavedProgress::SetString("Name", variant == 2 ? "Hirsch \xc3\xa4\xe2\x82\xac" : "Deer");
        for (int k = 0; k < variant * 20; ++k) SavedProgress::SetInt("Key" + std::to_string(k), k);
        SavedProgress::AddCoins(689 + variant);
        SavedProgress::CommitFrame();
        const std::string open = Pack(ReadAll(dir / "progress.db"), ReadAll(dir / "progress.db-wal"));
        SavedProgress::Close();
        const std::string closed = Pack(ReadAll(dir / "progress.db"), ReadAll(dir / "progress.db-wal"));
        wkfuzz::WriteBytes(out / ("store-open-" + std::to_string(variant)), open);
        wkfuzz::WriteBytes(out / ("store-closed-" + std::to_string(variant)), closed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wkfuzz::StartEngine();
    if (const char* seeds = std::getenv("WILDKIN_FUZZ_STORE_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = wkfuzz::Scratch() / "store";
    wkfuzz::EmptyDir(dir);
    std::size_t dbSize = size;
    const std::uint8_t* db = data;
    if (size >= 4) {
        dbSize = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8 |
                 static_cast<std::size_t>(data[2]) << 16 | static_cast<std::size_t>(data[3]) << 24;
        db = data + 4;
        dbSize = std::min(dbSize, size - 4);
    }
    wkfuzz::WriteBytes(dir / "progress.db", db, dbSize);
    const std::size_t walSize = static_cast<std::size_t>(data + size - (db + dbSize));
    if (walSize > 0) wkfuzz::WriteBytes(dir / "progress.db-wal", db + dbSize, walSize);

    std::string error;
    SavedProgress::Open(dir, 100, &error);
    (void)SavedProgress::GetCoins();
    (void)SavedProgress::GetString("Name");
    (void)SavedProgress::GetInt("CurrentQuest");
    (void)SavedProgress::Dump().dump(2);
    SavedProgress::SetInt("CurrentQuest", 4);
    SavedProgress::AddCoins(5);
    SavedProgress::CommitFrame();
    SavedProgress::Close();
    return 0;
}
