#pragma once

#include <string_view>
#include <vector>

#include "core/checking/tol.h"

namespace tommerly::core {

// The fixed table of building tolerances, keyed by a short check key.
class Tolerances {
  public:
    // Every row, in the table's own order; each row's Key is its lookup key. Built once, on first use.
    static const std::vector<Tol>& U2();

    // The row with exactly this key (case-sensitive), or nullptr.
    static const Tol* Get(std::string_view key);
};

}  // namespace tommerly::core
