#include "core/strings/format_arg.h"

#include "core/common/device_culture.h"
#include "core/common/invariant_number.h"

namespace tommerly::core {
namespace {

std::string Localise(const std::string& invariant) {
    std::string out;
    for (const char c : invariant) {
        if (c == '.') {
            out += DeviceCulture::DecimalMark();
        } else if (c == '-') {
            out += DeviceCulture::NegativeSign();
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

FormatArg::FormatArg(double v) : _text(Localise(InvariantNumber::RoundTrip(v))) {}

std::string FormatArg::Integer(long long v) {
    return Localise(std::to_string(v));
}

}  // namespace tommerly::core
