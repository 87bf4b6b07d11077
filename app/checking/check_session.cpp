#include "app/checking/check_session.h"

#include <memory>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/placement/placement_controller.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "app/work/workspace.h"
#include "core/checking/check.h"
#include "core/checking/tolerances.h"
#include "core/checking/write_rule.h"
#include "core/common/unicode.h"
#include "core/model/element_index.h"
#include "core/org/can.h"
#include "engine/platform/platform.h"
#include "engine/scene/transform.h"

namespace tommerly::app {

CheckSession::CheckSession(const Deps& deps)
    : _identity(deps.SignedIn),
      _work(deps.Work),
      _loader(deps.Loader),
      _picker(deps.Picker),
      _placement(deps.Placement) {}

void CheckSession::OnEnable() {
    Bind();
}

void CheckSession::OnDisable() {
    if (!_bound || !_picker) return;
    _selection.Reset();
    _bound = false;
}

void CheckSession::Bind() {
    // Without a picker _bound stays false, so a later call can still bind.
    if (_bound || !_picker) return;
    _selection = _picker->SelectionChanged.Subscribe(
        [this](core::ElementPtr e, engine::Transform*) { OnSelection(e); });
    _bound = true;
}

void CheckSession::HoldSelection(bool on) {
    if (on == _held) return;
    _held = on;
    if (on || !_waiting) return;
    const core::ElementPtr waiting = *_waiting;
    _waiting.reset();
    if (waiting != _current) OnSelection(waiting);
}

void CheckSession::OnSelection(const core::ElementPtr& e) {
    if (_held) {
        _waiting = e;
        return;
    }
    _current = e;
    _lastDelta.reset();
    Selected.Raise(_current);
}

CheckSession::SpecifiedSize CheckSession::Specified() const {
    if (!_current) return {};
    SpecifiedSize s;
    s.WidthMm = core::ElementIndex::SpecifiedWidthMm(_current.get());
    s.HeightMm = core::ElementIndex::SpecifiedHeightMm(_current.get());
    if (s.WidthMm) s.Source = "fra leverandør";
    return s;
}

const core::Tol* CheckSession::ToleranceFor(const core::ElementPtr& e) const {
    if (!e) return nullptr;
    if (e->Kind == "opening") return core::Tolerances::Get("opening");
    if (e->Kind == "wall") return core::Tolerances::Get("lodd");
    return nullptr;
}

std::optional<core::Delta> CheckSession::Evaluate(double measuredMm) {
    if (!_current) return std::nullopt;
    const auto specified = core::ElementIndex::SpecifiedWidthMm(_current.get());
    if (!specified) {
        // Listeners are told even though there is nothing to grade against, so they can drop an
        // earlier grade. With no element selected, nothing is raised.
        _lastDelta.reset();
        Evaluated.Raise(_current, _lastDelta);
        return std::nullopt;
    }
    // Only the width is graded; the height is shown but never judged.
    _lastDelta = core::Check::Evaluate(*specified, measuredMm, ToleranceFor(_current));
    Evaluated.Raise(_current, _lastDelta);
    return _lastDelta;
}

std::optional<RecordOutcome> CheckSession::Record(core::Verdict verdict, std::optional<double> measuredMm,
                                                  const std::optional<std::string>& note) {
    if (!_current || !_work) return std::nullopt;
    core::Observation o;
    o.ElementId = _current->Id;
    o.Verdict = verdict;
    o.MeasuredMm = measuredMm;
    if (note && !core::Unicode::IsBlank(*note)) o.Note = std::string(core::Unicode::Trim(*note));
    o.Who = CurrentUser;
    o.At = GetPlatform().Clock.Now();
    o.ModelVersion = ModelVersion;
    return Add(std::move(o));
}

std::optional<RecordOutcome> CheckSession::RecordAt(const std::optional<std::string>& scope,
                                                    const std::optional<std::string>& scopeId,
                                                    const std::optional<std::string>& itemId,
                                                    core::Verdict verdict) {
    if (!_work || !scope || scope->empty()) return std::nullopt;
    core::Observation o;
    o.Scope = scope;
    o.ScopeId = scopeId;
    o.ItemId = itemId;
    o.Who = CurrentUser;
    o.Verdict = verdict;
    o.At = GetPlatform().Clock.Now();
    o.ModelVersion = ModelVersion;
    return Add(std::move(o));
}

std::optional<RecordOutcome> CheckSession::Add(core::Observation o) {
    RecordOutcome outcome = _work->Record(std::move(o));
    if (outcome.Saved()) Recorded.Raise(outcome.Kept);
    return outcome;
}

bool CheckSession::MayRecord() const {
    if (!_identity) return true;
    return core::WriteRule::Allows(_identity->Who(), _identity->CurrentProject().get(),
                                   GetPlatform().Clock.Now());
}

std::optional<core::Verdict> CheckSession::VerdictAt(std::string_view scope, std::string_view scopeId,
                                                     std::string_view itemId) const {
    if (!_work) return std::nullopt;
    const core::ObservationPtr o = _work->Log().CurrentAt(scope, scopeId, itemId);
    if (!o) return std::nullopt;
    return o->Verdict;
}

float CheckSession::ConfidenceMm() const {
    if (!_placement || !_picker || !_picker->CurrentTransform()) return -1;
    return _placement->ConfidenceMmAt(_picker->CurrentTransform()->Position());
}

float CheckSession::ConfidenceMmWhereAimed() const {
    const float atElement = ConfidenceMm();
    if (atElement >= 0 || !_placement) return atElement;
    return _placement->ConfidenceMmAt(_placement->AnchorPosition());
}

// With a tolerance of ±5 mm, an uncertainty of 8 mm gives true and one of exactly 5 mm gives
// false. False also covers a kind without a tolerance and an uncertainty that cannot be told.
bool CheckSession::TooUncertainToJudge() const {
    const core::Tol* tol = ToleranceFor(_current);
    const float c = ConfidenceMm();
    if (!tol || c < 0) return false;
    return tol->PlusMinusMm < c;
}

std::optional<core::CarriedVerdict> CheckSession::CarriedOn(int32_t elementId) const {
    if (!_work) return std::nullopt;
    const auto carried = core::CarriedVerdicts::On(_work->Log(), ModelVersion, Migrations);
    const auto it = carried.find(elementId);
    if (it == carried.end()) return std::nullopt;
    return it->second;
}

CheckSession::Count CheckSession::Progress(std::string_view kind) const {
    if (!_work || !_loader || !_loader->Bundle() || !_loader->Bundle()->Index()) return {};
    Count n;
    // What counts on this version: a verdict the tables ended is not an answer any more.
    const auto carried = core::CarriedVerdicts::On(_work->Log(), ModelVersion, Migrations);
    for (const core::ElementPtr& e : _loader->Bundle()->Index()->OfKind(kind)) {
        ++n.Total;
        const auto it = carried.find(e->Id);
        const core::Verdict v = it == carried.end() ? core::Verdict::None : it->second.Current();
        if (v == core::Verdict::None) continue;
        ++n.Answered;
        if (v == core::Verdict::Avvik) ++n.Deviations;
    }
    return n;
}

}  // namespace tommerly::app
