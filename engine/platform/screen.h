#pragma once

namespace tommerly::engine {

// The drawing surface in pixels. Screen y grows upward from the bottom-left corner, as touches report it.
struct Screen {
    int Width = 390 * 3;
    int Height = 844 * 3;
    float Dpi = 460;
};

}  // namespace tommerly::engine
