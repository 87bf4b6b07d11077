#include "app/work/workspace.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/storage/device_outbox.h"
#include "app/storage/local_store.h"
#include "app/work/identity.h"
#include "core/checking/write_rule.h"
#include "core/checklists/ks.h"
#include "core/checklists/starter_checklist.h"
#include "core/common/guid.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"

namespace tommerly::app {

Workspace::Workspace(engine::Platform& platform, Identity& identity, std::shared_ptr<core::Project> project,
                     std::optional<core::Firma> firma, std::string packageFolder)
    : _platform(platform),
      _identity(identity),
      _project(std::move(project)),
      _firma(std::move(firma)),
      _packageFolder(std::move(packageFolder)),
      _outbox(DeviceOutbox(platform)),
      _checklist(core::StarterChecklist::Build()) {
    if (!_project) throw std::invalid_argument("Workspace(): no project");
}

void Workspace::Open() {
    if (_opened) return;
    _opened = true;
    LocalStore::LoadLog(_platform, _project.get());
    LocalStore::LoadOutbox(_platform, &_outbox);
    BringLogUpToOutbox();
    _prices = _packageFolder.empty() ? PriceStore::LoadPrices(_platform)
                                     : PriceStore::LoadProjectPrices(_platform, _project->Id, _packageFolder);
    Changed.Raise();
}

void Workspace::BringLogUpToOutbox() {
    std::set<std::string, std::less<>> logged;
    for (const core::ObservationPtr& o : Log().Entries())
        if (o) logged.insert(core::Ndjson::Line(*o));
    int added = 0;
    for (const core::OutboxEntry& e : _outbox.Entries()) {
        if (e.Kind != ObservationKind || e.ProjectId != _project->Id || !e.Payload) continue;
        if (logged.contains(*e.Payload)) continue;
        const std::optional<core::Observation> o = core::Ndjson::ParseObservation(*e.Payload);
        if (!o) continue;
        // A line the disk cannot take now (its error line says why) is tried again at the next start; the
        // verdict is the device's all the same, so the log in memory holds it.
        LocalStore::Append(_platform, e.ProjectId, &*o);
        Log().Add(std::make_shared<const core::Observation>(*o));
        logged.insert(*e.Payload);
        ++added;
    }
    if (added > 0)
        _platform.Log.Info("[Tommerly] logg " + _project->Id + ": " + std::to_string(added) +
                           " fra utboksen lagt til");
}

bool Workspace::SaveOutbox() {
    const bool saved = LocalStore::SaveOutbox(_platform, &_outbox);
    Changed.Raise();
    return saved;
}

RecordOutcome Workspace::Record(core::Observation o) {
    const core::DateTimeOffset now = _platform.Clock.Now();
    const std::shared_ptr<core::Project>& open = _identity.CurrentProject();
    if (!core::WriteRule::Allows(_identity.Who(), open.get(), now)) {
        _platform.Log.Warning("[Tommerly] refused a write: not on a project");
        return {RecordStatus::Refused, "not on a project", nullptr};
    }
    std::optional<std::string> projectId;
    if (open) projectId = open->Id;

    // The outbox with the new entry is written whole before anything else changes: an outbox that could not
    // be written leaves memory and disk as they were.
    core::Outbox next = _outbox;
    try {
        const std::string id = core::Guid::New(_random).Text();
        next.Enqueue(id, std::string(ObservationKind), core::Ndjson::Line(o), projectId, o.ModelVersion);
    } catch (const std::exception& e) {
        _platform.Log.Error(std::string("[Tommerly] kunne ikke legge observasjonen i utboksen: ") + e.what());
        return {RecordStatus::NotSaved, e.what(), nullptr};
    }
    if (!LocalStore::SaveOutbox(_platform, &next))
        return {RecordStatus::NotSaved, "the outbox could not be written", nullptr};
    _outbox = std::move(next);

    auto kept = std::make_shared<const core::Observation>(std::move(o));
    Log().Add(kept);
    // A log line that does not reach the disk now is brought back from the outbox at the next start.
    LocalStore::Append(_platform, projectId, kept.get());
    Changed.Raise();
    return {RecordStatus::Saved, "", kept};
}

void Workspace::Answer(const core::ChecklistItem& item, core::Answer v, std::string who) {
    core::ChecklistAnswer a;
    a.ItemId = item.Id;
    a.Answer = v;
    a.Who = std::move(who);
    a.HasPhoto = false;
    a.At = _platform.Clock.Now();
    _answers.insert_or_assign(item.Id, std::move(a));
    Changed.Raise();
}

void Workspace::RaiseAvvik(const core::ElementPtr& e, std::optional<double> deviationMm, std::string text,
                           std::string who, std::string modelVersion) {
    auto a = std::make_shared<core::Avvik>();
    a->Id = _board.NextId();
    a->TextNo = std::move(text);
    a->ElementId = e ? e->Id : 0;
    a->DeviationMm = deviationMm;
    a->RaisedBy = std::move(who);
    a->RaisedAt = _platform.Clock.Now();
    a->ModelVersion = std::move(modelVersion);
    _board.Add(std::move(a));
    Changed.Raise();
}

void Workspace::ToggleTilvalg(const std::string& optionId) {
    const auto it = std::find(_chosen.begin(), _chosen.end(), optionId);
    if (it == _chosen.end())
        _chosen.push_back(optionId);
    else
        _chosen.erase(it);
    Changed.Raise();
}

bool Workspace::SetAmount(size_t index, const core::Decimal& amount) {
    if (!_prices || index >= _prices->Options.size()) return false;
    _prices->Options[index].Amount = amount;
    Changed.Raise();
    return true;
}

void Workspace::UsePrices(std::optional<core::PriceList> list) {
    _prices = std::move(list);
    Changed.Raise();
}

std::optional<PriceSaveResult> Workspace::SavePrices() {
    if (!_prices) return std::nullopt;
    // A downloaded project keeps its edits apart: the device-wide copy is the bundled project's.
    PriceSaveResult saved = _packageFolder.empty()
                                ? PriceStore::SavePrices(_platform, *_prices)
                                : PriceStore::SaveProjectPrices(_platform, _project->Id, *_prices);
    Changed.Raise();
    return saved;
}

KsHeader Workspace::Header() const {
    return {_project->Id, _project->NameNo.value_or(""), _project->AddressNo.value_or(""),
            _firma ? _firma->NavnNo : ""};
}

core::KsReport Workspace::Report(std::string modelVersion, std::string by) const {
    KsHeader h = Header();
    return core::Ks::Build(std::move(h.ProjectId), std::move(h.ProjectName), std::move(h.Address),
                           std::move(h.Business), std::move(modelVersion), std::move(by),
                           _platform.Clock.Now(), &_checklist, &_answers, nullptr);
}

}  // namespace tommerly::app
