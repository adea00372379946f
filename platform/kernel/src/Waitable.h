// The core under every wait: one lock guards the state of all waitable
// objects, and one condition wakes the waiters whenever any state changes.
// A single lock keeps wait-all atomic (every object is taken at once or none
// is) without lock ordering between objects; the programs wait on a handful
// of objects, so the shared wake-up costs nothing that matters.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "kernel/Handles.h"

namespace platform::sync {

std::mutex& StateLock();
// Wakes every waiter; call after changing state, with or without the lock.
void NotifyAll();
// Sleeps until the next NotifyAll; lock holds StateLock().
void WaitChanged(std::unique_lock<std::mutex>& lock);

// Frees, as abandoned, every mutex the calling thread still owns; a thread
// that ends calls it before its handle is signalled.
void AbandonOwnedMutexes();

class Waitable : public KernelObject {
 public:
  // Called with StateLock() held: takes the object for the thread when it is
  // signalled (an auto-reset event resets, a mutex gains an owner).
  virtual bool TryAcquire(DWORD threadId, bool* abandoned) = 0;
  // Gives back what TryAcquire took, when a wait-all could not complete.
  virtual void Undo(DWORD threadId) { (void)threadId; }
  // True when the state can change outside this process (a lock held by
  // another process): waits then look again every few milliseconds.
  virtual bool Polled() const { return false; }
};

// An object that becomes signalled once and stays so: an ended thread or process.
class OnceSignalled : public Waitable {
 public:
  bool TryAcquire(DWORD, bool*) override { return m_signalled; }
  // Both with StateLock() held.
  bool Signalled() const { return m_signalled; }
  void Signal() { m_signalled = true; }

 private:
  bool m_signalled = false;
};

}  // namespace platform::sync
