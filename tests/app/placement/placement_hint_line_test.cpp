/*
 * Boots the app on a small three-wall model and checks that the hint line shows what the placement
 * flow says and that key presses drive the flow. Each tap is followed by one frame, in which the
 * key takes effect, and the flow's state is read after that.
 */
#include "app/placement/placement_hint_line.h"

#include <gtest/gtest.h>

#include "app/placement/placement_controller.h"
#include "app/placement/placement_flow.h"
#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "app/support/model_fixture.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

TEST(PlacementHintLine, ShowsTheFlowsHintsAndWorksTheFlowByKeys) {
    testing::AppHarness h;
    testing::ModelFixture f;
    // Wall centres must differ in both x and z for a footprint; here they are (5000, 0), (0, 4000)
    // and (10000, 4000) mm.
    f.Add(1, "wall", {0, 0, -100}, {10000, 2400, 100});
    f.Add(2, "wall", {-100, 0, 0}, {100, 2400, 8000});
    f.Add(3, "wall", {9900, 0, 0}, {10100, 2400, 8000});
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    AppRoot& app = h.Boot();
    // Added before the wait for the model, so it is present when the flow asks for the first
    // corner.
    PlacementHintLine* line = PlacementHintLine::Add(*h.World);
    auto* flow = h.World->FindComponent<PlacementFlow>();
    ASSERT_EQ(line->Flow, flow);
    ASSERT_EQ(line->Placement, h.World->FindComponent<PlacementController>());
    ASSERT_TRUE(h.RunUntil([&] { return flow->Current() == PlacementFlow::Step::FirstCorner; }));
    EXPECT_EQ(line->Shown(), "Velg første ankerpunkt. Sikt midt i skjermen mot hjørnet.");

    // No AR here, so the aimed point is guessed ahead of the camera.
    flow->Cam()->GetTransform().SetPositionAndRotation(
        {0, 3, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    h.Platform.Input.TapKey(engine::Key::Space);
    h.Frames(1);
    EXPECT_TRUE(flow->Pending());
    // A guessed aim raises two hints in a row; the later one stays on the line.
    EXPECT_EQ(line->Shown(),
              "Punktet er GJETTET 3 m foran deg — ingen flate funnet. Sikt mot bakken og trykk Sikt "
              "på nytt.");
    h.Platform.Input.TapKey(engine::Key::Backspace);
    h.Frames(1);
    EXPECT_FALSE(flow->Pending());
    // Backspace dropped the aimed point, so setting the corner takes two taps again: aim, then
    // set.
    h.Platform.Input.TapKey(engine::Key::Space);
    h.Frames(1);
    h.Platform.Input.TapKey(engine::Key::Space);
    h.Frames(1);
    EXPECT_EQ(flow->Current(), PlacementFlow::Step::SecondCorner);
    h.Platform.Input.TapKey(engine::Key::R);
    h.Frames(1);
    EXPECT_EQ(flow->Current(), PlacementFlow::Step::FirstCorner);
    EXPECT_FALSE(app.ModelRoot()->ActiveSelf());
}

}  // namespace
}  // namespace tommerly::app
