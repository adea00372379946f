// CPreviewData: one entry of a story, the full-window slide show of diary
// pages, photos, growth-record pages and text cards. The content modules make
// entries and hand them to the story's entry list, which owns them from then
// on; the video module uses the same record for the items of the main page's
// play strip.
#pragma once

#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
}

// What an entry is, and so who draws it.
enum PreviewKind {
  PREVIEW_MODULE_PAGE = 1,  // a page drawn by its module
  PREVIEW_TEXT_CARD = 2,    // a text card drawn by the story list
  PREVIEW_VIDEO = 4,        // an item of the main page's play strip
};

class CPreviewData {
 public:
  // Empty texts, no pictures, all three numbers 0.
  CPreviewData();
  // Deletes both pictures. A creator that lends pictures to an entry clears
  // both fields before deleting it.
  virtual ~CPreviewData();
  CPreviewData(const CPreviewData&) = delete;
  CPreviewData& operator=(const CPreviewData&) = delete;

  CString m_strLabel;                      // filled by some producers (a video's full path); not shown
  CString m_strText;                       // a card's text; the strip's caption
  CString m_strTitle;                      // the bottom tool bar's caption while the entry is shown
  Gdiplus::Image* m_pPageImage = nullptr;  // owned: the page at the story window's size
  Gdiplus::Image* m_pThumbnail = nullptr;  // owned: 134 x 100 for the story strip
  int m_nModuleId = 0;                     // 10380 diary, 10381 growth, 10386 photo, 10387 video
  int m_nKind = 0;                         // PreviewKind
  int m_nItemId = 0;                       // the producer's id of the item
};
