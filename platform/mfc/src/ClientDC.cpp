/*
 * Holds a window's DC for the object's lifetime.
 */
#include "mfc/ClientDC.h"

#include "mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CClientDC, CDC)

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) { Attach(::GetDC(m_hWnd)); }

// Detach clears m_hDC, so ~CDC skips DeleteDC.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
