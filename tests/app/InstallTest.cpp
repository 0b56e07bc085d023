// `cmake --install` into a temporary prefix: the program, its content without the test fixtures,
// the desktop entry, the icons, the AppStream data, the manual page and the licence; the
// installed program finds its content without being told where, its content checks clean, and
// it writes only into the data folder, never under the prefix.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/World.h"

namespace fs = std::filesystem;

namespace {
int Shell(const std::string& cmd) {
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
std::string Read(const fs::path& p) {
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), {}};
}
// Every file and folder under `root` with its last change.
std::map<std::string, fs::file_time_type> Snapshot(const fs::path& root) {
    std::map<std::string, fs::file_time_type> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[e.path().lexically_relative(root).string()] = e.last_write_time();
    return files;
}
}  // namespace

TEST(Install, ThePrefixGetsEverythingAndTheProgramFindsItsContent) {
    const char* bin = std::getenv("WILDKIN_BIN_DIR");
    if (!bin) GTEST_SKIP() << "WILDKIN_BIN_DIR not set";
    const fs::path prefix = wktest::MakeTempDir("wildkin-install");
    ASSERT_EQ(
        Shell("cmake --install '" + std::string(bin) + "' --prefix '" + prefix.string() + "' > /dev/null"),
        0);
    for (const char* f :
         {"bin/wildkin", "share/wildkin/content/scenes/MainMenu.json", "share/wildkin/content/i18n/en.json",
          "share/wildkin/content/input.json", "share/wildkin/content/ads/networks.json",
          "share/wildkin/content/ads/remote.json", "share/applications/io.wildkin.Wildkin.desktop",
          "share/metainfo/io.wildkin.Wildkin.metainfo.xml",
          "share/icons/hicolor/48x48/apps/io.wildkin.Wildkin.png",
          "share/icons/hicolor/64x64/apps/io.wildkin.Wildkin.png",
          "share/icons/hicolor/128x128/apps/io.wildkin.Wildkin.png",
          "share/icons/hicolor/256x256/apps/io.wildkin.Wildkin.png", "share/man/man6/wildkin.6.gz",
          "share/doc/wildkin/copyright", "share/doc/wildkin/changelog.gz"})
        EXPECT_TRUE(fs::exists(prefix / f)) << f;
    // Test fixtures, and what only wildkin-adserver serves, stay in the source tree.
    for (const char* f : {"scenes/tests", "ads/networks-fixture.json", "ads/remote-tests.json", "ads/AdsXML",
                          "ads/promo", "textures/race_hills.pgm", "textures/render_stress_terrain.pgm"})
        EXPECT_FALSE(fs::exists(prefix / "share/wildkin/content" / f)) << f;
    const std::string program = (prefix / "bin/wildkin").string();
    EXPECT_EQ(Shell("cd / && env -u WILDKIN_CONTENT '" + program + "' --check-content > '" +
                    (prefix / "check.txt").string() + "' 2>&1"),
              0)
        << Read(prefix / "check.txt");
    EXPECT_NE(Read(prefix / "check.txt").find(" 0 errors"), std::string::npos) << Read(prefix / "check.txt");
    fs::remove(prefix / "check.txt");
    const std::string desktop = Read(prefix / "share/applications/io.wildkin.Wildkin.desktop");
    EXPECT_NE(desktop.find("Exec=wildkin"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=io.wildkin.Wildkin"), std::string::npos);

    // The installed build list names a different first scene, so the log shows whose content ran.
    {
        std::ofstream(prefix / "share/wildkin/content/scenes/build.json")
            << R"({"scenes": ["Loading", "MainMenu"]})";
    }
    // Started from its own folder with only HOME to go by, it writes into HOME's data folder and
    // leaves the prefix as it was.
    const fs::path home = wktest::MakeTempDir("wildkin-home");
    const auto before = Snapshot(prefix);
    ASSERT_EQ(
        Shell("cd '" + (prefix / "bin").string() + "' && env -u WILDKIN_CONTENT -u XDG_DATA_HOME HOME='" +
              home.string() + "' ./wildkin --headless --frames 2 > /dev/null 2>&1"),
        0);
    const fs::path data = home / ".local/share/wildkin";
    EXPECT_NE(Read(data / "wildkin.log").find("scene Loading"), std::string::npos)
        << Read(data / "wildkin.log");
    EXPECT_TRUE(fs::exists(data / "slot1" / "progress.db"));
    EXPECT_EQ(Snapshot(prefix), before) << "the installed game wrote under its prefix";
    if (Shell("command -v appstreamcli > /dev/null 2>&1") == 0) {
        EXPECT_EQ(Shell("appstreamcli validate --no-net '" +
                        (prefix / "share/metainfo/io.wildkin.Wildkin.metainfo.xml").string() +
                        "' > /dev/null 2>&1"),
                  0);
    }
    std::error_code ec;
    fs::remove_all(prefix, ec);
    fs::remove_all(home, ec);
}
