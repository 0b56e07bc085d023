/*
 * Sends each accepted line to stderr and, while a file is open, to that file with a time stamp.
 * Write filters by level, takes the mutex and passes the line to FileLine, which adds its length
 * to a running size; once that reaches the limit, Write closes the file and OpenFile rotates it.
 * FileLine and OpenFile take no lock themselves and rely on SetFile or Write holding it.
 */
#include "platform/core/Log.h"

#include <sys/time.h>

#include <ctime>
#include <mutex>
#include <system_error>

namespace engine {
namespace {
LogLevel g_level = LogLevel::Info;
std::FILE* g_file = nullptr;
std::filesystem::path g_path;
std::string g_header;
std::uintmax_t g_limit = Log::kDefaultFileLimit;
std::uintmax_t g_size = 0;  // of the open file, as far as this process wrote it
std::mutex g_mutex;         // worker threads (HTTP, ads) may log too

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

// Local time with its UTC offset, to the millisecond: 2024-05-01T14:03:07.250+0200.
std::string Stamp() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    localtime_r(&tv.tv_sec, &tm);
    char date[32], zone[8];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    std::strftime(zone, sizeof zone, "%z", &tm);
    char out[64];
    // Integer division drops the microseconds, so 250999 prints as .250.
    std::snprintf(out, sizeof out, "%s.%03d%s", date, static_cast<int>(tv.tv_usec / 1000), zone);
    return out;
}

void FileLine(std::string_view tag, std::string_view text) {
    // The precision arguments bound each view, which need not end in a null character.
    const int n = std::fprintf(g_file, "%s [%.*s] %.*s\n", Stamp().c_str(), static_cast<int>(tag.size()),
                               tag.data(), static_cast<int>(text.size()), text.data());
    // Flushing per line keeps what was logged readable even if the process then crashes.
    std::fflush(g_file);
    if (n > 0) g_size += static_cast<std::uintmax_t>(n);
}

// Opens g_path for appending, first moving it to <file>.1 when it is already at the limit.
void OpenFile() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(g_path, ec);
    if (!ec && size >= g_limit) {
        std::filesystem::rename(g_path, g_path.string() + ".1", ec);
        // Goes straight to stderr because the caller already holds g_mutex, and Log::Write would
        // lock it a second time.
        if (ec)
            std::fprintf(stderr, "[warning] cannot rotate the log %s: %s\n", g_path.c_str(),
                         ec.message().c_str());
    }
    g_file = std::fopen(g_path.c_str(), "a");
    // A failed open leaves g_file null, so later lines reach stderr only.
    if (!g_file) return;
    // Counting starts from the bytes already there, since the file is appended to and may come
    // from an earlier run.
    g_size = std::filesystem::file_size(g_path, ec);
    if (ec) g_size = 0;
    if (!g_header.empty()) FileLine("run", g_header);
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
        // LevelName gives an empty string for Off, so its word is supplied here. The match is
        // exact and case-sensitive, and out stays untouched when nothing matches.
        if (text == (l == LogLevel::Off ? "off" : LevelName(l))) {
            out = l;
            return true;
        }
    }
    return false;
}

void Log::SetFile(const std::filesystem::path& file, std::string_view header) {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_path = file;
    g_header = header;
    if (!file.empty()) OpenFile();
}

void Log::SetFileLimit(std::uintmax_t bytes) {
    std::lock_guard lock(g_mutex);
    g_limit = bytes;
}

void Log::Write(LogLevel level, std::string_view text) {
    // The second test matters for a line written at level Off itself: 4 is not below 4, so the
    // first would let it through.
    if (level < g_level || g_level == LogLevel::Off) return;
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    if (!g_file) return;
    FileLine(LevelName(level), text);
    // Checked after writing, so the last line may carry the file past the limit but is never split
    // between two files.
    if (g_size >= g_limit) {
        std::fclose(g_file);
        OpenFile();
    }
}

}  // namespace engine
