#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checking/observation_log.h"
#include "core/deviations/avvik_board.h"
#include "core/org/model_version.h"
#include "core/org/paa_prosjekt.h"

namespace tommerly::core {

// One building job of one firm. Owns its observation log and deviation board for its whole life.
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

  private:
    ObservationLog _log;
    AvvikBoard _avvik;
};

}  // namespace tommerly::core
