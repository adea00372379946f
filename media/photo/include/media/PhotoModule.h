// CPhotoModule: the photo library's module (id and control id 10386). A
// skinned child window of the host page that is also a module interface. It
// owns the photo manage page (page code 13), switches between its pages and
// keeps the page history, answers the messages the main frame routes to the
// modules, offers the library's photos to a story started from its own page
// and renders a photo as a story page (letterboxed on black).
#pragma once

#include <vector>

#include "foundation/BaseModulePage.h"
#include "shell/PlugInInterface.h"

struct PhotoRecord;
namespace Gdiplus {
class Image;
}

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

// The photo manage page's code.
#define PHOTO_PAGE_MANAGE 13

class CPhotoModule : public CBaseModuleWnd, public IPlugInInterface {
  DECLARE_DYNAMIC(CPhotoModule)

 public:
  enum { kThumbWidth = 134, kThumbHeight = 100 };

  // Module information 10386 "Manage Photo" / "Photo"; no page.
  CPhotoModule();
  // Frees the page list; the pages themselves go in Uninitialize.
  ~CPhotoModule() override;

  // ---- the window side ----
  // The interface part; S_OK (nothing written for a null pointer).
  HRESULT GetPlugInInterface(IPlugInInterface** out) override;
  // Shows the page of that code in rc, making a photo manage page when no
  // kept page has the code; 1.
  virtual int ShowPage(int code, RECT* rc);

  // ---- the module interface ----
  void Uninitialize() override;
  HRESULT Activate(CWnd* host, const RECT* area) override;
  HRESULT Deactivate() override;
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HRESULT ReservedMethod(WPARAM a, LPARAM b, LPARAM c) override;
  // Request 1: the current page's state of the command; the photo page has
  // none, so E_FAIL.
  HRESULT QueryPage(int request, const UINT* commandId, int* state) override;
  // "DiaryModule.xml".
  const wchar_t* GetLayoutFile() override;
  int SetParentWnd(CWnd* parent) override;
  // Appends one entry (10386, module page, the photo's key) per photo whose
  // day lies from `from`'s local day to `to`'s local day inclusive, oldest
  // first; only while a story runs from a module's own page (g_bPreviewMode).
  // S_OK when the list grew, else E_FAIL.
  HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to,
                          int mode) override;
  // (entry, CDC* dc, width, height): fills the entry's page picture
  // (RenderPreviewPicture) and its 134 x 100 thumbnail when it has none,
  // under the process-wide lock. Safe from any thread.
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM dc, LPARAM width, LPARAM height) override;
  void Show(BOOL show) override;
  BOOL WantsPreviewEndNotice() override;
  HRESULT GetPlayItems(CPreviewDataList* list, LPARAM param, LPARAM reserved) override;

  // The photo of the entry's key as a width x height 32-bpp picture: opaque
  // black with the photo fitted in the middle (scaled down, never up); all
  // black when the file is missing or unreadable. Owned by the caller; null
  // only for an empty size.
  static Gdiplus::Image* RenderPreviewPicture(const CPreviewData* entry, int width, int height);

  // ---- members, in order ----
  std::vector<CBaseModulePage*> m_arrPages;  // owned: every page made, in order

 protected:
  // The page of that code among the kept pages, or null.
  CBaseModulePage* FindKeptPage(int code) const;
  // A new photo manage page (code 13 whatever the request).
  virtual CBaseModulePage* MakePage(int code);
  // The time value of the date chosen in the host page's right tool bar (now
  // without one); -1 for a date outside the serial numbers.
  int SelectedDateTime();
  // The module's client rectangle.
  RECT ClientRect();

  afx_msg LRESULT OnShowModulePage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
