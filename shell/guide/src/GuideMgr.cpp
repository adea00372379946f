/*
 * Init builds a dimming matte and a guide box that keeps the matte's handle; Run blocks in the
 * box's modal loop, then frees both.
 */
#include "shell/GuideMgr.h"

#include "foundation/DlgMatteWnd.h"
#include "foundation/PendingMessages.h"
#include "shell/GuideBox.h"

namespace {

// The part of the main window the matte darkens.
constexpr int kMatteOpacity = 50;

}  // namespace

CGuideMgr::CGuideMgr() = default;

CGuideMgr::~CGuideMgr() { Cleanup(); }

void CGuideMgr::Init(int page) {
  CWnd* main = AfxGetMainWnd();
  m_pMatteWnd = new CDlgMatteWnd(main, kMatteOpacity);
  // Should creation fail, the box receives a null handle and posts no highlight rectangle, so the
  // guide still runs, only undimmed.
  if (m_pMatteWnd->Create(IDD_DLGMATTE, main) && main && main->GetSafeHwnd()) {
    CRect rc;
    main->GetWindowRect(&rc);
    m_pMatteWnd->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), FALSE);
  }

  m_pGuideBox = new CGuideBox;
  m_pGuideBox->m_bDragAndPress = FALSE;  // a press neither moves the box nor presses a button
  m_pGuideBox->LoadSteps(page, m_pMatteWnd->GetSafeHwnd());
}

void CGuideMgr::Run() {
  DispatchPendingMessages();
  if (m_pGuideBox && m_pGuideBox->GetStepCount() > 0) {
    if (m_pMatteWnd && m_pMatteWnd->GetSafeHwnd()) m_pMatteWnd->ShowWindow(SW_SHOW);
    m_pGuideBox->DoModal();
  }
  Cleanup();
}

// The box goes first, as it holds the matte's raw handle. Nulling the pointers makes the
// destructor's call after Run do nothing.
void CGuideMgr::Cleanup() {
  if (m_pGuideBox) {
    if (m_pGuideBox->GetSafeHwnd()) m_pGuideBox->DestroyWindow();
    delete m_pGuideBox;
    m_pGuideBox = nullptr;
  }
  if (m_pMatteWnd) {
    if (m_pMatteWnd->GetSafeHwnd()) m_pMatteWnd->DestroyWindow();
    delete m_pMatteWnd;
    m_pMatteWnd = nullptr;
  }
}
