#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time_offset.h"
#include "core/common/time_span.h"
#include "core/org/principal.h"
#include "core/org/showcase.h"

namespace tommerly::core {

// A single-use invitation for one prospective customer to look at one show house for one visit.
struct GuestInvite {
    enum class RedeemResult : int32_t { Ok = 0, Expired = 1, AlreadyUsed = 2, Unknown = 3, WrongHouse = 4 };

    struct Redemption {
        RedeemResult Result = RedeemResult::Unknown;
        PrincipalPtr Guest;  // only on Ok
    };

    static constexpr TimeSpan DefaultTtl = TimeSpan::FromDays(7);
    static constexpr TimeSpan SessionLength = TimeSpan::FromHours(8);

    std::string Token;  // the code as issued
    std::string BusinessId;
    std::string ShowcaseId;
    DateTimeOffset IssuedAt;
    DateTimeOffset ExpiresAt;  // exclusive
    std::optional<DateTimeOffset> RedeemedAt;

    static GuestInvite Issue(std::string token, std::string businessId, std::string showcaseId,
                             const DateTimeOffset& now, std::optional<TimeSpan> ttl = std::nullopt);
    // An invite to `house` by staff of its own firm who may invite guests, with a fresh secure code unless
    // one is given; absent when refused.
    static std::optional<GuestInvite> IssueFor(const PrincipalPtr& by, const Showcase* house,
                                               const DateTimeOffset& now,
                                               std::optional<std::string> code = std::nullopt,
                                               std::optional<TimeSpan> ttl = std::nullopt);

    // The customer's entry point: the typed code is normalised, and it must be for this very house. Refusals,
    // in order: Unknown, WrongHouse, AlreadyUsed, Expired.
    Redemption Redeem(std::string_view typed, const Showcase* house, const DateTimeOffset& now);
    // Exact-token redemption. On Ok the invite is used up and the guest may stay SessionLength. Only Ok
    // changes the invite: a refusal, or std::out_of_range when the visit would end past the largest
    // instant, leaves it as it was.
    Redemption Redeem(std::string_view token, const DateTimeOffset& now);

    // The sentence a refusal is told with; empty for Ok.
    static std::string ReasonNo(RedeemResult r);
    // Why IssueFor gave nothing.
    static constexpr std::string_view IssueRefusedNo = "Bare firmaets folk kan invitere gjester til huset.";
};

}  // namespace tommerly::core
