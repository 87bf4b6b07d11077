// The sender as the bootstrap wires it: beside the check screen, on the screen's own outbox, with the
// outbox line following what it does; and not there at all without a service.
#include <gtest/gtest.h>

#include "app/screens/check/check_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/storage/local_store.h"
#include "app/support/screen_harness.h"
#include "app/sync/outbox_sender.h"
#include "app/sync/sync_settings.h"
#include "core/checking/observation.h"
#include "support/sync_service.h"
#include "support/temp_dir.h"

namespace tommerly::app {
namespace {

using testing::ScreenHarness;
using testing::SyncService;
using testing::TempDir;

// The real app package, loaded, so that nothing lies over the top bar.
void BootLoaded(ScreenHarness& h, const std::optional<SyncSettings>& sync = std::nullopt) {
    h.Platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    AppRoot& app = h.Boot(sync);
    SceneBootstrap::StartInAr(*h.World);  // as `--open` starts: the check screen in front
    ASSERT_TRUE(h.RunUntil([&] { return app.Stage() == "klar"; }));
}

// What the workspace keeps when the foreman presses "Avvik".
void RecordAvvik(ScreenHarness& h) {
    AppRoot* app = h.World->FindComponent<AppRoot>(true);
    ASSERT_NE(app, nullptr);
    app->SetPersona(2);
    ASSERT_FALSE(app->EnterHouse(app->Dev().Linbakken, nullptr));
    core::Observation o;
    o.ElementId = 10;
    o.Verdict = core::Verdict::Avvik;
    o.MeasuredMm = 5014;
    o.Who = "Demo Bas";
    o.At = h.Platform.Clock.Now();
    ASSERT_TRUE(app->Work().Record(o).Saved());
}

TEST(SenderInScene, WithoutAServiceNothingIsSentAndTheVerdictWaits) {
    ScreenHarness h;
    BootLoaded(h);
    EXPECT_EQ(h.World->FindComponent<OutboxSender>(true), nullptr);
    RecordAvvik(h);
    h.Step(30);
    EXPECT_TRUE(h.Expect("Ikke sendt: 1"));
    EXPECT_FALSE(h.LoggedContaining("sync:"));
}

// The service hangs while the verdict is on its way: frames go on and the line says it is unsent; once the
// service answers the line says everything is sent and the outbox file is empty.
TEST(SenderInScene, TheOutboxLineShowsWhatTheSenderDidAndFramesNeverWait) {
    TempDir folder;
    SyncService service(TOMMERLY_SYNC_PROGRAM, folder.Path());
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    ScreenHarness h;
    BootLoaded(h, SyncSettings{service.Url(), service.Token("bas")});
    ASSERT_NE(h.World->FindComponent<OutboxSender>(true), nullptr);
    EXPECT_TRUE(h.LoggedContaining("[Tommerly] sync: the outbox goes to " + service.Url()));
    auto* sender = h.World->FindComponent<OutboxSender>(true);
    ASSERT_TRUE(h.RunUntil([&] { return !sender->InFlight(); }));  // the first pull

    service.Pause();
    RecordAvvik(h);
    h.Step(1);
    ASSERT_TRUE(sender->InFlight());
    h.Step(60);
    EXPECT_TRUE(sender->InFlight());
    EXPECT_TRUE(h.Expect("Ikke sendt: 1"));

    service.Resume();
    EXPECT_TRUE(h.RunUntil([&] { return h.Shows("Alt er sendt"); }));
    core::Outbox saved([&] { return h.Platform.Clock.UtcNow(); });
    LocalStore::LoadOutbox(h.Platform, &saved);
    EXPECT_TRUE(saved.Entries().empty());
}

}  // namespace
}  // namespace tommerly::app
