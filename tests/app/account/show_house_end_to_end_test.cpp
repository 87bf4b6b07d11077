// A firm's own show house through the real service, drawn offscreen: a firm set up by the admin commands
// with two show houses (one whose project is published, one whose project is not) beside another firm's;
// its leader signs in on the app and the sales sheet lists the firm's houses from the service, never the
// other firm's or the demo's; the link shared for the published house opens the guest view with the house's
// 3D model downloaded under the guest token, its options and guest prices; the link opens once; the house
// without a published model says so; with the service stopped the sheet shows the kept list. `shot` writes
// the pictures into TOMMERLY_SHOTS when that names a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "app/account/account_service.h"
#include "app/screens/guest/guest_house_view.h"
#include "app/screens/guest/guest_ui.h"
#include "app/screens/home/home_ui.h"
#include "app/screens/sales/sales_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/shell/scene_bootstrap.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl_fixture.h"
#include "engine/script/screen_commands.h"
#include "engine/script/script_line.h"
#include "engine/script/script_runner.h"
#include "engine/ui/ui_probe.h"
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

class ShowHouseEndToEnd : public engine::testing::GlFixture {
  protected:
    static constexpr float Px = 2;  // pixels per unit, as a headless run draws
    static constexpr const char* Firm = "912345678";
    static constexpr const char* HouseName = "Visningshus Fjellveien";
    static constexpr const char* BareHouseName = "Visningshus Bekken";
    static constexpr const char* OtherHouseName = "Annens visningshus";

    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        platform.Screen.Width = int(390 * Px);
        platform.Screen.Height = int(844 * Px);
        platform.DataFolder = data.File("data");
        const char* dir = std::getenv("TOMMERLY_SHOTS");
        shots = dir ? std::string(dir) : data.File("shots");
        std::filesystem::create_directories(shots);

        service = std::make_unique<testing::SyncService>(TOMMERLY_SYNC_PROGRAM, data.File("service"));
        service->Demo = false;
        Admin({"firm", "add", "--id", Firm, "--name", "Fjellbygg AS"});
        const std::string invited =
            Admin({"account", "invite", "--firm", Firm, "--name", "Lars Leder", "--role", "leader"});
        leader = Field(invited, "konto");
        code = Field(invited, "kode");
        Admin({"project", "add", "--firm", Firm, "--id", "fjell-7", "--name", "Fjellveien 7", "--address",
               "Fjellveien 7, 3800 Bø", "--leader", leader});
        Admin({"project", "import", "--project", "fjell-7", "--version", "1", "--package", FirmPackage()});
        Admin({"project", "publish", "--project", "fjell-7", "--reviewed"});
        Admin({"showhouse", "add", "--firm", Firm, "--project", "fjell-7", "--id", "fjell-hus", "--name",
               HouseName});
        // A house whose project has no published version yet.
        Admin({"project", "add", "--firm", Firm, "--id", "bekk-2", "--name", "Bekkveien 2", "--address",
               "Bekkveien 2, 3800 Bø", "--leader", leader});
        Admin({"showhouse", "add", "--firm", Firm, "--project", "bekk-2", "--id", "bekk-hus", "--name",
               BareHouseName});
        // Another firm's house, on the same service.
        Admin({"firm", "add", "--id", "998877665", "--name", "Annen Bygg AS"});
        const std::string other = Field(
            Admin({"account", "invite", "--firm", "998877665", "--name", "Ola Annen", "--role", "leader"}),
            "konto");
        Admin({"project", "add", "--firm", "998877665", "--id", "annen-1", "--name", "Annenveien 1",
               "--address", "Annenveien 1, 0001 Oslo", "--leader", other});
        Admin({"project", "import", "--project", "annen-1", "--version", "1", "--package",
               TOMMERLY_ASSETS_DIR});
        Admin({"project", "publish", "--project", "annen-1", "--reviewed"});
        Admin({"showhouse", "add", "--firm", "998877665", "--project", "annen-1", "--id", "annen-hus",
               "--name", OtherHouseName});
        std::string error;
        ASSERT_TRUE(service->Start(error)) << error;

        commands = std::make_unique<engine::ScreenCommands>(
            engine::ScreenCommands::Deps{*world, platform, shots, [] { return true; },
                                         [this](const std::string& path) { capture = path; }});
        runner.Add(*commands);
        ASSERT_TRUE(ProjectSwitch::AddTo(*world, service->Url(), std::nullopt));
        SceneBootstrap::Boot(*world);
        ASSERT_TRUE(Until([&] { return Root() && Root()->Stage() == "klar"; }));
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << problems << (service ? service->ErrorLog() : "");
        commands.reset();
        GlFixture::TearDown();
    }

    // The bundled model with a price list of the firm's own (a list of another firm's shows a guest nothing).
    std::string FirmPackage() {
        const std::filesystem::path folder = data.File("pakke");
        std::filesystem::create_directories(folder);
        for (const char* name : {"model.glb", "elements.json"})
            std::filesystem::copy_file(std::filesystem::path(TOMMERLY_ASSETS_DIR) / name, folder / name);
        std::ifstream in(std::filesystem::path(TOMMERLY_ASSETS_DIR) / "tilvalg.json");
        nlohmann::json prices = nlohmann::json::parse(in);
        prices["businessId"] = Firm;
        std::ofstream(folder / "tilvalg.json") << prices.dump();
        return folder.string();
    }
    std::string Admin(std::vector<std::string> args) {
        std::string out;
        EXPECT_EQ(service->Admin(args, out), 0) << args[0] << " " << args[1] << ": " << out;
        return out;
    }
    // One frame drawn; a picture asked for is the frame read back (with the frame before it drawn too: the
    // glyph atlas the test program shares may start over in a frame and draw stale glyphs there).
    void Frame() {
        world->Step(1.0f / 60);
        platform.Input.EndFrame();
        if (capture.empty()) return;
        world->Step(1.0f / 60);
        const bool read = backend->ReadPixels(frame);
        EXPECT_TRUE(read);
        std::string error;
        if (read) {
            EXPECT_TRUE(frame.WritePng(capture, error)) << error;
        }
        capture.clear();
    }
    ::testing::AssertionResult Do(std::string verb, std::string text = {}) {
        const auto failure = runner.RunNow(engine::ScriptLine::Of(std::move(verb), std::move(text)), 1.0 / 60,
                                           [this] { Frame(); });
        if (failure) return ::testing::AssertionFailure() << *failure;
        return ::testing::AssertionSuccess();
    }
    // Frames with a little real time between them, for the answers that come over the loopback.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 4000; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The home screen's card "Salg", under the projects.
    ::testing::AssertionResult OpenSales() {
        if (auto scrolled = Do("scroll", "20"); !scrolled) return scrolled;
        return Do("tap", "Salg");
    }
    // One finger from `from` to `to` (pixels, y up) in ten frames.
    void Drag(glm::vec2 from, glm::vec2 to) {
        glm::vec2 last = from;
        for (int i = 0; i <= 11; ++i) {
            const glm::vec2 at = i == 0 ? from : from + (to - from) * (float(std::min(i, 10)) / 10);
            const auto phase = i == 0    ? engine::TouchPhase::Began
                               : i == 11 ? engine::TouchPhase::Ended
                                         : engine::TouchPhase::Moved;
            platform.Input.SetTouches({engine::Touch{0, at, at - last, phase}});
            last = at;
            Frame();
        }
        platform.Input.SetTouches({});
        Frame();
    }
    AppRoot* Root() const { return world->FindComponent<AppRoot>(true); }
    AccountService& Accounts() const { return *world->FindComponent<AccountService>(true); }
    GuestUi& Guest() const { return *world->FindComponent<GuestUi>(true); }
    // The code of the link the sales sheet shows.
    std::string SharedCode() const {
        const engine::UiProbe probe(*world);
        for (const auto& t : probe.Texts())
            if (const size_t at = t.Content.find("#gjest="); at != std::string::npos)
                return t.Content.substr(at + 7);
        return {};
    }
    // The window onto the house (below the top bar, above the panel) as drawn now: its pixels, and the
    // shares that are the view's own background and that are something drawn on it.
    struct Window {
        std::vector<glm::ivec4> Pixels;
        double Background = 0, Drawn = 0;
    };
    Window DrawnWindow() {
        world->Step(1.0f / 60);
        Window w;
        if (!backend->ReadPixels(frame)) return w;
        const int top = int(70 * Px), bottom = int((56 + GuestUi::WindowHeight - 60) * Px);
        for (int y = top; y < bottom && y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x) {
                w.Pixels.push_back(At(x, y));
                if (Near(w.Pixels.back(), GuestHouseView::Background, 6)) ++w.Background;
            }
        const double all = double(w.Pixels.size());
        if (all == 0) return w;
        w.Drawn = (all - w.Background) / all;
        w.Background /= all;
        return w;
    }
    static double Differing(const Window& a, const Window& b) {
        if (a.Pixels.size() != b.Pixels.size() || a.Pixels.empty()) return 0;
        size_t n = 0;
        for (size_t i = 0; i < a.Pixels.size(); ++i)
            if (a.Pixels[i] != b.Pixels[i]) ++n;
        return double(n) / double(a.Pixels.size());
    }

    testing::TempDir data;
    std::unique_ptr<testing::SyncService> service;
    std::string leader, code, shots, capture;
    std::unique_ptr<engine::ScreenCommands> commands;
    engine::ScriptRunner runner;
};

TEST_F(ShowHouseEndToEnd, TheSellerSharesTheFirmsOwnHouseAndTheGuestSeesItsModelOnce) {
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(Do("tap", HomeUi::SignInNo));
    ASSERT_TRUE(Do("tap", "XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(Do("type", code));
    ASSERT_TRUE(Do("tap", "Logg inn"));
    ASSERT_TRUE(Until([&] { return Accounts().SignedIn() && !Accounts().Busy(); }));

    // The sales sheet: the firm's two houses from the service, the first chosen; not the other firm's, not
    // the demo's.
    ASSERT_TRUE(OpenSales());
    ASSERT_TRUE(Until([&] { return !Accounts().Busy(); }));
    EXPECT_TRUE(Do("expect", HouseName));
    EXPECT_TRUE(Do("expect", BareHouseName));
    EXPECT_TRUE(Do("expect", SalesUi::NoModelNo));
    EXPECT_TRUE(Do("expect-not", OtherHouseName));
    EXPECT_TRUE(Do("expect-not", "Linbakken 15"));
    EXPECT_TRUE(Do("expect-not", SalesUi::OfflineNo));
    EXPECT_TRUE(Do("shot", "sales-firm-houses"));
    ASSERT_EQ(Accounts().Houses().size(), 2u);

    ASSERT_TRUE(Do("tap", HouseName));
    ASSERT_TRUE(Do("tap", "Del AR-lenke"));
    ASSERT_TRUE(Until([&] { return !Accounts().Busy(); }));
    EXPECT_TRUE(Do("expect", "Lenken til " + std::string(HouseName) + " kan åpnes én gang"));
    const std::string linkCode = SharedCode();
    ASSERT_FALSE(linkCode.empty());
    // The sheet lists the link it issued, with its state.
    EXPECT_TRUE(Do("expect", "aktiv til"));
    ASSERT_TRUE(Do("back"));
    // The home screen's card counts the firm's houses the service listed, not the demo's.
    EXPECT_TRUE(Do("expect", "2 visningshus"));

    // The customer's phone: the options and their guest prices, then the model, fetched under the guest's
    // token, checked and kept apart from any project of the device.
    Guest().Open(linkCode);
    ASSERT_TRUE(Until([&] { return Guest().House() && (Guest().House()->Ready() || Guest().ModelNote()); }))
        << (Guest().House() ? "the house's model did not load" : "the house's model did not come");
    ASSERT_FALSE(Guest().ModelNote()) << *Guest().ModelNote();
    ASSERT_FALSE(Guest().Visit()->RefusalNo);
    ASSERT_TRUE(Guest().Visit()->Model);
    EXPECT_EQ(Guest().Visit()->Model->Files.size(), 2u);
    const auto kept = Accounts().Cache().Current(AccountService::GuestModelKey("fjell-hus"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Version, "1");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(kept->FolderPath) / "tilvalg.json"));
    EXPECT_TRUE(Do("expect", HouseName));
    EXPECT_TRUE(Do("expect", GuestUi::TurnNo));
    ASSERT_FALSE(Guest().Visit()->Options.empty());
    EXPECT_TRUE(Do("expect", Guest().Visit()->Options.front().Name));
    EXPECT_TRUE(Do("expect-not", "nnkjøp"));
    EXPECT_TRUE(Do("expect-not", "Avvik"));
    EXPECT_TRUE(Do("shot", "guest-house-model"));
    // The window shows the view's own background (no screen under the sheet shows through) with the
    // house drawn on it.
    const Window front = DrawnWindow();
    EXPECT_GT(front.Background, 0.2) << "something other than the house's view fills the window";
    EXPECT_GT(front.Drawn, 0.05) << "the window shows next to nothing but its background";
    // Turned, the house is still in the window, seen from another side.
    const float yaw = Guest().House()->View().Yaw;
    ASSERT_TRUE(Do("tap", GuestUi::TurnNo));
    EXPECT_FLOAT_EQ(Guest().House()->View().Yaw, yaw + GuestHouseView::TurnStepDeg);
    const Window turned = DrawnWindow();
    EXPECT_GT(turned.Drawn, 0.05);
    EXPECT_GT(Differing(front, turned), 0.02);
    // A finger dragged across the window turns it too (as the drawing's orbit does), and the sheet stays.
    const float beforeDrag = Guest().House()->View().Yaw;
    Drag({500 * Px / 2, (844 - 246) * Px}, {300 * Px / 2, (844 - 246) * Px});
    EXPECT_NEAR(Guest().House()->View().Yaw, std::fmod(beforeDrag - 0.35f * 100 * Px, 360.0f), 1.0f);
    EXPECT_TRUE(Do("expect", "Besøket gjelder til"));
    EXPECT_GT(Differing(turned, DrawnWindow()), 0.02);
    ASSERT_TRUE(Do("back"));
    EXPECT_FALSE(Guest().House()->Camera()->Enabled());
    // The screens the house's window covered are back.
    EXPECT_TRUE(Do("expect", "Fjellveien 7"));

    // The same link again: refused with its reason, and no house drawn.
    Guest().Open(linkCode);
    ASSERT_TRUE(Until([&] { return Guest().Visit().has_value(); }));
    ASSERT_TRUE(Guest().Visit()->RefusalNo);
    EXPECT_TRUE(Do("expect", GuestUi::RefusedLeadNo));
    EXPECT_TRUE(Do("expect", *Guest().Visit()->RefusalNo));
    EXPECT_EQ(Guest().House(), nullptr);
    ASSERT_TRUE(Do("back"));

    // The house whose project has nothing published: chosen on the sheet, its link opens the options and
    // says why there is no model.
    ASSERT_TRUE(OpenSales());
    ASSERT_TRUE(Until([&] { return !Accounts().Busy(); }));
    ASSERT_TRUE(Do("tap", BareHouseName));
    EXPECT_EQ(world->FindComponent<SalesUi>(true)->Chosen(), "bekk-hus");
    ASSERT_TRUE(Do("tap", "Del AR-lenke"));
    ASSERT_TRUE(Until([&] { return !Accounts().Busy(); }));
    EXPECT_TRUE(Do("expect", "Lenken til " + std::string(BareHouseName) + " kan åpnes én gang"));
    const std::string bareCode = SharedCode();
    ASSERT_FALSE(bareCode.empty());
    ASSERT_TRUE(Do("back"));
    Guest().Open(bareCode);
    ASSERT_TRUE(Until([&] { return Guest().ModelNote().has_value(); }));
    EXPECT_TRUE(Do("expect", BareHouseName));
    EXPECT_TRUE(Do("expect", AccountService::NoGuestModelNo));
    EXPECT_EQ(Guest().House(), nullptr);
    ASSERT_TRUE(Do("back"));

    // Offline, the app started again: the sheet shows the list kept on the device, and says it is the kept
    // one.
    service->Stop();
    world->DetachAndDestroy(&Accounts().Object());
    world->DetachAndDestroy(&Root()->Object());
    Frame();
    ASSERT_TRUE(ProjectSwitch::AddTo(*world, service->Url(), std::nullopt));
    SceneBootstrap::Boot(*world);
    ASSERT_TRUE(Until([&] { return Root() && Root()->Stage() == "klar" && !Accounts().Busy(); }));
    ASSERT_TRUE(Accounts().SignedIn());
    ASSERT_TRUE(OpenSales());
    ASSERT_TRUE(Until([&] { return !Accounts().Busy(); }));
    EXPECT_TRUE(Do("expect", SalesUi::OfflineNo));
    EXPECT_TRUE(Do("expect", HouseName));
    EXPECT_TRUE(Do("expect", BareHouseName));
    EXPECT_TRUE(Do("expect-not", OtherHouseName));
    EXPECT_TRUE(Do("shot", "sales-offline"));
}

}  // namespace
}  // namespace tommerly::app
