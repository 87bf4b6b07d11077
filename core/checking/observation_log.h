#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/checking/observation.h"
#include "core/model/element.h"
#include "core/model/element_index.h"

namespace tommerly::core {

// One project's append-only record of verdicts. Nothing is changed or removed: what is current is derived
// from the whole log at each query (the latest instant wins; of equal instants, the one added later).
// Queries scan the log and hold no index, so they always see it as it is. Not thread-safe.
class ObservationLog {
  public:
    // Throws std::invalid_argument when `o` is missing.
    void Add(ObservationPtr o);
    const std::vector<ObservationPtr>& Entries() const { return _log; }

    // The current element observation of `elementId`, or nullptr.
    ObservationPtr Current(int32_t elementId) const;
    // The current observation of every observed element, in the order the elements were first observed.
    std::vector<ObservationPtr> CurrentAll() const;
    int CountWith(Verdict v) const;

    // The current observation of one scope question (absent parts passed as empty text), or nullptr.
    ObservationPtr CurrentAt(std::string_view scope, std::string_view scopeId, std::string_view itemId) const;
    // The current observation of every scope question, in the order the questions were first answered.
    std::vector<ObservationPtr> CurrentScoped() const;

    // Current deviations on elements and on scope questions together.
    int AvvikCount() const;

    // The elements whose current verdict no longer fits the new model: gone from it, moved or resized by more
    // than `moveTolMm`. Elements unknown to the old model are left out. In CurrentAll order.
    std::vector<int32_t> InvalidatedBy(const ElementIndex& oldIx, const ElementIndex& newIx,
                                       double moveTolMm) const;

    // A missing or incomplete centre point counts as moved; otherwise any axis differing by more than `tol`.
    static bool Moved(const Element& a, const Element& b, double tol);
    // Missing dimensions count as resized; otherwise any dimension (over the shorter list) differing by more
    // than `tol`.
    static bool Resized(const Element& a, const Element& b, double tol);

  private:
    std::vector<ObservationPtr> _log;
};

}  // namespace tommerly::core
