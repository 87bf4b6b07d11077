#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/common/date_time_offset.h"
#include "core/org/konto.h"
#include "core/org/paa_prosjekt.h"
#include "core/org/role.h"

namespace tommerly::core {

class Principal;
using PrincipalPtr = std::shared_ptr<const Principal>;

// The signed-in identity. Immutable: replaced at sign-in, on entering and on leaving a project. It refers to
// the account and membership records themselves, so ending either takes effect at once.
class Principal {
  public:
    // A staff or private principal: no membership, no guest fields. nullptr for a missing account.
    static PrincipalPtr For(std::shared_ptr<const core::Konto> konto);
    // A guest admitted to one show house of one firm until `until`, on a fresh account "guest:" + token.
    static PrincipalPtr Guest(const std::string& token, std::string firmaId, std::string showcaseId,
                              const DateTimeOffset& until);

    // A copy holding `paa` as its project membership (or none).
    PrincipalPtr With(std::shared_ptr<const core::PaaProsjekt> paa) const;
    // A copy that has left its project.
    PrincipalPtr Close() const { return With(nullptr); }
    // At or after ExpiresAt, or outside the account's validity.
    bool Expired(const DateTimeOffset& now) const;

    const std::shared_ptr<const core::Konto>& Konto() const { return _konto; }
    const std::shared_ptr<const core::PaaProsjekt>& PaaProsjekt() const { return _paa; }
    const std::optional<std::string>& ShowcaseId() const { return _showcaseId; }
    const std::optional<std::string>& GjestAvFirmaId() const { return _gjestAvFirmaId; }
    const std::optional<DateTimeOffset>& ExpiresAt() const { return _expiresAt; }

    const std::string& UserId() const { return _konto->Id; }
    core::Role Role() const { return _konto->Rolle; }
    const std::optional<std::string>& BusinessId() const { return _konto->FirmaId; }
    std::optional<std::string> ProjectId() const;
    bool ErBas() const { return _paa && _paa->ErBas; }

  private:
    explicit Principal(std::shared_ptr<const core::Konto> konto) : _konto(std::move(konto)) {}

    std::shared_ptr<const core::Konto> _konto;
    std::shared_ptr<const core::PaaProsjekt> _paa;
    std::optional<std::string> _showcaseId;
    std::optional<std::string> _gjestAvFirmaId;
    std::optional<DateTimeOffset> _expiresAt;
};

}  // namespace tommerly::core
