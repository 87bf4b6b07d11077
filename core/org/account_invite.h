#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time_offset.h"
#include "core/common/time_span.h"
#include "core/org/konto.h"
#include "core/org/principal.h"
#include "core/org/role.h"

namespace tommerly::core {

struct AccountInviteIssued;

// A single-use invitation for one new leader or worker of a firm: the person types its code once on their
// device and is signed in as the account it was made for. The account exists from the invitation on, so it
// can be put on projects before the person has signed in.
struct AccountInvite {
    enum class RedeemResult : int32_t { Ok = 0, Expired = 1, AlreadyUsed = 2, Unknown = 3 };

    static constexpr TimeSpan DefaultTtl = TimeSpan::FromDays(7);

    std::string Code;  // as issued (InviteCode form)
    std::string KontoId;
    std::string FirmaId;
    Role Rolle = Role::Arbeider;
    DateTimeOffset IssuedAt;
    DateTimeOffset ExpiresAt;  // exclusive
    std::optional<DateTimeOffset> RedeemedAt;

    // An invitation into `by`'s own firm for a new account of `role`, under Access::MayInvite: the firm
    // invites leaders and workers, a leader invites workers. A fresh secure code unless one is given.
    static AccountInviteIssued IssueFor(const PrincipalPtr& by, std::string kontoId, std::string navn,
                                        std::string epost, Role role, const DateTimeOffset& now,
                                        std::optional<std::string> code = std::nullopt,
                                        std::optional<TimeSpan> ttl = std::nullopt);

    // The typed code is normalised first. Refusals, in order: Unknown, AlreadyUsed, Expired. Only Ok
    // changes the invite (it is used up).
    RedeemResult Redeem(std::string_view typed, const DateTimeOffset& now);

    // The sentence a refusal is told with; empty for Ok.
    static std::string ReasonNo(RedeemResult r);
};

// What issuing an account invitation came to.
struct AccountInviteIssued {
    std::optional<AccountInvite> Invite;  // absent when refused
    KontoPtr Account;                     // the new account, only with an invite
    std::string TextNo;                   // what was done, or why not
};

}  // namespace tommerly::core
