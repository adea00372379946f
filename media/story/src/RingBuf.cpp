#include "media/RingBuf.h"

#include <cstring>

CRingBuf::CRingBuf() {
  RingNode* first = new RingNode;
  RingNode* second = new RingNode;
  std::memset(first->frame, 0, sizeof first->frame);
  std::memset(second->frame, 0, sizeof second->frame);
  first->next = second;
  second->next = first;
  m_pHead = m_pRead = m_pWrite = first;
  InitializeCriticalSection(&m_cs);
}

CRingBuf::~CRingBuf() {
  RingNode* node = m_pHead;
  do {
    RingNode* next = node->next;
    delete node;
    node = next;
  } while (node != m_pHead);
  DeleteCriticalSection(&m_cs);
}

int CRingBuf::PutFrame(const BYTE* frame) {
  if (!frame) return 0;
  int put = 0;
  EnterCriticalSection(&m_cs);
  if (m_pWrite->next != m_pRead) {
    std::memcpy(m_pWrite->frame, frame, kRingFrameBytes);
    m_pWrite = m_pWrite->next;
    put = 1;
  }
  LeaveCriticalSection(&m_cs);
  return put;
}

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
