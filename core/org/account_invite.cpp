#include "core/org/account_invite.h"

#include <memory>

#include "core/org/access.h"
#include "core/org/invite_code.h"
#include "core/org/org.h"

namespace tommerly::core {

AccountInviteIssued AccountInvite::IssueFor(const PrincipalPtr& by, std::string kontoId, std::string navn,
                                            std::string epost, Role role, const DateTimeOffset& now,
                                            std::optional<std::string> code, std::optional<TimeSpan> ttl) {
    if (role != Role::Prosjektleder && role != Role::Arbeider)
        return {std::nullopt, nullptr, "Bare prosjektledere og arbeidere kan inviteres."};
    if (!Access::MayInvite(by, role, now) || !by->BusinessId())
        return {std::nullopt, nullptr,
                role == Role::Prosjektleder ? "Bare firmaet kan invitere prosjektledere."
                                            : "Bare firmaet eller en prosjektleder kan invitere arbeidere."};
    if (navn.empty()) return {std::nullopt, nullptr, "Den inviterte må ha et navn."};
    auto konto = std::make_shared<Konto>();
    konto->Id = std::move(kontoId);
    konto->Navn = std::move(navn);
    konto->Epost = std::move(epost);
    konto->FirmaId = by->BusinessId();
    konto->Rolle = role;
    konto->Fra = now;
    AccountInvite invite;
    invite.Code = code ? std::move(*code) : InviteCode::New();
    invite.KontoId = konto->Id;
    invite.FirmaId = *by->BusinessId();
    invite.Rolle = role;
    invite.IssuedAt = now;
    invite.ExpiresAt = now + ttl.value_or(DefaultTtl);
    std::string text = konto->Navn + " er invitert som " + Org::RolleNo(role) + ".";
    return {std::move(invite), std::move(konto), std::move(text)};
}

AccountInvite::RedeemResult AccountInvite::Redeem(std::string_view typed, const DateTimeOffset& now) {
    const std::string normal = InviteCode::Normalise(typed);
    if (normal.empty() || normal != InviteCode::Normalise(Code)) return RedeemResult::Unknown;
    if (RedeemedAt) return RedeemResult::AlreadyUsed;
    if (now >= ExpiresAt) return RedeemResult::Expired;
    RedeemedAt = now;
    return RedeemResult::Ok;
}

std::string AccountInvite::ReasonNo(RedeemResult r) {
    switch (r) {
        case RedeemResult::Ok:
            return "";
        case RedeemResult::Expired:
            return "Invitasjonen er utløpt. Be firmaet om en ny.";
        case RedeemResult::AlreadyUsed:
            return "Invitasjonen er allerede brukt. Be firmaet om en ny.";
        case RedeemResult::Unknown:
            break;
    }
    return "Koden finnes ikke. Sjekk at den er skrevet riktig.";
}

}  // namespace tommerly::core
