#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/work/record_outcome.h"
#include "core/checking/carried_verdicts.h"
#include "core/checking/delta.h"
#include "core/checking/observation.h"
#include "core/checking/tol.h"
#include "core/checking/verdict.h"
#include "core/model/element.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class Transform;
}

namespace tommerly::app {

class ElementPicker;
class Identity;
class ModelLoader;
class PlacementController;
class Workspace;

// Ties the selected element to checking it: grades a measured value against its specified size with the
// tolerance of its kind, records verdicts (on elements and on scope questions) in the project's observation
// log through the workspace, and tells whether the placement is too uncertain for the app's own reading to
// decide. It has no user interface; the check screen and the scope ladder drive it.
class CheckSession : public engine::Component {
  public:
    // What it works with, given when it is added. Without a workspace nothing is recorded; without an
    // identity nobody is signed in; without a loader there are no elements to count; without a picker
    // nothing is selected; without a placement controller there is no uncertainty to tell.
    struct Deps {
        Identity* SignedIn = nullptr;
        Workspace* Work = nullptr;
        ModelLoader* Loader = nullptr;
        ElementPicker* Picker = nullptr;
        PlacementController* Placement = nullptr;
    };
    CheckSession() = default;
    explicit CheckSession(const Deps& deps);

    // Written into every observation: the signed-in person's name, or "meg".
    std::string CurrentUser = "meg";
    std::string ModelVersion = "v1";
    // The tables of ModelVersion and the versions before it that are on the device: a verdict recorded on
    // an earlier version counts on this one as they say.
    std::vector<core::PublishedMigration> Migrations;

    // The element's current verdict as it stands on ModelVersion, or absent when it has none.
    std::optional<core::CarriedVerdict> CarriedOn(int32_t elementId) const;

    const core::ElementPtr& Current() const { return _current; }
    const std::optional<core::Delta>& LastDelta() const { return _lastDelta; }

    engine::Event<const core::ElementPtr&> Selected;
    engine::Event<const core::ElementPtr&, const std::optional<core::Delta>&> Evaluated;
    engine::Event<const core::ObservationPtr&> Recorded;

    // Listens to the picker's selection (once).
    void Bind();
    // While held, the picker's selections wait: the current element stays, so that a value being typed is
    // graded and recorded on the element it was typed for. Letting go makes the last selection that came
    // meanwhile current (and raises Selected) when it differs from the current one.
    void HoldSelection(bool on);
    bool SelectionHeld() const { return _held; }

    struct SpecifiedSize {
        std::optional<double> WidthMm;
        std::optional<double> HeightMm;
        std::optional<std::string> Source;  // "fra leverandør" when the width is stated
    };
    SpecifiedSize Specified() const;
    // Openings by the opening row, walls by plumb; other kinds have none.
    const core::Tol* ToleranceFor(const core::ElementPtr& e) const;
    // Grades the specified width of the selected element.
    std::optional<core::Delta> Evaluate(double measuredMm);
    // Records a verdict on the selected element; absent when nothing is selected or there is no workspace.
    // Recorded is raised for a verdict the workspace saved.
    std::optional<RecordOutcome> Record(core::Verdict verdict, std::optional<double> measuredMm,
                                        const std::optional<std::string>& note);
    // Records a verdict on a scope question; absent without a scope or a workspace.
    std::optional<RecordOutcome> RecordAt(const std::optional<std::string>& scope,
                                          const std::optional<std::string>& scopeId,
                                          const std::optional<std::string>& itemId, core::Verdict verdict);
    // The write rule for the signed-in principal and the open project.
    bool MayRecord() const;
    std::optional<core::Verdict> VerdictAt(std::string_view scope, std::string_view scopeId,
                                           std::string_view itemId) const;
    // The placement's uncertainty at the selected element, mm; −1 when it cannot be told.
    float ConfidenceMm() const;
    // What the top bar shows: the uncertainty at the selected element, else (aiming at nothing of the
    // model) at the anchor once the model is placed; −1 before it is placed.
    float ConfidenceMmWhereAimed() const;
    bool TooUncertainToJudge() const;

    struct Count {
        int Total = 0;
        int Answered = 0;
        int Deviations = 0;
        bool operator==(const Count&) const = default;
    };
    // Over the elements of one kind (every element for an empty kind).
    Count Progress(std::string_view kind) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnSelection(const core::ElementPtr& e);
    std::optional<RecordOutcome> Add(core::Observation o);

    Identity* _identity = nullptr;
    Workspace* _work = nullptr;
    engine::WeakRef<ModelLoader> _loader;
    engine::WeakRef<ElementPicker> _picker;
    engine::WeakRef<PlacementController> _placement;
    core::ElementPtr _current;
    std::optional<core::Delta> _lastDelta;
    bool _bound = false;
    bool _held = false;
    std::optional<core::ElementPtr> _waiting;  // the last selection that came while held
    engine::Subscription _selection;
};

}  // namespace tommerly::app
