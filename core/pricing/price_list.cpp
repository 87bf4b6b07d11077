/*
 * Finds an option by exact id; the returned pointer refers into Options, so changing that vector
 * can invalidate it.
 */
#include "core/pricing/price_list.h"

namespace tommerly::core {

const TilvalgOption* PriceList::Option(std::string_view id) const {
    for (const auto& o : Options)
        if (o.Id == id) return &o;
    return nullptr;
}

}  // namespace tommerly::core
