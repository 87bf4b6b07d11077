#include "app/placement/device_number.h"

#include <cmath>
#include <optional>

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

namespace {

constexpr int ExtraDecimals = 3;

// The text with the fewest decimals from `decimals` up whose value lies strictly on the refused side of
// `limit` (`side` −1 below, +1 above); past three more decimals the value is rounded that way.
std::string OnTheRefusedSide(double v, double limit, int decimals, int side) {
    const bool refused = side < 0 ? v < limit : v > limit;
    if (!refused) return DeviceFixed(v, decimals);
    for (int k = decimals; k <= decimals + ExtraDecimals; ++k) {
        const std::optional<double> shown =
            core::InvariantNumber::ParseDouble(core::InvariantNumber::Fixed(v, k));
        if (shown && (side < 0 ? *shown < limit : *shown > limit)) return DeviceFixed(v, k);
    }
    const int k = decimals + ExtraDecimals;
    const double scale = std::pow(10.0, k);
    const double toward = side < 0 ? std::floor(v * scale) : std::ceil(v * scale);
    return DeviceFixed(toward / scale, k);
}

}  // namespace

std::string DeviceFixedBelow(double v, double limit, int decimals) {
    return OnTheRefusedSide(v, limit, decimals, -1);
}

std::string DeviceFixedAbove(double v, double limit, int decimals) {
    return OnTheRefusedSide(v, limit, decimals, +1);
}

}  // namespace tommerly::app
