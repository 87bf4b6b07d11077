#include "core/pricing/quote_line.h"

#include "core/common/device_culture.h"
#include "core/common/nb_no_number.h"

namespace tommerly::core {

std::string QuoteLine::Kr(const Decimal& v) {
    return NbNoNumber::Whole(v) + " kr";
}

std::string QuoteLine::TextNo() const {
    switch (Kind) {
        case PriceKind::Prosent:
            return LabelNo + ": +" + DeviceCulture::UpTo(UnitAmount, 1) + " % (" + Kr(AmountExMva) + ")";
        case PriceKind::PerEnhet:
            if (QuantityKnown)
                return LabelNo + ": " + Kr(UnitAmount) + " × " + DeviceCulture::UpTo(QuantityValue, 1) + " " +
                       QuantityLabelNo + " = " + Kr(AmountExMva);
            return LabelNo + ": " + Kr(UnitAmount) + " per " +
                   (PerUnitLabelNo.empty() ? QuantityLabelNo : PerUnitLabelNo) +
                   " — mengde mangler i modellen, må prissettes manuelt";
        case PriceKind::Fast:
            return LabelNo + ": " + Kr(AmountExMva);
    }
    return LabelNo;
}

}  // namespace tommerly::core
