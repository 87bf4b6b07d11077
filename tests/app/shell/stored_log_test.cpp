// The app root reads the model project's stored observations when it comes alive, before loading begins,
// and a data folder it cannot use costs an error line, not the start.

#include <gtest/gtest.h>

#include <string>

#include "app/shell/app_root.h"
#include "app/storage/local_store.h"
#include "app/support/app_harness.h"
#include "app/support/model_fixture.h"
#include "app/work/model_loader.h"
#include "core/storage/ndjson.h"

namespace tommerly::app {
namespace {

using engine::LogLevel;
using testing::AppHarness;

// Packs two walls, ids 1 and 2, as both the element list and the glb, so that a load has a whole
// model to finish with. The tests call it before Boot.
void WriteModel(AppHarness& h) {
    testing::ModelFixture f;
    f.Add(1, "wall", {0, 0, 0}, {4000, 2400, 200});
    f.Add(2, "wall", {0, 0, 3000}, {4000, 2400, 3200});
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
}

// Waits for either signal, so a load that fails ends the wait and gives false. The callbacks write
// to the two flags by reference; r and f are declared after the flags and so are destroyed before
// them.
bool LoadToEnd(AppHarness& h, AppRoot& app) {
    bool ready = false, failed = false;
    auto r = app.Ready.Subscribe([&] { ready = true; });
    auto f = app.Failed.Subscribe([&](const std::string&) { failed = true; });
    h.RunUntil([&] { return ready || failed; });
    return ready;
}

// The id doubles as the minute, so it must stay within 0 to 59: Obs(2) is stamped 10:02 at +02:00.
core::Observation Obs(int32_t id) {
    core::Observation o;
    o.ElementId = id;
    o.Verdict = core::Verdict::Godkjent;
    o.Who = "Demo Bas";
    o.At = core::DateTimeOffset::FromParts(2025, 4, 1, 10, id, 0, core::TimeSpan::FromHours(2));
    return o;
}

TEST(StoredLog, IsReadIntoTheModelProjectAtStartAndLoadingGoesOn) {
    AppHarness h;
    WriteModel(h);
    const std::string good1 = core::Ndjson::Line(Obs(1)), good2 = core::Ndjson::Line(Obs(2));
    // Two whole lines, a blank line between them and a third cut off inside its verdict. The blank
    // one counts neither as read nor as broken, which gives 2 and 1.
    h.Data.Write("vezaraz/prosjekt/361580/log.ndjson",
                 good1 + "\n\n" + good2 + "\n" + "{\"elementId\":3,\"verdict\":\"Godk");
    AppRoot& app = h.Boot();

    // Read when the root came alive, before the first frame.
    EXPECT_TRUE(h.Logged("[Tommerly] logg 361580: 2 lest, 1 ødelagte linjer hoppet over", LogLevel::Info));
    // Compares addresses: the root hands out the project's own log, not a copy that could drift
    // from it.
    EXPECT_EQ(&app.ObservationLog(), &app.Dev().Linbakken->Log());
    ASSERT_EQ(app.ObservationLog().Entries().size(), 2u);
    EXPECT_EQ(app.ObservationLog().Current(2)->Who, "Demo Bas");
    EXPECT_EQ(app.Stage(), "starter");

    EXPECT_TRUE(LoadToEnd(h, app));
    EXPECT_EQ(app.Stage(), "klar");
    EXPECT_EQ(app.ObservationLog().Entries().size(), 2u) << "read once";

    // What the next start sees of this run's writes.
    const core::Observation o = Obs(3);
    // The file still ends in the torn line. The new line must start on a line of its own, or the
    // next start would count 2 read instead of 3.
    LocalStore::Append(h.Platform, app.Dev().Linbakken->Id, &o);
    AppHarness again;
    // Only the data folder is shared. This harness gets no model, since the log is read in Boot
    // and nothing here waits for loading.
    again.Platform.DataFolder = h.Data.Path();
    AppRoot& next = again.Boot();
    EXPECT_TRUE(
        again.Logged("[Tommerly] logg 361580: 3 lest, 1 ødelagte linjer hoppet over", LogLevel::Info));
    EXPECT_EQ(next.ObservationLog().Entries().size(), 3u);
}

TEST(StoredLog, AnUnusableDataFolderIsReportedAndTheAppStillLoads) {
    AppHarness h;
    WriteModel(h);
    h.Data.Write("fil", "ikke en mappe");
    // A plain file as the data folder makes each path below it impossible to open. It is set
    // before Boot because the log is read there.
    h.Platform.DataFolder = h.Data.File("fil");
    AppRoot& app = h.Boot();
    int errors = 0;
    for (const auto& l : h.Log)
        errors += l.Level == LogLevel::Error &&
                  l.Text.starts_with("[Tommerly] kunne ikke lese loggen for 361580: ");
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(app.ObservationLog().Entries().empty());
    EXPECT_TRUE(LoadToEnd(h, app));
    // The check screen's outbox, read from the same folder, is the one other error.
    EXPECT_TRUE(h.LoggedContaining("[Tommerly] kunne ikke lese utboksen: "));
    EXPECT_EQ(h.Count(LogLevel::Error), 2);
}

TEST(StoredLog, AMissingDataFolderIsQuietUntilTheFirstWriteMakesIt) {
    AppHarness h;
    WriteModel(h);
    // Neither "ny" nor "data" exists yet. A missing log is an empty one, so the start gives no log
    // line and no error.
    h.Platform.DataFolder = h.Data.File("ny/data");
    AppRoot& app = h.Boot();
    EXPECT_FALSE(h.LoggedContaining("logg 361580"));
    EXPECT_TRUE(LoadToEnd(h, app));
    EXPECT_EQ(h.Count(LogLevel::Error), 0);

    const core::Observation o = Obs(1);
    LocalStore::Append(h.Platform, app.Dev().Linbakken->Id, &o);
    EXPECT_EQ(h.Data.Read("ny/data/vezaraz/prosjekt/361580/log.ndjson"), core::Ndjson::Line(o) + "\n");
    EXPECT_EQ(h.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace tommerly::app
