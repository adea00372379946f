// GetSafeHwnd and GetSafeHandle are called through pointers that may be null,
// as the framework allows. The compiler may assume `this` is never null and
// drop the test, so the pointer is passed through an opaque step first.
#pragma once

namespace platform::mfc {
template <class T>
inline const T* MaybeNull(const T* p) {
  asm("" : "+r"(p));
  return p;
}
}  // namespace platform::mfc
