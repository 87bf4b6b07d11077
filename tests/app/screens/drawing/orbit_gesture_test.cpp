#include "app/screens/drawing/orbit_gesture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace tommerly::app {
namespace {

using engine::Touch;
using engine::TouchPhase;

// Frames of touches fed to one gesture on a phone-sized screen.
struct Fingers {
    OrbitGesture gesture;
    engine::OrbitView view;
    bool overUi = false;

    OrbitGesture::Outcome Feed(std::vector<Touch> touches) {
        return gesture.Feed(
            touches, [this](glm::vec2) { return overUi; }, view, 55, 2532);
    }
    OrbitGesture::Outcome One(glm::vec2 at, TouchPhase phase) { return Feed({{0, at, {0, 0}, phase}}); }
    OrbitGesture::Outcome Two(glm::vec2 a, glm::vec2 b, TouchPhase phase = TouchPhase::Moved) {
        return Feed({{0, a, {0, 0}, phase}, {1, b, {0, 0}, phase}});
    }
    // Presses at `from`, moves along `steps` one frame each, and lifts where it ended.
    OrbitGesture::Outcome Drag(glm::vec2 from, const std::vector<glm::vec2>& steps) {
        One(from, TouchPhase::Began);
        glm::vec2 at = from;
        for (glm::vec2 s : steps)
            One(at += s, TouchPhase::Moved);
        return One(at, TouchPhase::Ended);
    }
};

TEST(OrbitGesture, ADragShorterThanEighteenPixelsInAllIsATap) {
    struct Case {
        std::vector<glm::vec2> steps;
        bool tap;
    } cases[] = {
        {{}, true},
        {{{10, 0}, {0, 7}}, true},   // 17 in total
        {{{10, 0}, {0, 8}}, false},  // 18
        {{{9, 0}, {-9, 0}}, false},  // back where it began, but it travelled 18
        {{{0, 17.9f}}, true},
    };
    for (const Case& c : cases) {
        Fingers f;
        const auto out = f.Drag({400, 900}, c.steps);
        EXPECT_EQ(out.TapAt.has_value(), c.tap) << "travelled " << f.gesture.Travelled();
        glm::vec2 end(400, 900);
        for (glm::vec2 d : c.steps)
            end += d;
        if (out.TapAt) {
            EXPECT_EQ(*out.TapAt, end);  // where the finger lifted
        }
    }
}

TEST(OrbitGesture, MovementReportedWithTheReleaseCounts) {
    Fingers f;
    f.One({100, 100}, TouchPhase::Began);
    f.One({110, 100}, TouchPhase::Moved);
    EXPECT_FALSE(f.One({120, 100}, TouchPhase::Ended).TapAt);
}

TEST(OrbitGesture, ATouchBegunOverTheUiNeitherOrbitsNorTaps) {
    Fingers f;
    f.overUi = true;
    const engine::OrbitView before = f.view;
    EXPECT_FALSE(f.Drag({100, 100}, {{40, 30}}).TapAt);
    EXPECT_FALSE(f.Drag({100, 100}, {}).TapAt);
    EXPECT_EQ(f.view.Yaw, before.Yaw);
    EXPECT_EQ(f.view.Pitch, before.Pitch);
}

TEST(OrbitGesture, OneFingerTurnsAndTiltsWithinThePitchLimits) {
    Fingers f;
    f.view.Yaw = 35;
    f.view.Pitch = 24;
    f.Drag({0, 0}, {{100, 0}});
    EXPECT_FLOAT_EQ(f.view.Yaw, 35 + 35);
    EXPECT_FLOAT_EQ(f.view.Pitch, 24);
    f.Drag({0, 0}, {{0, 40}});  // up the screen tilts up
    EXPECT_FLOAT_EQ(f.view.Pitch, 14);
    f.Drag({0, 0}, {{0, 1000}});
    EXPECT_FLOAT_EQ(f.view.Pitch, -10);
    f.Drag({0, 0}, {{0, -1000}, {0, -1000}});
    EXPECT_FLOAT_EQ(f.view.Pitch, 80);
    // Yaw goes round and round.
    f.Drag({0, 0}, {{3000, 0}});
    EXPECT_FLOAT_EQ(f.view.Yaw, 70 + 1050);
}

// A long row of houses is framed from further off than 200 m: a pinch from there zooms in step by step
// instead of jumping to 200 m at its first frame, and neither a pinch nor the wheel takes it further out.
TEST(OrbitGesture, AViewFramedBeyondTwoHundredMetresZoomsInFromWhereItIs) {
    struct Case {
        const char* what;
        float spreadTo;  // from 200 pixels
        float wheel;
        float distance;
    } cases[] = {
        {"fingers twice as far apart", 400, 0, 800},
        {"fingers half as far apart", 100, 0, 1600},
        {"the wheel towards the user", 200, -3, 1600},
        {"the wheel away, ten steps", 200, 10, 1600 * std::pow(OrbitGesture::WheelFactor, 10.0f)},
    };
    for (const Case& c : cases) {
        Fingers f;
        f.view.Distance = 1600;
        f.Two({500, 1000}, {700, 1000}, TouchPhase::Began);
        f.Two({600 - c.spreadTo / 2, 1000}, {600 + c.spreadTo / 2, 1000});
        if (c.wheel != 0) f.gesture.Wheel(c.wheel, f.view);
        EXPECT_NEAR(f.view.Distance, c.distance, 0.01f) << c.what;
    }
}

TEST(OrbitGesture, APinchZoomsBetweenPointSixAndTwoHundredMetres) {
    Fingers f;
    f.view.Distance = 24;
    // The first frame of a pinch only records the spread.
    EXPECT_FALSE(f.Two({500, 1000}, {700, 1000}, TouchPhase::Began).Moved);
    EXPECT_FLOAT_EQ(f.view.Distance, 24);
    EXPECT_TRUE(f.Two({400, 1000}, {800, 1000}).Moved);  // spread doubles
    EXPECT_FLOAT_EQ(f.view.Distance, 12);
    // Spreading the fingers tenfold, twice: 12 m → 1.2 m → held at 0.6 m.
    for (int i = 0; i < 2; ++i) {
        f.Feed({});
        f.Two({550, 1000}, {650, 1000}, TouchPhase::Began);
        f.Two({100, 1000}, {1100, 1000});
    }
    EXPECT_FLOAT_EQ(f.view.Distance, OrbitGesture::MinDistanceM);
    // Fingers together: the spread counts as at least a pixel, 1000 times nearer than before.
    f.Two({600, 1000}, {600, 1000});
    EXPECT_FLOAT_EQ(f.view.Distance, OrbitGesture::MaxDistanceM);
    // Lifting a finger ends the pinch; the next one starts fresh.
    f.One({600, 1000}, TouchPhase::Moved);
    f.view.Distance = 10;
    EXPECT_FALSE(f.Two({500, 1000}, {700, 1000}, TouchPhase::Began).Moved);
    EXPECT_FLOAT_EQ(f.view.Distance, 10);
}

TEST(OrbitGesture, TwoFingersPanThePivotWithTheirMidpoint) {
    Fingers f;
    f.view.Yaw = 0;
    f.view.Pitch = 0;
    f.view.Distance = 10;
    f.Two({500, 1000}, {700, 1000}, TouchPhase::Began);
    f.Two({600, 1000}, {800, 1000});  // the midpoint moves 100 px to the right
    const float metresPerPx = 2 * 10 * std::tan(glm::radians(27.5f)) / 2532;
    EXPECT_NEAR(f.view.Pivot.x, -100 * metresPerPx, 1e-5f);  // the drawing follows the fingers
    EXPECT_NEAR(f.view.Pivot.y, 0, 1e-6f);
    f.Two({600, 1100}, {800, 1100});
    EXPECT_NEAR(f.view.Pivot.y, -100 * metresPerPx, 1e-5f);
}

TEST(OrbitGesture, TwoFingersEndAnyDragWithoutATap) {
    Fingers f;
    f.One({100, 100}, TouchPhase::Began);
    f.Two({100, 100}, {300, 300}, TouchPhase::Began);
    EXPECT_FALSE(f.gesture.Dragging());
    EXPECT_FALSE(f.One({100, 100}, TouchPhase::Ended).TapAt);
}

TEST(OrbitGesture, TheWheelZoomsWithinTheSameLimits) {
    Fingers f;
    f.view.Distance = 10;
    EXPECT_TRUE(f.gesture.Wheel(1, f.view));
    EXPECT_FLOAT_EQ(f.view.Distance, 9);
    EXPECT_TRUE(f.gesture.Wheel(-2, f.view));
    EXPECT_NEAR(f.view.Distance, 9 / 0.81f, 1e-4f);
    f.gesture.Wheel(100, f.view);
    EXPECT_FLOAT_EQ(f.view.Distance, 0.6f);
    EXPECT_FALSE(f.gesture.Wheel(1, f.view));
    f.gesture.Wheel(-200, f.view);
    EXPECT_FLOAT_EQ(f.view.Distance, 200);
    EXPECT_FALSE(f.gesture.Wheel(0, f.view));
}

}  // namespace
}  // namespace tommerly::app
