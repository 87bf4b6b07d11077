#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/org/guest_invite.h"
#include "core/org/principal.h"
#include "core/org/showcase.h"
#include "core/pricing/price_list.h"
#include "core/pricing/sales_house.h"
#include "core/pricing/sales_link.h"

namespace tommerly::core {

// The seller's overview: the show houses they may present with from-prices and option counts, the guest
// links already issued, and the price list line.
struct SalesView {
    std::vector<SalesHouse> Houses;
    std::vector<SalesLink> Links;
    bool MayShareLink = false;
    std::optional<std::string> PriceListNo;

    // Absent for customers, guests and anyone without the showcase and price permissions. The lists hold
    // the caller's records (nullptr entries are skipped); `prices` may be null.
    static std::optional<SalesView> For(const PrincipalPtr& p, const std::vector<const Showcase*>& houses,
                                        const PriceList* prices,
                                        const std::vector<const GuestInvite*>& invites,
                                        const DateTimeOffset& now);
    // `names` maps show-house id to name.
    static SalesLink Link(const GuestInvite& i, const std::map<std::string, std::string, std::less<>>& names,
                          const DateTimeOffset& now);
};

}  // namespace tommerly::core
