#include "core/pricing/tilvalg.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/common/round_half_even.h"
#include "core/org/access.h"

namespace tommerly::core {
namespace {

struct Face {
    double length;
    double height;
};

// Length and height: the specified ones when both are positive, else the two largest measured extents.
std::optional<Face> FaceOf(const Element& e, bool consultSpec) {
    // One specified side alone is not enough: the specification is used as a pair or not at all,
    // so a specified length is never mixed with a measured height.
    if (consultSpec && e.Spec && e.Spec->Length.value_or(0) > 0 && e.Spec->Height.value_or(0) > 0)
        return Face{*e.Spec->Length, *e.Spec->Height};
    if (!e.DimsMm || e.DimsMm->size() < 2) return std::nullopt;
    // Sorting a copy leaves the element's own extents in order. Extents of 200, 6000 and 2400 give
    // length 6000 and height 2400, so the thickness drops out.
    std::vector<double> dims = *e.DimsMm;
    std::sort(dims.begin(), dims.end(), std::greater<>());
    return Face{dims[0], dims[1]};
}

bool IsFamily(const Element& e, std::string_view family) {
    return e.Kind == "opening" && e.Spec && e.Spec->Family == family;
}

// Amount × quantity in whole kroner; absent when the quantity is no finite number a decimal can hold.
std::optional<Decimal> Times(const Decimal& amount, double quantity) {
    try {
        // 450 kr × 12.3 m² gives 5535 kr. The rounding is per line, so totals are built from whole
        // kroner.
        return (amount * Decimal::FromDouble(quantity)).RoundWhole();
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<const TilvalgOption*> Tilvalg::VisibleTo(const PrincipalPtr& p, const Showcase* s,
                                                     const PriceList* list, const DateTimeOffset& now) {
    std::vector<const TilvalgOption*> out;
    if (!list || !s || !Access::InShowcase(p, s, now) || !Access::Allows(p, Can::ConfigureTilvalg, now))
        return out;
    // A list with an empty BusinessId is tied to no firm and passes for any house.
    if (!list->BusinessId.empty() && list->BusinessId != s->FirmaId) return out;
    const bool staff = Access::IsStaff(p->Role());
    for (const auto& o : list->Options) {
        if (!staff) {
            if (!o.GuestVisible) continue;
            // Without a house selection every guest-visible option passes; a selection that is set
            // but empty hides them all from non-staff.
            if (s->GuestVisibleOptionIds &&
                std::find(s->GuestVisibleOptionIds->begin(), s->GuestVisibleOptionIds->end(), o.Id) ==
                    s->GuestVisibleOptionIds->end())
                continue;
        }
        // The pointers refer into list->Options, so the result is valid only while the list lives
        // and its options are not changed.
        out.push_back(&o);
    }
    return out;
}

Quantities Tilvalg::QuantitiesFrom(const ElementIndex* index) {
    Quantities q;
    if (!index) return q;
    double wall = 0, roof = 0;
    int windows = 0, doors = 0;
    for (const ElementPtr& e : index->All()) {
        if (e->Kind == "wall") {
            const auto face = FaceOf(*e, true);
            // Sides become metres before multiplying: 6000 × 2400 mm is 6 × 2.4 = 14.4 m².
            if (face && face->length > 0 && face->height > 0)
                wall += face->length / 1000 * (face->height / 1000);
        } else if (e->Kind == "roof") {
            // The roof's own spec is not consulted for the total.
            const auto face = FaceOf(*e, false);
            if (face) roof += face->length / 1000 * (face->height / 1000);
        }
        if (IsFamily(*e, "Vindu")) ++windows;
        if (IsFamily(*e, "Dør")) ++doors;
    }
    // Only the sum is rounded, so rounding errors from many walls do not add up.
    if (wall > 0) q[Quantity::VeggArealM2] = RoundHalfEven(wall, 1);
    if (roof > 0) q[Quantity::TakArealM2] = RoundHalfEven(roof, 1);
    // Counts are stored even when zero. A per-window option on a model without windows is
    // therefore a known quantity priced at 0, while a missing area makes the line's quantity
    // unknown.
    q[Quantity::AntallVinduer] = windows;
    q[Quantity::AntallDorer] = doors;
    return q;
}

std::optional<double> Tilvalg::ElevationAreaM2(const Element* e) {
    if (!e) return std::nullopt;
    const auto face = FaceOf(*e, true);
    // Written as !(x > 0) so that NaN is rejected along with zero and negative sides.
    if (!face || !(face->length > 0) || !(face->height > 0)) return std::nullopt;
    return RoundHalfEven(face->length / 1000 * (face->height / 1000), 2);
}

// Each element is rounded by itself to two decimals, while QuantitiesFrom rounds the total to one,
// so amounts from ForElement need not add up to the matching quote line.
std::optional<double> Tilvalg::ContributionOf(const Element* e, Quantity q) {
    if (!e) return std::nullopt;
    switch (q) {
        case Quantity::VeggArealM2:
            return e->Kind == "wall" ? ElevationAreaM2(e) : std::nullopt;
        case Quantity::TakArealM2:
            return e->Kind == "roof" ? ElevationAreaM2(e) : std::nullopt;
        case Quantity::AntallVinduer:
            return IsFamily(*e, "Vindu") ? std::optional<double>(1) : std::nullopt;
        case Quantity::AntallDorer:
            return IsFamily(*e, "Dør") ? std::optional<double>(1) : std::nullopt;
        case Quantity::None:
        // No element yields floor area, and QuantitiesFrom does not set it either; a line per m²
        // of floor is priced only when the caller supplies that quantity.
        case Quantity::GulvArealM2:
            break;
    }
    return std::nullopt;
}

std::string Tilvalg::PerUnitFor(Quantity q) {
    switch (q) {
        case Quantity::AntallVinduer:
            return "vindu";
        case Quantity::AntallDorer:
            return "dør";
        default:
            return LabelFor(q);
    }
}

std::string Tilvalg::LabelFor(Quantity q) {
    switch (q) {
        case Quantity::VeggArealM2:
            return "m² vegg";
        case Quantity::GulvArealM2:
            return "m² gulv";
        case Quantity::TakArealM2:
            return "m² tak";
        case Quantity::AntallVinduer:
            return "vinduer";
        case Quantity::AntallDorer:
            return "dører";
        case Quantity::None:
            break;
    }
    return "";
}

QuoteLine Tilvalg::LineFor(const TilvalgOption& o, const Quantities* q) {
    QuoteLine line;
    line.OptionId = o.Id;
    line.LabelNo = o.LabelNo;
    line.Kind = o.Kind;
    line.UnitAmount = o.Amount;
    if (o.Kind == PriceKind::Fast) {
        line.AmountExMva = o.Amount;
        return line;
    }
    line.QuantityLabelNo = LabelFor(o.Quantity);
    line.PerUnitLabelNo = PerUnitFor(o.Quantity);
    const auto it = q ? q->find(o.Quantity) : Quantities::const_iterator();
    // A quantity too large to price is treated as one the model does not give.
    const std::optional<Decimal> amount = q && it != q->end() ? Times(o.Amount, it->second) : std::nullopt;
    line.QuantityKnown = amount.has_value();
    if (amount) {
        line.QuantityValue = it->second;
        line.AmountExMva = *amount;
    }
    return line;
}

Quote Tilvalg::Build(const PriceList* list, const std::vector<std::string>& chosenIds,
                     const Quantities* quantities, const DateTimeOffset& now) {
    if (!list) throw std::invalid_argument("list");
    Quote quote;
    quote.PriceListId = list->Id;
    quote.PriceListVersion = list->Version;
    quote.At = now;
    quote.ValidTo = list->ValidTo;
    quote.BaseExMva = list->BasePriceExMva;
    quote.MvaRate = list->MvaRate;

    std::vector<const TilvalgOption*> chosen;
    for (const auto& id : chosenIds) {
        const TilvalgOption* o = list->Option(id);
        if (o && !o->IsStandard) chosen.push_back(o);
    }
    // Percentages wait for a second pass because they need the other lines' amounts, whatever
    // order the ids were chosen in.
    for (const TilvalgOption* o : chosen)
        if (o->Kind != PriceKind::Prosent) quote.Lines.push_back(LineFor(*o, quantities));
    for (const TilvalgOption* o : chosen) {
        if (o->Kind != PriceKind::Prosent) continue;
        // Stays zero when the group has no lines, so the percentage then comes to 0 but is still
        // listed.
        Decimal base;
        if (o->PercentOfGroupId.empty()) {
            base = quote.BaseExMva;
        } else {
            // Percentage lines appended before this one count too.
            for (const auto& l : quote.Lines) {
                // A line carries no group, so its option is looked up again by id.
                const TilvalgOption* of = list->Option(l.OptionId);
                if (of && of->GroupId == o->PercentOfGroupId) base += l.AmountExMva;
            }
        }
        QuoteLine line;
        line.OptionId = o->Id;
        line.LabelNo = o->LabelNo;
        line.Kind = o->Kind;
        line.UnitAmount = o->Amount;
        // 5 percent of 200 000 gives 10 000. The amount is rounded before it is appended, so a
        // later percentage on the same group builds on whole kroner.
        line.AmountExMva = (base * (o->Amount / Decimal(100))).RoundWhole();
        quote.Lines.push_back(std::move(line));
    }
    return quote;
}

std::vector<QuoteLine> Tilvalg::ForElement(const PriceList* list, const Element* e,
                                           const std::vector<std::string>& chosenIds) {
    std::vector<QuoteLine> lines;
    if (!list || !e) return lines;
    for (const auto& id : chosenIds) {
        const TilvalgOption* o = list->Option(id);
        if (!o || o->IsStandard || o->Kind != PriceKind::PerEnhet) continue;
        const auto contribution = ContributionOf(e, o->Quantity);
        if (!contribution) continue;
        const auto amount = Times(o->Amount, *contribution);
        if (!amount) continue;
        QuoteLine line;
        line.OptionId = o->Id;
        line.LabelNo = o->LabelNo;
        line.Kind = o->Kind;
        line.UnitAmount = o->Amount;
        line.QuantityValue = *contribution;
        line.QuantityKnown = true;
        line.QuantityLabelNo = LabelFor(o->Quantity);
        line.PerUnitLabelNo = PerUnitFor(o->Quantity);
        line.AmountExMva = *amount;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tommerly::core
