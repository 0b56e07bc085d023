/*
 * Resolves which drawing quality applies and turns it into a set of numbers. An override for the
 * run comes before the saved choice, and Auto is settled by the software renderer flag, so the
 * flag has to be set before the result is read.
 */
#include "platform/ui/Quality.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

QualityLevel Quality::Effective() {
    // An override of Auto also hides the saved choice and goes on to the renderer test.
    const QualityLevel level = forRun.value_or(chosen);
    if (level != QualityLevel::Auto) return level;
    return softwareRenderer ? QualityLevel::Low : QualityLevel::High;
}

QualityPreset Quality::Preset() {
    return PresetOf(Effective());
}

QualityPreset Quality::PresetOf(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            // A software renderer pays for every pixel: a smaller scene drawn at half the
            // resolution, no multisampling, no shadows.
            return {220.f, 0.5f, 0.5f, false, false, 0.5f, 0.25f};
        case QualityLevel::Medium:
            return {260.f, 0.75f, 0.7f, true, false, 0.75f, 0.6f};
        // Auto passed in directly gets the High values; only Effective looks at the renderer.
        case QualityLevel::Auto:
        case QualityLevel::High:
            break;
    }
    return {1e9f, 1.f, 1.f, true, true, 1.f, 1.f};
}

const char* Quality::Name(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            return "low";
        case QualityLevel::Medium:
            return "medium";
        case QualityLevel::High:
            return "high";
        case QualityLevel::Auto:
            break;
    }
    return "auto";
}

// Compares with the output of Name, so the two stay in step. Case matters: "Low" gives nullopt.
std::optional<QualityLevel> Quality::Parse(std::string_view name) {
    for (QualityLevel l : {QualityLevel::Auto, QualityLevel::Low, QualityLevel::Medium, QualityLevel::High})
        if (name == Name(l)) return l;
    return std::nullopt;
}

// Looks for a known name anywhere in the string, ignoring case, so "LLVMPIPE (256 bits)" matches.
bool Quality::IsSoftwareRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::array<std::string_view, 5> names{"llvmpipe", "softpipe", "software rasterizer", "swiftshader",
                                                "swrast"};
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view n) { return lower.find(n) != std::string::npos; });
}

}  // namespace engine
