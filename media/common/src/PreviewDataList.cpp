/*
 * Owns the preview entries it holds: emptying or destroying the list deletes them, so a pointer
 * obtained by index is valid only until then.
 */
#include "media/PreviewDataList.h"

#include "media/PreviewData.h"

CPreviewDataList::~CPreviewDataList() { Clear(); }

int CPreviewDataList::Clear() {
  while (!m_arrEntries.empty()) {
    delete m_arrEntries.back();
    m_arrEntries.pop_back();
  }
  return 1;
}

int CPreviewDataList::GetCount() const { return static_cast<int>(m_arrEntries.size()); }

CPreviewData* CPreviewDataList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_arrEntries[static_cast<size_t>(index)];
}
