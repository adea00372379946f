// CStringArray: a growable array of CStrings with the framework's index
// calls. Header-only; include it where it is used.
#pragma once

#include <vector>

#include "kernel/String.h"

// Keeps the strings in a std::vector behind signed indexes; adding, removing or resizing can
// invalidate references handed out earlier.
class CStringArray {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return items_.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }

  // at() throws std::out_of_range for a bad index; -1 becomes a huge size_t and is caught the same
  // way.
  const CString& GetAt(INT_PTR index) const { return items_.at(static_cast<size_t>(index)); }
  CString& ElementAt(INT_PTR index) { return items_.at(static_cast<size_t>(index)); }
  void SetAt(INT_PTR index, LPCTSTR text) { items_.at(static_cast<size_t>(index)) = text; }
  const CString& operator[](INT_PTR index) const { return GetAt(index); }
  CString& operator[](INT_PTR index) { return ElementAt(index); }

  INT_PTR Add(const CString& text) {
    items_.push_back(text);
    return GetSize() - 1;
  }
  // Nothing is checked here: index and count must stay within the array. RemoveAt(1, 2) on four
  // strings leaves the first and the last.
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    const auto first = items_.begin() + index;
    items_.erase(first, first + count);
  }
  void RemoveAll() { items_.clear(); }
  void SetSize(INT_PTR size) { items_.resize(static_cast<size_t>(size)); }

 private:
  std::vector<CString> items_;
};
