/*
 * Builds principals and answers questions that depend on time or membership. For, Guest and With
 * finish the object before handing it out as a pointer to const, so holders of an earlier
 * principal are unaffected by With.
 */
#include "core/org/principal.h"

namespace tommerly::core {

PrincipalPtr Principal::For(std::shared_ptr<const core::Konto> konto) {
    // Keeps _konto non-null, which UserId, Role and Expired rely on when they dereference it.
    if (!konto) return nullptr;
    return PrincipalPtr(new Principal(std::move(konto)));
}

PrincipalPtr Principal::Guest(const std::string& token, std::string firmaId, std::string showcaseId,
                              const DateTimeOffset& until) {
    auto konto = std::make_shared<core::Konto>();
    konto->Id = "guest:" + token;
    konto->Navn = "Gjest";
    konto->Rolle = core::Role::Gjest;
    auto* p = new Principal(std::move(konto));
    p->_showcaseId = std::move(showcaseId);
    p->_gjestAvFirmaId = std::move(firmaId);
    p->_expiresAt = until;
    return PrincipalPtr(p);
}

PrincipalPtr Principal::With(std::shared_ptr<const core::PaaProsjekt> paa) const {
    // The copy keeps the expiry and the guest fields, so entering or leaving a project does not
    // lengthen a visit.
    auto* p = new Principal(*this);
    p->_paa = std::move(paa);
    return PrincipalPtr(p);
}

bool Principal::Expired(const DateTimeOffset& now) const {
    // A visit's end and an account's validity are separate limits, and whichever is reached first
    // ends the principal.
    if (_expiresAt && now >= *_expiresAt) return true;
    return !_konto->ActiveAt(now);
}

std::optional<std::string> Principal::ProjectId() const {
    if (!_paa) return std::nullopt;
    return _paa->ProsjektId;
}

}  // namespace tommerly::core
