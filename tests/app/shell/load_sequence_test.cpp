#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "app/support/model_fixture.h"
#include "app/work/model_loader.h"
#include "engine/physics/physics.h"
#include "engine/platform/task_runner.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

using engine::LogLevel;
using testing::AppHarness;
using testing::ModelFixture;

// Three elements of two kinds, with corners in millimetres. The opening is the only one with a
// stated size, and it agrees with its corners: 2190 - 1000 = 1190 wide and 2090 - 900 = 1190 high.
ModelFixture SmallHouse() {
    ModelFixture f;
    f.Add(1, "wall", {0, 0, 0}, {4000, 2400, 200});
    f.Add(2, "wall", {0, 0, 3000}, {4000, 2400, 3200});
    f.Add(3, "opening", {1000, 900, 0}, {2190, 2090, 200}).Spec = {{"family", "Vindu"},
                                                                   {"size", {1190, 1190}}};
    return f;
}

struct Outcome {
    std::vector<std::string> stages;
    std::vector<std::string> failures;
    bool ready = false;
};

// Call it straight after Boot, before any frame has run, or the first stages are missed. The
// listeners write into this call's own Outcome, so the frames that may raise events are run here,
// before it is returned.
Outcome Load(AppHarness& h, AppRoot& app) {
    Outcome o;
    app.Progress.Add([&](const std::string& s) { o.stages.push_back(s); });
    app.Failed.Add([&](const std::string& s) { o.failures.push_back(s); });
    app.Ready.Add([&] { o.ready = true; });
    h.RunUntil([&] { return o.ready || !o.failures.empty(); });
    h.Frames(3);  // nothing more may happen after the end
    return o;
}

TEST(LoadSequence, ReachesReadyThroughEveryStage) {
    AppHarness h;
    const auto f = SmallHouse();
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    AppRoot& app = h.Boot();
    EXPECT_EQ(app.Stage(), "starter");
    const Outcome o = Load(h, app);

    ASSERT_TRUE(o.ready) << (o.failures.empty() ? "" : o.failures[0]);
    // "starter" isn't in the list because it is the stage the app has before the first report.
    EXPECT_EQ(o.stages, (std::vector<std::string>{
                            "leser elementlista", "leser modellfila", "tolker glTF (0 MB)", "bygger scenen",
                            "knytter elementer til modellen", "materialer", "lager kolliderer", "klar"}));
    EXPECT_EQ(app.Stage(), "klar");
    EXPECT_TRUE(h.Logged("[Tommerly] ready: 3 elements, 2 kinds", LogLevel::Info));
    EXPECT_TRUE(h.Logged("[Tommerly] attached 3 meshes, 0 unmatched", LogLevel::Info));
    EXPECT_TRUE(h.Logged("[Tommerly] 3 colliders", LogLevel::Info));
    EXPECT_TRUE(h.Logged(
        "[Tommerly] 3 elements, 1 with a stated size, 1 agree with geometry within 1 mm (worst 0.0 mm)",
        LogLevel::Info));
    EXPECT_FALSE(h.LoggedContaining("had no element record"));
    EXPECT_EQ(h.Count(LogLevel::Error), 0);

    // Bound, scaled to metres, with colliders, and hidden.
    ASSERT_NE(app.ModelRoot(), nullptr);
    EXPECT_EQ(app.ModelRoot()->Name(), "Model");
    EXPECT_FALSE(app.ModelRoot()->ActiveSelf());
    EXPECT_EQ(h.World->GetPhysics().ColliderCount(), 0u) << "hidden colliders are not hit";
    app.ShowModel(true);
    EXPECT_EQ(h.World->GetPhysics().ColliderCount(), 3u);
    // The first wall spans 4000 mm = 40 file units, so 4 m once shown.
    engine::Transform* wall = app.Bundle()->TransformFor(1);
    ASSERT_NE(wall, nullptr);
    const auto b = wall->Object().GetComponent<engine::MeshRenderer>()->WorldBounds();
    EXPECT_NEAR(b.Size().x, 4.0f, 1e-4f);
    // The wall runs from 0 to 4000 mm, so its middle is at 2 m, and the mirroring turns that into
    // -2.
    EXPECT_NEAR(b.Center.x, -2.0f, 1e-4f) << "file x is mirrored";
}

TEST(LoadSequence, EachFailureStopsWithItsMessage) {
    const auto house = SmallHouse();
    auto oneBroken = [&](int id, const char* key, nlohmann::json value) {
        auto list = nlohmann::json::parse(house.ElementsJson());
        for (auto& r : list)
            if (r["id"] == id) r[key] = value;
        return list.dump();
    };
    auto duplicate = nlohmann::json::parse(house.ElementsJson());
    // The second record takes over the id of the first.
    duplicate[1]["id"] = 1;
    const auto glb = house.Glb();

    // An empty list or model means that the file isn't written at all. The stage is the one
    // loading has to be left standing in.
    struct Case {
        const char* what;
        std::optional<std::string> list;
        std::optional<std::vector<uint8_t>> model;
        std::string failurePrefix;
        std::string stage;
    };
    // In the order of the loading steps. The 3145728 bytes are 3 × 1024 × 1024, hence "3 MB" in
    // the stage text, while the small house rounds to 0. The empty list is valid JSON, so it
    // passes the reading and fails only when no mesh finds a record.
    const std::vector<Case> cases{
        {"no list", std::nullopt, glb, "Fikk ikke lest elements.json: ", "leser elementlista"},
        {"bad JSON", "[{\"id\": 1,", glb, "Elementlisten er ugyldig: ", "leser elementlista"},
        {"not an array", "{\"id\": 1}", glb, "Elementlisten er ugyldig: ", "leser elementlista"},
        {"duplicate id", duplicate.dump(), glb, "Elementlisten er ugyldig: ", "leser elementlista"},
        {"two centre coordinates", oneBroken(2, "centre_mm", {1, 2}), glb,
         "Elementlisten er ugyldig: ", "leser elementlista"},
        {"no model", house.ElementsJson(), std::nullopt, "Fikk ikke lest model.glb: ", "leser modellfila"},
        {"not glTF", house.ElementsJson(), std::vector<uint8_t>(3145728, 'x'), "Modellen kunne ikke lastes.",
         "tolker glTF (3 MB)"},
        {"truncated glTF", house.ElementsJson(),
         std::vector<uint8_t>(glb.begin(), glb.begin() + glb.size() / 2), "Modellen kunne ikke lastes.",
         "tolker glTF (0 MB)"},
        {"empty list", "[]", glb,
         "Ingen elementer kunne knyttes til modellen. Er elements.json laget fra den samme .glb-filen?",
         "knytter elementer til modellen"},
    };
    for (const Case& c : cases) {
        // A new harness for each case, so that the count of logged errors starts from zero.
        AppHarness h;
        if (c.list) h.Package.Write("elements.json", *c.list);
        if (c.model) h.Package.Write("model.glb", *c.model);
        AppRoot& app = h.Boot();
        const Outcome o = Load(h, app);
        EXPECT_FALSE(o.ready) << c.what;
        ASSERT_EQ(o.failures.size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. The rest of the message may vary with the cause.
        EXPECT_EQ(o.failures[0].rfind(c.failurePrefix, 0), 0u) << c.what << ": " << o.failures[0];
        EXPECT_EQ(app.Stage(), c.stage) << c.what;
        EXPECT_TRUE(h.Logged("[Tommerly] " + o.failures[0], LogLevel::Error)) << c.what;
        EXPECT_EQ(h.Count(LogLevel::Error), 1) << c.what;
    }
}

TEST(LoadSequence, AnUnmatchedMeshIsOnlyAWarning) {
    AppHarness h;
    auto f = SmallHouse();
    // In the model but not in the list, which is the direction that gives the warning.
    f.Add(9, "wall", {6000, 0, 0}, {7000, 2400, 200}).InList = false;
    f.Add(10, "truss", {0, 3000, 0}, {100, 3500, 100}).InModel =
        false;  // a record no mesh reaches: no notice
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    const Outcome o = Load(h, h.Boot());
    EXPECT_TRUE(o.ready);
    EXPECT_TRUE(h.Logged("[Tommerly] 1 mesh(es) had no element record; they will not be selectable.",
                         LogLevel::Warning));
    EXPECT_TRUE(h.Logged("[Tommerly] attached 3 meshes, 1 unmatched", LogLevel::Info));
}

TEST(LoadSequence, ASizeDisagreementWarnsButLoads) {
    AppHarness h;
    auto f = SmallHouse();
    // Index 2 is the opening. Its stated height is now 5 mm off, well past the 1 mm allowed.
    f.Items[2].Spec["size"] = {1190, 1195};  // geometry is 1190 × 1190
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    const Outcome o = Load(h, h.Boot());
    EXPECT_TRUE(o.ready);
    EXPECT_TRUE(
        h.Logged("[Tommerly] 1 elements disagree with their stated size. The bundle is wrong, not the "
                 "building — do not check against it.",
                 LogLevel::Warning));
}

// Stands in for the real picker to make the collider step throw. The loader has to catch this and
// turn it into a failure message with the exception's type and text.
struct FailingPicker : ElementPicker {
    int BuildColliders(engine::Transform&) override { throw std::runtime_error("no physics"); }
};

TEST(LoadSequence, ColliderFailureStopsLoading) {
    AppHarness h;
    const auto f = SmallHouse();
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    AppRoot& app = h.Boot();
    app.Loader().Picker = app.Object().AddComponent<FailingPicker>();
    const Outcome o = Load(h, app);
    ASSERT_EQ(o.failures.size(), 1u);
    EXPECT_EQ(o.failures[0], "Klarte ikke lage kolliderer: std::runtime_error no physics");
    EXPECT_EQ(app.Stage(), "lager kolliderer");
}

TEST(LoadSequence, ReachesReadyWithoutAPicker) {
    AppHarness h;
    const auto f = SmallHouse();
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    AppRoot& app = h.Boot();
    app.Loader().Picker = nullptr;
    EXPECT_TRUE(Load(h, app).ready);
    EXPECT_FALSE(h.LoggedContaining("colliders"));
}

// The first frame is the launch card with its stage line: the load does none of its own work in it, even
// when every file and parse is at hand at once (a small package, background work that ends as it is
// posted); it goes on from the next frame.
TEST(LoadSequence, TheFirstFrameIsDrawnBeforeAnyOfTheLoad) {
    AppHarness h;
    const auto f = SmallHouse();
    h.Package.Write("elements.json", f.ElementsJson());
    h.Package.Write("model.glb", f.Glb());
    h.Platform.Tasks.SetMode(engine::TaskRunner::Mode::Inline);
    AppRoot& app = h.Boot();
    std::vector<std::string> stages;
    app.Progress.Add([&](const std::string& s) { stages.push_back(s); });
    h.World->Step(1.0f / 60.0f);
    EXPECT_EQ(stages, (std::vector<std::string>{"leser elementlista"}));
    EXPECT_FALSE(h.LoggedContaining("3 elements, ")) << "the list was taken in during the first frame";
    EXPECT_EQ(app.ModelRoot(), nullptr);
    h.World->Step(1.0f / 60.0f);
    EXPECT_EQ(app.Stage(), "klar") << "with everything at hand, the rest follows in the second frame";
    EXPECT_TRUE(h.LoggedContaining("3 elements, "));
}

}  // namespace
}  // namespace tommerly::app
