#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/element.h"

namespace tommerly::core {

// How many elements state a size, how many of those agree with their geometry, and the worst disagreement
// (mm).
struct SelfCheckResult {
    int Stated = 0;
    int Agreeing = 0;
    double Worst = 0;
};

// All elements of one model, in file order, with lookups. Built once and never changed.
class ElementIndex {
  public:
    // Throws std::invalid_argument when an element is missing or two elements share an id.
    explicit ElementIndex(std::vector<ElementPtr> elements);

    const std::vector<ElementPtr>& All() const { return _all; }
    ElementPtr ById(int32_t id) const;

    // The elements of one kind, walked lazily in file order. Hand-made rather than a ranges view: the
    // fuzzing build's clang cannot compile the standard library's views.
    class KindView {
      public:
        class Iterator {
          public:
            using value_type = ElementPtr;
            using difference_type = std::ptrdiff_t;
            Iterator() = default;
            Iterator(const KindView* v, size_t i) : _v(v), _i(i) { Skip(); }
            const ElementPtr& operator*() const { return (*_v->_all)[_i]; }
            const ElementPtr* operator->() const { return &(*_v->_all)[_i]; }
            Iterator& operator++() {
                ++_i;
                Skip();
                return *this;
            }
            Iterator operator++(int) {
                Iterator t = *this;
                ++*this;
                return t;
            }
            bool operator==(const Iterator& o) const { return _i == o._i; }

          private:
            void Skip() {
                while (_i < _v->_all->size() && !_v->Matches(*(*_v->_all)[_i]))
                    ++_i;
            }
            const KindView* _v = nullptr;
            size_t _i = 0;
        };
        KindView(const std::vector<ElementPtr>* all, std::string kind) : _all(all), _kind(std::move(kind)) {}
        Iterator begin() const { return Iterator(this, 0); }
        Iterator end() const { return Iterator(this, _all->size()); }
        size_t Count() const;

      private:
        bool Matches(const Element& e) const { return _kind.empty() || e.Kind == _kind; }
        const std::vector<ElementPtr>* _all;
        std::string _kind;
    };

    // Every element when `kind` is empty; otherwise those whose kind matches exactly (case-sensitive), in
    // file order, evaluated as the view is walked.
    KindView OfKind(std::string_view kind = {}) const { return KindView(&_all, std::string(kind)); }

    // The distinct kinds, in ascending ordinal text order.
    std::vector<std::string> Kinds() const;

    static std::optional<double> SpecifiedWidthMm(const Element* e);
    static std::optional<double> SpecifiedHeightMm(const Element* e);
    static double MeasuredLongestMm(const Element* e);

    // Compares stated sizes with measured extents, ignoring orientation. Throws std::invalid_argument when an
    // element that states a size carries fewer than two measured extents.
    SelfCheckResult SelfCheck(double tolMm) const;

  private:
    std::vector<ElementPtr> _all;
    std::unordered_map<int32_t, ElementPtr> _byId;
};

}  // namespace tommerly::core
