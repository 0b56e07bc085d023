#include "platform/services/Application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "support/World.h"

using engine::Application;

namespace {

// Every test here runs with a launcher that only records, so nothing ever opens a browser.
class ApplicationTest : public ::testing::Test {
  protected:
    // The launcher captures this fixture by pointer, so it has to be cleared in TearDown before
    // the fixture is destroyed. It returns true so that OpenURL can report success.
    void SetUp() override {
        Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { Application::SetUrlLauncher(nullptr); }
    std::vector<std::string> opened;
};

TEST_F(ApplicationTest, OnlyHttpAndHttpsAddressesAreOpened) {
    const char* accepted[] = {
        "https://play.example.com/store/apps/details?id=com.maker.wildkin",
        "http://example.com",
        "HTTPS://Example.com/Path#top",
        "https://example.com:8443/a%20b",
    };
    for (const char* url : accepted) {
        EXPECT_EQ(Application::CheckURL(url), "") << url;
        EXPECT_TRUE(Application::OpenURL(url)) << url;
    }
    // Comparing whole strings in order shows that the launcher gets each address unchanged, with
    // the upper-case scheme and the escapes intact.
    EXPECT_EQ(opened, std::vector<std::string>(std::begin(accepted), std::end(accepted)));

    const std::string refused[] = {
        "",                       // the empty rate address
        "market://details?id=x",  // another scheme
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/file",
        "httpx://example.com",
        "http:/example.com",
        "https://",  // no host
        "https:///path",
        "http://exa mple.com",           // space
        "https://example.com/\n--help",  // control character
        "https://ex\xc3\xa4mple.com",    // not ASCII
        " https://example.com",
        "https://example.com/" + std::string(2100, 'a'),
    };
    testing::internal::CaptureStderr();
    for (const std::string& url : refused) {
        EXPECT_NE(Application::CheckURL(url), "") << url;
        EXPECT_FALSE(Application::OpenURL(url)) << url;
    }
    std::string log = testing::internal::GetCapturedStderr();
    // The count is still that of the accepted list, so no refused address reached the launcher.
    EXPECT_EQ(opened.size(), std::size(accepted));
    EXPECT_NE(log.find("only http and https"), std::string::npos);
    // The newline must show up as the four characters \x0a, otherwise an address could start a log
    // line of its own.
    EXPECT_NE(log.find("\\x0a--help"), std::string::npos)
        << "control characters are escaped in the log: " << log;
}

TEST_F(ApplicationTest, WithoutALauncherNothingOpens) {
    Application::SetUrlLauncher(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    testing::internal::GetCapturedStderr();
}

TEST_F(ApplicationTest, QuitStopsTheGame) {
    wktest::World world;
    EXPECT_FALSE(engine::Engine::QuitRequested());
    Application::Quit();
    EXPECT_TRUE(engine::Engine::QuitRequested());
}

// xdg-open replaced by a script that writes down its arguments, one per line.
TEST(ApplicationXdgOpen, TheAddressIsOneArgumentAndNoShellSeesIt) {
    auto dir = wktest::MakeTempDir("wildkin-xdg");
    const auto script = dir / "xdg-open";
    const auto out = dir / "args.txt";
    {
        std::ofstream s(script);
        // The script writes to args.tmp and renames it at the end, so once args.txt exists its
        // content is complete.
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir / "args.tmp").string()
          << "\"\nmv \"" << (dir / "args.tmp").string() << "\" \"" << out.string() << "\"\n";
    }
    ::chmod(script.c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    // The script's folder goes in front of the saved value, so a search finds it before any
    // installed xdg-open, while printf and mv still resolve.
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);

    // CheckURL accepts this address, yet a shell would split it at the semicolon, touch the pwned
    // file and run id.
    const std::string url = "https://example.com/a;touch${IFS}" + (dir / "pwned").string() + "&b=$(id)";
    ASSERT_EQ(Application::CheckURL(url), "");
    EXPECT_TRUE(Application::LaunchXdgOpen(url));
    // The script is a separate process and may finish after the launch call returns. Wait at most
    // 500 times 10 ms, about 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::setenv("PATH", saved.c_str(), 1);

    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    std::filesystem::remove_all(dir);
}

}  // namespace
