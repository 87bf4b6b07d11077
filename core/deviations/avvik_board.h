#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/deviations/avvik.h"

namespace tommerly::core {

// The deviations of one context (a project, or the feature tabs) and the questions a leader asks of them.
// Every answer keeps the board's order and reads the deviations as they are at the call.
class AvvikBoard {
  public:
    // A missing deviation is ignored.
    void Add(AvvikPtr a);
    const std::vector<AvvikPtr>& All() const { return _all; }

    std::vector<AvvikPtr> Open() const;
    std::vector<AvvikPtr> Orphaned() const;
    std::vector<AvvikPtr> Overdue(const DateTimeOffset& now) const;
    // The open deviations owned by `person`, ignoring letter case.
    std::vector<AvvikPtr> For(std::string_view person) const;

    std::string SummaryNo(const DateTimeOffset& now) const;
    // "1 åpent avvik", "3 åpne avvik": the count with the word in its number.
    static std::string OpenCountNo(size_t open);

    // The id of the n-th deviation on a board (from 1): A001, A010, A1000.
    static std::string IdFor(int n);
    // The id the next deviation added gets.
    std::string NextId() const { return IdFor(static_cast<int>(_all.size()) + 1); }

  private:
    std::vector<AvvikPtr> _all;
};

}  // namespace tommerly::core
