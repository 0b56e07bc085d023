#include "platform/core/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"

namespace engine {
namespace {
std::filesystem::path g_dataDir;
std::filesystem::path g_contentDir;
}  // namespace

std::filesystem::path Paths::DataDir() {
    if (!g_dataDir.empty()) return g_dataDir;
    // As the XDG base directory rules say, a relative XDG_DATA_HOME is ignored: the data folder
    // never depends on where the game was started from (an installed game would write beside
    // itself). Without HOME the account's home folder is used.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "wildkin";
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && *h == '/')
        home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        home = pw->pw_dir;
    if (!home.empty()) return home / ".local" / "share" / "wildkin";
    return std::filesystem::current_path() / "wildkin-data";
}

void Paths::SetDataDir(const std::filesystem::path& dir) {
    // An empty path removes the override again.
    g_dataDir = dir;
}

bool Paths::EnsureDataDir() {
    std::error_code ec;
    std::filesystem::create_directories(DataDir(), ec);
    if (ec) {
        Log::Error("cannot create data folder " + DataDir().string() + ": " + ec.message());
        return false;
    }
    return true;
}

std::filesystem::path Paths::ContentDir() {
    if (!g_contentDir.empty()) return g_contentDir;
    if (const char* env = std::getenv("WILDKIN_CONTENT"); env && *env) return env;
    // Next to the program (an unpacked build), installed beside it (<prefix>/bin and
    // <prefix>/share/wildkin), else the source tree it was built from.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /opt/g/bin/app this tests /opt/g/bin, then /opt/g, and stops before /opt.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / "content" / "scenes", ec)) return dir / "content";
            if (dir == exe.parent_path().parent_path()) break;  // look two folders up at most
        }
        const auto installed = exe.parent_path().parent_path() / "share" / "wildkin" / "content";
        if (std::filesystem::exists(installed / "scenes", ec)) return installed;
    }
    return std::filesystem::path(WILDKIN_SOURCE_DIR) / "content";
}

void Paths::SetContentDir(const std::filesystem::path& dir) {
    g_contentDir = dir;
}

}  // namespace engine
