// CVideoModule: the video library's module (id and control id 10387). A
// skinned child window of the host page that is also a module interface. It
// owns the library's manage pages (code 14), switches to them and keeps the
// page history, answers the messages the main frame routes to the modules and
// hands the main page the videos of a year for its play strip. It offers no
// story entries.
#pragma once

#include <vector>

#include "foundation/BaseModulePage.h"
#include "shell/PlugInInterface.h"

// Module commands (UWM_MODULE_COMMAND's wParam), shared with the other
// content modules.
#ifndef ID_NEW_DIARY
#define ID_NEW_DIARY 10310
#endif
#ifndef ID_PAGE_BACK
#define ID_PAGE_BACK 10311
#endif
#ifndef ID_SET_DIARY_DATE
#define ID_SET_DIARY_DATE 10323
#endif

// The video library's page code.
#define VIDEO_PAGE_MANAGE 14

class CVideoManagePage;

class CVideoModule : public CBaseModuleWnd, public IPlugInInterface {
  DECLARE_DYNAMIC(CVideoModule)

 public:
  // Module information 10387 "Manage Video" / "Video"; no page yet.
  CVideoModule();
  // Frees the page list; the pages themselves go in Uninitialize (a module
  // torn down without it still closes and frees them).
  ~CVideoModule() override;

  // ---- the window side ----
  // The interface part; S_OK (nothing written for a null pointer).
  HRESULT GetPlugInInterface(IPlugInInterface** out) override;
  // Shows the page of that code in rc, building a manage page when no listed
  // page carries the code (a page built for any code carries 14); 1.
  virtual int ShowPage(int code, RECT* rc);

  // ---- the module interface ----
  void Uninitialize() override;
  HRESULT Activate(CWnd* host, const RECT* area) override;
  HRESULT Deactivate() override;
  // The current page first; then ID_NEW_DIARY, ID_PAGE_BACK,
  // ID_SET_DIARY_DATE, UWM_MODULE_SHOW and UWM_SHOW_LIST_PAGE. Always S_OK.
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HRESULT ReservedMethod(WPARAM a, LPARAM b, LPARAM c) override;
  // Request 1: the current page's state of the command in *commandId (the
  // manage page has none, so E_FAIL).
  HRESULT QueryPage(int request, const UINT* commandId, int* state) override;
  // "DiaryModule.xml".
  const wchar_t* GetLayoutFile() override;
  int SetParentWnd(CWnd* parent) override;
  void Show(BOOL show) override;
  // (list, key, reserved): the entries of the year that holds the video of
  // that key (the view's thumbnail address), else of the new imports.
  // E_FAIL for key 0, without a current page or when nothing was listed.
  HRESULT GetPlayItems(CPreviewDataList* list, LPARAM key, LPARAM reserved) override;

  // The current manage page, or null.
  CVideoManagePage* GetManagePage() const;

  // ---- members, in order ----
  std::vector<CBaseModulePage*> m_arrPages;  // owned: every page made, in order

 protected:
  // The first listed page of that code, or null.
  CBaseModulePage* FindKeptPage(int code) const;
  // A new manage page (code 14) with the module's background callback; tests
  // replace it.
  virtual CVideoManagePage* MakePage();
  // The date chosen on the host page (now without one) as a local time value.
  long long SelectedDateTime();
  // The module's client rectangle.
  RECT ClientRect();

  afx_msg LRESULT OnShowModulePage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
