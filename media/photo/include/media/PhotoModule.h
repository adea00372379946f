// CPhotoModule: the photo library's module (id and control id 10386). A
// skinned child window of the host page that is also a module interface. It
// owns the photo manage page (page code 13), switches between its pages and
// keeps the page history, answers the messages the main frame routes to the
// modules, offers the library's photos to a story started from its own page
// and renders a photo as a story page (letterboxed on black).
#pragma once

#include "host/PagedModule.h"

struct PhotoRecord;
namespace Gdiplus {
class Image;
}

// The photo manage page's code.
#define PHOTO_PAGE_MANAGE 13

class CPhotoModule : public CPagedModule {
  DECLARE_DYNAMIC(CPhotoModule)

 public:
  enum { kThumbWidth = 134, kThumbHeight = 100 };

  // Module information 10386 "Manage Photo" / "Photo"; no page.
  CPhotoModule();

  // ---- the module interface ----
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
  BOOL WantsPreviewEndNotice() override;
  HRESULT GetPlayItems(CPreviewDataList* list, LPARAM param, LPARAM reserved) override;

  // The photo of the entry's key as a width x height 32-bpp picture: opaque
  // black with the photo fitted in the middle (scaled down, never up); all
  // black when the file is missing or unreadable. Owned by the caller; null
  // only for an empty size.
  static Gdiplus::Image* RenderPreviewPicture(const CPreviewData* entry, int width, int height);

 protected:
  // A new photo manage page (code 13 whatever the request).
  CBaseModulePage* MakePage(int code) override;
  // A press on an empty part of the module drags the main window (posted,
  // after the window's own handling).
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
