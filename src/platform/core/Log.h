#pragma once
// The platform log: stderr and, once a data folder is known, a file in it.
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
    // Also writes every line to this file (appending); an empty path closes it.
    static void SetFile(const std::filesystem::path& file);

    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
};

}  // namespace engine
