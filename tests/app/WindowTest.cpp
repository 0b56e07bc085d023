// The window front end, end to end: the real wildkin binary under a virtual X display
// (xvfb-run), Mesa's software OpenGL, and the Sandbox scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/render/PngIO.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "support/World.h"

namespace {
namespace fs = std::filesystem;
using wildkin::render::RgbaImage;

fs::path WildkinBinary() {
    if (const char* dir = std::getenv("WILDKIN_BIN_DIR")) return fs::path(dir) / "wildkin";
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "wildkin";
}

bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

struct Outcome {
    int status = -1;
    std::string log;
};

// wildkin in a window on a fresh virtual display; stdout and stderr go to the log.
Outcome RunWindowed(const fs::path& dir, const std::string& args) {
    const fs::path log = dir / "run.log";
    std::string cmd = "xvfb-run -a -s '-screen 0 1280x720x24' '" + WildkinBinary().string() +
                      "' --scene Sandbox --size 1280x720 --data-dir '" + (dir / "data").string() + "' " +
                      args + " > '" + log.string() + "' 2>&1";
    Outcome r;
    // Several suites start virtual displays at once; xvfb-run can lose the race for a
    // display number, which is worth another go rather than a failure.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        r.log = ss.str();
        if (r.log.find("Xvfb failed to start") == std::string::npos) break;
    }
    return r;
}

struct Stats {
    glm::vec3 mean{0.f};
    float spread = 0.f;  // mean distance from the mean colour
};

// A screen rectangle (pixels, bottom-left origin) of the image.
Stats Region(const RgbaImage& img, const engine::Rect& r) {
    Stats s;
    std::vector<glm::vec3> px;
    const int x0 = std::max(0, static_cast<int>(r.x)),
              x1 = std::min(img.width, static_cast<int>(r.x + r.width));
    const int y0 = std::max(0, img.height - static_cast<int>(r.y + r.height)),
              y1 = std::min(img.height, img.height - static_cast<int>(r.y));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
            px.push_back({p[0], p[1], p[2]});
        }
    if (px.empty()) return s;
    for (auto& c : px) s.mean += c;
    s.mean /= static_cast<float>(px.size());
    for (auto& c : px) s.spread += glm::length(c - s.mean);
    s.spread /= static_cast<float>(px.size());
    return s;
}

int CountBright(const RgbaImage& img, const engine::Rect& r) {
    int n = 0;
    for (int y = img.height - static_cast<int>(r.y + r.height); y < img.height - static_cast<int>(r.y); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const std::uint8_t* p = img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
        }
    return n;
}

glm::vec3 Pixel(const RgbaImage& img, glm::vec2 at) {
    const int x = static_cast<int>(at.x), y = img.height - 1 - static_cast<int>(at.y);
    const std::uint8_t* p = img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {p[0], p[1], p[2]};
}

// Where the Sandbox's widgets sit at 1280x720, from the engine's own layout.
engine::Rect Layout(const std::string& path) {
    wktest::World world;
    engine::Screen::SetSize(1280, 720);
    if (!world.LoadScene("Sandbox")) return {};
    return engine::ScreenRectOf(world.Find(path));
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/deps.sh installs it)";
        if (!fs::exists(WildkinBinary())) GTEST_SKIP() << "wildkin is not built at " << WildkinBinary();
        dir_ = wktest::MakeTempDir("wildkin-window");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    RgbaImage Shot(const std::string& args, Outcome* run = nullptr) {
        Outcome r = RunWindowed(dir_, args + " --screenshot '" + (dir_ / "shot.png").string() + "'");
        EXPECT_EQ(r.status, 0) << r.log;
        RgbaImage img;
        std::string error;
        EXPECT_TRUE(wildkin::render::ReadPng(dir_ / "shot.png", img, &error)) << error << "\n" << r.log;
        if (run) *run = r;
        return img;
    }
    fs::path dir_;
};

TEST_F(WindowTest, SandboxShowsSkyTerrainAndPanelText) {
    Outcome run;
    const RgbaImage img = Shot("--frames 20", &run);
    // Without a sound card the sound library's chatter belongs in the log, not on the terminal.
    EXPECT_EQ(run.log.find("ALSA lib"), std::string::npos) << run.log;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);

    const engine::Rect panel = Layout("UI/Panel"), title = Layout("UI/Panel/Title");
    ASSERT_GT(panel.width, 0.f);
    const Stats sky = Region(img, {560, 670, 160, 40});    // top middle, above the hills
    const Stats ground = Region(img, {560, 10, 160, 60});  // bottom middle, the meadow
    // Not one flat colour, and sky and ground apart.
    EXPECT_GT(Region(img, {0, 0, 1280, 720}).spread, 20.f);
    EXPECT_GT(glm::length(sky.mean - ground.mean), 40.f);
    EXPECT_GT(sky.mean.b, sky.mean.g * 0.9f) << "the sky is bluish or pale, not green";
    EXPECT_GT(ground.mean.g, ground.mean.r) << "the meadow is green";

    // The panel darkens what lies behind it: a strip just inside its right edge against
    // the strip just outside, whatever the scenery there is.
    const float top = panel.y + panel.height * 0.15f, h = panel.height * 0.7f;
    const Stats inside = Region(img, {panel.x + panel.width - 10.f, top, 8.f, h});
    const Stats outside = Region(img, {panel.x + panel.width + 2.f, top, 8.f, h});
    auto luma = [](glm::vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_LT(luma(inside.mean), luma(outside.mean) * 0.6f);

    // The white title has glyphs: some bright pixels, but far from a filled box.
    const int bright = CountBright(img, title);
    const float area = title.width * title.height;
    EXPECT_GT(bright, area * 0.03f);
    EXPECT_LT(bright, area * 0.5f);
}

// Low quality draws the world at half the resolution and stretches it; the interface over it
// stays sharp. The frame stats come at exit over the frames after the first 30.
TEST_F(WindowTest, LowQualityKeepsTheInterfaceSharpAndFrameStatsAreTold) {
    Outcome run;
    const RgbaImage img = Shot("--frames 40 --quality low --frame-stats", &run);
    ASSERT_EQ(img.width, 1280);
    EXPECT_NE(run.log.find("frames 10: p50 "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("split p50: update "), std::string::npos) << run.log;
    EXPECT_GT(glm::length(Region(img, {560, 670, 160, 40}).mean - Region(img, {560, 10, 160, 60}).mean), 40.f)
        << "sky and ground still apart";
    const engine::Rect title = Layout("UI/Panel/Title");
    const int bright = CountBright(img, title);
    const float area = title.width * title.height;
    EXPECT_GT(bright, area * 0.03f);
    EXPECT_LT(bright, area * 0.5f);
}

TEST_F(WindowTest, ClickOnTheButtonThroughWindowEventsRunsItsOperation) {
    const engine::Rect fill = Layout("UI/Panel/DaylightBar/Fill");
    ASSERT_GT(fill.width, 0.f);
    // Morning fills the daylight bar to 85%, noon to 55%: a point at 70% turns from bar to background.
    const glm::vec2 probe(fill.x + fill.width * 0.7f, fill.y + fill.height * 0.5f);

    const RgbaImage before = Shot("--frames 12");
    Outcome run;
    const RgbaImage after = Shot("--frames 12 --click 4:UI/Panel/Button", &run);
    EXPECT_NE(run.log.find("DayCycle: Noon"), std::string::npos) << run.log;
    const glm::vec3 a = Pixel(before, probe), b = Pixel(after, probe);
    EXPECT_GT(a.r, 180.f) << "bar filled at 70% in the morning";
    EXPECT_LT(b.r, 80.f) << "bar empty at 70% at noon";
    // The sky changed with the time of day as well.
    EXPECT_GT(glm::length(Region(before, {560, 670, 160, 40}).mean - Region(after, {560, 670, 160, 40}).mean),
              10.f);
}

// Requests the window cannot serve are refused before anything opens.
TEST(WindowOptionsTest, BadRequestsAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--screenshot", "x.png"}, "--screenshot needs --frames"},
        {{"--click", "nope"}, "--click needs FRAME:UI/Path"},
        {{"--click", "-1:UI/Button"}, "--click needs FRAME:UI/Path"},
        {{"--click", "3:"}, "--click needs FRAME:UI/Path"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(wildkin::AppMain(c.args, out, err), 2) << c.args[0];
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

// Textures come from content files: anything that is not a sound PNG is refused with
// the file named, and the output image is left as it was.
TEST(PngReadTest, BrokenFilesAreRefused) {
    const fs::path dir = wktest::MakeTempDir("wildkin-png");
    RgbaImage good{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}};
    std::string error;
    ASSERT_TRUE(wildkin::render::WritePng(dir / "good.png", good, &error)) << error;
    std::ifstream in(dir / "good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same file claiming to be 100000 pixels wide (IHDR width at byte 16; CRC left wrong on purpose).
    std::string wide = bytes;
    wide[16] = 0, wide[17] = 1, wide[18] = static_cast<char>(0x86), wide[19] = static_cast<char>(0xa0);
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    const Case cases[] = {
        {"text.png", "this is not an image", "not a PNG"},
        {"empty.png", "", "not a PNG"},
        {"cut.png", bytes.substr(0, bytes.size() / 2), "broken PNG"},
        {"wide.png", wide, "broken PNG"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / c.name, std::ios::binary) << c.content;
        RgbaImage img{1, 1, {1, 2, 3, 4}};
        EXPECT_FALSE(wildkin::render::ReadPng(dir / c.name, img, &error)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(img.width, 1);
        EXPECT_EQ(img.pixels[0], 1);
    }
    RgbaImage back;
    EXPECT_TRUE(wildkin::render::ReadPng(dir / "good.png", back, &error)) << error;
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.pixels, good.pixels);
    EXPECT_FALSE(wildkin::render::ReadPng(dir / "missing.png", back, &error));
    fs::remove_all(dir);
}

}  // namespace

// Without a display SDL would quietly fall back to an offscreen driver and burn cores unseen.
TEST(WindowStartup, WithoutADisplayStopsWithOneLine) {
    if (!fs::exists(WildkinBinary())) GTEST_SKIP() << "wildkin is not built at " << WildkinBinary();
    const fs::path dir = wktest::MakeTempDir("wildkin-nodisplay");
    const fs::path out = dir / "out.txt";
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    const std::string data = " --data-dir '" + (dir / "data").string() + "' ";
    auto run = [&](const std::string& args) {
        const int raw = std::system(
            (env + "'" + WildkinBinary().string() + "'" + data + args + " > '" + out.string() + "' 2>&1")
                .c_str());
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ss.str());
    };
    const auto [status, text] = run("--scene Sandbox --frames 5");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text, "no display: use --headless, or start it from a graphical desktop\n");
    EXPECT_FALSE(fs::exists(dir / "data" / "slot1" / "progress.db")) << "it started before stopping";
    const auto [headless, log] = run("--headless --log-level off --scene Sandbox --frames 5");
    EXPECT_EQ(headless, 0) << log;
    fs::remove_all(dir);
}
