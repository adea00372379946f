// The program's modal flag: non-zero while a modal dialog or message box of
// the program is up, so that requests which would open another window are
// refused meanwhile. It counts nesting levels: a box opened inside another
// modal window leaves the flag set when it ends, because the outer window is
// still up. UI thread only.
#pragma once

#include "kernel/WinTypes.h"

class CModalState {
 public:
  // The nesting depth; 0 when no modal window of the program is up.
  static int Depth();
  static BOOL IsModal() { return Depth() > 0; }

  // Marks one modal window for the length of a scope.
  class CScope {
   public:
    CScope();
    ~CScope();
    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;
  };

 private:
  static int s_nDepth;
};
