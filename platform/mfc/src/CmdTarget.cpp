/*
 * Routes commands and notifications to member functions through static message maps. OnCmdMsg
 * splits its code into message family and notification code, FindMessageEntry looks these up, and
 * the signature stored in the entry decides how the handler pointer is cast and called. The map
 * made here has no entries and no base, so it ends every chain that reaches it.
 */
#include "mfc/CmdTarget.h"

#include "user/WinUser.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  // The walk starts at the most derived map and moves towards the bases. The first match wins,
  // which is how a derived class overrides a base entry.
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage == OVELLE_REGISTERED_MESSAGE) {
        // For a registered message nSig holds the address of the variable with the message number,
        // not a signature. It is read at each lookup because the number is known only at run time.
        const UINT* registered = reinterpret_cast<const UINT*>(e->nSig);
        if (message != 0 && *registered == message) return e;
        continue;
      }
      // The ID range is inclusive: an entry from 100 to 110 takes 105 and 110 but not 111.
      if (e->nMessage == message && e->nCode == code && e->nID <= id && id <= e->nLastID) return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The high word names the message family (WM_NOTIFY, reflected messages);
  // plain commands and control notifications carry only their code.
  UINT message = HIWORD(static_cast<UINT>(nCode));
  // With nCode 0x004E0005 the message is 0x004E (WM_NOTIFY) and the code 5. A plain 5 has a zero
  // high word and so counts as WM_COMMAND.
  const UINT code = LOWORD(static_cast<UINT>(nCode));
  if (message == 0) message = WM_COMMAND;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, code, nID);
  if (!e) return FALSE;
  // A caller that passes pHandlerInfo only asks who would handle the command: the target and
  // function are filled in and nothing is run.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pmf = e->pfn;
    return TRUE;
  }
  auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
  switch (e->nSig) {
    case AfxSig_cmd:
      (this->*e->pfn)();
      return TRUE;
    case AfxSig_cmdw:
      (this->*AfxHandlerAs<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
      return TRUE;
    // This handler decides for itself: its FALSE reports the command as not handled although an
    // entry matched.
    case AfxSig_cmdb:
      return (this->*AfxHandlerAs<BOOL (CCmdTarget::*)()>(e->pfn))();
    case AfxSig_notify:
      if (!notify) return FALSE;
      (this->*AfxHandlerAs<void (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(e->pfn))(notify->pNMHDR,
                                                                                   notify->pResult);
      return TRUE;
    case AfxSig_notifyb:
      if (!notify) return FALSE;
      return (this->*AfxHandlerAs<BOOL (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(e->pfn))(
          notify->pNMHDR, notify->pResult);
    default:
      return FALSE;
  }
}
