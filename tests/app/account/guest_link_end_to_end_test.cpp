// Guest links through the real service (its demo organisation): a project leader signed in by an
// invitation shares an AR link from the sales sheet; the link's code opens the show house's guest view once,
// and a second redemption is refused with its reason.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "app/account/account_service.h"
#include "app/screens/guest/guest_ui.h"
#include "app/screens/home/home_ui.h"
#include "app/screens/sales/sales_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/support/screen_harness.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

std::string Field(const std::string& out, const std::string& key) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + " ")) return line.substr(key.size() + 1);
    return {};
}

TEST(GuestLinkEndToEnd, TheSalesSheetSharesALinkThatOpensTheGuestViewOnce) {
    testing::TempDir serviceData;
    testing::SyncService service(TOMMERLY_SYNC_PROGRAM, serviceData.Path());
    std::string error;
    // The first start seeds the demo organisation; the leader is invited into its firm between two starts.
    ASSERT_TRUE(service.Start(error)) << error;
    service.Stop();
    std::string out;
    ASSERT_EQ(
        service.Admin(
            {"account", "invite", "--firm", "dev-firma", "--name", "Lise Leder", "--role", "leader"}, out),
        0)
        << out;
    const std::string code = Field(out, "kode");
    ASSERT_FALSE(code.empty()) << out;
    ASSERT_TRUE(service.Start(error)) << error;

    testing::ScreenHarness screen;
    screen.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    ASSERT_TRUE(ProjectSwitch::AddTo(*screen.World, service.Url(), std::nullopt));
    screen.Boot();
    auto* accounts = screen.World->FindComponent<AccountService>(true);
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 6000 && !done(); ++i) {
            screen.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return screen.World->FindComponent<AppRoot>(true)->Stage() == "klar"; }));
    ASSERT_TRUE(screen.Tap(HomeUi::SignInNo));
    ASSERT_TRUE(screen.Tap("XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(screen.Type(code));
    ASSERT_TRUE(screen.Tap("Logg inn"));
    ASSERT_TRUE(until([&] { return accounts->SignedIn() && !accounts->Busy(); })) << service.ErrorLog();

    ASSERT_TRUE(screen.Tap("Salg"));
    // The sheet asks for the firm's houses as it opens; they come over the loopback in real time whatever
    // the frames do, and the sheet is drawn again when they have come (a tap across that redraw would lift
    // on a new button).
    ASSERT_TRUE(until([&] { return !accounts->Busy() && !accounts->RefreshingHouses(); }));
    screen.Frames(2);
    ASSERT_TRUE(screen.Tap("Del AR-lenke"));
    ASSERT_TRUE(until([&] {
        for (const auto& t : screen.Texts())
            if (t.Content.find("kan åpnes én gang") != std::string::npos) return true;
        return false;
    }));
    ASSERT_TRUE(screen.Expect("kan åpnes én gang")) << service.ErrorLog();
    std::string link;
    for (const auto& t : screen.Texts())
        if (t.Content.find("#gjest=") != std::string::npos) link = t.Content;
    const std::string linkCode = link.substr(link.find("#gjest=") + 7);
    ASSERT_FALSE(linkCode.empty()) << link;
    EXPECT_EQ(link.find(service.Url() + "/#gjest="), link.find("http")) << link;
    ASSERT_TRUE(screen.Back());

    // The customer's phone: the link opens the house's guest view, with guest prices only.
    auto* guest = screen.World->FindComponent<GuestUi>(true);
    guest->Open(linkCode);
    ASSERT_TRUE(until([&] { return guest->Visit().has_value(); }));
    ASSERT_FALSE(guest->Visit()->RefusalNo) << *guest->Visit()->RefusalNo;
    EXPECT_TRUE(screen.Expect("Linbakken 15"));
    EXPECT_TRUE(screen.Expect("Besøket gjelder til"));
    ASSERT_FALSE(guest->Visit()->Options.empty());
    EXPECT_TRUE(screen.Expect(guest->Visit()->Options.front().Name));
    for (const auto& t : screen.Texts())
        EXPECT_EQ(t.Content.find("nnkjøp"), std::string::npos) << t.Content;
    ASSERT_TRUE(screen.Back());

    // The same link again: refused, with the reason.
    guest->Open(linkCode);
    ASSERT_TRUE(until([&] { return guest->Visit().has_value(); }));
    ASSERT_TRUE(guest->Visit()->RefusalNo);
    EXPECT_TRUE(screen.Expect(GuestUi::RefusedLeadNo));
    EXPECT_TRUE(screen.Expect(*guest->Visit()->RefusalNo));
}

}  // namespace
}  // namespace tommerly::app
