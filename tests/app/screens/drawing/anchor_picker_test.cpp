// The anchor picker on its own: what a press on "Sett ankerpunkt" comes to before the placement flow is
// asked, and what the card says then.
#include "app/screens/drawing/anchor_picker.h"

#include <gtest/gtest.h>

#include "app/placement/placement_flow.h"
#include "app/screens/drawing/corner_snap.h"
#include "app/screens/drawing/drawing_camera.h"
#include "app/screens/drawing/drawing_markers.h"
#include "engine/platform/log.h"

namespace tommerly::app {
namespace {

using Confirmed = AnchorPicker::Confirmed;
using Stage = AnchorPicker::Stage;

constexpr const char* FirstNo = "Velg første ankerpunkt. Trykk hjørnet på tegningen.";

TEST(AnchorPicker, ARefusedPressChangesNothingButTheCardAndTheFirstRefusalWins) {
    const char* lost = "AR vet ikke hvor telefonen er.";  // any sentence from the AR watch
    struct Case {
        const char* what;
        bool aimed, flow, phone;
        const char* whyNotTracking;  // null: AR tracks
        Confirmed outcome;
        const char* text;  // the card afterwards; null: the snap text from aiming
    } cases[] = {
        {"no corner tapped, AR lost too", false, true, true, lost, Confirmed::NothingAimed, FirstNo},
        {"no corner tapped, no flow", false, false, true, nullptr, Confirmed::NothingAimed, FirstNo},
        {"no flow to ask, AR lost too", true, false, true, lost, Confirmed::Unable, nullptr},
        {"no AR camera to ask", true, true, false, nullptr, Confirmed::Unable, nullptr},
        {"AR lost", true, true, true, lost, Confirmed::Refused, lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingCamera camera;
        DrawingMarkers markers(camera);  // hung under nothing: no marks are made
        AnchorPicker picker(markers);
        PlacementFlow flow;  // never asked in these cases
        engine::Log log;
        log.SetPrinting(false);
        picker.Start();
        ASSERT_EQ(picker.Text(), FirstNo);
        if (c.aimed) picker.Aim(CornerSnap{{1, 0, 2}, 0.0124f}, {-1, 0, 2});
        const std::string aimedText = picker.Text();
        std::optional<std::string> why;
        if (c.whyNotTracking) why = c.whyNotTracking;
        std::optional<glm::vec3> phone;
        if (c.phone) phone = glm::vec3(0, 1.4f, 0);

        EXPECT_EQ(picker.Confirm(c.flow ? &flow : nullptr, phone, why, log), c.outcome);
        EXPECT_EQ(picker.Text(), c.text ? std::string(c.text) : aimedText);
        EXPECT_EQ(picker.Current(), Stage::First);
        EXPECT_EQ(picker.Aimed().has_value(), c.aimed) << "the corner aimed at stays for the next press";
    }
}

TEST(AnchorPicker, AimingSaysHowFarTheSnapWentAndEndingForgetsIt) {
    DrawingCamera camera;
    DrawingMarkers markers(camera);
    AnchorPicker picker(markers);
    picker.Start();
    picker.Aim(CornerSnap{{1, 0, 2}, 0.0124f}, {-0.001f, 0, 0.002f});
    EXPECT_EQ(picker.Text(),
              "Snappet til et hjørne, 12 mm fra trykket ditt. Hold <b>øvre venstre hjørne av telefonen</b> i "
              "dette punktet, og trykk Sett ankerpunkt.");
    ASSERT_TRUE(picker.Aimed());
    EXPECT_EQ(*picker.Aimed(), glm::vec3(1, 0, 2));
    picker.End();
    EXPECT_FALSE(picker.Picking());
    EXPECT_FALSE(picker.Aimed());
    EXPECT_FALSE(picker.AimedModelPoint());
}

}  // namespace
}  // namespace tommerly::app
