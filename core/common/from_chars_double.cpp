#include "core/common/from_chars_double.h"

#if defined(__EMSCRIPTEN__)
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#endif

namespace tommerly::core {

std::from_chars_result FromCharsDouble(const char* first, const char* last, double& v) {
#if defined(__EMSCRIPTEN__)
    // strtod needs a terminated text and would take white space, a sign '+', hex and "inf"/"nan" that
    // from_chars refuses; the callers hand in digits, a point, an exponent and a leading '-' only, and this
    // keeps to the digits from_chars would take.
    if (first == last || (*first != '-' && *first != '.' && (*first < '0' || *first > '9'))) {
        return {first, std::errc::invalid_argument};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    const auto used = static_cast<size_t>(end - text.c_str());
    if (used == 0) return {first, std::errc::invalid_argument};
    // strtod also says ERANGE for a subnormal result, which from_chars returns as a value.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0))
        return {first + used, std::errc::result_out_of_range};
    v = parsed;
    return {first + used, std::errc()};
#else
    return std::from_chars(first, last, v);
#endif
}

}  // namespace tommerly::core
