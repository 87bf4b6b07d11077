#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/input/input.h"

namespace tommerly::engine {

// Turns the desktop mouse into fingers on the phone's screen. A plain drag with the left button is one finger
// (id 0). With Ctrl held at the press it is a pinch: a second finger (id 1) mirrors the first about the
// screen's centre, so moving away from the centre spreads the fingers. With Shift held it is a two-finger
// pan: the second finger keeps a fixed offset from the first. Positions are pixels, y up.
class MouseFingers {
  public:
    enum class Mode { One, Pinch, Pan };

    void Down(glm::vec2 at, Mode mode, glm::vec2 screenSize, std::vector<Touch>& touches);
    void Move(glm::vec2 at, std::vector<Touch>& touches);
    void Up(glm::vec2 at, std::vector<Touch>& touches);
    // Call once a frame before the events: delivers a release that came in the same frame as its press, so
    // that the frame loop sees the press first.
    void BeginFrame(std::vector<Touch>& touches);
    bool IsDown() const { return _down; }

    static constexpr glm::vec2 PanOffset{140, 0};

  private:
    glm::vec2 Second(glm::vec2 first) const;
    static void Set(std::vector<Touch>& touches, int id, glm::vec2 at, TouchPhase phase, glm::vec2 last);

    bool _down = false;
    bool _upPending = false;
    glm::vec2 _upAt{0};
    Mode _mode = Mode::One;
    glm::vec2 _centre{0};
    glm::vec2 _last0{0}, _last1{0};
};

}  // namespace tommerly::engine
