// The frame ring of the story export: two slots of one 800 x 600 frame each
// (3 bytes a pixel, blue, green, red, rows of 2,400 bytes from the top row
// down) passed from the transition worker (the producer) to the export thread
// (the consumer). Neither side waits: a frame offered while the ring is full
// is dropped, and an empty ring simply gives nothing. The ring has a lock of
// its own, held only for the pointer test and update and the one copy.
#pragma once

#include "kernel/Sync.h"
#include "kernel/WinTypes.h"

#include <cstddef>

// Bytes of one frame: 800 x 600 pixels of 3 bytes.
constexpr int kRingFrameWidth = 800;
constexpr int kRingFrameHeight = 600;
constexpr size_t kRingFrameBytes = size_t(kRingFrameWidth) * kRingFrameHeight * 3;

// One slot: the frame bytes, then the next slot of the circle.
struct RingNode {
  BYTE frame[kRingFrameBytes];
  RingNode* next;
};

class CRingBuf {
 public:
  // Two zeroed slots linked into a circle; read and write both at the first.
  CRingBuf();
  virtual ~CRingBuf();

  CRingBuf(const CRingBuf&) = delete;
  CRingBuf& operator=(const CRingBuf&) = delete;

  // Copies one frame (kRingFrameBytes bytes) into the write slot and returns
  // 1; returns 0 and copies nothing when the ring is full or the frame is null.
  int PutFrame(const BYTE* frame);

  // The bytes of the oldest unread frame, or null when the ring is empty. They
  // stay unchanged until the caller's next GetFrame.
  BYTE* GetFrame();

  // Drops any unread frame (the export calls it at its start and end, so that
  // a frame left over by one export never reaches the next).
  void Reset();

 private:
  RingNode* m_pHead;
  RingNode* m_pRead;
  RingNode* m_pWrite;
  CRITICAL_SECTION m_cs;
};
