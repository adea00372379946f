/*
 * Hands frames from a producer to a consumer through a ring of two slots, built at the first put
 * and guarded by one lock.
 */
#include "media/RingBuf.h"

#include <cstring>
#include <new>

CRingBuf::CRingBuf() { InitializeCriticalSection(&m_cs); }

CRingBuf::~CRingBuf() {
  FreeSlots();
  DeleteCriticalSection(&m_cs);
}

void CRingBuf::FreeSlots() {
  if (!m_pHead) return;
  RingNode* node = m_pHead;
  do {
    // Taken before the delete frees the node.
    RingNode* next = node->next;
    delete node;
    node = next;
  } while (node != m_pHead);
  m_pHead = m_pRead = m_pWrite = nullptr;
}

int CRingBuf::PutFrame(const BYTE* frame) {
  if (!frame) return 0;
  return PutFrameWith([frame](BYTE* slot) {
    std::memcpy(slot, frame, kRingFrameBytes);
    return true;
  });
}

int CRingBuf::PutFrameWith(const std::function<bool(BYTE* slot)>& fill) {
  int put = 0;
  EnterCriticalSection(&m_cs);
  if (!m_pHead) {
    // The slots' bytes are only ever read after a frame was written in:
    // they are left as they come.
    RingNode* first = new (std::nothrow) RingNode;
    RingNode* second = first ? new (std::nothrow) RingNode : nullptr;
    if (second) {
      first->next = second;
      second->next = first;
      m_pHead = m_pRead = m_pWrite = first;
    } else {
      delete first;
    }
  }
  // One slot stays empty to tell full from empty, so the two slots hold one frame: after a put,
  // the next returns 0 until a get. A fill that fails leaves its slot unpublished.
  if (m_pHead && m_pWrite->next != m_pRead && fill(m_pWrite->frame)) {
    m_pWrite = m_pWrite->next;
    put = 1;
  }
  LeaveCriticalSection(&m_cs);
  return put;
}

// The pointer leads into the ring, not to a copy: its bytes hold only until the next GetFrame,
// Reset or Release.
BYTE* CRingBuf::GetFrame() {
  BYTE* frame = nullptr;
  EnterCriticalSection(&m_cs);
  if (m_pRead != m_pWrite) {
    frame = m_pRead->frame;
    m_pRead = m_pRead->next;
  }
  LeaveCriticalSection(&m_cs);
  return frame;
}

void CRingBuf::Reset() {
  EnterCriticalSection(&m_cs);
  m_pRead = m_pWrite;
  LeaveCriticalSection(&m_cs);
}

void CRingBuf::Release() {
  EnterCriticalSection(&m_cs);
  FreeSlots();
  LeaveCriticalSection(&m_cs);
}
