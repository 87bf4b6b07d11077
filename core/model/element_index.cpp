/*
 * Indexes a model's elements by id and compares their stated sizes with their measured extents.
 * The constructor rejects missing elements and duplicate ids, so the other methods read the list
 * without checking again.
 */
#include "core/model/element_index.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace tommerly::core {

ElementIndex::ElementIndex(std::vector<ElementPtr> elements) : _all(std::move(elements)) {
    _byId.reserve(_all.size());
    for (const auto& e : _all) {
        // Must come before the id is read on the next line.
        if (!e) throw std::invalid_argument("elements: an element is missing");
        if (!_byId.emplace(e->Id, e).second)
            throw std::invalid_argument("two elements share the id " + std::to_string(e->Id));
    }
}

// Walks the whole list on each call, so keep the result if it is needed repeatedly.
size_t ElementIndex::KindView::Count() const {
    size_t n = 0;
    for (auto it = begin(); it != end(); ++it)
        ++n;
    return n;
}

ElementPtr ElementIndex::ById(int32_t id) const {
    const auto it = _byId.find(id);
    return it == _byId.end() ? nullptr : it->second;
}

std::vector<std::string> ElementIndex::Kinds() const {
    std::set<std::string> kinds;
    for (const auto& e : _all)
        kinds.insert(e->Kind);
    return {kinds.begin(), kinds.end()};
}

// An absent or empty size array falls back to the stated length.
std::optional<double> ElementIndex::SpecifiedWidthMm(const Element* e) {
    if (!e || !e->Spec) return std::nullopt;
    if (e->Spec->Size && !e->Spec->Size->empty()) return (*e->Spec->Size)[0];
    return e->Spec->Length;
}

// A size array with only one entry falls back to the stated height.
std::optional<double> ElementIndex::SpecifiedHeightMm(const Element* e) {
    if (!e || !e->Spec) return std::nullopt;
    if (e->Spec->Size && e->Spec->Size->size() >= 2) return (*e->Spec->Size)[1];
    return e->Spec->Height;
}

double ElementIndex::MeasuredLongestMm(const Element* e) {
    if (!e || !e->DimsMm || e->DimsMm->empty()) return 0;
    return *std::max_element(e->DimsMm->begin(), e->DimsMm->end());
}

SelfCheckResult ElementIndex::SelfCheck(double tolMm) const {
    SelfCheckResult r;
    for (const auto& e : _all) {
        // An empty size array passes this test and is then judged by length and height.
        if (!e->Spec || !e->Spec->Size || !e->DimsMm) continue;
        const auto w = SpecifiedWidthMm(e.get());
        const auto h = SpecifiedHeightMm(e.get());
        if (!w || !h) continue;
        if (e->DimsMm->size() < 2)
            throw std::invalid_argument("element " + std::to_string(e->Id) +
                                        " states a size but has fewer than two measured extents");
        ++r.Stated;
        std::vector<double> m = *e->DimsMm;
        // Only the two largest extents matter. A stated 900 x 1200 against extents 150, 1202 and
        // 905 compares 1202 with 1200 and 905 with 900, so the disagreement is 5.
        std::partial_sort(m.begin(), m.begin() + 2, m.end(), std::greater<>());
        const double s1 = std::max(*w, *h), s2 = std::min(*w, *h);
        const double d = std::max(std::abs(m[0] - s1), std::abs(m[1] - s2));
        r.Worst = std::max(r.Worst, d);
        if (d <= tolMm) ++r.Agreeing;
    }
    return r;
}

}  // namespace tommerly::core
