#pragma once
// Files the game writes itself in the data folder (Paths::DataDir()): promotion images, the
// analytics log. Only names the game builds go in: a name is a plain file name of letters,
// digits, '.', '_' and '-' (not starting with '.'), at most 128 bytes, optionally under one
// sub-folder of the same kind ("promo/Promo_0.png"). Anything else is refused, so no name
// can leave the folder or replace the store.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

// Writes `bytes` to `file` whole or not at all: a temporary file beside it, flushed to disk,
// renamed over it, then the folder synced. False with *error when anything failed; the old
// file is then unchanged.
bool WriteFileAtomic(const std::filesystem::path& file, const void* data, std::size_t size,
                     std::string* error = nullptr);
// The whole file, refused when it is over `maxBytes` or not a regular file (a device, a FIFO, a
// folder), without waiting on it: a FIFO or a device in its place never hangs or floods the caller.
// *missing (when given) tells a file that is not there from one that cannot be read.
bool ReadFileBytes(const std::filesystem::path& file, Bytes& out, std::uintmax_t maxBytes,
                   std::string* error = nullptr, bool* missing = nullptr);
// Removes the temporary files WriteFileAtomic leaves when the game is killed in the middle of a
// write (".Promo_0.png.XXXXXX"), in `dir` and its sub-folders, when they were last written more than
// `olderThan` ago (a second copy of the game may be writing one right now). Returns how many went.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& dir,
                                   std::chrono::seconds olderThan = std::chrono::seconds(60));
// Renames a file the game cannot use to <file>.broken-<UTC timestamp>[-n] beside it, so the
// player's data is kept and a new file can take its place; the new name, or "" with *error.
std::string KeepAside(const std::filesystem::path& file, std::string* error = nullptr);

class DataFiles {
  public:
    [[nodiscard]] static bool IsSafeName(std::string_view name);
    // DataDir()/name for a safe name, else nullopt.
    [[nodiscard]] static std::optional<std::filesystem::path> PathOf(std::string_view name);

    [[nodiscard]] static bool Exists(std::string_view name);
    // Creates the sub-folder when needed.
    static bool Write(std::string_view name, const Bytes& bytes, std::string* error = nullptr);
    static bool Read(std::string_view name, Bytes& out, std::uintmax_t maxBytes,
                     std::string* error = nullptr);
    // Appends one line (a newline is added) and flushes; for logs where a torn last line is
    // acceptable and a rewrite per line is not.
    static bool AppendLine(std::string_view name, std::string_view line, std::string* error = nullptr);

  private:
    // PathOf, saying why not in *error.
    static std::optional<std::filesystem::path> Checked(std::string_view name, std::string* error);
};

}  // namespace engine
