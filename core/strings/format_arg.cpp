/*
 * Numbers become text in a culture-neutral form first, and DeviceCulture then adapts that to the
 * device.
 */
#include "core/strings/format_arg.h"

#include "core/common/device_culture.h"
#include "core/common/invariant_number.h"

namespace tommerly::core {

FormatArg::FormatArg(double v) : _text(DeviceCulture::Localise(InvariantNumber::RoundTrip(v))) {}

std::string FormatArg::Integer(long long v) {
    return DeviceCulture::Localise(std::to_string(v));
}

}  // namespace tommerly::core
