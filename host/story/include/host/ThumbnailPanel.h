// CThumbnailPanel: the story strip, a skinned column beside the host page's
// play area. It shows thumbnails four at a time (the pages of the story being
// played, or the videos of the year while one plays), lets the user pick one,
// page through the groups of four, leave, and export the story as an MPEG
// file. It speaks to the rest of the program only through messages posted to
// the main window and through the story list's save path.
#pragma once

#include <vector>

#include "foundation/BaseModuleWnd.h"

class CImageButton;
class COvelleComboBox;
class CPreviewDataList;
class CXMLProfile;
namespace Gdiplus {
class Image;
}

// The strip's commands (its layout's control items 0 to 3) and its combo box.
#define ID_STRIP_PREV_GROUP 10542
#define ID_STRIP_NEXT_GROUP 10543
#define ID_STRIP_LEAVE 10311
#define ID_STRIP_EXPORT 10544

// One strip item.
struct tagListItem {
  Gdiplus::Image* m_pImage = nullptr;  // not owned: the entry's thumbnail
  CString m_strCaption;                // the entry's text or title
  RECT m_rcItem = {0, 0, 0, 0};        // where the item was drawn last
  RECT m_rcText = {0, 0, 0, 0};        // kept empty
  int m_nItemId = 0;                   // the entry's item id
};

class CThumbnailPanel : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CThumbnailPanel)

 public:
  // proc: the owner's background (the host page's memory DC).
  explicit CThumbnailPanel(GetBkDCProc proc = nullptr);
  ~CThumbnailPanel() override;

  // Appends an item (none for a null image) and repaints when it falls into
  // the visible group; its index, or -1.
  int AddItem(Gdiplus::Image* image, CString caption, int itemId);
  // Removes every item; with a list, one item per entry that has a
  // thumbnail, selects item 0. Repaints and updates the buttons.
  void Fill(CPreviewDataList* list);
  // Selects the first item with that id (none: nothing), repaints and
  // updates the buttons; sends nothing.
  void SelectById(int itemId);
  // The group buttons after the selection or m_bNavEnabled changed.
  void UpdateButtons();
  // The first index of the group that holds the selection.
  int GetFirstVisible() const;
  int GetItemCount() const { return static_cast<int>(m_arrItems.size()); }
  // The strip's button with that command, or null.
  CImageButton* FindButton(UINT id) const;
  // The strip's painted skin: the background of its buttons and combo box.
  static CDC* GetBkDC(CWnd* strip);

  // Sets the prefix "ThumbnailPanel_", then the base's loading.
  int LoadLayout(CXMLProfile* profile) override;
  // Frees the selection frame, closes and deletes the combo box and the
  // buttons, then the base's clean-up.
  void DestroyCtrls() override;

  // The story list whose save path an export sets: the main frame gives its
  // answer when it has a story window (a test may stand in). Without one the
  // export has nowhere to store the path and posts nothing.
  typedef CPreviewDataList* (*StoryListProc)();
  static StoryListProc s_pfnStoryList;

  // ---- members, in the strip's order ---------------------------------------------
  CImageButton* m_arrButtons[4] = {nullptr, nullptr, nullptr, nullptr};  // owned
  COvelleComboBox* m_pComboStyle = nullptr;                                // owned, hidden
  int m_nSelected = 0;
  std::vector<tagListItem> m_arrItems;
  RECT m_rcSlots[4] = {};                   // from the layout's picture items 1 to 4
  Gdiplus::Image* m_pSelectImage = nullptr;  // owned: the selection frame
  BOOL m_bNavEnabled = 1;                    // clicks and group buttons act
  BOOL m_bLastButtonEnabled = 1;             // the export button's state

  // Where the thumbnail of visible slot k is drawn.
  static RECT ThumbRect(int k);

  CDC m_memDC;  // the owner's background and the strip's skin, client-sized
  CBitmap m_memBitmap;
  SIZE m_sizeMem = {0, 0};

 protected:
  HWND MainWindow() const;
  void PostToMain(UINT msg, WPARAM wParam, LPARAM lParam) const;
  // Shows a group button normal and enabled, or disabled.
  void SetButtonState(CImageButton* button, BOOL enabled);
  // Draws the skin into m_memDC, made again when the client size changed.
  void PaintSkin();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnGroupStep(UINT id);
  afx_msg void OnLeaveStory();
  afx_msg void OnExport();
  afx_msg LRESULT OnStyleChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
