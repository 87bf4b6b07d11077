// A project leader reads the draft's migration table row by row on the sheet "Modellversjon" before the
// publish button under it, driven by the script's screen commands against a stand-in of the service, drawn
// offscreen so that `shot` writes the sheet (into TOMMERLY_SHOTS when that names a folder).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/account/account_service.h"
#include "app/screens/draft/draft_ui.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/project_switch.h"
#include "app/shell/scene_bootstrap.h"
#include "app/support/model_fixture.h"
#include "app/support/org_stand_in.h"
#include "engine/render/gl_fixture.h"
#include "engine/script/screen_commands.h"
#include "engine/script/script_line.h"
#include "engine/script/script_runner.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using nlohmann::json;
using testing::OrgStandIn;

json Row(int id, const std::string& name, const char* was, const char* carry, double movedMm,
         const std::string& reason) {
    return {{"elementId", id},    {"elementName", name}, {"was", was},         {"carry", carry},
            {"movedMm", movedMm}, {"resized", false},    {"reasonNo", reason}, {"decidedBy", "regel"}};
}

// The draft as the service reports it: one row of each carry, then enough unchanged walls that the table
// runs past the screen.
json Draft() {
    json rows = json::array({
        Row(1, "Yttervegg akse A", "Godkjent", "Avventer", 20, "Flyttet 20 mm — må kontrolleres på nytt."),
        Row(2, "Bjelke B3", "Godkjent", "CarriedTagged", 3, "Flyttet 3 mm — beholdt, men merket."),
        Row(3, "Stender S12", "Avvik", "Carried", 0, "Avvik beholdt."),
        Row(4, "Takstol T4", "Godkjent", "Foreldet", 45, "Flyttet 45 mm — godkjenningen er foreldet."),
        Row(5, "Svill SV1", "Godkjent", "Borte", 0, "Elementet finnes ikke i den nye modellen."),
    });
    for (int i = 6; i <= 14; ++i)
        rows.push_back(Row(i, "Vegg V" + std::to_string(i), "Godkjent", "Carried", 0, "Uendret."));
    return {
        {"version", "2"},
        {"summary", "9 beholdt, 1 beholdt og merket, 1 til ny kontroll, 1 foreldet, 1 borte i ny versjon."},
        {"datum", {{"ok", true}, {"shiftMm", 0}, {"text", ""}}},
        {"migration", rows}};
}

class DraftSheet : public engine::testing::GlFixture {
  protected:
    static constexpr float Px = 2;  // pixels per unit, as a headless run draws

    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        platform.Screen.Width = int(390 * Px);
        platform.Screen.Height = int(844 * Px);
        platform.DataFolder = data.File("data");
        testing::ModelFixture house;
        house.Add(1, "wall", {0, 0, 0}, {4000, 2400, 200});
        house.Add(2, "wall", {0, 0, 3000}, {4000, 2400, 3200});
        const std::vector<uint8_t> glb = house.Glb();
        service.Files = {{"model.glb", std::string(glb.begin(), glb.end())},
                         {"elements.json", house.ElementsJson()}};
        service.Leader = true;
        service.Draft = Draft();

        const char* dir = std::getenv("TOMMERLY_SHOTS");
        shots = dir ? std::string(dir) : data.File("shots");
        std::filesystem::create_directories(shots);
        commands = std::make_unique<engine::ScreenCommands>(
            engine::ScreenCommands::Deps{*world, platform, shots, [] { return true; },
                                         [this](const std::string& path) { capture = path; }});
        runner.Add(*commands);
        ASSERT_TRUE(ProjectSwitch::AddTo(*world, service.Url(), std::nullopt));
        SceneBootstrap::Boot(*world);
        ASSERT_TRUE(Until([&] { return Root() && Root()->Stage() == "klar"; }));
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << problems;
        commands.reset();
        GlFixture::TearDown();
    }

    // One frame drawn; a picture asked for is the frame read back. The frame before a picture is drawn
    // too: the glyph atlas is shared by the whole test program and the frame in which it starts over draws
    // stale glyphs.
    void Frame() {
        world->Step(1.0f / 60);
        platform.Input.EndFrame();
        if (capture.empty()) return;
        world->Step(1.0f / 60);
        std::string error;
        const bool read = backend->ReadPixels(frame);
        EXPECT_TRUE(read);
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
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    AppRoot* Root() const { return world->FindComponent<AppRoot>(true); }
    AccountService& Service() const { return *world->FindComponent<AccountService>(true); }

    testing::TempDir data;
    OrgStandIn service;
    std::string shots, capture;
    std::unique_ptr<engine::ScreenCommands> commands;
    engine::ScriptRunner runner;
};

TEST_F(DraftSheet, TheLeaderReadsEveryRowOfTheTableBeforeThePublishButton) {
    ASSERT_TRUE(Do("tap", HomeUi::SignInNo));
    ASSERT_TRUE(Do("tap", "XXXX-XXXX-XXXX-…"));
    ASSERT_TRUE(Do("type", OrgStandIn::Code));
    ASSERT_TRUE(Do("tap", "Logg inn"));
    ASSERT_TRUE(Until([&] { return Service().SignedIn() && !Service().Busy(); }));
    ASSERT_TRUE(Do("tap", OrgStandIn::ProjectName));
    ASSERT_TRUE(Until([&] {
        AppRoot* r = Root();
        return r && r->Work().Project()->Id == OrgStandIn::ProjectId && r->Stage() == "klar" &&
               !Service().Busy();
    }));
    ASSERT_TRUE(Do("tap", "Modell"));
    ASSERT_TRUE(Until([&] { return !Service().Busy(); }));

    // The rows as the service sent them, each with its element, the verdict it had, what happens to it and
    // why; the button is below the table, out of sight until the leader has scrolled through it.
    EXPECT_TRUE(Do("expect", "Kladd: versjon 2"));
    EXPECT_TRUE(Do("expect", DraftUi::TableHeadNo(14)));
    for (const char* shown :
         {"Yttervegg akse A", "Utfall: til ny kontroll", "Flyttet 20 mm — må kontrolleres på nytt.",
          "Bjelke B3", "Utfall: beholdt og merket", "Stender S12", "Avvik beholdt.", "Takstol T4",
          "Utfall: foreldet"})
        EXPECT_TRUE(Do("expect", shown));
    EXPECT_TRUE(Do("expect-not", DraftUi::PublishNo("2")));
    EXPECT_TRUE(Do("shot", "draft-table"));
    const auto* draft = world->FindComponent<DraftUi>(true);
    ASSERT_TRUE(draft->Draft());
    ASSERT_EQ(draft->Draft()->Rows.size(), 14u);
    EXPECT_EQ(draft->Draft()->Rows[0].Was, core::Verdict::Godkjent);
    EXPECT_EQ(draft->Draft()->Rows[2].Was, core::Verdict::Avvik);
    EXPECT_EQ(draft->Draft()->Rows[4].Outcome, core::Carry::Borte);
    EXPECT_DOUBLE_EQ(draft->Draft()->Rows[3].MovedMm, 45);

    ASSERT_TRUE(Do("scroll", "60"));
    EXPECT_TRUE(Do("expect", "Vegg V14"));
    EXPECT_TRUE(Do("expect-not", "Yttervegg akse A"));
    EXPECT_TRUE(Do("expect", DraftUi::PublishNo("2")));
    EXPECT_TRUE(Do("shot", "draft-table-end"));
    EXPECT_TRUE(std::filesystem::exists(shots + "/draft-table.png"));
}

}  // namespace
}  // namespace tommerly::app
