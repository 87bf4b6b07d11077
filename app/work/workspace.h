#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/storage/price_store.h"
#include "app/work/ks_header.h"
#include "app/work/record_outcome.h"
#include "core/checking/observation.h"
#include "core/checking/observation_log.h"
#include "core/checklists/checklist.h"
#include "core/checklists/checklist_answer.h"
#include "core/checklists/ks_report.h"
#include "core/common/decimal.h"
#include "core/common/secure_random.h"
#include "core/deviations/avvik_board.h"
#include "core/model/element.h"
#include "core/org/firma.h"
#include "core/org/project.h"
#include "core/pricing/price_list.h"
#include "core/storage/outbox.h"
#include "engine/scene/event.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

class Identity;

// The working data of one open project, below the screens that show it: the device's outbox and its file,
// the project's observation log and the recording of verdicts into both, the checklist and its answers, the
// deviation board, the price list and the chosen options, and the head of the KS report. Screens read it and
// change it through its operations; each change raises Changed. Main thread only.
class Workspace {
  public:
    static constexpr const char* ObservationKind = "observation";

    // `project` is the project whose data this is; `firma` the firm that owns it (its name heads the KS
    // report), null when it is not known. `packageFolder`, when given, is the project's downloaded package,
    // whose price list is the project's. Nothing is read from the device until Open.
    Workspace(engine::Platform& platform, Identity& identity, std::shared_ptr<core::Project> project,
              std::optional<core::Firma> firma, std::string packageFolder = {});
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Reads the project's log, the outbox and the price list from the device, once, and brings the log and
    // the outbox into agreement: an observation that reached the outbox file but not the log (the app was
    // stopped between the two writes) is the same verdict and is added to the log.
    void Open();

    const std::shared_ptr<core::Project>& Project() const { return _project; }
    core::ObservationLog& Log() { return _project->Log(); }
    const core::ObservationLog& Log() const { return _project->Log(); }

    // --- The outbox ---
    core::Outbox& Outbox() { return _outbox; }
    const core::Outbox& Outbox() const { return _outbox; }
    int Unsent() const { return _outbox.PendingCount(); }
    // Writes the outbox file; false (after its error line) when it could not be written.
    bool SaveOutbox();

    // --- Recording ---
    // Keeps a verdict under the write rule: queued in the outbox under a fresh id and the outbox file
    // rewritten, then added to the log and appended to the log file. The outbox file is the point of no
    // return: when it cannot be written nothing is kept (not in memory either), so what the screen says is
    // what a restart finds; once it is written the verdict is saved, and a log line that could not follow
    // is written at the next Open.
    RecordOutcome Record(core::Observation o);

    // --- The checklist ---
    const core::Checklist& Checklist() const { return _checklist; }
    const core::ChecklistAnswers& Answers() const { return _answers; }
    // Records (or records again) an answer to a checklist point by `who`, now.
    void Answer(const core::ChecklistItem& item, core::Answer v, std::string who);

    // --- Deviations ---
    const core::AvvikBoard& Board() const { return _board; }
    // Adds a deviation (A001, A002, …) on `e` (none: element 0) by `who`, now.
    void RaiseAvvik(const core::ElementPtr& e, std::optional<double> deviationMm, std::string text,
                    std::string who, std::string modelVersion);

    // --- Prices and options ---
    // The price list, or null when there is none.
    const core::PriceList* Prices() const { return _prices ? &*_prices : nullptr; }
    // The chosen option ids, each once, in the order they were chosen.
    const std::vector<std::string>& ChosenTilvalg() const { return _chosen; }
    // Adds the option to the chosen ones, or takes it away when it was chosen.
    void ToggleTilvalg(const std::string& optionId);
    // Sets option number `index`'s amount; false when there is no such option.
    bool SetAmount(size_t index, const core::Decimal& amount);
    // The list in use from now on, or none (a list that came from elsewhere; only SavePrices writes the
    // device's copy).
    void UsePrices(std::optional<core::PriceList> list);
    // Writes the current list to the device's edited copy: the device-wide one for the bundled project, the
    // project's own one for a downloaded project.
    std::optional<PriceSaveResult> SavePrices();

    // --- The KS report ---
    KsHeader Header() const;
    core::KsReport Report(std::string modelVersion, std::string by) const;

    engine::Event<> Changed;

  private:
    void BringLogUpToOutbox();

    engine::Platform& _platform;
    Identity& _identity;
    std::shared_ptr<core::Project> _project;
    std::optional<core::Firma> _firma;
    std::string _packageFolder;
    bool _opened = false;
    core::RandomBytes _random = core::SecureRandomBytes;

    core::Outbox _outbox;
    core::Checklist _checklist;
    core::ChecklistAnswers _answers;
    core::AvvikBoard _board;
    std::optional<core::PriceList> _prices;
    std::vector<std::string> _chosen;
};

}  // namespace tommerly::app
