#include "app/placement/device_number.h"

#include "core/common/device_culture.h"
#include "core/common/invariant_number.h"

namespace tommerly::app {

std::string DeviceFixed(double v, int decimals) {
    const std::string invariant = core::InvariantNumber::Fixed(v, decimals);
    std::string out;
    out.reserve(invariant.size() + 2);
    for (const char c : invariant) {
        if (c == '.') {
            out += core::DeviceCulture::DecimalMark();
        } else if (c == '-') {
            out += core::DeviceCulture::NegativeSign();
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace tommerly::app
