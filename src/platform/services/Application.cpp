/*
 * Opens web addresses in the user's browser and passes quit requests to the engine. OpenURL first
 * has CheckURL vet the address, then calls the current launcher, which by default looks for a
 * display and starts xdg-open. The launcher can be swapped from any thread, so it is read and
 * written under one mutex.
 */
#include "platform/services/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

extern char** environ;

namespace engine {
namespace {
constexpr std::size_t kMaxUrl = 2048;

// A local static is built on first use, so this also works for callers that run during static
// initialisation.
std::mutex& LauncherMutex() {
    static std::mutex m;
    return m;
}
// Without a display there is no browser to show the page (headless runs, CI).
bool SystemBrowser(const std::string& url) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        Log::Info("OpenURL: no display, so no browser; not opened: " + url);
        return false;
    }
    return Application::LaunchXdgOpen(url);
}

// Hold LauncherMutex while using the returned reference.
Application::UrlLauncher& Launcher() {
    static Application::UrlLauncher l = &SystemBrowser;
    return l;
}

// Addresses come from remote documents too: keep them readable and short in the log.
std::string Printable(std::string_view s) {
    std::string out;
    for (char ch : s.substr(0, 200)) {
        auto c = static_cast<unsigned char>(ch);
        // Bytes outside printable ASCII become hex escapes, a newline being \x0a, so an address
        // cannot break the log line.
        if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (s.size() > 200) out += "...";
    return out;
}

// Only s is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

void Application::Quit() {
    Engine::Quit();
}

// Returns the reason for refusal, or an empty string when the address may be opened.
std::string Application::CheckURL(std::string_view url) {
    if (url.empty()) return "the address is empty";
    if (url.size() > kMaxUrl) return "the address is longer than 2048 bytes";
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f) return "the address holds a space, a control or a non-ASCII character";
    }
    std::size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return "only http and https addresses are opened";
    const std::size_t hostEnd = url.find_first_of("/?#", rest);
    if ((hostEnd == std::string_view::npos ? url.size() : hostEnd) == rest) return "the address has no host";
    return {};
}

bool Application::OpenURL(const std::string& url) {
    if (std::string why = CheckURL(url); !why.empty()) {
        Log::Warning("OpenURL refused \"" + Printable(url) + "\": " + why);
        return false;
    }
    UrlLauncher launcher;
    {
        // Copied under the lock but called outside it, so a launcher may itself call
        // SetUrlLauncher without deadlock.
        std::lock_guard lock(LauncherMutex());
        launcher = Launcher();
    }
    // An empty launcher means this run opens no pages.
    if (!launcher) {
        Log::Info("OpenURL: no browser in this run; not opened: " + url);
        return false;
    }
    return launcher(url);
}

void Application::SetUrlLauncher(UrlLauncher launcher) {
    std::lock_guard lock(LauncherMutex());
    Launcher() = std::move(launcher);
}

void Application::UseSystemBrowser() {
    SetUrlLauncher(&SystemBrowser);
}

bool Application::LaunchXdgOpen(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser gets no input and none of our open files (the store, sockets).
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // argv needs writable text. No shell is involved, so characters such as & reach xdg-open
    // unchanged as part of one argument.
    std::string arg = url;
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted. Success says the
    // program started, not that a page appeared.
    if (rc != 0) {
        Log::Warning(std::string("OpenURL: cannot start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Reap it when it ends, so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace engine
