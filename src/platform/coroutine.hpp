#pragma once
// The standard coroutine names. The web build's standard library (libc++ 13) has them only
// under std::experimental, where its compiler looks for them too.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
