#include "core/pricing/sales_view.h"

#include <algorithm>

#include "core/common/date_format.h"
#include "core/org/access.h"

namespace tommerly::core {

std::optional<SalesView> SalesView::For(const PrincipalPtr& p, const std::vector<const Showcase*>& houses,
                                        const PriceList* prices,
                                        const std::vector<const GuestInvite*>& invites,
                                        const DateTimeOffset& now) {
    if (!p || p->Role() == Role::Privat || p->Role() == Role::Gjest) return std::nullopt;
    if (!Access::Allows(p, Can::ViewShowcase, now) || !Access::Allows(p, Can::ViewEstimatedPrice, now))
        return std::nullopt;
    SalesView v;
    std::optional<Decimal> from;
    int32_t options = 0;
    if (prices) {
        if (prices->BasePriceExMva > Decimal())
            from = (prices->BasePriceExMva * (Decimal(1) + prices->MvaRate)).RoundWhole();
        options = static_cast<int32_t>(
            std::count_if(prices->Options.begin(), prices->Options.end(),
                          [](const TilvalgOption& o) { return o.GuestVisible && !o.IsStandard; }));
    }
    std::map<std::string, std::string, std::less<>> names;
    for (const Showcase* s : houses) {
        if (!s || !Access::InShowcase(p, s, now)) continue;
        v.Houses.push_back({s->Id, s->NavnNo, s->AdresseNo, from, options});
        names.emplace(s->Id, s->NavnNo);
    }
    std::vector<const GuestInvite*> mine;
    for (const GuestInvite* i : invites)
        if (i && p->BusinessId() && i->BusinessId == *p->BusinessId()) mine.push_back(i);
    std::stable_sort(mine.begin(), mine.end(),
                     [](const GuestInvite* a, const GuestInvite* b) { return a->IssuedAt > b->IssuedAt; });
    for (const GuestInvite* i : mine)
        v.Links.push_back(Link(*i, names, now));
    v.MayShareLink = Access::Allows(p, Can::InviteGuest, now);
    if (prices) {
        v.PriceListNo = prices->ValidTo.Year() < 9999 ? "Prisliste " + prices->Version + ", gyldig til " +
                                                            DateFormat::DayMonthYear(prices->ValidTo)
                                                      : "Prisliste " + prices->Version;
    }
    return v;
}

SalesLink SalesView::Link(const GuestInvite& i, const std::map<std::string, std::string, std::less<>>& names,
                          const DateTimeOffset& now) {
    const bool used = i.RedeemedAt.has_value();
    // The expiry instant itself already counts as expired.
    const bool expired = now >= i.ExpiresAt;
    SalesLink link;
    const auto it = names.find(i.ShowcaseId);
    link.HouseNo = it != names.end() ? it->second : i.ShowcaseId;
    link.Active = !used && !expired;
    link.ExpiresAt = i.ExpiresAt;
    // Used is tested first, so a redeemed link stays "brukt" after its expiry.
    if (used) {
        link.StateNo = "brukt";
    } else if (expired) {
        link.StateNo = "utløpt";
    } else {
        link.StateNo =
            "aktiv til " + DateFormat::DayMonth(i.ExpiresAt) + " kl. " + DateFormat::HourMinute(i.ExpiresAt);
    }
    return link;
}

}  // namespace tommerly::core
