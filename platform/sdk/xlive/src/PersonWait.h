// The desktop's side of a request a person waits for (the wait hook of
// WebDav.h): the request runs on a thread of its own while the desktop's
// thread goes on answering its windows; past a moment a small window says
// that the disk is being reached, under a busy cursor, and its 取消 abandons
// the request at once.
#pragma once

#include <atomic>
#include <functional>

namespace xlive {

// The wait hook for the library: false, running nothing, off the desktop's
// thread, with no desktop at all, or while no window shows (nobody waits).
bool WaitOnDesktop(const std::function<void()>& perform, std::atomic<bool>* abandon);

// How long a request runs before the wait's window shows; a request
// answered sooner shows none.
constexpr int kQuietWaitMs = 300;

}  // namespace xlive
