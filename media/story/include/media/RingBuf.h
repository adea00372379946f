// The frame ring of the story export: two slots of one 800 x 600 frame each
// (3 bytes a pixel, blue, green, red, rows of 2,400 bytes from the top row
// down) passed from the transition worker (the producer) to the export thread
// (the consumer). Neither side waits: a frame offered while the ring is full
// is dropped, and an empty ring simply gives nothing. The ring has a lock of
// its own, held only for the pointer test and update and the one copy.
// The slots are made with the first frame put and freed by Release: a ring
// that no export feeds holds no frame memory.
#pragma once

#include "kernel/Sync.h"
#include "kernel/WinTypes.h"

#include <cstddef>
#include <functional>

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
  // An empty ring without slots; the first PutFrame makes its two slots,
  // linked into a circle, read and write both at the first.
  CRingBuf();
  virtual ~CRingBuf();

  CRingBuf(const CRingBuf&) = delete;
  CRingBuf& operator=(const CRingBuf&) = delete;

  // Copies one frame (kRingFrameBytes bytes) into the write slot and returns
  // 1; returns 0 and copies nothing when the ring is full, the frame is null
  // or its slots cannot be made.
  int PutFrame(const BYTE* frame);

  // As PutFrame, but fill writes the frame's kRingFrameBytes bytes straight
  // into the write slot (under the ring's lock) and tells whether it did:
  // 1 when the frame was put; 0, fill not called, when the ring is full.
  int PutFrameWith(const std::function<bool(BYTE* slot)>& fill);

  // The bytes of the oldest unread frame, or null when the ring is empty. They
  // stay unchanged until the caller's next GetFrame.
  BYTE* GetFrame();

  // Drops any unread frame (the export calls it at its start and end, so that
  // a frame left over by one export never reaches the next).
  void Reset();

  // Drops any unread frame and frees the slots (the export calls it at its
  // end); a frame handed out by GetFrame is gone with them. The next
  // PutFrame makes them again.
  void Release();

  // Whether the slots are made (for the export's tests).
  bool HasSlots() const { return m_pHead != nullptr; }

 private:
  // Frees the slots; the lock is held.
  void FreeSlots();

  RingNode* m_pHead = nullptr;
  RingNode* m_pRead = nullptr;
  RingNode* m_pWrite = nullptr;
  CRITICAL_SECTION m_cs;
};
