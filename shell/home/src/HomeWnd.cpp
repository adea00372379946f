/*
 * Builds, paints and saves the profile card. OnCreate makes the memory DC, then CreateControls
 * turns the person's record into text lines, buttons and a photo bitmap, and DrawSkin fills the DC
 * that OnPaint copies beneath frame, photo and texts. A click on the photo leads through
 * ChangePhoto to SetClippedPhoto, which swaps the bitmap and sets m_bPhotoChanged. The new photo
 * reaches the profile in DestroyCtrls, which has PutPhotoInto copy the pixels into a freshly read
 * record and saves it before the bitmap is freed.
 */
#include "shell/HomeWnd.h"

#include <algorithm>
#include <cstring>

#include "HomeShared.h"
#include "foundation/ImageButton.h"
#include "foundation/Tools.h"
#include "foundation/TrackMouse.h"
#include "gdiplus/GdiPlus.h"
#include "host/PlugInInterface.h"
#include "media/ImgClipDlg.h"
#include "store/Person.h"

IMPLEMENT_DYNAMIC(CHomeWnd, CBaseModuleWnd)

namespace {

// Resource strings of the profile lines.
constexpr UINT kZodiacAnimals = 507;  // one character each
constexpr UINT kStarSigns = 508;      // three characters each
constexpr UINT kBloodTypes = 509;     // three characters each
constexpr UINT kPhotoFilterString = 523;  // the pictures a photo may come from

// The photo's size on the card.
constexpr int kPhotoSize = 100;
// A stored photo larger than this on a side is not a photo of this card.
constexpr int kMaxStoredPhotoSide = 4096;

// The count characters at index × count of the text: empty beyond its end, a
// negative index reads as the first piece.
std::wstring Piece(const std::wstring& text, int index, size_t count) {
  // With count 3, index 2 starts at character 6 and yields characters 6 to 8. The clamp comes
  // before the cast, because a negative int cast to size_t would become a huge offset.
  const size_t start = static_cast<size_t>(std::max(index, 0)) * count;
  // substr throws when the start lies beyond the end, so an index too large for the string ends
  // here; the profile line then shows its label alone.
  if (start >= text.size()) return std::wstring();
  return text.substr(start, count);
}

}  // namespace

BEGIN_MESSAGE_MAP(CHomeWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_MOUSELEAVE()
  ON_MESSAGE(UWM_USERINFO_CHANGED, &CHomeWnd::OnUserInfoChanged)
  ON_COMMAND(ID_HOME_WRITE_DIARY, &CHomeWnd::OnWriteDiary)
END_MESSAGE_MAP()

CHomeWnd::CHomeWnd(GetBkDCProc proc) : CBaseModuleWnd(proc) {
  m_hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
}

// Frees memory only: a changed photo is saved by DestroyCtrls, not here. After DestroyCtrls the
// vector is empty and the pointer null, so nothing is deleted twice.
CHomeWnd::~CHomeWnd() {
  // A card destroyed without its teardown still frees what it owns.
  for (CImageButton* button : m_arrButtons) delete button;
  m_arrButtons.clear();
  delete m_pPhoto;
  m_pPhoto = nullptr;
}

CDC* CHomeWnd::GetBkDC(CWnd* owner) {
  CHomeWnd* card = dynamic_cast<CHomeWnd*>(owner);
  // This is the address of a member, so it is not null even while the DC has no handle yet or no
  // longer has one.
  return card ? &card->m_memDC : nullptr;
}

int CHomeWnd::LoadLayout(CXMLProfile* profile) {
  m_pProfile = profile;
  SetLayoutSection(L"HomeWnd_");
  return CBaseModuleWnd::LoadLayout(profile);
}

void CHomeWnd::ReadRecord(PersonRecord& record) {
  // Without a current person the record keeps the values it was constructed with, and callers go
  // on with those.
  if (CPerson* person = CPerson::GetCurrent()) person->GetBasicInfo(record);
}

std::wstring CHomeWnd::DefaultPhotoPath(const std::wstring& sex) {
  return home::SkinFolder() + (sex == L"XY" ? L"main/Default_boy.png" : L"main/Default_girl.png");
}

void CHomeWnd::BuildInfoLines(const PersonRecord& record) {
  m_arrInfo.clear();

  FILETIME birthday;
  // The birthday is stored as the two halves of a FILETIME; the casts keep the 32 bits of each
  // half.
  birthday.dwLowDateTime = static_cast<DWORD>(record.LowBirthday);
  birthday.dwHighDateTime = static_cast<DWORD>(record.HighBirthday);
  std::wstring year, month, day, hour, minute;
  CTools::FileTimeToTexts(birthday, year, month, day, hour, minute);
  CString date;
  date.Format(L"%s-%s-%s", year.c_str(), month.c_str(), day.c_str());
  m_arrInfo.push_back(L"生日: " + std::wstring(date.GetString()));

  // Every value other than "XY", an empty one included, counts as female; DefaultPhotoPath makes
  // the same choice, so text and default picture agree.
  m_arrInfo.push_back(std::wstring(L"性别: ") + (record.Sex == L"XY" ? L"男" : L"女"));
  m_arrInfo.push_back(L"生肖: " + Piece(home::ResString(kZodiacAnimals), record.Animal, 1));
  m_arrInfo.push_back(L"血型: " + Piece(home::ResString(kBloodTypes), record.Blood, 3));
  m_arrInfo.push_back(L"星座: " + Piece(home::ResString(kStarSigns), record.Star, 3));
  // The motto must stay the last entry: DrawTexts gives the last line the tall box that a longer
  // text needs.
  m_arrInfo.push_back(L"人生格言: \n\r" + record.Declaration);
}

void CHomeWnd::CreateControls() {
  PersonRecord record;
  ReadRecord(record);
  BuildInfoLines(record);

  const std::wstring skin = home::SkinFolder();
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item || item->Type != L"Btn") continue;
    CImageButton* button = new CImageButton(&CHomeWnd::GetBkDC);
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW,
                   rc, this, static_cast<UINT>(item->WndID));
    button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal,
                      skin + item->Disable);
    if (item->InitState == L"Disable") button->SetState(IMAGEBTN_DISABLED);
    m_arrButtons.push_back(button);
  }

  // Item 1 supplies the rectangle for both frames, the photo and the mouse test. Without it the
  // rectangle stays empty, and since PtInRect finds no point in an empty rectangle, the photo can
  // be neither hovered nor clicked.
  if (m_listPhoto.size() > 1 && m_listPhoto[1]) m_rcPhoto = m_listPhoto[1]->rc;

  delete m_pPhoto;
  m_pPhoto = nullptr;
  // The limits are checked before the sizes are used to allocate the bitmap and to step through
  // the stored bytes. Failing any of them leads to the default picture below.
  const bool stored = record.UserPhoto && record.PhotoW > 0 && record.PhotoH > 0 &&
                      record.PhotoW <= kMaxStoredPhotoSide && record.PhotoH <= kMaxStoredPhotoSide;
  if (stored) {
    Gdiplus::Bitmap* photo = new Gdiplus::Bitmap(record.PhotoW, record.PhotoH, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, record.PhotoW, record.PhotoH);
    Gdiplus::BitmapData data;
    if (photo->GetLastStatus() == Gdiplus::Ok &&
        photo->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) ==
            Gdiplus::Ok) {
      // Stored rows are packed at 4 bytes a pixel, 400 bytes for a width of 100, while the
      // bitmap's rows lie Stride bytes apart. Copying row by row keeps both layouts right, and the
      // bitmap then holds its own copy of the pixels. PutPhotoInto writes the same packed layout.
      const size_t row = static_cast<size_t>(record.PhotoW) * 4;
      for (int y = 0; y < record.PhotoH; ++y)
        std::memcpy(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                    record.UserPhoto + row * y, row);
      photo->UnlockBits(&data);
      m_pPhoto = photo;
    } else {
      delete photo;
    }
  }
  if (!m_pPhoto) {
    Gdiplus::Bitmap* photo = new Gdiplus::Bitmap(DefaultPhotoPath(record.Sex).c_str());
    if (photo->GetLastStatus() == Gdiplus::Ok) m_pPhoto = photo;
    else delete photo;  // a missing default photo draws nothing
  }
}

BOOL CHomeWnd::SetClippedPhoto(Gdiplus::Bitmap* picture, const RECT& clip) {
  if (!picture || picture->GetLastStatus() != Gdiplus::Ok) return FALSE;
  const int width = clip.right - clip.left;
  const int height = clip.bottom - clip.top;
  if (width <= 0 || height <= 0) return FALSE;

  // The new photo is finished in a separate bitmap before the old one is deleted, so a failed
  // allocation leaves the card as it was.
  Gdiplus::Bitmap* photo = new Gdiplus::Bitmap(kPhotoSize, kPhotoSize, PixelFormat32bppARGB);
  if (photo->GetLastStatus() != Gdiplus::Ok) {
    delete photo;
    return FALSE;
  }
  {
    // The block ends the Graphics before the bitmap is handed on, so no drawing object still
    // refers to it. A clip of 300 × 300 is scaled down to 100 × 100; a clip that is not square
    // would be stretched to fit.
    Gdiplus::Graphics graphics(photo);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(picture, Gdiplus::Rect(0, 0, kPhotoSize, kPhotoSize), clip.left, clip.top,
                       width, height, Gdiplus::UnitPixel);
  }
  delete m_pPhoto;
  m_pPhoto = photo;
  m_bPhotoChanged = TRUE;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return TRUE;
}

// Allocates the pixel buffer and leaves it in the record, so the caller must pass the record on to
// an owner, as DestroyCtrls does with SaveBasicInfo. The changed flag is left set here; the caller
// clears it after saving.
BOOL CHomeWnd::PutPhotoInto(PersonRecord& record) {
  if (!m_pPhoto || !m_bPhotoChanged) return FALSE;
  const int width = static_cast<int>(m_pPhoto->GetWidth());
  const int height = static_cast<int>(m_pPhoto->GetHeight());
  if (width <= 0 || height <= 0) return FALSE;
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data;
  // Pixels that cannot be read keep the stored photo: writing a 0 × 0 photo
  // would throw away the one the person had.
  if (m_pPhoto->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
      Gdiplus::Ok)
    return FALSE;
  // A 100 × 100 photo gives rows of 400 bytes and a buffer of 40,000. Padding between the bitmap's
  // rows is left out, which is what CreateControls expects when it reads the pixels back.
  const size_t row = static_cast<size_t>(width) * 4;
  unsigned char* pixels = new unsigned char[row * height];
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels + row * y,
                static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride, row);
  m_pPhoto->UnlockBits(&data);
  record.PhotoW = width;
  record.PhotoH = height;
  record.UserPhoto = pixels;
  return TRUE;
}

void CHomeWnd::DestroyCtrls() {
  // Saving comes first because PutPhotoInto still needs m_pPhoto, which is deleted further down.
  if (CPerson* person = CPerson::GetCurrent()) {
    PersonRecord record;
    // The record is read again just before it is saved, so fields the card does not change go back
    // with the values the person holds now.
    person->GetBasicInfo(record);
    // A profile that was never loaded has no name; saving it would add a
    // nameless row beside the person's own.
    if (!record.UserName.empty()) {
      PutPhotoInto(record);
      person->SaveBasicInfo(record);  // the new pixels belong to the person now
      m_bPhotoChanged = FALSE;
    }
  }

  for (CImageButton* button : m_arrButtons) {
    // The window is asked to close while its C++ object still exists; deleting the object first
    // would leave no one to handle the messages of closing.
    if (button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
    delete button;
  }
  m_arrButtons.clear();

  if (m_memDC.GetSafeHdc()) {
    // GDI does not delete a bitmap that is selected into a DC, so the original one goes back in
    // before m_memBitmap is deleted.
    if (m_pOldBitmap) m_memDC.SelectObject(m_pOldBitmap);
    m_pOldBitmap = nullptr;
    m_memDC.DeleteDC();
  }
  m_memBitmap.DeleteObject();
  try {
    delete m_pPhoto;
  } catch (...) {
  }
  m_pPhoto = nullptr;
  CBaseModuleWnd::DestroyCtrls();
}

int CHomeWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 from WM_CREATE makes Windows give up the window, so nothing of the card is built
  // after a failed base.
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RECT client;
  GetClientRect(&client);
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);
  // The bitmap is made from the window's DC, not the new memory DC: a fresh memory DC holds a
  // monochrome bitmap, and one compatible with it would lose the colours.
  m_memBitmap.CreateCompatibleBitmap(&dc, client.right - client.left, client.bottom - client.top);
  m_pOldBitmap = m_memDC.SelectObject(&m_memBitmap);

  CreateControls();

  // The two frame pictures are drawn by the card itself, over the photo.
  for (size_t i = 1; i <= 2 && i < m_listPhoto.size(); ++i)
    if (m_listPhoto[i]) m_listPhoto[i]->bVisible = FALSE;
  DrawSkin(&m_memDC);
  ReopenPictures();
  return 0;
}

void CHomeWnd::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // The whole picture is put together in this buffer and copied to the screen once, so the layers
  // do not flicker when the mouse moves over the photo.
  CDC buffer;
  buffer.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, width, height);
  CBitmap* old = buffer.SelectObject(&bitmap);
  if (m_memDC.GetSafeHdc()) buffer.BitBlt(0, 0, width, height, &m_memDC, 0, 0, SRCCOPY);

  {
    Gdiplus::Graphics graphics(buffer.GetSafeHdc());
    // Picture item 1 is the normal frame and item 2 the one under the mouse. The frame is drawn
    // first, and the photo then covers its middle.
    const size_t frameIndex = m_bHover ? 2 : 1;
    if (frameIndex < m_listPhoto.size() && m_listPhoto[frameIndex]) {
      Gdiplus::Image frame(m_listPhoto[frameIndex]->Url.c_str());
      if (frame.GetLastStatus() == Gdiplus::Ok)
        graphics.DrawImage(&frame, static_cast<INT>(m_rcPhoto.left), static_cast<INT>(m_rcPhoto.top),
                           static_cast<INT>(m_rcPhoto.right - m_rcPhoto.left),
                           static_cast<INT>(m_rcPhoto.bottom - m_rcPhoto.top));
    }
    if (m_pPhoto) {
      // Centres the photo in the frame: a rectangle 120 wide starting at 10 puts it at 10 + (120 -
      // 100) / 2 = 20. In a rectangle smaller than 100 the offset turns negative and the photo
      // sticks out evenly.
      const int left = m_rcPhoto.left + (m_rcPhoto.right - m_rcPhoto.left - kPhotoSize) / 2;
      const int top = m_rcPhoto.top + (m_rcPhoto.bottom - m_rcPhoto.top - kPhotoSize) / 2;
      graphics.DrawImage(m_pPhoto, left, top, kPhotoSize, kPhotoSize);
    }
  }
  DrawTexts(buffer.GetSafeHdc());

  dc.BitBlt(0, 0, width, height, &buffer, 0, 0, SRCCOPY);
  // The buffer's first bitmap must be back in place before the local bitmap and DC are destroyed
  // at the end of the function.
  buffer.SelectObject(old);
}

void CHomeWnd::DrawTexts(HDC dc) {
  if (!dc) return;
  Gdiplus::Graphics graphics(dc);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);

  PersonRecord record;
  // The nickname is read from the record at each paint, while the profile lines come from
  // m_arrInfo, which changes only when BuildInfoLines runs.
  ReadRecord(record);
  Gdiplus::Font nameFont(L"宋体", 15.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
  graphics.DrawString(record.NickName.c_str(), static_cast<INT>(record.NickName.size()), &nameFont,
                      Gdiplus::RectF(125.0f, 100.0f, 230.0f, 25.0f), &format, &white);

  Gdiplus::Font lineFont(L"宋体", 13.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  float top = 250.0f;
  for (size_t i = 0; i < m_arrInfo.size(); ++i) {
    // Lines start at 250 and step by 25, so the six of them begin at 250, 275, 300, 325, 350 and
    // 375. The last box is 130 high and reaches down to 505, leaving room for a wrapped motto.
    const bool last = i + 1 == m_arrInfo.size();
    const Gdiplus::RectF box(8.0f, top, last ? 230.0f : 200.0f, last ? 130.0f : 20.0f);
    graphics.DrawString(m_arrInfo[i].c_str(), static_cast<INT>(m_arrInfo[i].size()), &lineFont, box,
                        &format, &black);
    top += 25.0f;
  }
}

BOOL CHomeWnd::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // TRUE says the background is done; OnPaint covers the whole client area, and erasing before it
  // would only flicker.
  return TRUE;
}

void CHomeWnd::OnMouseMove(UINT nFlags, CPoint point) {
  TrackHoverAndLeave(m_hWnd, m_bTrack);
  // PtInRect leaves out the right and bottom edges. The cursor chosen here is only stored;
  // OnSetCursor puts it up.
  if (::PtInRect(&m_rcPhoto, point)) {
    m_hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    m_bHover = TRUE;
  } else {
    m_hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    m_bHover = FALSE;
  }
  InvalidateRect(&m_rcPhoto, FALSE);
  CBaseModuleWnd::OnMouseMove(nFlags, point);
}

BOOL CHomeWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  (void)pWnd;
  (void)nHitTest;
  (void)message;
  ::SetCursor(m_hCursor);
  // Windows drops a request for the leave message once it has been delivered, so the flag is
  // raised again for the next OnMouseMove.
  m_bTrack = TRUE;
  // TRUE ends the handling of the message; the default handling would put the window class's own
  // cursor back.
  return TRUE;
}

void CHomeWnd::OnMouseLeave() {
  m_bHover = FALSE;
  InvalidateRect(&m_rcPhoto, FALSE);
}

void CHomeWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (::PtInRect(&m_rcPhoto, point)) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    ChangePhoto();
  }
  // A press on the card drags the main window.
  if (CWnd* main = AfxGetMainWnd())
    main->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}

void CHomeWnd::ChangePhoto() {
  const wchar_t* filter = CTools::LoadResString(kPhotoFilterString);
  CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, filter,
                      nullptr, 0, TRUE);
  if (chooser.DoModal() != IDOK) return;
  const CString path = chooser.GetPathName();
  Gdiplus::Bitmap picture(path.GetString());
  // A file that does not load leaves the photo as it was.
  if (picture.GetLastStatus() != Gdiplus::Ok || picture.GetWidth() == 0 || picture.GetHeight() == 0) return;

  // The crop starts on the picture's top-left quarter and keeps a square.
  CImgClipDlg crop(this);
  crop.m_pImage = &picture;
  // An 800 × 600 picture starts with the clip 0, 0, 400, 300, in picture pixels. The dialog only
  // borrows the picture, which is declared before it and therefore outlives it.
  crop.m_rcClip = RECT{0, 0, static_cast<LONG>(picture.GetWidth() / 2), static_cast<LONG>(picture.GetHeight() / 2)};
  crop.m_fRatio = 1.0f;
  if (crop.DoModal() != IDOK || !crop.m_pClipWnd) return;
  RECT clip;
  crop.m_pClipWnd->GetClipRect(&clip);
  SetClippedPhoto(&picture, clip);
}

LRESULT CHomeWnd::OnUserInfoChanged(WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  PersonRecord record;
  ReadRecord(record);
  // Only the texts are rebuilt. The photo is left alone, so one that was cropped but not yet saved
  // survives the change.
  BuildInfoLines(record);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return 0;
}

void CHomeWnd::OnWriteDiary() {
  // Without a diary module the switch would find nothing: say so instead.
  if (!home::ModuleExists(ID_MODULE_DIARY)) {
    home::ShowNotYetAvailable();
    return;
  }
  // Not null here: ModuleExists answers FALSE without a main window.
  CWnd* main = AfxGetMainWnd();
  // Sent, not posted: the switch must be finished before the command below goes out, or the
  // command would reach the module shown before.
  main->SendMessage(UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  // The frame hands the command to the module it now shows.
  main->SendMessage(UWM_MODULE_COMMAND, ID_DIARY_WRITE_TODAY, 1);
}
