#include "platform/core/Log.h"

#include <mutex>

namespace engine {
namespace {
LogLevel g_level = LogLevel::Info;
std::FILE* g_file = nullptr;
std::mutex g_mutex;  // worker threads (HTTP, ads) may log too

const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        default:
            return "";
    }
}
}  // namespace

void Log::SetLevel(LogLevel level) {
    g_level = level;
}
LogLevel Log::Level() {
    return g_level;
}

bool Log::ParseLevel(std::string_view text, LogLevel& out) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
        if (text == (l == LogLevel::Off ? "off" : LevelName(l))) {
            out = l;
            return true;
        }
    }
    return false;
}

void Log::SetFile(const std::filesystem::path& file) {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = file.empty() ? nullptr : std::fopen(file.c_str(), "a");
}

void Log::Write(LogLevel level, std::string_view text) {
    if (level < g_level || g_level == LogLevel::Off) return;
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    if (g_file) {
        std::fprintf(g_file, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
        std::fflush(g_file);
    }
}

}  // namespace engine
