// The check screen drawn offscreen over the bundled house, one pixel per unit, in the states a user meets:
// the launch card, the first corner, the placed model with the adjustment bar, a wall's card with a graded
// value, the log panel and the step prompt. A few colours are checked at known places; with TOMMERLY_SHOTS
// set to a folder every state is also written there as a picture to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/model/element_bundle.h"
#include "app/placement/placement_flow.h"
#include "app/screens/check/check_ui.h"
#include "app/screens/check/screen_driver.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "core/common/device_culture.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl_fixture.h"
#include "engine/scene/transform.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using Step = PlacementFlow::Step;

class CheckScreenRender : public engine::testing::GlFixture {
  protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        // Numbers as the program writes them on a machine that names no locale (nb-NO).
        core::DeviceCulture::Set(",", "\u2212");
        platform.DataFolder = data.Path();
        // Reads and parses run between frames, when this test says.
        platform.Tasks.SetMode(engine::TaskRunner::Mode::Stepped);
        SceneBootstrap::Boot(*world);
        SceneBootstrap::StartInAr(*world);  // as `--open` starts: the check screen in front
        app = world->FindComponent<AppRoot>(true);
        flow = world->FindComponent<PlacementFlow>(true);
        screen = std::make_unique<testing::ScreenDriver>(*world, platform);
    }
    void TearDown() override {
        screen.reset();
        GlFixture::TearDown();
        core::DeviceCulture::Reset();
    }

    // Draws the frame and keeps it as a picture when asked to.
    void Shot(const std::string& name) {
        Draw();
        if (const char* dir = std::getenv("TOMMERLY_SHOTS")) {
            std::string error;
            EXPECT_TRUE(frame.WritePng(std::string(dir) + "/" + name + ".png", error)) << error;
        }
    }
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            screen->Frames(1);
            platform.Tasks.RunPending();
        }
        return done();
    }
    void Hold(glm::vec3 at, glm::quat turn = glm::quat(1, 0, 0, 0)) {
        engine::Camera::Main(*world)->GetTransform().SetPositionAndRotation(at, turn);
        screen->Frames(1);
    }
    // Pixels near `c` in the rectangle given in units from the top-left corner.
    int Count(int x0, int y0, int x1, int y1, glm::vec4 c, int tolerance = 14) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Near(At(x, y), c, tolerance);
        return n;
    }

    testing::TempDir data;
    AppRoot* app = nullptr;
    PlacementFlow* flow = nullptr;
    std::unique_ptr<testing::ScreenDriver> screen;
};

TEST_F(CheckScreenRender, EachStateLooksAsLaidOut) {
    Shot("1-launch");
    EXPECT_TRUE(Near(At(4, 4), palette::CameraGround));
    EXPECT_GT(Count(15, 410, 375, 450, palette::CameraTimber), 40) << "the Timber \"LY\"";
    EXPECT_GT(Count(45, 462, 165, 470, palette::Blueprint), 100) << "the left dimension rule";

    ASSERT_TRUE(RunUntil([&] { return flow->Current() == Step::FirstCorner; }));
    const glm::vec3 a = flow->ModelPointA(), b = flow->ModelPointB();
    Hold(a + glm::vec3(0, 1.5f, -3));
    Shot("2-first-corner");
    EXPECT_TRUE(Near(At(24, 776), palette::CameraTimber)) << "the action button";
    EXPECT_TRUE(Near(At(4, 844 - 4), palette::CameraBar, 6)) << "the placement bar";

    // Both corners by guessed points, then the phone turned away from the house.
    Hold(a - glm::vec3(0, 0, 3));
    ASSERT_TRUE(screen->Tap("Sikt punkt"));
    ASSERT_TRUE(screen->Tap("Sett ankerpunkt"));
    Hold(b - glm::vec3(0, 0, 3));
    ASSERT_TRUE(screen->Tap("Sikt punkt"));
    ASSERT_TRUE(screen->Tap("Sett ankerpunkt"));
    ASSERT_EQ(flow->Current(), Step::Placed);
    Hold(glm::vec3(-5, 1.6f, -9), glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)));
    Shot("3-placed-adjustment-bar");
    EXPECT_TRUE(Near(At(4, 844 - 200), palette::DeepGround, 4)) << "the adjustment bar";
    EXPECT_TRUE(Near(At(24, 776), palette::CameraBar, 6)) << "\"Snu 180°\" in the action button's place";

    // A plain stretch of the south wall, from 3 m out: its card, a typed value, the grade.
    ASSERT_FALSE(app->EnterHouse(app->Dev().Linbakken, nullptr));
    const glm::vec3 onWall = ElementBundle::FileMmToMetres(7800, 1250, 0);
    Hold(onWall - glm::vec3(0, 0, 3));
    screen->Frames(8);
    ASSERT_TRUE(screen->TextContaining("5000 \u00D7 2500")) << screen->Screen();
    screen->TapOn(*screen->Find("Card/Measured"));
    screen->Type("5000,5");
    ASSERT_TRUE(screen->TextIs("+0,5 mm")) << screen->Screen();
    Shot("4-card-graded");
    EXPECT_TRUE(Near(At(30, 844 - 28), palette::Ok)) << "\"Godkjent\"";
    EXPECT_GT(Count(234, 844 - 172, 374, 844 - 128, palette::Ok, 30), 20) << "the deviation in Ok";

    ASSERT_TRUE(screen->Tap("Godkjent"));
    screen->Frames(1);
    ASSERT_TRUE(screen->TextIs("Ikke sendt: 1"));
    Shot("5-recorded");

    ASSERT_TRUE(screen->Tap("Logg"));
    Shot("6-log-panel");
    EXPECT_TRUE(Near(At(12, 640), palette::LogGround, 20)) << "the log panel";

    ASSERT_TRUE(screen->Tap("Lukk"));
    ASSERT_TRUE(screen->Tap("Kontroller") || screen->Button("10 mm"));
    ASSERT_TRUE(screen->Tap("10 mm")) << screen->Screen();
    screen->TapOn(*screen->Find("Ask/Card/Field"));
    screen->Key(static_cast<int>(engine::Key::Backspace));
    screen->Key(static_cast<int>(engine::Key::Backspace));
    screen->Type("0,05");
    ASSERT_TRUE(screen->Tap("Bruk"));
    Shot("7-step-prompt-refused");
    EXPECT_TRUE(Near(At(252, 412), palette::CameraTimber)) << "\"Bruk\"";
    EXPECT_GT(Count(30, 245, 360, 300, palette::Bad, 40), 20) << "the refusal, over the veil";
}

}  // namespace
}  // namespace tommerly::app
