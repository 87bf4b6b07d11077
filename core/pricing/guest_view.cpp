/*
 * Builds the limited view of a show house. Access is settled first; then the right to see prices
 * is asked once and governs both the estimate and the price of each option. Tilvalg chooses the
 * options, and the firm's name is added last.
 */
#include "core/pricing/guest_view.h"

#include "core/common/device_culture.h"
#include "core/org/access.h"
#include "core/pricing/quote_line.h"
#include "core/pricing/tilvalg.h"

namespace tommerly::core {

std::optional<GuestView> GuestView::Of(const PrincipalPtr& p, const Showcase* s, const PriceList* prices,
                                       const Firma* firma, const std::vector<std::string>* layersNo,
                                       const DateTimeOffset& now) {
    // The lines below read s directly, so they depend on InShowcase turning a null house away.
    if (!Access::InShowcase(p, s, now) || !Access::Allows(p, Can::ViewShowcase, now)) return std::nullopt;
    const bool mayPrice = Access::Allows(p, Can::ViewEstimatedPrice, now);
    GuestView v;
    // A base price of zero gives no estimate rather than an estimate of 0. A base of 1 000 000 at
    // rate 0.25 gives 1 250 000.
    if (mayPrice && prices && prices->BasePriceExMva > Decimal())
        v._estimatedPriceIncMva = (prices->BasePriceExMva * (Decimal(1) + prices->MvaRate)).RoundWhole();
    v._geometrySha = s->ModelSha;
    if (layersNo) v._layersNo = *layersNo;
    // Without the price right an option keeps its id and label and loses only the price.
    for (const TilvalgOption* o : Tilvalg::VisibleTo(p, s, prices, now))
        v._options.push_back({o->Id, o->LabelNo, mayPrice ? std::optional(PriceNoFor(*o)) : std::nullopt});
    // A firm other than the house's owner is ignored, so its name cannot appear here.
    if (firma && firma->Id == s->FirmaId) v._businessNameNo = firma->NavnNo;
    return v;
}

std::string GuestView::PriceNoFor(const TilvalgOption& o) {
    switch (o.Kind) {
        case PriceKind::Fast:
            return QuoteLine::Kr(o.Amount) + " eks. mva";
        case PriceKind::PerEnhet:
            return QuoteLine::Kr(o.Amount) + " per enhet eks. mva";
        case PriceKind::Prosent:
            // Leaves the switch for the percentage return below, which also catches a value
            // outside the enum.
            break;
    }
    return DeviceCulture::UpTo(o.Amount, 1) + " %";
}

const std::vector<std::pair<std::string, std::string>>& GuestView::AllowListName() {
    static const std::vector<std::pair<std::string, std::string>> names = {
        {"GeometrySha", "geometry"},          {"LayersNo", "layers"},
        {"Options", "guest_visible_options"}, {"EstimatedPriceIncMva", "estimated_price"},
        {"BusinessNameNo", "business_name"},
    };
    return names;
}

}  // namespace tommerly::core
