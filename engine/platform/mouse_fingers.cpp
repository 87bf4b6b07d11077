/*
 * Turns mouse presses, drags and releases into edits of the caller's touch list. Down opens a
 * gesture and fixes its mode and centre, Move carries it on and Up ends it; calls out of turn
 * return without effect. A release that meets a press still marked as begun is parked, and
 * BeginFrame replays it.
 */
#include "engine/platform/mouse_fingers.h"

#include <algorithm>

namespace tommerly::engine {

glm::vec2 MouseFingers::Second(glm::vec2 first) const {
    // With the centre at (500, 400), a first finger at (600, 450) puts the pinching one at (400,
    // 350).
    return _mode == Mode::Pinch ? _centre * 2.0f - first : first + PanOffset;
}

void MouseFingers::Set(std::vector<Touch>& touches, int id, glm::vec2 at, TouchPhase phase, glm::vec2 last) {
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.FingerId == id; });
    if (it == touches.end()) it = touches.insert(touches.end(), Touch{id});
    it->Position = at;
    // Adds up, since several moves may arrive within one frame.
    it->DeltaPosition += at - last;
    // Within one frame a finger that went down stays "began" until the frame has seen it.
    if (!(it->Phase == TouchPhase::Began && phase == TouchPhase::Moved)) it->Phase = phase;
}

void MouseFingers::Down(glm::vec2 at, Mode mode, glm::vec2 screenSize, std::vector<Touch>& touches) {
    if (_down) return;
    _down = true;
    _mode = mode;
    _centre = screenSize * 0.5f;
    _last0 = at;
    Set(touches, 0, at, TouchPhase::Began, at);
    if (_mode != Mode::One) {
        _last1 = Second(at);
        Set(touches, 1, _last1, TouchPhase::Began, _last1);
    }
}

void MouseFingers::Move(glm::vec2 at, std::vector<Touch>& touches) {
    if (!_down) return;
    Set(touches, 0, at, TouchPhase::Moved, _last0);
    _last0 = at;
    if (_mode != Mode::One) {
        const glm::vec2 second = Second(at);
        Set(touches, 1, second, TouchPhase::Moved, _last1);
        _last1 = second;
    }
}

void MouseFingers::BeginFrame(std::vector<Touch>& touches) {
    if (!_upPending) return;
    _upPending = false;
    // Up ignores a mouse that is not down, so the flag is raised again for the replay.
    _down = true;
    Up(_upAt, touches);
}

void MouseFingers::Up(glm::vec2 at, std::vector<Touch>& touches) {
    if (!_down) return;
    auto first = std::find_if(touches.begin(), touches.end(), [](const Touch& t) { return t.FingerId == 0; });
    if (first != touches.end() && first->Phase == TouchPhase::Began) {
        Move(at, touches);
        _upPending = true;
        _upAt = at;
        _down = false;
        return;
    }
    Set(touches, 0, at, TouchPhase::Ended, _last0);
    if (_mode != Mode::One) Set(touches, 1, Second(at), TouchPhase::Ended, _last1);
    _down = false;
}

}  // namespace tommerly::engine
