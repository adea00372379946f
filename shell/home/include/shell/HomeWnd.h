// CHomeWnd: the logged-in person's card, shown in the right tool bar while
// the home page is up: the photo in a frame, the nickname, six profile lines
// (birthday, sex, zodiac animal, blood type, star sign, motto) and a button
// that opens today's diary. A new photo cropped from a picture file lives in
// the card until the card is torn down, when it is written into the profile.
// A press anywhere on the card drags the main window.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"

class CImageButton;
class CXMLProfile;
struct PersonRecord;
namespace Gdiplus {
class Bitmap;
}

// The card's button that opens today's diary.
#define ID_HOME_WRITE_DIARY 10859
// The diary module's command that opens its edit page (argument 1: now).
#define ID_DIARY_WRITE_TODAY 10310

class CHomeWnd : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CHomeWnd)

 public:
  // Empty members, the arrow cursor, mouse tracking to be asked for.
  explicit CHomeWnd(GetBkDCProc proc);
  ~CHomeWnd() override;

  // The background callback handed to the card's buttons: the card's memory
  // DC (null for a window that is not a card).
  static CDC* GetBkDC(CWnd* owner);

  // Keeps the profile, takes the prefix "HomeWnd_" and reads the layout.
  int LoadLayout(CXMLProfile* profile) override;
  // Writes the profile back (with a new photo when one was cropped), then
  // closes the buttons and frees the memory DC and the photo.
  void DestroyCtrls() override;

  // Reads the person's record, builds the lines, makes the buttons and takes
  // the photo rectangle and the photo (stored pixels or the default picture).
  void CreateControls();
  // The six profile lines of a record, into m_arrInfo.
  void BuildInfoLines(const PersonRecord& record);
  // Nickname and profile lines into dc.
  void DrawTexts(HDC dc);
  // Lets the user pick and crop a new photo.
  void ChangePhoto();
  // The crop's outcome: the part clip (picture pixels) of picture scaled into
  // a new 100 × 100 photo that replaces the old one; the card repaints and the
  // photo counts as changed. FALSE (nothing changed) for an unusable picture
  // or an empty clip.
  BOOL SetClippedPhoto(Gdiplus::Bitmap* picture, const RECT& clip);
  // Puts the new photo's size and pixels into the record when the photo was
  // changed; a photo whose pixels cannot be read leaves the record's photo as
  // it is. TRUE when the record got the new photo.
  BOOL PutPhotoInto(PersonRecord& record);

  CDC m_memDC;                    // the card's finished background (skin)
  RECT m_rcPhoto = {0, 0, 0, 0};  // picture item 1's rectangle
  CXMLProfile* m_pProfile = nullptr;
  BOOL m_bHover = FALSE;          // the mouse is over the photo
  HCURSOR m_hCursor = nullptr;    // hand over the photo, arrow elsewhere
  BOOL m_bTrack = TRUE;           // mouse tracking must be asked for again
  Gdiplus::Bitmap* m_pPhoto = nullptr;
  BOOL m_bPhotoChanged = FALSE;
  std::vector<CImageButton*> m_arrButtons;
  std::vector<std::wstring> m_arrInfo;

 protected:
  CBitmap m_memBitmap;
  CBitmap* m_pOldBitmap = nullptr;

  // The record of the current person (empty without one).
  static void ReadRecord(PersonRecord& record);
  // The default photo of the skin for a sex.
  static std::wstring DefaultPhotoPath(const std::wstring& sex);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseLeave();
  afx_msg LRESULT OnUserInfoChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnWriteDiary();
  DECLARE_MESSAGE_MAP()
};
