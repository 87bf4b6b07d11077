#include "core/checklists/ks_line.h"

#include <cmath>

#include "core/common/device_culture.h"

namespace tommerly::core {

std::string KsLine::DeviationTextNo() const {
    if (!ValueMm || !ExpectedMm) return "";
    const double d = *ValueMm - *ExpectedMm;
    const char* sign = d > 0 ? "+" : (d < 0 ? "\u2212" : "");
    std::string text = std::string(sign) + DeviceCulture::UpTo(std::fabs(d), 1) + " mm";
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

}  // namespace tommerly::core
