/*
 * Checks that one press of back undoes one thing: a sheet, a log panel, a round of anchor picking,
 * the drawing, and last the app itself, which goes to the background. Most tests use the booted
 * scene: they open screens, press, step the world and look at what is still open. The Bare tests
 * put a key on a plain object and call it directly, so its home and drawing functions can be left
 * out.
 */
#include "app/screens/back/back_key.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/screens/drawing/drawing_mode.h"
#include "app/screens/features/feature_tab.h"
#include "app/screens/features/feature_ui.h"
#include "app/screens/home/home_ui.h"
#include "app/screens/kit/kit.h"
#include "app/screens/members/members_ui.h"
#include "app/screens/sales/sales_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/support/sheet_screens.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {
namespace {

using testing::SheetScreens;

TEST(BackKey, WithNothingOpenTheAppGoesToTheBackgroundAndKeepsRunning) {
    SheetScreens s;
    ASSERT_NE(s.BackKey, nullptr) << "the scene has its back key";
    int moved = 0;
    auto watching = s.Platform.MovedToBackground().Subscribe([&] { ++moved; });
    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(s.Platform.BackgroundRequests(), 1);
    // Read after the move, so reaching frames + 3 shows that the world still steps while the app
    // is in the background.
    const long frames = s.World->Time().FrameCount;
    s.Step(3);
    EXPECT_EQ(s.World->Time().FrameCount, frames + 3) << "nothing ends the app";
    EXPECT_TRUE(s.App->Object().ActiveSelf());
}

// Each sheet writes its name when back closes it, so the list shows which sheet took a press and
// that only one did. It grows to folk, then folk and salg, and stays at two because the third
// press finds no sheet.
TEST(BackKey, OneStepPerPressInTheFixedOrder) {
    SheetScreens s;
    s.SignIn("Firma");
    std::vector<std::string> backs;
    // The sales sheet opened first, the members sheet over it: members come first whatever the order.
    s.Sales->Show([&] { backs.push_back("salg"); });
    s.Members->ShowFirm([&] { backs.push_back("folk"); });
    ASSERT_TRUE(s.Expect("Underkontoer"));

    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_EQ(backs, (std::vector<std::string>{"folk"}));
    EXPECT_FALSE(s.Members->IsOpen());
    EXPECT_TRUE(s.Sales->IsOpen());
    EXPECT_EQ(s.Platform.BackgroundRequests(), 0);

    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_EQ(backs, (std::vector<std::string>{"folk", "salg"}));
    EXPECT_FALSE(s.Sales->IsOpen());
    EXPECT_EQ(s.Platform.BackgroundRequests(), 0);

    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_EQ(s.Platform.BackgroundRequests(), 1);
    EXPECT_EQ(backs.size(), 2u);
}

// Two sheets are open so that a repeat would show: if every step with the key down counted as a
// press, the second step would close the sales sheet as well.
TEST(BackKey, AKeyHeldDownIsOnePress) {
    SheetScreens s;
    s.SignIn("Firma");
    s.Sales->Show(nullptr);
    s.Members->ShowFirm(nullptr);
    s.Step();
    s.Platform.Input.PressKey(engine::Key::Escape);
    s.Step(10);
    s.Platform.Input.ReleaseKey(engine::Key::Escape);
    s.Step();
    EXPECT_FALSE(s.Members->IsOpen());
    EXPECT_TRUE(s.Sales->IsOpen());
}

// The state is checked between presses, so a press that skips a level fails at that level. The
// first must close the panel and still leave both the drawing and the home screen off.
TEST(BackKey, FromTheArCheckScreensLogPanelToTheDrawingHomeAndTheBackground) {
    SheetScreens s;
    ASSERT_TRUE(s.RunUntil([&] { return s.App->Stage() == "klar"; }));
    // In AR on the model project, as a start with the project open goes.
    ASSERT_EQ(s.App->EnterHouse(s.App->Dev().Linbakken, nullptr), std::nullopt);
    SceneBootstrap::StartInAr(*s.World);
    auto* home = s.World->FindComponent<HomeUi>(true);
    auto* drawing = s.World->FindComponent<DrawingMode>(true);
    ASSERT_TRUE(s.Tap("Logg"));
    ASSERT_TRUE(s.Expect("Lukk"));

    ASSERT_TRUE(s.Back());  // the log panel
    EXPECT_TRUE(s.ExpectNot("Lukk"));
    EXPECT_FALSE(drawing->IsOn());
    EXPECT_FALSE(home->IsOpen());
    ASSERT_TRUE(s.Back());  // the drawing
    s.Step();
    EXPECT_TRUE(drawing->IsOn());
    EXPECT_TRUE(s.Expect("Åpne i AR"));
    ASSERT_TRUE(s.Back());  // the home screen
    s.Step();
    EXPECT_FALSE(drawing->IsOn());
    EXPECT_TRUE(home->IsOpen());
    EXPECT_EQ(s.Platform.BackgroundRequests(), 0);
    ASSERT_TRUE(s.Back());  // the background
    s.Step();
    EXPECT_EQ(s.Platform.BackgroundRequests(), 1);
    EXPECT_TRUE(home->IsOpen()) << "the app is still there when it comes back";
}

TEST(BackKey, OverTheDrawingOnePressClosesOnlyThePeople) {
    SheetScreens s;
    ASSERT_TRUE(s.RunUntil([&] { return s.App->Stage() == "klar"; }));
    auto* drawing = s.World->FindComponent<DrawingMode>(true);
    auto* members = s.App->Object().GetComponent<MembersUi>();
    ASSERT_TRUE(s.Tap("Linbakken 15"));
    ASSERT_TRUE(drawing->IsOn());
    ASSERT_TRUE(s.Tap("Folk"));
    ASSERT_TRUE(s.Expect(MembersUi::BasExplainNo));
    ASSERT_TRUE(members->IsOpen());
    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_FALSE(members->IsOpen());
    EXPECT_TRUE(drawing->IsOn());
    EXPECT_TRUE(s.Expect("Åpne i AR"));
    EXPECT_TRUE(s.App->CurrentProject()) << "the project stays open";
}

// Picking runs inside the drawing and must take the press first; otherwise one press would leave
// for the home screen in the middle of the picking.
TEST(BackKey, WhilePickingAnchorsOnePressEndsThePickingAndNothingElse) {
    SheetScreens s;
    ASSERT_TRUE(s.RunUntil([&] { return s.App->Stage() == "klar"; }));
    auto* drawing = s.World->FindComponent<DrawingMode>(true);
    ASSERT_TRUE(s.Tap("Linbakken 15"));
    ASSERT_TRUE(s.Tap("Åpne i AR"));
    ASSERT_TRUE(s.Tap("Sett 2 punkter"));
    ASSERT_EQ(drawing->PickStage(), 1);
    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_EQ(drawing->PickStage(), 0);
    EXPECT_TRUE(drawing->IsOn()) << "still in the drawing";
    EXPECT_TRUE(s.App->CurrentProject());
    EXPECT_FALSE(drawing->PromptShowing());
    EXPECT_TRUE(s.Expect("Åpne i AR"));
    EXPECT_EQ(s.Platform.BackgroundRequests(), 0);
}

TEST(BackKey, TheSceneAddsTheSheetsHiddenOnTheScreenCanvasAndTheKeyLast) {
    testing::ScreenHarness h;
    h.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;  // a load that fails would open the log panel first
    AppRoot& app = h.Boot();
    engine::GameObject& root = app.Object();
    std::vector<std::string> order;
    // Follows the object's own component order and adds a name for each instance found, so the one
    // comparison below covers order, absence and duplicates: a second BackKey would give four
    // names.
    for (const auto& c : root.Components()) {
        if (dynamic_cast<SalesUi*>(c.get())) order.push_back("SalesUi");
        if (dynamic_cast<MembersUi*>(c.get())) order.push_back("MembersUi");
        if (dynamic_cast<BackKey*>(c.get())) order.push_back("BackKey");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"SalesUi", "MembersUi", "BackKey"}));
    engine::GameObject* canvas = root.FindChild("UI");
    ASSERT_NE(canvas, nullptr);
    for (const char* sheet : {"Salg", "Folk"}) {
        ASSERT_NE(canvas->FindChild(sheet), nullptr) << sheet;
        EXPECT_FALSE(canvas->FindChild(sheet)->ActiveSelf()) << sheet;
    }
    // The scene's own sheets answer the key.
    root.GetComponent<MembersUi>()->ShowFirm(nullptr);
    h.Step();
    ASSERT_TRUE(h.Back());
    h.Step();
    EXPECT_FALSE(root.GetComponent<MembersUi>()->IsOpen());
    EXPECT_EQ(h.Platform.BackgroundRequests(), 0);
}

TEST(BackKey, TheMembersSheetClosesBeforeThePricesOpenedAlone) {
    SheetScreens s;
    ASSERT_TRUE(s.RunUntil([&] { return s.App->Stage() == "klar"; }));
    auto* features = s.App->Object().GetComponent<FeatureUi>();
    ASSERT_NE(features, nullptr);
    std::vector<std::string> backs;
    features->OpenAlone(Tab::Innstillinger, "Priser", [&] { backs.push_back("priser"); });
    s.Members->ShowFirm([&] { backs.push_back("folk"); });
    s.Step();
    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_EQ(backs, (std::vector<std::string>{"folk"}));
    EXPECT_TRUE(features->AloneShowing());
    ASSERT_TRUE(s.Back());
    s.Step();
    EXPECT_EQ(backs, (std::vector<std::string>{"folk", "priser"}));
    EXPECT_FALSE(features->AloneShowing());
    EXPECT_EQ(s.Platform.BackgroundRequests(), 0);
}

// A back key of its own over a canvas of its own, with or without a home screen and a drawing.
struct Bare : ::testing::Test {
    // Members are built top to bottom and destroyed in reverse, so their order counts: root needs
    // the harness's world, kit needs root, and listening must be destroyed before the warnings
    // vector its callback writes to.
    testing::ScreenHarness h;
    engine::GameObject* root = h.World->CreateObject("Root");
    Kit& kit = Kit::Of(*root);
    int drawings = 0;
    bool homeShowing = false;
    std::vector<std::string> warnings;
    engine::Subscription listening =
        h.Platform.Log.Listen([this](const std::string& m, const std::string&, engine::LogLevel l) {
            if (l == engine::LogLevel::Warning) warnings.push_back(m);
        });

    // A function not asked for stays empty, which is how a missing screen looks to the key. The
    // lambdas go through this, so a test can change homeShowing after the key is made. The object
    // owns the component; the returned pointer is only borrowed.
    BackKey* Key(bool home, bool drawing) {
        BackKey::Deps deps{&kit, nullptr, nullptr};
        if (home) deps.HomeShowing = [this] { return homeShowing; };
        if (drawing) deps.EnterDrawing = [this] { ++drawings; };
        return root->AddComponent<BackKey>(std::move(deps));
    }
};

TEST_F(Bare, FromTheCheckScreenTheKeyLeadsBackToTheDrawing) {
    BackKey* key = Key(true, true);
    key->Back();
    EXPECT_EQ(drawings, 1);
    EXPECT_EQ(h.Platform.BackgroundRequests(), 0);
    // On the home screen it is the background.
    homeShowing = true;
    key->Back();
    EXPECT_EQ(drawings, 1);
    EXPECT_EQ(h.Platform.BackgroundRequests(), 1);
}

// Entering the drawing takes both functions. The first key can't tell whether home is showing, and
// the second has no drawing to enter, so each press ends at the background: two requests, and
// drawings stays 0.
TEST_F(Bare, AMissingHomeOrDrawingIsSkipped) {
    Key(false, true)->Back();
    Key(true, false)->Back();
    EXPECT_EQ(drawings, 0);
    EXPECT_EQ(h.Platform.BackgroundRequests(), 2);
}

// A handler answers true when it used the press, which stops the asking, and false to pass it on.
// The drawing's handler is registered first and still asked last: the slot sets the order.
TEST_F(Bare, AScreenAskedByTheKeyClosesBeforeTheDrawingIsShown) {
    BackKey* key = Key(true, true);
    bool scopeOpen = true;
    std::vector<std::string> asked;
    key->Ask(BackSlot::Drawing, [&] {
        asked.push_back("drawing");
        return false;
    });
    key->Ask(BackSlot::Scope, [&] {
        // The exchange returns the old value and leaves false. Press one gets true and stops here;
        // press two gets false, goes on to the drawing's handler, gets false again and ends in
        // EnterDrawing.
        asked.push_back("scope");
        return std::exchange(scopeOpen, false);
    });
    key->Back();
    EXPECT_EQ(asked, (std::vector<std::string>{"scope"}));
    EXPECT_EQ(drawings, 0);
    key->Back();
    EXPECT_EQ(asked, (std::vector<std::string>{"scope", "scope", "drawing"}));
    EXPECT_EQ(drawings, 1);
}

TEST_F(Bare, AFailedMoveIsAWarningAndTheAppStaysInFront) {
    BackKey* key = Key(false, false);
    int moved = 0;
    auto watching = h.Platform.MovedToBackground().Subscribe([&] { ++moved; });
    // A mover fails by returning a text or by throwing. Both become the same warning with the
    // reason at its end, and the exception does not leave Back().
    h.Platform.SetBackgroundMover([]() -> std::optional<std::string> { return "no activity"; });
    key->Back();
    h.Platform.SetBackgroundMover(
        []() -> std::optional<std::string> { throw std::runtime_error("task gone"); });
    key->Back();
    EXPECT_EQ(warnings, (std::vector<std::string>{"[Tommerly] could not move to background: no activity",
                                                  "[Tommerly] could not move to background: task gone"}));
    EXPECT_EQ(moved, 0);
    // Without the test's mover the move goes through again, so the earlier failures have left
    // nothing behind in the key.
    h.Platform.SetBackgroundMover(nullptr);
    key->Back();
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(warnings.size(), 2u);
}

}  // namespace
}  // namespace tommerly::app
