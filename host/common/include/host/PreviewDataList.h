// CPreviewDataList: the entries of the story being shown, in the order the
// modules appended them. The list owns every entry appended to it. Module
// pages are drawn by their own module; text cards are drawn here on the
// skinned card background. The story player, its page-preparing worker and
// the export read pictures through GetPageImage, under the process-wide lock.
#pragma once

#include <vector>

#include "mfc/Afx.h"

class CPreviewData;
class IPlugInInterface;
namespace Gdiplus {
class Image;
class Font;
}  // namespace Gdiplus

class CPreviewDataList {
 public:
  // An empty list with the card font ("宋体", 28 px, regular).
  CPreviewDataList();
  // Release.
  virtual ~CPreviewDataList();
  CPreviewDataList(const CPreviewDataList&) = delete;
  CPreviewDataList& operator=(const CPreviewDataList&) = delete;

  // Empties the list, then has each module, in the given order, append its
  // entries for the range and the mode (passed through unchanged).
  void Collect(int mode, const std::vector<IPlugInInterface*>& modules, FILETIME from, FILETIME to);
  // Deletes every entry (from the last to the first) and empties the list; 1.
  int Clear();
  int GetCount() const;
  // The entry, or null when the index is negative or not below the count.
  CPreviewData* GetAt(int index) const;
  // The first module page (kind 1) with that item id; its index goes to
  // *index. Null, *index untouched, when there is none.
  CPreviewData* FindById(int itemId, int* index) const;
  // Makes sure the entry's picture exists and returns the entry: module
  // pages and videos by their module (which must be loaded), text cards by
  // RenderTextCard when renderCard is set. Null outside the list or without
  // the entry's module.
  CPreviewData* GetPageImage(int index, CDC* dc, int width, int height, BOOL renderCard);
  // A module page or video drawn afresh by its module at width x height, for
  // a caller that keeps it (the export, whose frames have a size of their
  // own): the entry's own picture, made at the size first asked, stays as it
  // is. Null for other kinds, outside the list, without the entry's module
  // or when the module draws nothing.
  Gdiplus::Image* RenderPageCopy(int index, CDC* dc, int width, int height);
  // The entry's text on a copy of the card background. callerKeeps FALSE:
  // the list keeps the card (replacing the last one) and the caller must not
  // delete it; TRUE: the caller owns it.
  Gdiplus::Image* RenderTextCard(CPreviewData* entry, BOOL callerKeeps, int width, int height);
  // The card background at width x height, loaded at the first call; later
  // calls return the same picture. The list keeps it.
  Gdiplus::Image* LoadCardSkin(int width, int height);
  void SetSavePath(CString path);
  CString GetSavePath() const;
  // Clear, then frees the card background and the last card.
  void Release();

  // Finds a loaded module by id without loading it: the main frame sets its
  // module host's answer when it is made (a test may stand in). Without one
  // no module is found.
  typedef IPlugInInterface* (*FindModuleProc)(int moduleId);
  static FindModuleProc s_pfnFindModule;

  // ---- members, in the list's order --------------------------------------------
  std::vector<CPreviewData*> m_arrEntries;     // non-null, owned
  Gdiplus::Image* m_pCardBackground = nullptr;  // owned: scaled to the page
  Gdiplus::Image* m_pLastCard = nullptr;        // owned: the player's last card
  Gdiplus::Font* m_pCardFont = nullptr;         // owned
  CString m_strSavePath;                        // the export's target file
};
