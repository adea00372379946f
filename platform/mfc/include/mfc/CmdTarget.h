// CCmdTarget: the root of every class with a message map. Commands and
// notifications are looked up in the maps of the object's class and its bases.
#pragma once

#include "mfc/MessageMap.h"
#include "mfc/Object.h"

// The command code of a plain command (menu item, accelerator, button click).
#define CN_COMMAND 0

// What a WM_NOTIFY handler is handed through OnCmdMsg's `pExtra`.
struct AFX_NOTIFY {
  LRESULT* pResult;
  tagNMHDR* pNMHDR;
};

// Filled instead of calling the handler when OnCmdMsg is asked only whether one exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;

  // Runs the handler of a command (`nCode` = notification code) or, with
  // MAKELONG(code, WM_NOTIFY) or a reflected message in the high word, of a
  // notification. Returns whether a handler took it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The first entry for (message, code, id) in this object's maps, from its
  // own class up through its bases; null when none matches.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};
