// The members and sales sheets drawn offscreen on the booted scene at the size of a headless run (two pixels
// per unit), in the states a user meets: the firm's sub-accounts, an ending waiting for its second tap, a
// project's people before and after a new foreman, the seller's page with prices and links, the note after
// sharing, and the refusal. A few colours are checked at known places; with TOMMERLY_SHOTS set to a folder
// every state is also written there as a picture to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/screens/members/members_ui.h"
#include "app/screens/sales/sales_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "core/org/guest_invite.h"
#include "core/pricing/price_list.h"
#include "engine/render/gl_fixture.h"
#include "engine/scene/game_object.h"
#include "engine/script/screen_commands.h"
#include "engine/script/script_line.h"
#include "engine/script/script_runner.h"
#include "engine/ui/rect_transform.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

class SheetsRender : public engine::testing::GlFixture {
  protected:
    static constexpr float Px = 2;  // pixels per unit

    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        platform.Screen.Width = int(390 * Px);
        platform.Screen.Height = int(844 * Px);
        platform.DataFolder = data.Path();
        platform.Clock.Freeze(
            core::DateTimeOffset::FromParts(2025, 6, 2, 10, 0, 0, core::TimeSpan::FromHours(2)));
        SceneBootstrap::Boot(*world);
        app = world->FindComponent<AppRoot>(true);
        members = world->FindComponent<MembersUi>(true);
        // A sales sheet of the test's own, on the scene's canvas, reading a price list with a base price.
        prices.Version = "2025-1";
        prices.ValidTo = core::DateTimeOffset::FromParts(2025, 12, 31, 0, 0, 0, core::TimeSpan::FromHours(1));
        prices.BasePriceExMva = core::Decimal(2000000);
        for (const char* id : {"peis", "bad", "takterrasse"}) {
            core::TilvalgOption o;
            o.Id = id;
            o.LabelNo = id;
            o.Amount = core::Decimal(50000);
            prices.Options.push_back(o);
        }
        engine::GameObject* canvas = app->Object().FindChild("UI");
        app->Work().UsePrices(prices);
        sales =
            app->Object().CreateChild("Test sales")->AddComponent<SalesUi>(&app->SignedIn(), &app->Work());
        sales->Build(*canvas);
        commands = std::make_unique<engine::ScreenCommands>(
            engine::ScreenCommands::Deps{*world, platform, "", nullptr, nullptr});
        runner.Add(*commands);
        Frames(2);
    }

    void TearDown() override {
        commands.reset();
        GlFixture::TearDown();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Step(1.0f / 60);
            platform.Input.EndFrame();
        }
    }
    ::testing::AssertionResult Do(std::string verb, std::string text) {
        const auto failure = runner.RunNow(engine::ScriptLine::Of(std::move(verb), std::move(text)), 1.0 / 60,
                                           [this] { Frames(1); });
        if (failure) return ::testing::AssertionFailure() << *failure;
        return ::testing::AssertionSuccess();
    }
    void SignIn(int persona) {
        app->SetPersona(persona);
        Frames(1);
    }
    // Draws the frame and keeps it as a picture when asked to. The frame before is drawn too: the glyph
    // atlas is shared by the whole test program, and the frame in which it fills and starts over draws
    // stale glyphs (the next one is whole again).
    void Shot(const std::string& name) {
        Draw();
        Draw();
        if (const char* dir = std::getenv("TOMMERLY_SHOTS")) {
            std::string error;
            EXPECT_TRUE(frame.WritePng(std::string(dir) + "/" + name + ".png", error)) << error;
        }
    }
    // Where the badge of the person's row sits in its card.
    float BadgeX(const std::string& navn) const {
        engine::GameObject* content = members->Root()->FindChild("Scroll")->FindChild("Content");
        return content->FindChild(navn)
            ->FindChild("Bas")
            ->GetComponent<engine::RectTransform>()
            ->AnchoredPosition.x;
    }
    // Pixels in the rectangle (units from the top-left corner) drawn in the name's colour.
    int Inked(float x0, float x1, float y0, float y1) const {
        int n = 0;
        for (int y = int(y0 * Px); y < int(y1 * Px); ++y)
            for (int x = int(x0 * Px); x < int(x1 * Px); ++x)
                n += Near(At(x, y), palette::Ink, 60);
        return n;
    }
    // The colour at (x, y) in units from the top-left corner.
    glm::ivec4 AtUnits(float x, float y) const { return At(int(x * Px), int(y * Px)); }

    testing::TempDir data;
    AppRoot* app = nullptr;
    MembersUi* members = nullptr;
    SalesUi* sales = nullptr;
    core::PriceList prices;
    std::unique_ptr<engine::ScreenCommands> commands;
    engine::ScriptRunner runner;
};

// Where a sheet's content starts on the screen: under its 56-unit top bar.
constexpr float Top = 56;

TEST_F(SheetsRender, TheFirmsPeopleAndAnEndingWaitingForItsSecondTap) {
    SignIn(0);
    members->ShowFirm(nullptr);
    ASSERT_TRUE(Do("expect", "Underkontoer"));
    Shot("members-firm");
    // The first row's card (intro 50, eyebrow 30 below the first 16), its initial and its "Avslutt".
    const float row = Top + 16 + 50 + 30;
    EXPECT_TRUE(Near(AtUnits(16.25f, row + 30), palette::Line)) << "the card's border";
    EXPECT_TRUE(Near(AtUnits(200, row + 58), palette::Panel)) << "inside the card";
    EXPECT_TRUE(Near(AtUnits(30, row + 14), palette::Panel2)) << "the initial's square";
    EXPECT_TRUE(Near(AtUnits(16 + 247, row + 16), palette::Panel2)) << "Avslutt";

    ASSERT_TRUE(Do("tap", "path Demo Bas/Button Avslutt"));
    ASSERT_TRUE(Do("expect", "Trykk igjen for å avslutte Demo Bas."));
    Shot("members-firm-confirm");
    const float third = row + 2 * 70;  // Demo Leder, Demo Arbeider, then Demo Bas
    EXPECT_TRUE(Near(AtUnits(16 + 247, third + 16), palette::Timber)) << "Trykk igjen";
    EXPECT_TRUE(Near(AtUnits(16 + 247, row + 16), palette::Panel2)) << "the other rows keep Avslutt";

    ASSERT_TRUE(Do("tap", "Trykk igjen"));
    ASSERT_TRUE(Do("expect", "Demo Bas er avsluttet. Registreringene står."));
    Shot("members-firm-ended");
}

TEST_F(SheetsRender, AProjectsPeopleAndANewForeman) {
    SignIn(1);
    members->ShowProject(app->Dev().Linbakken, nullptr);
    ASSERT_TRUE(Do("expect", "Linbakken 15"));
    Shot("members-project");
    // The foreman's badge after "Demo Bas" on the second row, clear of the name: the row's pixels between
    // the name's last letter and the badge are the card's own.
    const float second = Top + 16 + 30 + 70;
    const float badge = 16 + BadgeX("Demo Bas");
    EXPECT_TRUE(Near(AtUnits(badge + 1, second + 13), palette::Timber)) << "the bas badge";
    EXPECT_EQ(Inked(badge - MembersUi::BadgeGap + 2, badge - 1, second + 11, second + 33), 0)
        << "a gap between the name and the badge";
    EXPECT_TRUE(Near(AtUnits(16 + 239, second + 70 + 16), palette::Panel2))
        << "Gjør til bas on the third row";

    ASSERT_TRUE(Do("tap", "Gjør til bas"));
    ASSERT_TRUE(Do("expect", "Demo Arbeider er bas på Linbakken 15."));
    Shot("members-project-new-bas");
    // Demo Arbeider now second, with the badge after his longer name.
    const float after = 16 + BadgeX("Demo Arbeider");
    EXPECT_TRUE(Near(AtUnits(after + 1, second + 13), palette::Timber));
    EXPECT_EQ(Inked(after - MembersUi::BadgeGap + 2, after - 1, second + 11, second + 33), 0);
}

TEST_F(SheetsRender, TheSellersPageAndTheRefusal) {
    auto& invites = app->Dev().Invitations;
    const auto now = platform.Clock.Now();
    invites.push_back(
        core::GuestInvite::Issue("a", "dev-firma", "361580", now - core::TimeSpan::FromHours(2)));
    core::GuestInvite used =
        core::GuestInvite::Issue("b", "dev-firma", "361580", now - core::TimeSpan::FromDays(3));
    used.RedeemedAt = now - core::TimeSpan::FromDays(2);
    invites.push_back(used);
    SignIn(0);
    sales->Show(nullptr);
    ASSERT_TRUE(Do("expect", "Fra 2\u00A0500\u00A0000 kr inkl. mva"));
    Shot("sales");
    // The house card, its price line in the accent, and the share button below the price list line.
    const float card = Top + 64 + 30;
    EXPECT_TRUE(Near(AtUnits(200, card + 100), palette::Panel)) << "inside the house card";
    const float button = card + 114 + 30;
    EXPECT_TRUE(Near(AtUnits(20, button + 4), palette::Timber)) << "Del AR-lenke";

    ASSERT_TRUE(Do("tap", "Del AR-lenke"));
    ASSERT_TRUE(Do("expect", SalesUi::ShareNoteNo));
    Shot("sales-shared");

    sales->Close();
    SignIn(3);
    sales->Show(nullptr);
    ASSERT_TRUE(Do("expect", SalesUi::RefusalNo));
    Shot("sales-refused");
    EXPECT_TRUE(Near(AtUnits(200, 300), palette::Ground)) << "nothing but the sentence";
}

}  // namespace
}  // namespace tommerly::app
