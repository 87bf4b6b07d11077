#pragma once

#include <glm/glm.hpp>

namespace tommerly::app::palette {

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

}  // namespace tommerly::app::palette
