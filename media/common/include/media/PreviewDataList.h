// CPreviewDataList: the entries of the story being shown, in the order the
// modules appended them. The list owns every entry appended to it.
#pragma once

#include <vector>

class CPreviewData;

class CPreviewDataList {
 public:
  CPreviewDataList() = default;
  // Deletes every entry.
  virtual ~CPreviewDataList();
  CPreviewDataList(const CPreviewDataList&) = delete;
  CPreviewDataList& operator=(const CPreviewDataList&) = delete;

  // Deletes every entry (from the last to the first) and empties the list; 1.
  int Clear();
  int GetCount() const;
  // The entry, or null when the index is negative or not below the count.
  CPreviewData* GetAt(int index) const;

  // Non-null entries, owned by the list.
  std::vector<CPreviewData*> m_arrEntries;
};
