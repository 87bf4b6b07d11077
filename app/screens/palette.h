#pragma once

#include <glm/glm.hpp>

namespace tommerly::app {

namespace palette {

// Every colour of the screens' palettes, RGBA 0..1. Each screen class declares the fields it uses from
// these; one field name can carry a different value on different screens. The drawing-side screens (sheets,
// home, drawing mode, scope sheet) share one set; the two screens drawn over the camera image (check screen
// and feature tabs) use a softer accent and a greyer dim colour.

// Drawing side.
inline constexpr glm::vec4 Ground{0.067f, 0.082f, 0.110f, 1};       // #11151C
inline constexpr glm::vec4 ScopeGround{0.055f, 0.067f, 0.090f, 1};  // #0E1117
inline constexpr glm::vec4 Panel{0.106f, 0.129f, 0.169f, 1};        // #1B212B
inline constexpr glm::vec4 Panel2{0.137f, 0.169f, 0.216f, 1};       // #232B37
inline constexpr glm::vec4 Line{0.200f, 0.239f, 0.302f, 1};         // #333D4D
inline constexpr glm::vec4 Ink{0.949f, 0.961f, 0.976f, 1};          // #F2F5F9, every screen
inline constexpr glm::vec4 Dim{0.639f, 0.682f, 0.749f, 1};          // #A3AEBF
inline constexpr glm::vec4 Timber{1, 0.690f, 0.125f, 1};            // #FFB020
inline constexpr glm::vec4 OnTimber{0.100f, 0.080f, 0, 1};          // #1A1400
inline constexpr glm::vec4 Blueprint{0.435f, 0.608f, 0.878f, 1};    // #6F9BE0

// Over the camera image.
inline constexpr glm::vec4 CheckGround{0.070f, 0.086f, 0.114f, 0.96f};  // #12161D, alpha 0.96
inline constexpr glm::vec4 FeatureGround{0.070f, 0.086f, 0.114f, 1};    // #12161D
inline constexpr glm::vec4 FeatureLine{1, 1, 1, 0.09f};                 // white, alpha 0.09
inline constexpr glm::vec4 CameraDim{0.596f, 0.639f, 0.706f, 1};        // #98A3B4
inline constexpr glm::vec4 CameraTimber{0.878f, 0.722f, 0.471f, 1};     // #E0B878
inline constexpr glm::vec4 Dimension{0.435f, 0.608f, 0.878f, 1};        // #6F9BE0
inline constexpr glm::vec4 Ok{0.180f, 0.800f, 0.251f, 1};               // #2ECC40
inline constexpr glm::vec4 Bad{1, 0.361f, 0.361f, 1};                   // #FF5C5C

// Shared by more than one screen without being a palette field.
inline constexpr glm::vec4 Veil{0.02f, 0.03f, 0.04f, 0.86f};  // behind prompts and sheets that close on a tap
inline constexpr glm::vec4 Clear{0, 0, 0, 0};

}  // namespace palette

// One screen's palette, by field name. A class that does not declare a field gets the drawing side's value
// for it, so every field is always set.
struct Palette {
    glm::vec4 Ground = palette::Ground;
    glm::vec4 Panel = palette::Panel;
    glm::vec4 Panel2 = palette::Panel2;
    glm::vec4 Line = palette::Line;
    glm::vec4 Ink = palette::Ink;
    glm::vec4 Dim = palette::Dim;
    glm::vec4 Timber = palette::Timber;
    glm::vec4 OnTimber = palette::OnTimber;
    glm::vec4 Blueprint = palette::Blueprint;
    glm::vec4 Dimension = palette::Dimension;
    glm::vec4 Ok = palette::Ok;
    glm::vec4 Bad = palette::Bad;

    // `Ui`, the sheets, the home screen, the drawing mode, the members and sales screens.
    static constexpr Palette DrawingSide() { return {}; }
    // The scope sheet: a darker ground.
    static constexpr Palette ScopeSheet() {
        Palette p;
        p.Ground = palette::ScopeGround;
        return p;
    }
    // The check screen over the camera image.
    static constexpr Palette CheckScreen() {
        Palette p;
        p.Ground = palette::CheckGround;
        p.Dim = palette::CameraDim;
        p.Timber = palette::CameraTimber;
        return p;
    }
    // The feature tabs over the camera image.
    static constexpr Palette FeatureTabs() {
        Palette p;
        p.Ground = palette::FeatureGround;
        p.Line = palette::FeatureLine;
        p.Dim = palette::CameraDim;
        p.Timber = palette::CameraTimber;
        return p;
    }
};

// The drawing's own colours: its markers on the model and its toast.
namespace palette {
inline constexpr glm::vec4 DrawingAim{1, 0.69f, 0.125f, 1};       // the corner aimed at, the measure
inline constexpr glm::vec4 DrawingAnchor{0.18f, 0.8f, 0.25f, 1};  // an anchor point set
inline constexpr glm::vec4 DrawingToastFill{0.04f, 0.05f, 0.07f, 0.92f};
}  // namespace palette

}  // namespace tommerly::app
