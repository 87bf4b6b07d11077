/*
 * Keeps one process-wide decimal mark and minus, and puts them into invariant number texts.
 * Rounding happens in `InvariantNumber` beforehand, so these settings change the signs, not the
 * digits.
 */
#include "core/common/device_culture.h"

#include "core/common/invariant_number.h"

namespace tommerly::core {
namespace {

struct Conventions {
    std::string decimalMark = ".";
    std::string negativeSign = "-";
};

Conventions& Current() {
    static Conventions c;
    return c;
}

}  // namespace

void DeviceCulture::Set(std::string decimalMark, std::string negativeSign) {
    // An empty argument selects the invariant sign, so `Localise` can't drop a point and turn
    // "2.5" into "25".
    Current().decimalMark = decimalMark.empty() ? "." : std::move(decimalMark);
    Current().negativeSign = negativeSign.empty() ? "-" : std::move(negativeSign);
}

const std::string& DeviceCulture::DecimalMark() {
    return Current().decimalMark;
}

const std::string& DeviceCulture::NegativeSign() {
    return Current().negativeSign;
}

std::string DeviceCulture::Localise(std::string_view invariant) {
    std::string out;
    out.reserve(invariant.size() + 4);
    // One pass over the input: inserted text is not scanned again, so a mark may itself contain
    // "." or "-".
    for (const char c : invariant) {
        if (c == '.') {
            out += Current().decimalMark;
        } else if (c == '-') {
            out += Current().negativeSign;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string DeviceCulture::UpTo(double v, int maxDecimals) {
    return Localise(InvariantNumber::UpTo(v, maxDecimals));
}

std::string DeviceCulture::UpTo(const Decimal& v, int maxDecimals) {
    return Localise(InvariantNumber::UpTo(v, maxDecimals));
}

}  // namespace tommerly::core
