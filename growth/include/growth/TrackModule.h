// CTrackModule: the growth-track module (id and control id 10381, "Track",
// layout "TrackModule.xml"). A skinned child window of the host page that is
// also a module interface; it owns its one page, the track main page (code
// 7), hands it the frame's messages, saves it as a picture or shares it, and
// adds one demonstration entry to the story slide show.
#pragma once

#include "foundation/BaseModuleWnd.h"
#include "shell/PlugInInterface.h"

class CTrackMainPage;

class CTrackModule : public CBaseModuleWnd, public IPlugInInterface {
  DECLARE_DYNAMIC(CTrackModule)

 public:
  static constexpr int kPageCode = 7;

  CTrackModule();
  // Deletes a page still held (without WM_CLOSE).
  ~CTrackModule() override;

  // ---- the window side ----
  HRESULT GetPlugInInterface(IPlugInInterface** out) override;
  // Tells the host's bottom bar the code; shows page 7, made on first use
  // (and the first-run guide of page 7 once); 1.
  virtual int ShowPage(int pageCode, RECT* rc);

  // ---- the module interface ----
  // Closes and deletes the page, then the base.
  void Uninitialize() override;
  // Places and shows the window, writes its client rectangle into rc and
  // shows page 7; S_OK, or E_FAIL when the page could not be shown.
  HRESULT Activate(CWnd* host, const RECT* rc) override;
  HRESULT Deactivate() override;
  // Save and share while active with a page; everything else goes to the
  // page. *result 0 unless those say otherwise; always S_OK.
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HRESULT ReservedMethod(WPARAM a, LPARAM b, LPARAM c) override;
  HRESULT QueryPage(int request, const UINT* commandId, int* state) override;
  const wchar_t* GetLayoutFile() override;
  int SetParentWnd(CWnd* parent) override;
  // One entry ("成长轨迹" title, module page) unless a story preview is on.
  HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to, int mode) override;
  // The demonstration picture as the entry's page image and its 134 × 100
  // thumbnail; S_OK when the entry has a page image afterwards.
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM a, LPARAM width, LPARAM height) override;
  void Show(BOOL show) override;
  BOOL WantsPreviewEndNotice() override;
  HRESULT GetPlayItems(CPreviewDataList* list, LPARAM param, LPARAM reserved) override;

  CTrackMainPage* GetPage() const;

 protected:
  // Asks where to save the page picture; false when cancelled.
  virtual BOOL AskSavePath(CString* path);
  // A new page with the host's background callback.
  virtual CTrackMainPage* MakePage();

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
