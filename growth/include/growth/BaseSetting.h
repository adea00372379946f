// CBaseSetting: the base of the settings dialog's pages. A page knows its own
// id (also the item id in the dialog's list and its window's control id) and
// whether the user changed something since it was last applied.
#pragma once

#include "foundation/BaseModulePage.h"

class CBaseSetting : public CBaseModulePage {
 public:
  explicit CBaseSetting(GetBkDCProc proc) : CBaseModulePage(proc) {}

  // Saves the page's values: 1 when saved, 0 when the page refused (it has
  // then told the user why and stays modified).
  virtual BOOL Apply() = 0;
  virtual BOOL IsModified() { return m_bModified; }

  int m_nPageId = 0;
  BOOL m_bModified = 0;
};
