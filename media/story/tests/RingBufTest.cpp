// The frame ring: two slots, at most one unread frame, a full ring refusing a
// frame without waiting, the frame handed out keeping its bytes while the
// producer fills the other slot, and a reset dropping what was not read;
// the slots made only by the first frame and freed by a release; a frame
// written straight into the slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "media/RingBuf.h"

namespace {

std::vector<BYTE> Frame(BYTE fill) {
  std::vector<BYTE> f(kRingFrameBytes, fill);
  f.front() = BYTE(fill + 1);  // first and last bytes tell a shifted copy
  f.back() = BYTE(fill + 2);
  return f;
}

bool Holds(const BYTE* got, BYTE fill) { return got && std::vector<BYTE>(got, got + kRingFrameBytes) == Frame(fill); }

TEST(RingBufTest, ProducerAndConsumerNeverWaitAndNoFrameIsOverwrittenWhileHeld) {
  EXPECT_EQ(kRingFrameBytes, 1440000u);
  CRingBuf ring;
  const auto a = Frame(10), b = Frame(20), c = Frame(30), d = Frame(40);

  struct Op {
    char what;   // 'p' put, 'g' get, 'r' reset
    const std::vector<BYTE>* frame;  // put: the frame; get: the frame expected (null: nothing)
    int put;     // put: the result expected
  };
  const BYTE* held = nullptr;
  const Op ops[] = {
      {'g', nullptr, 0},  // a new ring is empty
      {'p', &a, 1},       {'p', &b, 0},  // one unread frame fills it; the second is dropped
      {'g', &a, 0},       {'p', &c, 1},  // taking a frame frees the other slot
      {'p', &d, 0},                      // full again: the frame held by the consumer is never written
      {'g', &c, 0},       {'g', nullptr, 0},
      {'p', &a, 1},       {'r', nullptr, 0},  // a reset drops the unread frame ...
      {'g', nullptr, 0},  {'p', &b, 1},       {'g', &b, 0},  // ... and the ring goes on from there
  };
  int step = 0;
  for (const Op& op : ops) {
    SCOPED_TRACE(step++);
    if (op.what == 'p') {
      EXPECT_EQ(ring.PutFrame(op.frame->data()), op.put);
    } else if (op.what == 'r') {
      ring.Reset();
    } else {
      const BYTE* got = ring.GetFrame();
      if (!op.frame) {
        EXPECT_EQ(got, nullptr);
        continue;
      }
      ASSERT_NE(got, nullptr);
      EXPECT_TRUE(Holds(got, op.frame->front() - 1));
      held = got;
    }
    // The frame last handed out keeps its bytes whatever the producer does.
    if (held && step == 6) {
      EXPECT_TRUE(Holds(held, 10));
    }
  }
  EXPECT_EQ(ring.PutFrame(nullptr), 0);
}

TEST(RingBufTest, SlotsLiveFromTheFirstFrameUntilReleaseAndFramesCanBeWrittenInPlace) {
  CRingBuf ring;
  // A ring nobody feeds holds no frame memory.
  EXPECT_FALSE(ring.HasSlots());
  EXPECT_EQ(ring.GetFrame(), nullptr);
  ring.Reset();
  ring.Release();
  EXPECT_FALSE(ring.HasSlots());

  const auto a = Frame(50), b = Frame(60);
  EXPECT_EQ(ring.PutFrame(a.data()), 1);
  EXPECT_TRUE(ring.HasSlots());
  // A release drops the unread frame along with the slots.
  ring.Release();
  EXPECT_FALSE(ring.HasSlots());
  EXPECT_EQ(ring.GetFrame(), nullptr);

  // Written in place: the filler gets the write slot; what it declines is
  // not put, and a full ring never calls it.
  int calls = 0;
  auto write = [&](const std::vector<BYTE>& f, bool accept) {
    return ring.PutFrameWith([&](BYTE* slot) {
      ++calls;
      std::copy(f.begin(), f.end(), slot);
      return accept;
    });
  };
  EXPECT_EQ(write(b, false), 0);
  EXPECT_EQ(ring.GetFrame(), nullptr);
  EXPECT_EQ(write(b, true), 1);
  EXPECT_EQ(write(a, true), 0);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(Holds(ring.GetFrame(), 60));
  // After a release the ring works from new slots.
  ring.Release();
  EXPECT_EQ(ring.PutFrame(a.data()), 1);
  EXPECT_TRUE(Holds(ring.GetFrame(), 50));
}

}  // namespace
