// CFontMgr: the process-wide list of the installed font families that can
// draw text. The font chooser of the diary text panel lists them, and a text
// object whose own face cannot be made falls back to the last one. Built once
// at start-up; fonts installed or removed later are not followed.
#pragma once

#include <string>
#include <vector>

#include "kernel/Kernel.h"

class CFontMgr {
 public:
  virtual ~CFontMgr();
  CFontMgr(const CFontMgr&) = delete;
  CFontMgr& operator=(const CFontMgr&) = delete;

  // The instance; when there is none, create 0 gives null and create 1
  // builds it (the list is filled at once).
  static CFontMgr* GetInstance(BOOL create);
  // Empties the list and deletes the instance; a later GetInstance(1) builds
  // a new one.
  static void Release();

  // 0 when index is outside the list (out untouched); otherwise out becomes
  // the name and the result is 1 when it is not empty.
  BOOL GetFontName(int index, std::wstring& out) const;
  int GetFontCount() const { return static_cast<int>(m_arrFontName.size()); }

  // The family names, in the order the installed collection lists them.
  std::vector<std::wstring> m_arrFontName;

 private:
  CFontMgr();
};
