/*
 * Writes an id zero-padded, so 255 gives 00000000000000ff.
 */
#include "engine/ar/trackable_id.h"

#include <fmt/format.h>

namespace tommerly::engine {

std::string TrackableId::Text() const {
    return fmt::format("{:016x}", Value);
}

}  // namespace tommerly::engine
