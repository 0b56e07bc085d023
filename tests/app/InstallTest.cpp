// `cmake --install` into a temporary prefix: the program, its content, the desktop entry, the icon
// and the AppStream data; the installed program finds its content without being told where.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/World.h"

namespace fs = std::filesystem;

namespace {
// Gives the command's own exit status, or -1 if it was ended by a signal or could not be started,
// so a crash never looks like success. The text goes through a shell, which is why callers put
// paths in single quotes.
int Shell(const std::string& cmd) {
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
// A file that cannot be opened reads as empty, so the searches below fail instead of throwing.
std::string Read(const fs::path& p) {
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), {}};
}
}  // namespace

TEST(Install, ThePrefixGetsEverythingAndTheProgramFindsItsContent) {
    const char* bin = std::getenv("WILDKIN_BIN_DIR");
    if (!bin) GTEST_SKIP() << "WILDKIN_BIN_DIR not set";
    const fs::path prefix = wktest::MakeTempDir("wildkin-install");
    // Stops the test on failure, since everything after this looks at the installed files.
    ASSERT_EQ(
        Shell("cmake --install '" + std::string(bin) + "' --prefix '" + prefix.string() + "' > /dev/null"),
        0);
    for (const char* f :
         {"bin/wildkin", "share/wildkin/content/scenes/MainMenu.json", "share/wildkin/content/i18n/en.json",
          "share/wildkin/content/input.json", "share/applications/io.wildkin.Wildkin.desktop",
          "share/metainfo/io.wildkin.Wildkin.metainfo.xml",
          "share/icons/hicolor/256x256/apps/io.wildkin.Wildkin.png"})
        EXPECT_TRUE(fs::exists(prefix / f)) << f;
    EXPECT_FALSE(fs::exists(prefix / "share/wildkin/content/scenes/tests")) << "test fixtures stay out";
    const std::string desktop = Read(prefix / "share/applications/io.wildkin.Wildkin.desktop");
    EXPECT_NE(desktop.find("Exec=wildkin"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=io.wildkin.Wildkin"), std::string::npos);

    // The installed build list names a different first scene, so the log shows whose content ran.
    {
        std::ofstream(prefix / "share/wildkin/content/scenes/build.json")
            << R"({"scenes": ["Loading", "MainMenu"]})";
    }
    const fs::path data = prefix / "data";
    // Starting from / with WILDKIN_CONTENT removed rules out both the working directory and the
    // variable as the way the content is found.
    ASSERT_EQ(Shell("cd / && env -u WILDKIN_CONTENT '" + (prefix / "bin/wildkin").string() +
                    "' --headless --frames 2 --data-dir '" + data.string() + "' > /dev/null 2>&1"),
              0);
    // The run's output is thrown away, but the log is written to the data directory. Loading comes
    // first only in the list written above.
    EXPECT_NE(Read(data / "wildkin.log").find("scene Loading"), std::string::npos)
        << Read(data / "wildkin.log");
    // The validator is optional, so this check is left out where it is not installed. It works
    // without the network.
    if (Shell("command -v appstreamcli > /dev/null 2>&1") == 0) {
        EXPECT_EQ(Shell("appstreamcli validate --no-net '" +
                        (prefix / "share/metainfo/io.wildkin.Wildkin.metainfo.xml").string() +
                        "' > /dev/null 2>&1"),
                  0);
    }
    // With an error code a failed removal does not throw, so cleaning up cannot fail the test.
    std::error_code ec;
    fs::remove_all(prefix, ec);
}
