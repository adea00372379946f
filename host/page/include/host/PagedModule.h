// CPagedModule: what the content modules that hold pages share. A skinned
// child window of the host page that is also a module interface: it keeps the
// pages it made, switches between them and keeps the page history, answers
// the module commands and messages the main frame routes to every module, and
// paints its skin double-buffered. Each module says which pages it makes and
// keeps, its home page and its own messages.
#pragma once

#include <vector>

#include "foundation/BaseModulePage.h"
#include "host/PlugInInterface.h"

// Module commands (UWM_MODULE_COMMAND's wParam).
#ifndef ID_NEW_DIARY
#define ID_NEW_DIARY 10310
#endif
#ifndef ID_PAGE_BACK
#define ID_PAGE_BACK 10311
#endif
#ifndef ID_SET_DIARY_DATE
#define ID_SET_DIARY_DATE 10323
#endif

class CPagedModule : public CBaseModuleWnd, public IPlugInInterface {
  DECLARE_DYNAMIC(CPagedModule)

 public:
  // Module information (id, description, name); no page. `homePage` is the
  // page Activate shows and the history falls back to.
  CPagedModule(DWORD moduleId, const wchar_t* description, const wchar_t* name, int homePage);
  // Closes and frees every page still held (Uninitialize normally took them).
  ~CPagedModule() override;

  // ---- the window side ----
  // The interface part; S_OK (nothing written for a null pointer).
  HRESULT GetPlugInInterface(IPlugInInterface** out) override;
  // Shows the page of that code in rc: the current page when it has the
  // code, else the first kept page of the code, else a page made anew
  // (MakePage; listed when KeepsPage says so). The page left is hidden, and
  // closed when no kept page carries its code. Tells the host's bottom bar
  // the code asked and the main window a guide unseen for the code shown; 1.
  virtual int ShowPage(int code, RECT* rc);

  // ---- the module interface ----
  // Closes and frees the pages.
  void Uninitialize() override;
  // Moves and shows the window over `area`, then shows the home page and
  // starts the history with it.
  HRESULT Activate(CWnd* host, const RECT* area) override;
  HRESULT Deactivate() override;
  // The current page first; when it leaves the result 0, the module's own
  // table (HandleModuleMessage). Always S_OK.
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HRESULT ReservedMethod(WPARAM a, LPARAM b, LPARAM c) override;
  // Request 1: the current page's state of the command in *commandId.
  HRESULT QueryPage(int request, const UINT* commandId, int* state) override;
  // "DiaryModule.xml".
  const wchar_t* GetLayoutFile() override;
  int SetParentWnd(CWnd* parent) override;
  void Show(BOOL show) override;

  // ---- members, in order ----
  std::vector<CBaseModulePage*> m_arrPages;  // owned: every kept page made, in order

 protected:
  // The messages after the page: ID_NEW_DIARY, ID_PAGE_BACK and
  // ID_SET_DIARY_DATE of UWM_MODULE_COMMAND, UWM_MODULE_SHOW and
  // UWM_SHOW_LIST_PAGE. A module with more messages answers those and hands
  // the rest on here.
  virtual void HandleModuleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The diary time the date commands hand on: now when `now`, else the date
  // chosen on the host page. False when it cannot be handed on (a date
  // outside the serial numbers).
  virtual bool CommandTime(bool now, WPARAM* time);
  // The page of that code among the kept pages, or null.
  CBaseModulePage* FindKeptPage(int code) const;
  // A new page for the code.
  virtual CBaseModulePage* MakePage(int code) = 0;
  // Makes the window of a page just made: hidden, over the module's client
  // rectangle, the code as its control id.
  virtual void CreatePage(CBaseModulePage* page, int code, const RECT& client);
  // Whether a page just made joins the kept pages; every page by default.
  virtual bool KeepsPage(const CBaseModulePage* page) const;
  // The code the history takes after a page of `asked` was shown; the code
  // asked by default.
  virtual int HistoryCode(int asked) const;
  // The date chosen in the host page's right tool bar (now without one) as a
  // UTC FILETIME.
  FILETIME SelectedDate();
  // That date as a time value; -1 for a date outside the serial numbers.
  int SelectedDateTime();
  // The module's client rectangle.
  RECT ClientRect();
  // Closes and frees every kept page and the current one.
  void ReleasePages();

  // ---- story entries ----
  // Whether the FILETIME is missing or zero.
  static bool IsZeroTime(const FILETIME* time);
  // The time value of the FILETIME's local day at hh:mm:ss, clamped into the
  // serial numbers (1 to INT_MAX) so that no range wraps or drops its filter.
  static int LocalDayTime(const FILETIME& utc, int hour, int minute, int second);

  afx_msg LRESULT OnShowModulePage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  // A press on an empty part of the module drags the main window.
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

  int m_nHomePage;  // the page Activate shows
};
