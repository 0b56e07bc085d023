/*
 * Checks how the effective quality level is settled, how a software renderer is told by its name,
 * and how presets and level names behave. The settings' choice, the run's choice and the renderer
 * flag are static members, so the first test, which writes them, holds a guard that resets them;
 * the others only call functions with arguments.
 */
#include <gtest/gtest.h>

#include "platform/ui/Quality.h"

using engine::Quality;
using engine::QualityLevel;

namespace {

struct QualityGuard {
    ~QualityGuard() {
        Quality::chosen = QualityLevel::Auto;
        Quality::forRun.reset();
        Quality::softwareRenderer = false;
    }
};

// The order of precedence is the run's choice, then a chosen level other than Auto, and the
// renderer flag only when both leave it open.
TEST(Quality, AutoIsLowOnASoftwareRendererAndTheRunsChoiceWinsOverTheSettings) {
    QualityGuard guard;
    struct Case {
        const char* what;
        QualityLevel chosen;
        // Empty means that the run made no choice.
        std::optional<QualityLevel> forRun;
        bool software;
        QualityLevel effective;
    };
    const Case cases[] = {
        {"auto on a graphics card", QualityLevel::Auto, {}, false, QualityLevel::High},
        {"auto on a software renderer", QualityLevel::Auto, {}, true, QualityLevel::Low},
        {"chosen high on a software renderer", QualityLevel::High, {}, true, QualityLevel::High},
        {"--quality medium over the settings' low", QualityLevel::Low, QualityLevel::Medium, false,
         QualityLevel::Medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three inputs are set for every case, so none depends on the case before it.
        Quality::chosen = c.chosen;
        Quality::forRun = c.forRun;
        Quality::softwareRenderer = c.software;
        EXPECT_EQ(Quality::Effective(), c.effective);
    }
}

TEST(Quality, SoftwareRenderersAreToldFromTheDriversName) {
    EXPECT_TRUE(Quality::IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(Quality::IsSoftwareRenderer("Software Rasterizer"));
    EXPECT_TRUE(Quality::IsSoftwareRenderer("Google SwiftShader"));
    EXPECT_FALSE(Quality::IsSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(Quality::IsSoftwareRenderer(""));
}

TEST(Quality, LowDrawsLessThanHighAndNamesReadBack) {
    const auto low = Quality::PresetOf(QualityLevel::Low), high = Quality::PresetOf(QualityLevel::High);
    EXPECT_FALSE(low.antiAliasing);
    EXPECT_FALSE(low.shadows);
    EXPECT_LT(low.renderScale, 1.f);
    EXPECT_LT(low.drawDistance, high.drawDistance);
    EXPECT_LT(low.treeDensity, high.treeDensity);
    EXPECT_EQ(high.renderScale, 1.f);
    for (QualityLevel l : {QualityLevel::Auto, QualityLevel::Low, QualityLevel::Medium, QualityLevel::High})
        EXPECT_EQ(Quality::Parse(Quality::Name(l)), l);
    // An unknown name gives no level at all, rather than falling back to Auto.
    EXPECT_FALSE(Quality::Parse("ultra"));
}

}  // namespace
