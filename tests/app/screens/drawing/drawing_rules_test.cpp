/*
 * Checks two rules that need no scene: how two points become the measurement text, and which
 * message, if any, explains why AR is not ready. Both are called with plain values, so each case
 * stands alone.
 */
#include <gtest/gtest.h>

#include "app/screens/drawing/ar_readiness.h"
#include "app/screens/drawing/measure_readout.h"

namespace tommerly::app {
namespace {

using engine::ArSessionState;
using engine::NotTrackingReason;

TEST(MeasureReadout, ThreeDistances) {
    // The points differ by 3 m in x and 1 m in y. Height is the y difference alone, plan leaves y
    // out, and the full distance is √(9 + 1) = 3.162 m.
    EXPECT_EQ(MeasureReadout::Text({1, 2, 0}, {4, 3, 0}),
              "3162 mm mellom hjørnene\ni plan 3000 mm · høyde 1000 mm");
    EXPECT_EQ(MeasureReadout::Text({0, 1, 0}, {0, 1, 0}), "0 mm mellom hjørnene\ni plan 0 mm · høyde 0 mm");
}

// With tracking reported, the age of the last camera frame decides: 0.5 still passes and 0.51 does
// not. No frame at all blocks only when framesBound is true. The initializing rows share one
// state, so their differing texts come from the reason.
TEST(ArReadiness, TheSessionStateThenTheReasonTracking) {
    struct Case {
        ArSessionState state;
        NotTrackingReason reason;
        bool framesBound;
        std::optional<double> sinceFrame;
        const char* startsWith;  // empty: ready
    } cases[] = {
        {ArSessionState::SessionTracking, NotTrackingReason::None, false, std::nullopt, ""},
        {ArSessionState::SessionTracking, NotTrackingReason::None, true, 0.5, ""},
        {ArSessionState::SessionTracking, NotTrackingReason::None, true, 0.51,
         "Kameraet leverer ikke bilder"},
        {ArSessionState::SessionTracking, NotTrackingReason::None, true, std::nullopt,
         "Kameraet leverer ikke"},
        {ArSessionState::NeedsInstall, NotTrackingReason::None, true, 0.1, "Google Play-tjenester for AR"},
        {ArSessionState::Installing, NotTrackingReason::None, true, 0.1, "Google Play-tjenester for AR"},
        {ArSessionState::Unsupported, NotTrackingReason::Unsupported, true, 0.1,
         "Denne telefonen støtter ikke"},
        {ArSessionState::SessionInitializing, NotTrackingReason::Relocalizing, true, 0.1,
         "AR finner fortsatt"},
        {ArSessionState::SessionInitializing, NotTrackingReason::InsufficientLight, true, 0.1,
         "For lite lys"},
        {ArSessionState::SessionInitializing, NotTrackingReason::InsufficientFeatures, true, 0.1,
         "Telefonen ser ikke nok"},
        {ArSessionState::SessionInitializing, NotTrackingReason::ExcessiveMotion, true, 0.1,
         "Telefonen beveget"},
        {ArSessionState::SessionInitializing, NotTrackingReason::CameraUnavailable, true, 0.1,
         "Kameraet er ikke"},
        {ArSessionState::Ready, NotTrackingReason::None, true, 0.1, "AR har ikke funnet posisjonen"},
    };
    for (const auto& c : cases) {
        const auto why = ArReadiness::WhyNot(c.state, c.reason, c.framesBound, c.sinceFrame);
        // An empty prefix has to be handled apart, because it would match the start of any
        // message.
        if (!*c.startsWith) {
            EXPECT_FALSE(why) << *why;
        } else {
            // Stops the test when there is no message, since the next line dereferences it.
            ASSERT_TRUE(why) << c.startsWith;
            // Searching backwards from position 0 can match only at the very start, so a prefix
            // found further in fails.
            EXPECT_EQ(why->rfind(c.startsWith, 0), 0u) << *why;
        }
    }
}

}  // namespace
}  // namespace tommerly::app
