#include "core/checklists/ks_line.h"

#include <cmath>

#include "core/common/device_culture.h"
#include "core/common/nb_no_number.h"

namespace tommerly::core {

std::string KsLine::DeviationTextNo() const {
    if (!ValueMm || !ExpectedMm) return "";
    const double d = *ValueMm - *ExpectedMm;
    const char* sign = d > 0 ? "+" : (d < 0 ? "\u2212" : "");
    return sign + NbNoNumber::WithDecimalComma(DeviceCulture::UpTo(std::fabs(d), 1)) + " mm";
}

}  // namespace tommerly::core
