#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tommerly::engine {

// Ends a subscription when destroyed (or on Reset), so a handler that goes away is never called back.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : _cancel(std::exchange(o._cancel, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            _cancel = std::exchange(o._cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto c = std::exchange(_cancel, nullptr)) c();
    }
    // Keeps the handler for as long as the event lives.
    void Release() { _cancel = nullptr; }
    explicit operator bool() const { return static_cast<bool>(_cancel); }

  private:
    std::function<void()> _cancel;
};

// A synchronous event. Handlers run in the order they subscribed. Subscribing or unsubscribing while the
// event is being raised is safe: a handler removed during a raise is not called afterwards, one added is
// called from the next raise on. The event may die before its subscriptions.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler h) {
        auto slot = std::make_shared<Slot>(Slot{std::move(h), true});
        _state->slots.push_back(slot);
        std::weak_ptr<State> weakState = _state;
        std::weak_ptr<Slot> weakSlot = slot;
        return Subscription([weakState, weakSlot] {
            auto st = weakState.lock();
            auto sl = weakSlot.lock();
            if (!st || !sl) return;
            sl->live = false;
            if (st->raising == 0)
                std::erase(st->slots, sl);
            else
                st->dirty = true;  // swept once the raise is over
        });
    }

    // Subscribes for the life of the event.
    void Add(Handler h) { Subscribe(std::move(h)).Release(); }

    // Allocates nothing: handlers added during the raise wait for the next one, removed ones are skipped and
    // swept afterwards.
    void Raise(Args... args) const {
        if (_state->slots.empty()) return;
        const std::shared_ptr<State> st = _state;  // a handler may destroy the event
        const size_t n = st->slots.size();
        ++st->raising;
        struct Done {
            State& s;
            ~Done() {
                if (--s.raising == 0 && s.dirty) {
                    std::erase_if(s.slots, [](const std::shared_ptr<Slot>& x) { return !x->live; });
                    s.dirty = false;
                }
            }
        } done{*st};
        for (size_t i = 0; i < n && i < st->slots.size(); ++i) {
            const std::shared_ptr<Slot> slot = st->slots[i];
            if (slot->live) slot->fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    bool HasSubscribers() const { return SubscriberCount() > 0; }
    size_t SubscriberCount() const {
        size_t n = 0;
        for (const auto& s : _state->slots)
            n += s->live;
        return n;
    }

  private:
    struct Slot {
        Handler fn;
        bool live;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
        int raising = 0;     // nested raises under way
        bool dirty = false;  // removed slots wait for the raise to end
    };
    std::shared_ptr<State> _state;
};

}  // namespace tommerly::engine
