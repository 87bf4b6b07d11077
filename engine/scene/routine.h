#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include "engine/scene/coroutine_support.h"

#include "engine/scene/frame_time.h"

namespace tommerly::engine {

class Component;

namespace detail {
// One running top-level routine: the innermost coroutine to resume next and what it waits for.
struct RoutineTask {
    std::coroutine_handle<> current;
    std::function<bool()> until;  // resume once this is true; empty means "next frame"
    double wakeAt = 0;            // and not before the frame time reaches this
    const FrameTime* clock = nullptr;
    bool done = false;
    std::exception_ptr error;
};
}  // namespace detail

// A resumable routine driven by the frame loop. `co_await NextFrame{}` gives up the rest of the frame;
// `co_await WaitUntil{pred}` looks again every frame; `co_await WaitSeconds{s}` sleeps for frame time;
// `co_await OtherRoutine(...)` runs another routine to its end (exceptions pass through). A routine starts
// when handed to `Component::StartRoutine` and runs at once up to its first wait; every later step runs on
// the main thread inside the frame loop.
class Routine {
  public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        detail::RoutineTask* task = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.task) {
                    p.task->done = true;
                    p.task->error = p.error;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_h) _h.destroy();
            _h = std::exchange(o._h, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_h) _h.destroy();
    }

    bool Valid() const { return static_cast<bool>(_h); }
    Handle Release() { return std::exchange(_h, nullptr); }

    // Awaiting a routine runs it inside the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().continuation = parent;
            child.promise().task = parent.promise().task;
            return child;
        }
        void await_resume() {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() & { return Awaiter{_h}; }
    Awaiter operator co_await() && { return Awaiter{_h}; }

  private:
    Handle _h;
};

// Gives up the rest of this frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().task->current = h;
        h.promise().task->until = nullptr;
    }
    void await_resume() const noexcept {}
};

// Waits, frame by frame, until the condition holds; returns at once when it already does. The condition is
// copied into the frame loop when the routine waits, and must be trivially destructible (a lambda capturing
// by reference): GCC 12 can destroy a temporary in a co_await expression twice, which is harmless only then.
template <class F>
struct WaitUntil {
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitUntil needs a trivially destructible condition; capture by reference");
    F condition;
    bool await_ready() { return condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        h.promise().task->current = h;
        h.promise().task->until = condition;
    }
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Waits until `Seconds` of frame time (the frame loop's clock, not the wall clock) have passed since the
// wait began: the routine goes on in the first pass of the frame loop whose time has reached that, so a
// test that steps frames of a known length knows exactly in which frame it does.
struct WaitSeconds {
    double Seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        detail::RoutineTask* task = h.promise().task;
        task->current = h;
        task->until = nullptr;
        task->wakeAt = task->clock ? task->clock->Time + Seconds : 0;
    }
    void await_resume() const noexcept {}
};

}  // namespace tommerly::engine
