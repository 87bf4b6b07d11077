#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/event.h"

namespace tommerly::app {

// The screens the back key asks, in the order it asks them.
enum class BackSlot { Scan, Check, SignIn, Guest, Members, Sales, Features, Scope, Drawing };

// One step back through whatever is open. Each screen registers its `TryBack` (close the topmost thing it
// has open and say true, or change nothing and say false) under its slot; a press asks them in slot order,
// whatever order they registered in, and stops at the first that closed something. The subscription ends
// the registration, so a screen that goes away is never asked.
class BackStack {
  public:
    BackStack() : _state(std::make_shared<State>()) {}
    BackStack(const BackStack&) = delete;
    BackStack& operator=(const BackStack&) = delete;

    [[nodiscard]] engine::Subscription Register(BackSlot slot, std::function<bool()> tryBack);
    // Asks in slot order (one slot's screens in the order they registered); false when nobody closed
    // anything. A screen may register or leave while it is asked.
    bool TryBack();
    size_t Count() const { return _state->entries.size(); }

  private:
    struct Entry {
        BackSlot slot;
        uint64_t order;
        std::shared_ptr<std::function<bool()>> tryBack;
    };
    struct State {
        std::vector<Entry> entries;  // kept in asking order
        uint64_t next = 0;
    };
    std::shared_ptr<State> _state;
};

}  // namespace tommerly::app
