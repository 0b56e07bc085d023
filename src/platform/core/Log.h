#pragma once
// The platform log: stderr and, once a data folder is known, a file in it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class Log {
  public:
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Parses "debug", "info", "warning", "error" or "off".
    static bool ParseLevel(std::string_view text, LogLevel& out);
    // Also writes every line, with a time stamp, to this file (appending); an empty path closes it.
    // The header line (what this run is) starts the run in the file. A file that reaches the size
    // limit is renamed to <file>.1 (replacing the older one) and a new one begun with the header.
    static void SetFile(const std::filesystem::path& file, std::string_view header = {});
    static void SetFileLimit(std::uintmax_t bytes);
    static constexpr std::uintmax_t kDefaultFileLimit = 4u << 20;

    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
};

}  // namespace engine
