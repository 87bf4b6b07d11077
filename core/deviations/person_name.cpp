/*
 * Compares two names one code point at a time, with an index for each, since upper and lower case
 * may differ in byte length.
 */
#include "core/deviations/person_name.h"

#include "core/common/unicode.h"

namespace tommerly::core {

bool SamePerson(std::string_view a, std::string_view b) {
    size_t ia = 0, ib = 0;
    while (ia < a.size() && ib < b.size()) {
        const size_t sa = ia, sb = ib;
        const auto ca = Unicode::TryNext(a, ia);
        const auto cb = Unicode::TryNext(b, ib);
        if (!ca || !cb) {
            // Broken UTF-8 matches only the very same bytes.
            if (a.substr(sa, ia - sa) != b.substr(sb, ib - sb)) return false;
            continue;
        }
        if (*ca != *cb && Unicode::ToUpperSimple(*ca) != Unicode::ToUpperSimple(*cb)) return false;
    }
    // Both must end together, or "Kari" would match "Kari N".
    return ia == a.size() && ib == b.size();
}

}  // namespace tommerly::core
