#include "app/screens/kit/back_stack.h"

#include <algorithm>

namespace tommerly::app {

engine::Subscription BackStack::Register(BackSlot slot, std::function<bool()> tryBack) {
    auto fn = std::make_shared<std::function<bool()>>(std::move(tryBack));
    Entry e{slot, _state->next++, fn};
    auto& list = _state->entries;
    const auto at = std::upper_bound(list.begin(), list.end(), e, [](const Entry& a, const Entry& b) {
        return a.slot != b.slot ? a.slot < b.slot : a.order < b.order;
    });
    list.insert(at, std::move(e));
    std::weak_ptr<State> weakState = _state;
    std::weak_ptr<std::function<bool()>> weakFn = fn;
    return engine::Subscription([weakState, weakFn] {
        auto st = weakState.lock();
        auto f = weakFn.lock();
        if (!st || !f) return;
        std::erase_if(st->entries, [&](const Entry& x) { return x.tryBack == f; });
    });
}

bool BackStack::TryBack() {
    // A copy, so that a screen closing (and leaving) while it is asked does not disturb the walk; one that
    // left before its turn is skipped.
    const std::shared_ptr<State> st = _state;
    const std::vector<Entry> asking = st->entries;
    for (const Entry& e : asking) {
        const bool still = std::any_of(st->entries.begin(), st->entries.end(),
                                       [&](const Entry& x) { return x.tryBack == e.tryBack; });
        if (still && *e.tryBack && (*e.tryBack)()) return true;
    }
    return false;
}

}  // namespace tommerly::app
