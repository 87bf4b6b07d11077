#pragma once

#include <glm/glm.hpp>

#include <string>
#include <unordered_set>
#include <vector>

namespace tommerly::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int FingerId = 0;
    glm::vec2 Position{0};  // pixels, y up from the bottom-left corner
    glm::vec2 DeltaPosition{0};
    TouchPhase Phase = TouchPhase::Began;
};

// Keys the app reads. `Escape` is the phone's back key.
enum class Key {
    Escape,
    Return,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Tab,
    Space,
    W,
    A,
    S,
    D,
    Q,
    E,
    R,
    F,
    P,
    Shift,
    Control,
    F1
};

// What the user did this frame: touches, keys and typed text. The window (or a test, or a script) feeds it
// between frames; `EndFrame` is called by the frame driver after every frame so "went down this frame" holds
// for exactly one frame.
class Input {
  public:
    int TouchCount() const { return static_cast<int>(_touches.size()); }
    const Touch& GetTouch(int i) const { return _touches.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& Touches() const { return _touches; }

    bool GetKey(Key k) const { return _held.contains(k); }
    bool GetKeyDown(Key k) const { return _down.contains(k); }
    bool GetKeyUp(Key k) const { return _up.contains(k); }
    // Text typed this frame, UTF-8.
    const std::string& TypedText() const { return _typed; }
    // Wheel steps this frame (positive away from the user) and where the pointer was.
    float ScrollSteps() const { return _scrollSteps; }
    glm::vec2 ScrollPosition() const { return _scrollAt; }

    // Feeding.
    void SetTouches(std::vector<Touch> touches) { _touches = std::move(touches); }
    void PressKey(Key k) {
        if (_held.insert(k).second) _down.insert(k);
    }
    void ReleaseKey(Key k) {
        if (_held.erase(k)) _up.insert(k);
    }
    // A press and release within one frame, as a tap on a key.
    void TapKey(Key k) {
        PressKey(k);
        _releaseAfterFrame.push_back(k);
    }
    void TypeText(const std::string& utf8) { _typed += utf8; }
    void Scroll(glm::vec2 at, float steps) {
        _scrollAt = at;
        _scrollSteps += steps;
    }

    // Moves began touches to stationary, drops ended ones, clears the one-frame key and text state.
    void EndFrame();

  private:
    std::vector<Touch> _touches;
    std::unordered_set<Key> _held, _down, _up;
    std::vector<Key> _releaseAfterFrame;
    std::string _typed;
    float _scrollSteps = 0;
    glm::vec2 _scrollAt{0};
};

}  // namespace tommerly::engine
