/*
 * Ages the input by one frame in place; the order of its steps decides which frame sees a change.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace tommerly::engine {

void Input::EndFrame() {
    std::erase_if(_touches, [](const Touch& t) {
        return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled;
    });
    for (auto& t : _touches) {
        if (t.Phase == TouchPhase::Began || t.Phase == TouchPhase::Moved) t.Phase = TouchPhase::Stationary;
        t.DeltaPosition = glm::vec2(0);
    }
    _down.clear();
    _up.clear();
    // Runs after _up is cleared, so a tapped key reads as up in the next frame.
    for (Key k : _releaseAfterFrame)
        ReleaseKey(k);
    _releaseAfterFrame.clear();
    _typed.clear();
    _scrollSteps = 0;
}

}  // namespace tommerly::engine
