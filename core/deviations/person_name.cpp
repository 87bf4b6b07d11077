#include "core/deviations/person_name.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tommerly::core {

bool SamePerson(std::string_view a, std::string_view b) {
    const auto* pa = reinterpret_cast<const uint8_t*>(a.data());
    const auto* pb = reinterpret_cast<const uint8_t*>(b.data());
    const int32_t na = static_cast<int32_t>(a.size());
    const int32_t nb = static_cast<int32_t>(b.size());
    int32_t ia = 0, ib = 0;
    while (ia < na && ib < nb) {
        const int32_t sa = ia, sb = ib;
        UChar32 ca, cb;
        U8_NEXT(pa, ia, na, ca);
        U8_NEXT(pb, ib, nb, cb);
        if (ca < 0 || cb < 0) {
            // Broken UTF-8 matches only the very same bytes.
            if (a.substr(static_cast<size_t>(sa), static_cast<size_t>(ia - sa)) !=
                b.substr(static_cast<size_t>(sb), static_cast<size_t>(ib - sb)))
                return false;
            continue;
        }
        if (ca != cb && u_toupper(ca) != u_toupper(cb)) return false;
    }
    return ia == na && ib == nb;
}

}  // namespace tommerly::core
