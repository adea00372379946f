#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "foundation/CSectionOvelle.h"

namespace {

using namespace std::chrono_literals;

// Runs body on a thread of its own and reports whether it ended within the time.
template <typename Body>
bool EndsWithin(Body body, std::chrono::milliseconds limit) {
  auto done = std::async(std::launch::async, body);
  return done.wait_for(limit) == std::future_status::ready;
}

TEST(ProcessLock, IsReentrantOnOneThread) {
  THREAD::CreateProcessLock();
  EXPECT_TRUE(EndsWithin(
      [] {
        THREAD::CCSectionOvelle section;
        THREAD::CCSectionOvelleLock outer(&section);
        THREAD::CCSectionOvelle inner;
        THREAD::CCSectionOvelleLock nested(&inner);  // a store operation calling another
      },
      5s));
}

TEST(ProcessLock, KeepsASecondThreadOutUntilTheOutermostGuardEnds) {
  THREAD::CreateProcessLock();
  std::atomic<bool> otherInside{false};
  std::thread other;
  {
    THREAD::CCSectionOvelle section;
    THREAD::CCSectionOvelleLock outer(&section);
    {
      THREAD::CCSectionOvelleLock nested(&section);
      other = std::thread([&] {
        THREAD::CCSectionOvelle mine;
        THREAD::CCSectionOvelleLock guard(&mine);
        otherInside = true;
      });
      std::this_thread::sleep_for(100ms);
      EXPECT_FALSE(otherInside);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(otherInside) << "left after the inner guard only";
    // A guard on a null pointer takes nothing, so it cannot block here.
    EXPECT_TRUE(EndsWithin([] { THREAD::CCSectionOvelleLock none(nullptr); }, 5s));
  }
  other.join();
  EXPECT_TRUE(otherInside);
}

TEST(ProcessLock, SerialisesReadModifyWriteAcrossThreads) {
  THREAD::CreateProcessLock();
  int counter = 0;  // deliberately not atomic: only the lock protects it
  auto work = [&counter] {
    for (int i = 0; i < 2000; ++i) {
      THREAD::CCSectionOvelle section;
      THREAD::CCSectionOvelleLock guard(&section);
      int seen = counter;
      if (i % 250 == 0) std::this_thread::yield();
      counter = seen + 1;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 4000);
}

TEST(ProcessLock, StillSerialisesAroundStartUpAndShutDown) {
  // A guard taken before start-up or after shut-down (a late worker) must
  // neither crash nor let two threads in at once.
  THREAD::DeleteProcessLock();
  THREAD::DeleteProcessLock();
  std::atomic<bool> otherInside{false};
  std::thread other;
  {
    THREAD::CCSectionOvelle section;
    THREAD::CCSectionOvelleLock guard(&section);
    other = std::thread([&] {
      THREAD::CCSectionOvelle mine;
      THREAD::CCSectionOvelleLock late(&mine);
      otherInside = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(otherInside);
  }
  other.join();
  EXPECT_TRUE(otherInside);
  THREAD::CreateProcessLock();
}

}  // namespace
