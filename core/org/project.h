#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checking/observation_log.h"
#include "core/deviations/avvik_board.h"
#include "core/model/element_index.h"
#include "core/org/bas_outcome.h"
#include "core/org/konto.h"
#include "core/org/mark.h"
#include "core/org/model_version.h"
#include "core/org/paa_prosjekt.h"
#include "core/org/publish_outcome.h"
#include "core/org/staff_outcome.h"

namespace tommerly::core {

class Principal;

// One building job of one firm. Owns its observation log and deviation board for its whole life. The
// operations take the acting principal and the current instant from the caller; a refused one changes
// nothing.
class Project {
  public:
    std::string Id;
    std::optional<std::string> NameNo;
    std::optional<std::string> AddressNo;
    std::string BusinessId;  // the owning firm
    std::vector<PaaProsjektPtr> Members;
    std::vector<ModelVersion> Versions;  // in import order

    ObservationLog& Log() { return _log; }
    const ObservationLog& Log() const { return _log; }
    AvvikBoard& Avvik() { return _avvik; }
    const AvvikBoard& Avvik() const { return _avvik; }

    // The latest published version by PublishedAt (of equal instants, the later in Versions); nullptr if
    // none.
    const ModelVersion* Published() const;
    // The first draft in Versions, or nullptr.
    ModelVersion* Draft();
    const ModelVersion* Draft() const;

    // The first membership of the account, active or not.
    PaaProsjektPtr MemberOf(std::string_view kontoId) const;
    PaaProsjektPtr ActiveMemberOf(std::string_view kontoId, const DateTimeOffset& now) const;
    // The first active membership flagged as foreman.
    PaaProsjektPtr Bas(const DateTimeOffset& now) const;

    // Puts an employee of the firm on the project, under StaffProject.
    StaffResult AddMember(const std::shared_ptr<const Principal>& by, const Konto* who,
                          const DateTimeOffset& at);
    // Makes an active worker member the one foreman, under AssignBas.
    BasResult AppointBas(const std::shared_ptr<const Principal>& by, const Konto* who,
                         const DateTimeOffset& at);
    // Appends a draft. Throws std::logic_error "version <v> already exists" for a repeated version. The
    // reference is valid until the next import.
    ModelVersion& ImportDraft(const std::string& version, std::string by, const DateTimeOffset& at);
    // Publishes the first draft behind the datum check and the migration report: called first with
    // `reportReviewed` false to get the report, then with true once the user has read it.
    PublishResult Publish(const std::shared_ptr<const Principal>& by, const ElementIndex& before,
                          const ElementIndex& after, bool reportReviewed, const DateTimeOffset& at);

    // Each element's mark from its current verdict.
    std::map<int32_t, Mark> ElementMarks(const ElementIndex& index) const;
    std::string ArrivalSummaryNo(const ElementIndex& index) const;

  private:
    ObservationLog _log;
    AvvikBoard _avvik;
};

}  // namespace tommerly::core
