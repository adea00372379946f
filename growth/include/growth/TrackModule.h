// CTrackModule: the growth-track module (id and control id 10381, "Track",
// layout "TrackModule.xml"). A skinned child window of the host page that is
// also a module interface; it owns its one page, the track main page (code
// 7), hands it the frame's messages, saves it as a picture or shares it, and
// adds one demonstration entry to the story slide show.
#pragma once

#include "host/PagedModule.h"

class CTrackMainPage;

class CTrackModule : public CPagedModule {
  DECLARE_DYNAMIC(CTrackModule)

 public:
  static constexpr int kPageCode = 7;

  // Module information 10381 "Ovelle Track." / "Track"; no page yet.
  CTrackModule();

  // ---- the module interface ----
  // Places and shows the window, writes its client rectangle into rc and
  // shows page 7; S_OK, or E_FAIL when the page could not be shown.
  HRESULT Activate(CWnd* host, const RECT* rc) override;
  const wchar_t* GetLayoutFile() override;
  // One entry ("成长轨迹" title, module page) unless a story preview is on.
  HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to, int mode) override;
  // The demonstration picture as the entry's page image and its 134 × 100
  // thumbnail; S_OK when the entry has a page image afterwards.
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM a, LPARAM width, LPARAM height) override;
  BOOL WantsPreviewEndNotice() override;
  HRESULT GetPlayItems(CPreviewDataList* list, LPARAM param, LPARAM reserved) override;

  CTrackMainPage* GetPage() const;

 protected:
  // Save and share while active with a page (the page leaves them alone);
  // nothing else: the module has no page history or date commands.
  void HandleModuleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Page 7 whatever the code.
  CBaseModulePage* MakePage(int code) override;
  // "Track Main", clipping its siblings.
  void CreatePage(CBaseModulePage* page, int code, const RECT& client) override;
  // Asks where to save the page picture; false when cancelled.
  virtual BOOL AskSavePath(CString* path);
  // A new page with the host's background callback.
  virtual CTrackMainPage* MakePage();

  DECLARE_MESSAGE_MAP()
};
