#pragma once
// Where the game keeps its saved data and finds its content.
#include <filesystem>

namespace engine {

class Paths {
  public:
    // $XDG_DATA_HOME/wildkin when that is an absolute path, else ~/.local/share/wildkin (HOME, or
    // the account's home folder), unless overridden (--data-dir).
    static std::filesystem::path DataDir();
    static void SetDataDir(const std::filesystem::path& dir);
    // Creates the data folder if needed; false (and logs) when it cannot be made.
    static bool EnsureDataDir();

    // The content folder: --content, $WILDKIN_CONTENT, or the source tree's content/.
    static std::filesystem::path ContentDir();
    static void SetContentDir(const std::filesystem::path& dir);
};

}  // namespace engine
