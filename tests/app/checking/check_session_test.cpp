#include "app/checking/check_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/placement/placement_controller.h"
#include "app/shell/app_root.h"
#include "app/support/app_harness.h"
#include "core/checking/tolerances.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {
namespace {

using core::Grade;
using core::Verdict;

// The app's components on one root, with a model whose mesh objects stand at their own centres (so that an
// element's scene node is where the element is), placed where the model says (an identity fit), and an AR
// camera that selects an element by looking at it from 3 m in front.
class CheckSessionTest : public ::testing::Test {
  protected:
    CheckSessionTest() {
        h.Platform.Clock.Freeze(
            core::DateTimeOffset::FromParts(2024, 5, 6, 10, 30, 0, core::TimeSpan::FromHours(2)));
        root = h.World->CreateObject("Tommerly");
        root->SetActive(false);  // as at start: everything added, then switched on
        app =
            root->AddComponent<AppRoot>(h.Platform);  // reads no package here: its own load fails harmlessly
        camObj = h.World->CreateObject("AR Camera");
        camObj->SetTag("MainCamera");
        bundle = root->AddComponent<ElementBundle>();
        picker = root->AddComponent<ElementPicker>(camObj->AddComponent<engine::Camera>());
        placement = root->AddComponent<PlacementController>();
        check = root->AddComponent<CheckSession>(
            CheckSession::Deps{&app->SignedIn(), &app->Work(), &app->Loader(), picker, placement});
        root->SetActive(true);
        check->Bind();
        check->Selected.Add([this](const core::ElementPtr& e) { selected.push_back(e ? e->Id : 0); });
        check->Recorded.Add([this](const core::ObservationPtr& o) { recorded.push_back(o); });

        model = root->CreateChild("Model");
        Box(1, "wall", {-3, 1.2f, 2}, {2.4f, 2.4f, 0.2f}, R"({"length": 2400})");
        Box(2, "opening", {0, 0, 0.5f}, {0.1f, 0.1f, 0.05f}, R"({"family": "Vindu", "size": [1190, 1190]})");
        Box(3, "opening", {0, 0.55f, 0}, {0.1f, 0.1f, 0.05f}, R"({"family": "Vindu", "size": [600, 2100]})");
        Box(4, "truss", {3, 1, 2}, {0.05f, 1, 3}, R"({"length": 3000})");
        Box(5, "other", {5, 1, 2}, {0.5f, 0.5f, 0.5f}, "");
        bundle->Load("[" + json + "]");
        bundle->Attach(model->GetTransform());
        model->GetTransform().SetLocalScale(glm::vec3(0.1f));
        picker->BuildColliders(model->GetTransform());
        placement->Model = &model->GetTransform();
        placement->AddCorrespondence({0, 0, 0}, {0, 0, 0});
        placement->AddCorrespondence({4, 0, 0}, {4, 0, 0});
        EXPECT_TRUE(placement->TryPlace().Placed());
    }

    // Adds one element as a record and as a mesh. The file's x axis runs the other way from the
    // scene's, hence the minus: the wall at (−3, 1.2, 2) m gets centre_mm 3000, 1200, 2000, and
    // its mesh object stands at (−30, 12, 20) units. An empty spec leaves the key out; its first
    // character is read, so spec must not be null.
    void Box(int id, const char* kind, glm::vec3 centreM, glm::vec3 sizeM, const char* spec) {
        json += std::string(json.empty() ? "" : ",") + "{\"id\":" + std::to_string(id) + ",\"kind\":\"" +
                kind + "\",\"centre_mm\":[" + std::to_string(-centreM.x * 1000) + "," +
                std::to_string(centreM.y * 1000) + "," + std::to_string(centreM.z * 1000) +
                "],\"dims_mm\":[" + std::to_string(sizeM.x * 1000) + "," + std::to_string(sizeM.y * 1000) +
                "," + std::to_string(sizeM.z * 1000) + "]" +
                (spec[0] ? std::string(",\"spec\":") + spec : "") + "}";
        engine::GameObject* o = model->CreateChild("e" + std::to_string(id));
        o->GetTransform().SetLocalPosition(centreM * 10.0f);  // model units
        auto* f = o->AddComponent<engine::MeshFilter>();
        f->Mesh = std::make_shared<engine::Mesh>();
        const glm::vec3 half = sizeM * 5.0f;
        // Two opposite corners are enough to span the bounds. They lie around the local origin,
        // which keeps the bounds centre at the object's own position.
        f->Mesh->Vertices = {-half, half};
        f->Mesh->RecalculateBounds();
        o->AddComponent<engine::MeshRenderer>();
    }
    // Looks at the element from 3 m in front for long enough to select it.
    void Select(glm::vec3 centreM) {
        camObj->GetTransform().SetPosition(centreM - glm::vec3(0, 0, 3));
        h.Frames(7);
    }
    core::ElementPtr Element(int id) const { return bundle->Index()->ById(id); }

    testing::AppHarness h;
    engine::GameObject *root, *model, *camObj;
    AppRoot* app;
    ElementBundle* bundle;
    ElementPicker* picker;
    PlacementController* placement;
    CheckSession* check;
    std::string json;
    std::vector<int> selected;
    std::vector<core::ObservationPtr> recorded;
};

TEST_F(CheckSessionTest, EverySelectionChangeClearsTheGradingAndIsPassedOn) {
    Select({0, 0, 0.5f});
    ASSERT_EQ(check->Current(), Element(2));
    ASSERT_TRUE(check->Evaluate(1195));
    EXPECT_TRUE(check->LastDelta());
    // The same element again, then a cleared selection.
    picker->SelectionChanged.Raise(Element(2), nullptr);
    EXPECT_FALSE(check->LastDelta());
    picker->SelectionChanged.Raise(nullptr, nullptr);
    EXPECT_EQ(check->Current(), nullptr);
    // One entry from Select, one from the repeated element, which is not filtered out, and 0 for
    // the cleared selection.
    EXPECT_EQ(selected, (std::vector<int>{2, 2, 0}));
    // Bound once only, however often Bind is called.
    check->Bind();
    picker->SelectionChanged.Raise(Element(4), nullptr);
    // Three entries before plus one; a second subscription from the extra Bind would have made it
    // five.
    EXPECT_EQ(selected.size(), 4u);
}

TEST_F(CheckSessionTest, AHeldSelectionKeepsTheCurrentElementAndTakesTheLastOneThatCameWhenLetGo) {
    picker->SelectionChanged.Raise(Element(2), nullptr);
    check->HoldSelection(true);
    EXPECT_TRUE(check->SelectionHeld());
    picker->SelectionChanged.Raise(Element(4), nullptr);
    picker->SelectionChanged.Raise(nullptr, nullptr);
    picker->SelectionChanged.Raise(Element(5), nullptr);
    EXPECT_EQ(check->Current(), Element(2));
    EXPECT_EQ(selected, (std::vector<int>{2})) << "nothing is passed on while held";
    ASSERT_TRUE(check->Evaluate(1195));
    check->HoldSelection(false);
    EXPECT_EQ(check->Current(), Element(5));
    EXPECT_FALSE(check->LastDelta());
    EXPECT_EQ(selected, (std::vector<int>{2, 5}));

    // Back on the held element by the time it is let go: nothing changed, nothing is raised.
    check->HoldSelection(true);
    picker->SelectionChanged.Raise(Element(2), nullptr);
    picker->SelectionChanged.Raise(Element(5), nullptr);
    check->HoldSelection(false);
    check->HoldSelection(false);
    EXPECT_EQ(selected, (std::vector<int>{2, 5}));
    // Nothing came while held.
    check->HoldSelection(true);
    check->HoldSelection(false);
    EXPECT_EQ(check->Current(), Element(5));
    EXPECT_EQ(selected.size(), 2u);
}

TEST_F(CheckSessionTest, GradesTheSpecifiedWidthWithTheToleranceOfTheKind) {
    struct Case {
        int id;
        double measured;
        std::optional<Grade> grade;
        double allowed;
    } cases[] = {
        {1, 2411, Grade::Warn, 10},    // a wall by plumb, ±10
        {1, 2410, Grade::Ok, 10},      //
        {2, 1195, Grade::Ok, 5},       // an opening, ±5
        {2, 1200.5, Grade::Bad, 5},    //
        {4, 3001, Grade::Unknown, 0},  // a truss has no tolerance
        {5, 500, std::nullopt, 0},     // nothing specified
    };
    for (const Case& c : cases) {
        picker->SelectionChanged.Raise(Element(c.id), nullptr);
        std::vector<std::optional<core::Delta>> evaluated;
        // Declared after the list it writes to, so it is destroyed first when the round ends. Each
        // round starts with an empty list and counts only its own events.
        auto sub = check->Evaluated.Subscribe(
            [&](const core::ElementPtr&, const std::optional<core::Delta>& d) { evaluated.push_back(d); });
        const auto d = check->Evaluate(c.measured);
        // The event is raised for element 5 too, where nothing is specified to compare with;
        // listeners then get an empty delta.
        ASSERT_EQ(evaluated.size(), 1u) << c.id;
        ASSERT_EQ(d.has_value(), c.grade.has_value()) << c.id;
        EXPECT_FALSE(evaluated[0].has_value() != d.has_value()) << c.id;
        if (!d) continue;
        EXPECT_EQ(d->Grade(), *c.grade) << c.id << " " << c.measured;
        EXPECT_EQ(d->AllowedMm(), c.allowed) << c.id;
        EXPECT_EQ(check->LastDelta()->MeasuredMm(), c.measured);
    }
    EXPECT_EQ(check->ToleranceFor(Element(2)), core::Tolerances::Get("opening"));
    // A wall is looked up under "lodd" and not under its kind, unlike an opening.
    EXPECT_EQ(check->ToleranceFor(Element(1)), core::Tolerances::Get("lodd"));
    EXPECT_EQ(check->ToleranceFor(nullptr), nullptr);

    picker->SelectionChanged.Raise(Element(2), nullptr);
    const auto s = check->Specified();
    EXPECT_EQ(s.WidthMm, 1190);
    EXPECT_EQ(s.HeightMm, 1190);
    EXPECT_EQ(s.Source, "fra leverandør");
    picker->SelectionChanged.Raise(Element(5), nullptr);
    EXPECT_FALSE(check->Specified().Source);
    picker->SelectionChanged.Raise(nullptr, nullptr);
    EXPECT_FALSE(check->Evaluate(100));
}

TEST_F(CheckSessionTest, RecordsOnlyUnderTheWriteRule) {
    picker->SelectionChanged.Raise(Element(2), nullptr);
    const size_t before = app->ObservationLog().Entries().size();

    // A worker with no open project: nothing written, nothing raised, one warning.
    app->SetPersona(3);
    app->LeaveHouse();
    check->Record(Verdict::Godkjent, 1191, std::nullopt);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(app->ObservationLog().Entries().size(), before);
    EXPECT_TRUE(h.Logged("[Tommerly] refused a write: not on a project", engine::LogLevel::Warning));

    // On the project.
    ASSERT_FALSE(app->EnterHouse(app->Dev().Linbakken, nullptr));
    check->CurrentUser = "Demo Arbeider";
    check->Record(Verdict::Avvik, 1201, std::string("  skjev karm \t"));
    ASSERT_EQ(recorded.size(), 1u);
    const core::Observation& o = *recorded[0];
    EXPECT_EQ(app->ObservationLog().Entries().back(), recorded[0]);
    EXPECT_EQ(o.ElementId, 2);
    EXPECT_EQ(o.Verdict, Verdict::Avvik);
    EXPECT_EQ(o.MeasuredMm, 1201);
    EXPECT_EQ(o.Note, "skjev karm");
    EXPECT_EQ(o.Who, "Demo Arbeider");
    EXPECT_EQ(o.ModelVersion, "v1");
    EXPECT_EQ(o.At, h.Platform.Clock.Now());
    EXPECT_FALSE(o.Scope);
    for (const char* blank : {"", "   ", "\t\n"}) {
        check->Record(Verdict::Godkjent, std::nullopt, std::string(blank));
        EXPECT_FALSE(recorded.back()->Note) << "[" << blank << "]";
        EXPECT_FALSE(recorded.back()->MeasuredMm);
    }

    // Nobody signed in: recorded.
    engine::GameObject* off = h.World->CreateObject("off");
    off->SetActive(false);
    AppRoot* nobody = off->AddComponent<AppRoot>(h.Platform);
    nobody->SignedIn().SignOut();
    ASSERT_FALSE(nobody->Who());
    auto* alone = root->AddComponent<CheckSession>(
        CheckSession::Deps{&nobody->SignedIn(), &nobody->Work(), &nobody->Loader(), picker, placement});
    alone->Bind();
    alone->Recorded.Add([this](const core::ObservationPtr& o) { recorded.push_back(o); });
    picker->SelectionChanged.Raise(Element(2), nullptr);
    alone->Record(Verdict::Godkjent, 1190, std::nullopt);
    EXPECT_EQ(recorded.back()->Who, "meg");
    EXPECT_EQ(nobody->ObservationLog().Entries().size(), 1u);
    // Nothing without a selection.
    picker->SelectionChanged.Raise(nullptr, nullptr);
    const size_t n = recorded.size();
    check->Record(Verdict::Godkjent, 1, std::nullopt);
    EXPECT_EQ(recorded.size(), n);
}

TEST_F(CheckSessionTest, RecordsScopeQuestionsAndCountsProgressByKind) {
    app->SetPersona(3);
    ASSERT_FALSE(app->EnterHouse(app->Dev().Linbakken, nullptr));
    check->RecordAt(std::string(""), std::string("r1"), std::string("q1"), Verdict::Avvik);
    check->RecordAt(std::nullopt, std::string("r1"), std::string("q1"), Verdict::Avvik);
    EXPECT_TRUE(recorded.empty());
    check->RecordAt(std::string("rom"), std::string("r1"), std::nullopt, Verdict::Avvik);
    ASSERT_EQ(recorded.size(), 1u);
    // The question is absent, so the key ends with the bar and nothing behind it. An empty
    // question in VerdictAt finds the same record.
    EXPECT_EQ(recorded[0]->ScopeKey(), "rom:r1|");
    EXPECT_EQ(recorded[0]->ElementId, 0);
    EXPECT_EQ(check->VerdictAt("rom", "r1", ""), Verdict::Avvik);
    EXPECT_FALSE(check->VerdictAt("rom", "r2", ""));

    // Taken before the openings are answered, since the counts expected below are built on top of
    // whatever the log already held.
    const auto start = check->Progress("opening");
    picker->SelectionChanged.Raise(Element(2), nullptr);
    check->Record(Verdict::Avvik, std::nullopt, std::nullopt);
    picker->SelectionChanged.Raise(Element(3), nullptr);
    // Verdict::None adds nothing: of the two records only the Avvik on element 2 raises Answered
    // and Deviations, each by one.
    check->Record(Verdict::None, std::nullopt, std::nullopt);
    EXPECT_EQ(start.Total, 2);
    EXPECT_EQ(check->Progress("opening"), (CheckSession::Count{2, start.Answered + 1, start.Deviations + 1}));
    EXPECT_EQ(check->Progress("").Total, 5);
}

TEST_F(CheckSessionTest, TooUncertainOnlyWhenThePlacementsErrorExceedsTheTolerance) {
    placement->TapSigmaM = 0;              // the confidence is then 10 mm for every metre from the anchor
    EXPECT_EQ(check->ConfidenceMm(), -1);  // nothing selected in the picker yet
    EXPECT_FALSE(check->TooUncertainToJudge());

    Select({0, 0, 0.5f});  // an opening (±5 mm) half a metre from the anchor
    ASSERT_EQ(picker->Current(), Element(2));
    EXPECT_FLOAT_EQ(check->ConfidenceMm(), 5);
    EXPECT_FALSE(check->TooUncertainToJudge());
    Select({0, 0.55f, 0});
    ASSERT_EQ(picker->Current(), Element(3));
    EXPECT_NEAR(check->ConfidenceMm(), 5.5f, 1e-4f);
    EXPECT_TRUE(check->TooUncertainToJudge());
    Select({3, 1, 2});  // a truss has no tolerance to exceed
    EXPECT_FALSE(check->TooUncertainToJudge());

    auto* unplaced = root->AddComponent<CheckSession>(
        CheckSession::Deps{&app->SignedIn(), &app->Work(), &app->Loader(), picker, nullptr});
    unplaced->Bind();
    Select({0, 0, 0.5f});
    EXPECT_EQ(unplaced->Current(), Element(2));
    EXPECT_EQ(unplaced->ConfidenceMm(), -1);
}

}  // namespace
}  // namespace tommerly::app
