#pragma once

#include <glm/glm.hpp>

namespace tommerly::app {

namespace palette {

// Every colour the screens draw with, RGBA 0..1, each declared once and named for what it is; a screen takes
// the ones it draws with from here. Two families: the drawing side (the sheets, the home screen, the drawing,
// the people and sales sheets, the scope sheet) on an opaque ground, and the screens over the camera image
// (the check screen, the feature tabs, the number prompt), whose accent is softer and whose dim is greyer.

// The drawing side.
inline constexpr glm::vec4 Ground{0.067f, 0.082f, 0.110f, 1};  // #11151C; also the ink of Timber buttons
inline constexpr glm::vec4 DeepGround{0.055f, 0.067f, 0.090f,
                                      1};                      // #0E1117: the scope sheet, the adjustment bar
inline constexpr glm::vec4 Panel{0.106f, 0.129f, 0.169f, 1};   // #1B212B: cards, the log's "Lukk"
inline constexpr glm::vec4 Panel2{0.137f, 0.169f, 0.216f, 1};  // #232B37: raised rows, text fields
inline constexpr glm::vec4 Line{0.200f, 0.239f, 0.302f, 1};    // #333D4D: borders, hairlines
inline constexpr glm::vec4 Ink{0.949f, 0.961f, 0.976f, 1};     // #F2F5F9: text, on every screen
inline constexpr glm::vec4 Dim{0.639f, 0.682f, 0.749f, 1};     // #A3AEBF: secondary text
inline constexpr glm::vec4 Timber{1, 0.690f, 0.125f, 1};       // #FFB020: the accent
inline constexpr glm::vec4 OnTimber{0.100f, 0.080f, 0, 1};     // #1A1400: dark text on Timber fills
inline constexpr glm::vec4 Blueprint{0.435f, 0.608f, 0.878f, 1};  // #6F9BE0: drawn lines, dimension rules
inline constexpr glm::vec4 DisabledIcon{0.35f, 0.40f, 0.46f, 1};  // a home card's icon when it is faded

// Over the camera image.
inline constexpr glm::vec4 CameraGround{0.070f, 0.086f, 0.114f,
                                        1};  // #12161D: tabs, launch card, text on CameraTimber
inline constexpr glm::vec4 CameraBar{0.070f, 0.086f, 0.114f, 0.96f};   // the check screen's bars and card
inline constexpr glm::vec4 CameraHint{0.070f, 0.086f, 0.114f, 0.88f};  // the hint's panel under the reticle
inline constexpr glm::vec4 CameraLine{1, 1, 1, 0.09f};                 // the feature tabs' separators
inline constexpr glm::vec4 CameraChosen{1, 1, 1, 0.05f};               // a chosen option's faint fill
inline constexpr glm::vec4 CameraField{1, 1, 1, 0.06f};                // a price field's fill
inline constexpr glm::vec4 CameraDim{0.596f, 0.639f, 0.706f, 1};       // #98A3B4
inline constexpr glm::vec4 CameraTimber{0.878f, 0.722f, 0.471f, 1};    // #E0B878
inline constexpr glm::vec4 Reticle{1, 1, 1, 0.55f};                    // the aiming dot
inline constexpr glm::vec4 LogGround{0.03f, 0.04f, 0.06f, 0.93f};      // the log panel

// Grades and verdicts, on both sides.
inline constexpr glm::vec4 Ok{0.180f, 0.800f, 0.251f, 1};    // #2ECC40
inline constexpr glm::vec4 OnOk{0.027f, 0.149f, 0.047f, 1};  // #07260C: "Godkjent" on its Ok fill
inline constexpr glm::vec4 Bad{1, 0.361f, 0.361f, 1};        // #FF5C5C

// Behind what lies over a screen.
inline constexpr glm::vec4 Veil{0.02f, 0.03f, 0.04f, 0.86f};  // behind prompts and sheets that close on a tap
inline constexpr glm::vec4 Clear{0, 0, 0, 0};
inline constexpr glm::vec4 Invisible{0, 0, 0, 0.001f};  // draws nothing, yet takes touches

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
    glm::vec4 Ok = palette::Ok;
    glm::vec4 Bad = palette::Bad;

    // The kit's own pieces, the sheets, the home screen, the drawing mode, the members and sales screens.
    static constexpr Palette DrawingSide() { return {}; }
    // The scope sheet: a darker ground.
    static constexpr Palette ScopeSheet() {
        Palette p;
        p.Ground = palette::DeepGround;
        return p;
    }
    // The check screen over the camera image.
    static constexpr Palette CheckScreen() {
        Palette p;
        p.Ground = palette::CameraBar;
        p.Dim = palette::CameraDim;
        p.Timber = palette::CameraTimber;
        return p;
    }
    // The feature tabs over the camera image.
    static constexpr Palette FeatureTabs() {
        Palette p;
        p.Ground = palette::CameraGround;
        p.Line = palette::CameraLine;
        p.Dim = palette::CameraDim;
        p.Timber = palette::CameraTimber;
        return p;
    }
};

// The drawing's own colours: its markers on the model and its toast.
namespace palette {
inline constexpr glm::vec4 DrawingAnchor{0.18f, 0.8f, 0.25f, 1};  // an anchor point set
inline constexpr glm::vec4 DrawingToastFill{0.04f, 0.05f, 0.07f, 0.92f};
}  // namespace palette

}  // namespace tommerly::app
