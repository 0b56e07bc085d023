#pragma once
// How much the window draws: the player's choice (settings "quality"; --quality for one run)
// and the preset it comes to on this machine. Auto is Low on a software renderer (told by
// the front end from the graphics driver's name) and High elsewhere. Headless runs draw
// nothing and never read it.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class QualityLevel { Auto, Low, Medium, High };

struct QualityPreset {
    float drawDistance;   // metres: props and animals farther than this are not drawn
    float terrainDetail;  // 1: full; the ground's detail bands shrink by this
    float treeDensity;    // 0..1: the share of trees drawn (the same ones every frame)
    bool shadows;         // contact shadows under animals and props
    bool antiAliasing;    // allowed (the player's own switch must be on as well)
    float renderScale;    // 3D scene resolution against the window's; the interface stays sharp
    float weatherDetail;  // 0..1: the share of rain drops and snowflakes
};

struct Quality {
    static inline QualityLevel chosen = QualityLevel::Auto;  // from the settings
    static inline std::optional<QualityLevel> forRun;        // --quality: this run only, never saved
    static inline bool softwareRenderer = false;             // set by the window front end

    // What is drawn with: the run's override, else the choice; Auto resolved.
    [[nodiscard]] static QualityLevel Effective();
    [[nodiscard]] static QualityPreset Preset();
    [[nodiscard]] static QualityPreset PresetOf(QualityLevel level);
    // "auto", "low", "medium", "high".
    [[nodiscard]] static const char* Name(QualityLevel level);
    [[nodiscard]] static std::optional<QualityLevel> Parse(std::string_view name);
    // Whether a GL renderer string names a software rasteriser (llvmpipe, softpipe, ...).
    [[nodiscard]] static bool IsSoftwareRenderer(std::string_view glRenderer);
};

}  // namespace engine
