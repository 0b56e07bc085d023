#pragma once
// Leaving the game and opening addresses in the system browser.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Application {
  public:
    // Stops the game after the current frame.
    static void Quit();

    // Opens an http or https address in the system browser. Anything else (another scheme,
    // no host, spaces, control or non-ASCII characters, over 2048 bytes) is refused and
    // logged. True when the launcher took it.
    static bool OpenURL(const std::string& url);
    // Why `url` would be refused ("" when it would be opened).
    [[nodiscard]] static std::string CheckURL(std::string_view url);

    // What actually opens an accepted address. The default (UseSystemBrowser) runs
    // `xdg-open <url>` directly, without a shell, and only when there is a display.
    // Tests install their own; nullptr opens nothing.
    using UrlLauncher = std::function<bool(const std::string& url)>;
    static void SetUrlLauncher(UrlLauncher launcher);
    static void UseSystemBrowser();
    static bool LaunchXdgOpen(const std::string& url);
};

}  // namespace engine
