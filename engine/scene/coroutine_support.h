#pragma once

// C++20 coroutines' library part. The web build's standard library (emscripten 3.1.6, libc++ 14) still
// keeps it under std::experimental; its names are brought into std there so the routines read the same in
// both builds.
#if defined(__EMSCRIPTEN__) && !__has_include(<coroutine>)
#include <experimental/coroutine>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#include <coroutine>
#endif
