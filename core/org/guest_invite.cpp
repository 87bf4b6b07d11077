#include "core/org/guest_invite.h"

#include "core/org/access.h"
#include "core/org/invite_code.h"

namespace tommerly::core {

GuestInvite GuestInvite::Issue(std::string token, std::string businessId, std::string showcaseId,
                               const DateTimeOffset& now, std::optional<TimeSpan> ttl) {
    GuestInvite invite;
    invite.Token = std::move(token);
    invite.BusinessId = std::move(businessId);
    invite.ShowcaseId = std::move(showcaseId);
    invite.IssuedAt = now;
    // Without a ttl, an invite issued on Monday at 12:00 is refused from 12:00 the next Monday. A
    // ttl of zero gives an invite that has expired from the start.
    invite.ExpiresAt = now + ttl.value_or(DefaultTtl);
    return invite;
}

std::optional<GuestInvite> GuestInvite::IssueFor(const PrincipalPtr& by, const Showcase* house,
                                                 const DateTimeOffset& now, std::optional<std::string> code,
                                                 std::optional<TimeSpan> ttl) {
    // The null test must stay first, since the last condition reads house->FirmaId.
    if (!house || !Access::Allows(by, Can::InviteGuest, now) || !Access::SameFirm(by, house->FirmaId))
        return std::nullopt;
    return Issue(code ? std::move(*code) : InviteCode::New(), house->FirmaId, house->Id, now, ttl);
}

GuestInvite::Redemption GuestInvite::Redeem(std::string_view typed, const Showcase* house,
                                            const DateTimeOffset& now) {
    // Typing nothing (or only separators) never matches, not even an invite issued with a blank code.
    const std::string normal = InviteCode::Normalise(typed);
    if (normal.empty() || normal != InviteCode::Normalise(Token)) return {RedeemResult::Unknown, nullptr};
    // Tested after the code, so WrongHouse is told only to someone who typed the right one.
    if (!house || house->Id != ShowcaseId || house->FirmaId != BusinessId)
        return {RedeemResult::WrongHouse, nullptr};
    // Passing the stored Token lets a lower-case or grouped entry get through the exact
    // comparison.
    return Redeem(std::string_view(Token), now);
}

GuestInvite::Redemption GuestInvite::Redeem(std::string_view token, const DateTimeOffset& now) {
    if (token != Token) return {RedeemResult::Unknown, nullptr};
    // Use is tested before expiry, so a used invite still answers AlreadyUsed after ExpiresAt.
    if (RedeemedAt) return {RedeemResult::AlreadyUsed, nullptr};
    if (now >= ExpiresAt) return {RedeemResult::Expired, nullptr};
    // The guest first, then the mark: when the visit cannot be made (its end would lie past the calendar),
    // the invite stays unused.
    PrincipalPtr guest = Principal::Guest(Token, BusinessId, ShowcaseId, now + SessionLength);
    RedeemedAt = now;
    return {RedeemResult::Ok, std::move(guest)};
}

std::string GuestInvite::ReasonNo(RedeemResult r) {
    switch (r) {
        case RedeemResult::Ok:
            return "";
        case RedeemResult::Expired:
            return "Lenken er utløpt. Be selgeren om en ny.";
        case RedeemResult::AlreadyUsed:
            return "Lenken er allerede brukt. Den kan bare åpnes én gang.";
        case RedeemResult::WrongHouse:
            return "Lenken gjelder et annet visningshus.";
        case RedeemResult::Unknown:
            break;
    }
    return "Lenken finnes ikke. Sjekk at koden er skrevet riktig.";
}

}  // namespace tommerly::core
