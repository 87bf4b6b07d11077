/*
 * Checks how mouse buttons and moves are turned into touches: one finger for a plain drag, two for
 * a pinch or a pan. The tests play frames by hand: the mouse object edits a copy of the Input's
 * touches, the copy is handed back, the test looks at it, and the frame is ended. Phases and
 * deltas depend on that rhythm, so each frame that is looked at must be ended before the next
 * begins.
 */
#include "engine/platform/mouse_fingers.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace tommerly::engine {
namespace {

// Feeds the fingers through an Input between "frames", as the window does.
struct Desk {
    Input in;
    MouseFingers mouse;
    const glm::vec2 screen{400, 800};
    template <class F>
    void Frame(F events) {
        std::vector<Touch> t = in.Touches();
        // Has to come before the events: it prepares the touches carried over from the last frame,
        // and the events then change that same list.
        mouse.BeginFrame(t);
        events(t);
        in.SetTouches(std::move(t));
    }
    void End() { in.EndFrame(); }
    // Gives null when no touch has the id.
    const Touch* Finger(int id) const {
        for (const Touch& t : in.Touches())
            if (t.FingerId == id) return &t;
        return nullptr;
    }
};

TEST(MouseFingers, APlainDragIsOneFingerThroughItsPhases) {
    Desk d;
    d.Frame([&](auto& t) { d.mouse.Down({100, 100}, MouseFingers::Mode::One, d.screen, t); });
    ASSERT_EQ(d.in.TouchCount(), 1);
    EXPECT_EQ(d.Finger(0)->Phase, TouchPhase::Began);
    d.End();
    d.Frame([&](auto& t) {
        d.mouse.Move({110, 100}, t);
        d.mouse.Move({130, 90}, t);
    });
    EXPECT_EQ(d.Finger(0)->Phase, TouchPhase::Moved);
    // The delta is summed over the frame, from (100, 100) to (130, 90). Keeping just the last move
    // would give (20, -10).
    EXPECT_EQ(d.Finger(0)->DeltaPosition, glm::vec2(30, -10)) << "both moves of the frame";
    d.End();
    d.Frame([&](auto& t) { d.mouse.Up({130, 90}, t); });
    EXPECT_EQ(d.Finger(0)->Phase, TouchPhase::Ended);
    d.End();
    EXPECT_EQ(d.in.TouchCount(), 0);
}

TEST(MouseFingers, AClickInsideOneFrameIsSeenAsPressThenRelease) {
    Desk d;
    d.Frame([&](auto& t) {
        d.mouse.Down({50, 60}, MouseFingers::Mode::One, d.screen, t);
        d.mouse.Up({50, 60}, t);
    });
    EXPECT_EQ(d.Finger(0)->Phase, TouchPhase::Began);
    d.End();
    // No events are fed here, so the release seen next was held back from the frame before. Had
    // both been reported at once, the press would never have been visible to a reader that looks
    // once a frame.
    d.Frame([](auto&) {});
    EXPECT_EQ(d.Finger(0)->Phase, TouchPhase::Ended);
    d.End();
    EXPECT_EQ(d.in.TouchCount(), 0);
}

TEST(MouseFingers, CtrlPinchesAboutTheCentreAndShiftPans) {
    Desk d;
    d.Frame([&](auto& t) { d.mouse.Down({250, 400}, MouseFingers::Mode::Pinch, d.screen, t); });
    ASSERT_EQ(d.in.TouchCount(), 2);
    // The second finger mirrors the first through the screen centre (200, 400): x = 2 * 200 - 250
    // = 150.
    EXPECT_EQ(d.Finger(1)->Position, glm::vec2(150, 400));
    d.End();
    d.Frame([&](auto& t) { d.mouse.Move({300, 400}, t); });
    // The fingers were 100 apart, at 250 and 150. Moving the mouse by 50 puts them at 300 and 100,
    // which is 200 apart.
    EXPECT_EQ(d.Finger(1)->Position, glm::vec2(100, 400)) << "the spread grows by twice the move";
    EXPECT_EQ((d.Finger(0)->Position + d.Finger(1)->Position) * 0.5f, glm::vec2(200, 400))
        << "midpoint stays";
    d.End();
    d.Frame([&](auto& t) { d.mouse.Up({300, 400}, t); });
    EXPECT_EQ(d.Finger(1)->Phase, TouchPhase::Ended);
    d.End();

    // The same desk is used on purpose after the pinch: the mode belongs to the press, so the
    // second finger now keeps a fixed offset instead of mirroring.
    d.Frame([&](auto& t) { d.mouse.Down({100, 100}, MouseFingers::Mode::Pan, d.screen, t); });
    d.End();
    d.Frame([&](auto& t) { d.mouse.Move({100, 160}, t); });
    EXPECT_EQ(d.Finger(1)->Position - d.Finger(0)->Position, MouseFingers::PanOffset) << "the spread stays";
    EXPECT_EQ(d.Finger(1)->DeltaPosition, glm::vec2(0, 60));
}

}  // namespace
}  // namespace tommerly::engine
