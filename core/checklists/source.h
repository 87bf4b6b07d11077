#pragma once

#include <cstdint>

namespace tommerly::core {

// Where a checklist point's requirement comes from.
enum class Source : int32_t {
    Verbatim = 0,   // word for word from the named source
    Komponert = 1,  // composed from practice; a carpenter still has to review it
};

}  // namespace tommerly::core
