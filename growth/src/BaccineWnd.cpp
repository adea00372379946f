/*
 * Shows a person's vaccination schedule as a two-column list, a detail area with editable controls
 * and a strip of cards by age. The constructor loads the records; OnCreate copies them into a
 * working list, which edits change, and a snapshot, against which SaveChanges finds what to write.
 * A choice in the list or on the strip ends in ShowRecordDetail, which rebuilds the background
 * bitmap and then refreshes the controls lying over it. OnPaint also fills a second bitmap with
 * the controls' contents drawn in, which CopyToDC hands out as a picture. DestroyCtrls saves
 * before it clears the lists.
 */
#include "growth/BaccineWnd.h"

#include <cwchar>

#include "foundation/BackgroundDC.h"
#include "foundation/AppConfig.h"
#include "foundation/CusMessageBox.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/XMLProfile.h"
#include "growth/TimeShiftControl.h"
#include "growth/FitText.h"
#include "growth/VaccineData.h"
#include "kernel/ServiceSettings.h"
#include "mfc/RichEditCtrl.h"
#include "store/Person.h"

IMPLEMENT_DYNAMIC(CBaccineWnd, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CBaccineWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, &CBaccineWnd::OnMouseLeave)
  ON_WM_LBUTTONDOWN()
  ON_COMMAND_RANGE(11152, 11154, &CBaccineWnd::OnVaccineCommand)
  ON_EN_CHANGE(11155, &CBaccineWnd::OnAddressChange)
  ON_MESSAGE(UWM_DATE_PICKED, &CBaccineWnd::OnDatePicked)
  ON_MESSAGE(UWM_VACCINE_REFRESH, &CBaccineWnd::OnVaccineRefresh)
END_MESSAGE_MAP()

namespace {

// These numbers must agree with the layout's WndID values and with the literals in the message
// map, where 11152 to 11154 lead to OnVaccineCommand and 11155 to OnAddressChange.
constexpr int kHomeButton = 11152;
constexpr int kDateButton = 11153;
constexpr int kDoneCheck = 11154;
constexpr int kPlaceEdit = 11155;
constexpr int kAdviceEdit = 11156;
constexpr int kTimeLine = 11151;
constexpr int kPanel = 11160;
const wchar_t kFontFace[] = L"宋体";
// What the home page button says when no browser takes the page, and when
// the installation names no home page.
constexpr UINT kPageNotOpened = 1650;
constexpr UINT kNoHomePage = 1654;
// Repainted as one piece when the shown record changes. The list rows end at x = 472, left of it,
// and are invalidated row by row.
const RECT kDetailArea = {540, 150, 790, 510};

// Turns a null text into an empty string, since building a wstring from null is undefined.
std::wstring ResText(UINT id) {
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

// Also handed to FittingFontSize, which needs a maker of fonts of a given size. The generic sans
// serif face stands in when the named one is not installed.
Gdiplus::Font BaccineFont(float size) {
  Gdiplus::FontFamily family(kFontFace);
  if (family.IsAvailable()) return Gdiplus::Font(&family, size, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  return Gdiplus::Font(Gdiplus::FontFamily::GenericSansSerif(), size, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
}

}  // namespace

CBaccineWnd::CBaccineWnd() { m_allRecords = LoadPersonVaccinations(); }

CBaccineWnd::~CBaccineWnd() {
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pBkOld);
  FreeBackgroundDC(m_pContentDC, m_pContentBitmap, m_pContentOld);
}

int CBaccineWnd::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"CBaccineWnd_");
  return CBaseModuleWnd::LoadLayout(profile);
}

// The callback given to the child controls for their background. An owner of another class yields
// null.
CDC* CBaccineWnd::GetBackgroundDC(CWnd* owner) {
  CBaccineWnd* self = dynamic_cast<CBaccineWnd*>(owner);
  return self ? self->m_pBkDC : nullptr;
}

// ---- the records --------------------------------------------------------------

void CBaccineWnd::InitRecords() {
  // Both lists start equal and must keep the same order, because SaveChangedVaccinations compares
  // them index by index. Edits go to m_working only; a snapshot entry moves on once its record has
  // been written.
  m_working = m_allRecords;
  m_snapshot = m_working;
}

// Maps the vaccine id carried by the strip's messages to a list index. The first match counts, and
// −1 means that the id is not in the list.
int CBaccineWnd::RowOfVaccine(int antivirusId) const {
  for (size_t i = 0; i < m_working.size(); ++i)
    if (m_working[i].nAntivirusID == antivirusId) return static_cast<int>(i);
  return -1;
}

// The pointer leads into m_working, so SaveChanges later finds what is edited through it; it is
// valid until that list is rebuilt or cleared. Callers must expect null when the selection is
// outside the list.
VaccinationRecord* CBaccineWnd::CurrentRecord() {
  if (m_nSelected < 0 || static_cast<size_t>(m_nSelected) >= m_working.size()) return nullptr;
  return &m_working[m_nSelected];
}

RECT CBaccineWnd::RowRect(int row) {
  RECT rc = {115, 162, 247, 180};
  const int column = row < 13 ? 0 : 1;
  const int line = row < 13 ? row : row - 13;
  OffsetRect(&rc, column * 225, line * 25);
  return rc;
}

// 20240305 becomes 2024.03.05; 0 or a value that is no date gives an empty caption.
std::wstring CBaccineWnd::DateCaption(int persistTm) {
  int y = 0, m = 0, d = 0;
  if (!DecodeVaccineDate(persistTm, &y, &m, &d)) return std::wstring();
  wchar_t text[32];
  std::swprintf(text, 32, L"%d.%02d.%02d", y, m, d);
  return text;
}

// Entries without a window are passed over before their control id is read. Null means that the
// layout had no such button or that it could not be created.
CImageButton* CBaccineWnd::FindButton(int id) const {
  for (CImageButton* button : m_buttons)
    if (button && button->GetSafeHwnd() && button->GetDlgCtrlID() == id) return button;
  return nullptr;
}

// Changes the caption only; the record's own date is set in PickDate.
void CBaccineWnd::SetButtonDate(const SYSTEMTIME* date, int id) {
  CImageButton* button = FindButton(id);
  if (!button || !date) return;
  wchar_t text[32];
  std::swprintf(text, 32, L"%d.%02d.%02d", date->wYear, date->wMonth, date->wDay);
  button->SetCaptionText(text);
  button->Invalidate(FALSE);
}

// A stored date wins, and 0 means none, which gives the computed due date. For a birthday of 15
// March 2023 and a due age of 8 months that is 20231115. The record itself stays at 0, so merely
// viewing it leaves nothing to save.
int CBaccineWnd::ShownDate(const VaccinationRecord& record) const {
  return record.PersistTm != 0 ? record.PersistTm : VaccineDueDate(m_birthday, record.InoculateTm);
}

// Takes the record as an argument instead of the selection, because OnCreate passes m_firstRecord,
// which is not an element of the list. The background bitmap is rebuilt first, since the controls
// refreshed after it take their background from there.
void CBaccineWnd::ShowRecordDetail(VaccinationRecord& record) {
  // A record without a date shows its due date; only a picked date is kept.
  const int shownDate = ShownDate(record);
  const bool done = record.RecordInfo == 1;

  // Both mark pictures are hidden so that DrawSkin leaves their places free. Further down, picture
  // 1 is drawn by hand at place 1 for a done vaccine and at place 2 for one not done.
  if (m_listPhoto.size() > 2 && m_listPhoto[1] && !m_listPhoto[1]->Url.empty()) {
    m_listPhoto[1]->bVisible = FALSE;
    m_listPhoto[2]->bVisible = FALSE;
  }
  if (m_pBkDC && GetSafeHwnd()) {
    RECT client;
    GetClientRect(&client);
    {
      // The skin is put together in a temporary bitmap, and the copy into m_pBkDC wipes the text
      // and mark of the record shown before.
      CDC temp;
      CBitmap bitmap;
      temp.CreateCompatibleDC(m_pBkDC);
      bitmap.CreateCompatibleBitmap(m_pBkDC, client.right, client.bottom);
      CBitmap* old = temp.SelectObject(&bitmap);
      DrawSkin(&temp);
      m_pBkDC->BitBlt(0, 0, client.right, client.bottom, &temp, 0, 0, SRCCOPY);
      // Needed before the block ends: bitmap is destroyed ahead of temp, and GDI does not delete a
      // bitmap still selected into a DC.
      temp.SelectObject(old);
    }
    Gdiplus::Graphics g(m_pBkDC->GetSafeHdc());
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const Gdiplus::Font font = BaccineFont(13.0f);
    const Gdiplus::SolidBrush red(Gdiplus::Color(0xFFFF0000));
    const Gdiplus::SolidBrush blue(Gdiplus::Color(0xFF008BD3));
    auto text = [&](const std::wstring& s, float x, float y, const Gdiplus::Brush& brush) {
      g.DrawString(s.c_str(), static_cast<INT>(s.size()), &font, Gdiplus::PointF(x, y), &brush);
    };
    text(record.AntivirusName + L"(" + record.ReMark + L")", 540, 160, red);
    text(ResText(715) + std::to_wstring(record.InoculateTm) + ResText(716), 540, 185, blue);
    text(ResText(717), 560, 212, blue);
    text(ResText(718), 540, 241, blue);
    text(ResText(719), 540, 274, blue);
    if (m_listPhoto.size() > 2 && m_listPhoto[1] && !m_listPhoto[1]->Url.empty()) {
      // The picture is read from its file at each call; if that fails, the detail appears without
      // a mark.
      Gdiplus::Bitmap mark(m_listPhoto[1]->Url.c_str());
      const RECT& at = m_listPhoto[done ? 1 : 2]->rc;
      if (mark.GetLastStatus() == Gdiplus::Ok)
        g.DrawImage(&mark, static_cast<INT>(at.left), static_cast<INT>(at.top), static_cast<INT>(at.right - at.left),
                    static_cast<INT>(at.bottom - at.top));
    }
  }

  if (m_pAdvice && m_pAdvice->GetSafeHwnd()) m_pAdvice->SetWindowText((L"    " + record.MainTip).c_str());
  if (CImageButton* date = FindButton(kDateButton)) {
    date->SetCaptionText(DateCaption(shownDate).c_str());
    // The date button, like the place edit below, can be used only while the vaccine is marked as
    // done.
    date->SetState(done ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED);
    date->Invalidate(FALSE);
  }
  if (m_pDoneCheck && m_pDoneCheck->GetSafeHwnd()) {
    m_pDoneCheck->m_bChecked = done ? TRUE : FALSE;
    m_pDoneCheck->Invalidate(FALSE);
  }
  if (m_pPlaceEdit && m_pPlaceEdit->GetSafeHwnd()) {
    m_pPlaceEdit->EnableWindow(done ? TRUE : FALSE);
    // SetWindowText makes the edit report a change at once, and OnAddressChange would then store
    // the text in the selected record, which need not be the one shown here. The flag makes that
    // handler return early.
    m_bSettingPlace = true;
    m_pPlaceEdit->SetWindowText(record.InoculateAddress.c_str());
    m_bSettingPlace = false;
  }
  if (GetSafeHwnd()) InvalidateRect(&kDetailArea, FALSE);
}

// Accepts −1 and rows beyond the list, so callers can pass an old selection or hover row without
// checking it.
void CBaccineWnd::RepaintRow(int row) {
  if (row < 0 || row >= kRows || !GetSafeHwnd()) return;
  const RECT rc = RowRect(row);
  InvalidateRect(&rc, FALSE);
}

// Handles a choice made in the list: nothing happens for the row already selected, and the strip
// is left as it is. Choices on the strip arrive in OnVaccineRefresh instead.
void CBaccineWnd::SelectRow(int row) {
  if (row == m_nSelected || row < 0 || row >= kRows || static_cast<size_t>(row) >= m_working.size()) return;
  const int previous = m_nSelected;
  m_nSelected = row;
  RepaintRow(previous);
  RepaintRow(row);
  ShowRecordDetail(m_working[row]);
}

void CBaccineWnd::ToggleDone() {
  VaccinationRecord* record = CurrentRecord();
  if (!record) return;
  // Only 1 counts as done here, so 0 and other values turn into 1.
  record->RecordInfo = record->RecordInfo == 1 ? 0 : 1;
  ShowRecordDetail(*record);
  // The strip shows the same flag on its card of this vaccine.
  m_panel.SetDone(record->nAntivirusID, record->RecordInfo == 1 ? TRUE : FALSE);
  if (GetSafeHwnd() && m_nSelected < kRows) {
    // The mark starts 130 pixels into a row whose rectangle is only 132 wide, so RepaintRow would
    // miss the part beyond it. A mark 16 pixels wide in row 0 needs {245, 162, 261, 180}. Without
    // a mark picture the rectangle is empty.
    RECT rc = RowRect(m_nSelected);
    const int markWidth = m_pRowImages[3] ? static_cast<int>(m_pRowImages[3]->GetWidth()) : 0;
    rc = RECT{rc.left + 130, rc.top, rc.left + 130 + markWidth, rc.bottom};
    InvalidateRect(&rc, FALSE);
  }
}

// Saving compares with the snapshot, so a place that is changed and then typed back as it was
// leaves nothing to write.
void CBaccineWnd::SetPlace(const std::wstring& place) {
  VaccinationRecord* record = CurrentRecord();
  if (record && record->InoculateAddress != place) record->InoculateAddress = place;
}

// The time is taken as UTC and converted to local time first, or the day could be off by one near
// midnight. 5 March 2024 is stored as 20240305. If a conversion fails, neither the record nor the
// button changes.
void CBaccineWnd::PickDate(const FILETIME& utc, int buttonId) {
  FILETIME local{};
  SYSTEMTIME st{};
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &st)) return;
  if (VaccinationRecord* record = CurrentRecord()) record->PersistTm = st.wYear * 10000 + st.wMonth * 100 + st.wDay;
  SetButtonDate(&st, buttonId);
}

// Hands the strip the records of up to three due ages from the given month on. When there are
// none, the strip keeps its former cards. SelectById posts the first vaccine's id back to this
// window, so the list row and the details follow when OnVaccineRefresh runs.
void CBaccineWnd::ShowAgeGroup(int months) {
  m_ageGroup.clear();
  CollectAgeGroup(m_working, months, m_ageGroup);
  if (m_ageGroup.empty()) return;
  m_panel.SetRecords(m_ageGroup, TRUE);
  m_panel.SelectById(m_ageGroup.front().nAntivirusID);
}

// Gives the state of the last OnPaint, not a fresh drawing. The result is 1 even when there was
// nothing to copy.
int CBaccineWnd::CopyToDC(CDC* dc) {
  if (!dc || !m_pContentDC || !GetSafeHwnd()) return 1;
  RECT client;
  GetClientRect(&client);
  dc->BitBlt(0, 0, client.right, client.bottom, m_pContentDC, 0, 0, SRCCOPY);
  return 1;
}

// ---- creation and destruction -------------------------------------------------

int CBaccineWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RECT client;
  GetClientRect(&client);
  // Made before the controls, which reach m_pBkDC through the callback they are given below.
  MakeBackgroundDC(this, m_pBkDC, m_pBkBitmap, m_pBkOld);
  MakeBackgroundDC(this, m_pContentDC, m_pContentBitmap, m_pContentOld);
  DrawSkin(m_pBkDC);
  const std::wstring skin = CAppConfig::CurrentSkinFolder();

  // A control that cannot be created is deleted and skipped; the code that uses the controls later
  // tests whether they exist.
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item) continue;
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    const UINT id = static_cast<UINT>(item->WndID);
    if (item->Type == L"Btn") {
      auto* button = new CImageButton(&CBaccineWnd::GetBackgroundDC, this);
      if (!button->Create(item->BtnName.c_str(), 0x5000000B, rc, this, id)) {
        delete button;
        continue;
      }
      button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
      if (id == kDateButton) button->m_crText = RGB(0, 0, 0);
      m_buttons.push_back(button);
    } else if (item->Type == L"CkBtn") {
      auto* check = new CImageCheckButton;
      check->m_pfnGetBkDC = &CBaccineWnd::GetBackgroundDC;
      check->m_pOwner = this;
      if (!check->Create(L"", 0x5000000B, rc, this, id)) {
        delete check;
        continue;
      }
      check->SetCheckImages(skin + item->Focus, skin + item->Click, skin + item->Disable, skin + item->Normal,
                            skin + item->Click, skin + item->Focus);
      // The first done check is held apart because ShowRecordDetail sets its tick. Being outside
      // m_buttons, it is destroyed on its own in DestroyCtrls.
      if (id == kDoneCheck && !m_pDoneCheck)
        m_pDoneCheck = check;
      else
        m_buttons.push_back(check);
    } else if (item->Type == L"Edit" && id == kAdviceEdit) {
      // There is one advice box; a second layout item with this id is ignored.
      if (m_pAdvice) continue;
      m_pAdvice = new CRichEditCtrl;
      if (!m_pAdvice->Create(0x52201804, rc, this, id)) {
        delete m_pAdvice;
        m_pAdvice = nullptr;
        continue;
      }
      m_pAdvice->ModifyStyleEx(0, WS_EX_TRANSPARENT);
      CHARFORMAT cf{};
      cf.cbSize = sizeof(cf);
      cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD;
      // CHARFORMAT heights are in twips, twentieths of a point, so 203 is 10.15 points.
      cf.yHeight = 203;
      cf.crTextColor = RGB(0, 139, 211);
      // The structure was zeroed, so copying at most LF_FACESIZE − 1 characters leaves a
      // terminator.
      std::wcsncpy(cf.szFaceName, kFontFace, LF_FACESIZE - 1);
      m_pAdvice->SetDefaultCharFormat(cf);
    } else if (item->Type == L"Edit") {
      // The first edit with an id other than the advice box becomes the place edit. Its typing
      // reaches the record only when its id is 11155, the one in the message map.
      if (m_pPlaceEdit) continue;
      m_pPlaceEdit = new CTransparentEdit(&CBaccineWnd::GetBackgroundDC);
      if (!m_pPlaceEdit->Create(0x50800000, rc, this, id)) {
        delete m_pPlaceEdit;
        m_pPlaceEdit = nullptr;
        continue;
      }
      m_pPlaceEdit->SetEditFont(14, kFontFace, RGB(0, 0, 0), 300);
      m_pPlaceEdit->m_nOffsetX = 3;
      m_pPlaceEdit->m_nOffsetY = 0;
    }
  }

  PersonRecord me;
  if (CPerson* person = CPerson::GetCurrent()) person->GetBasicInfo(me);
  // The record keeps the birthday as the two halves of a FILETIME. Due dates and the time line
  // both start from it.
  m_birthday.dwLowDateTime = static_cast<DWORD>(me.LowBirthday);
  m_birthday.dwHighDateTime = static_cast<DWORD>(me.HighBirthday);

  CXMLProfile* profile = GetProfile(GetProfileMap(), L"TrackModule.xml");
  for (LayoutWndItem* item : m_listWnd) {
    if (!item || item->pWnd) continue;
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    if (item->WndID == kPanel && !m_panel.GetSafeHwnd()) {
      m_panel.m_pfnGetBkDC = &CBaccineWnd::GetBackgroundDC;
      m_panel.m_pOwner = this;
      // Loaded before Create, because creation runs the panel's OnCreate, which turns the layout's
      // pictures into card images.
      m_panel.LoadLayout(profile);
      m_panel.Create(nullptr, L"BaccineWnd", 0x54000000, rc, this, kPanel);
    }
    if (item->WndID == kTimeLine && !m_pTimeLine) {
      auto* line = new CTimeShiftControl(&CBaccineWnd::GetBackgroundDC, this);
      if (!line->Create(nullptr, L"TimeLine", 0x54000008, rc, this, kTimeLine)) {
        delete line;
        continue;
      }
      // The birthday's calendar fields as they stand.
      ::FileTimeToSystemTime(&m_birthday, &line->m_stBase);
      // Comes after Create, since the marks are spread over the client width, and after the base
      // date, from which the knob's text is reckoned.
      line->ResetMarks(FALSE);
      line->SetVaccineMode(TRUE);
      std::wstring background = skin;
      CTools::GetInstance()->ReadBkImagePath(profile, "BaccineWnd_TimeShiftBkImg", background);
      // A path still equal to the skin folder means that no picture name was added, so there is no
      // file to load.
      if (background != skin) line->SetBkImage(background);
      m_pTimeLine = line;
    }
  }

  // Fills m_working, which the strip's first group and CurrentRecord read just below.
  InitRecords();
  // The strip starts where the time line's knob does, on the groups from birth,
  // with the vaccine of the selected row marked; nothing is posted.
  if (m_panel.GetSafeHwnd()) {
    CollectAgeGroup(m_working, 0, m_ageGroup);
    if (!m_ageGroup.empty()) {
      m_panel.SetRecords(m_ageGroup, FALSE);
      if (const VaccinationRecord* current = CurrentRecord())
        CAntivirusPanel::Press(m_panel.m_items, POINT{-1, -1}, true, current->nAntivirusID);
    }
  }
  // Cleared first, because ReadFirstVaccination keeps the fields as they are when there is no row
  // with id 1.
  m_firstRecord = VaccinationRecord();
  ReadFirstVaccination(m_firstRecord, me.UserName);
  ShowRecordDetail(m_firstRecord);

  const wchar_t* names[4] = {L"Track\\ItemNormal.png", L"Track\\ItemHover.png", L"Track\\ItemDown.png",
                             L"Track\\Vaccine.png"};
  // Index 0 to 2 are the normal, hover and selected row pictures, and 3 is the done mark. One that
  // fails to load stays null, and PaintRows leaves it out.
  for (int i = 0; i < 4; ++i) {
    auto* image = new Gdiplus::Bitmap((skin + names[i]).c_str());
    if (image->GetLastStatus() != Gdiplus::Ok) {
      delete image;
      image = nullptr;
    }
    m_pRowImages[i] = image;
  }
  (void)kHomeButton;
  (void)kPlaceEdit;
  return 0;
}

// Records that were written enter the snapshot, while failed ones stay different, so a later call
// tries just those again. One message covers all failures, and the caller gets their number.
int CBaccineWnd::SaveChanges() {
  PersonRecord me;
  if (CPerson* person = CPerson::GetCurrent()) person->GetBasicInfo(me);
  const int failed = SaveChangedVaccinations(m_working, m_snapshot, me.UserName);
  if (failed > 0) {
    CCusMessageBox box(MB_OK | MB_ICONWARNING, ResText(1640).c_str());
    box.DoModal();
  }
  return failed;
}

void CBaccineWnd::DestroyCtrls() {
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pBkOld);
  FreeBackgroundDC(m_pContentDC, m_pContentBitmap, m_pContentOld);
  for (CImageButton*& button : m_buttons) {
    try {
      if (button && button->GetSafeHwnd()) button->DestroyWindow();
      delete button;
    } catch (...) {
    }
    button = nullptr;
  }

  // Must come before the lists are cleared, or the edits would be lost. Once they are empty, a
  // second DestroyCtrls finds nothing to write.
  SaveChanges();

  m_buttons.clear();
  m_ageGroup.clear();
  m_working.clear();
  m_snapshot.clear();
  if (m_pPlaceEdit) {
    if (m_pPlaceEdit->GetSafeHwnd()) m_pPlaceEdit->DestroyWindow();
    delete m_pPlaceEdit;
    m_pPlaceEdit = nullptr;
  }
  if (m_pDoneCheck) {
    if (m_pDoneCheck->GetSafeHwnd()) m_pDoneCheck->DestroyWindow();
    delete m_pDoneCheck;
    m_pDoneCheck = nullptr;
  }
  if (m_pTimeLine) {
    if (m_pTimeLine->GetSafeHwnd()) m_pTimeLine->SendMessage(WM_CLOSE);
    delete m_pTimeLine;
    m_pTimeLine = nullptr;
  }
  // The panel is a member object, so only its window is closed; nothing is deleted.
  if (m_panel.GetSafeHwnd()) m_panel.SendMessage(WM_CLOSE);
  for (Gdiplus::Image*& image : m_pRowImages) {
    delete image;
    image = nullptr;
  }
  if (m_pAdvice) {
    if (m_pAdvice->GetSafeHwnd()) m_pAdvice->DestroyWindow();
    delete m_pAdvice;
    m_pAdvice = nullptr;
  }
  CBaseModuleWnd::DestroyCtrls();
}

// ---- painting -------------------------------------------------------------------

BOOL CBaccineWnd::OnEraseBkgnd(CDC*) { return TRUE; }

float CBaccineWnd::RowFontSize(Gdiplus::Graphics& g, const std::wstring& caption, float width) {
  return FittingFontSize(g, caption, width, kRowFontSize, kRowFontSizeMin, BaccineFont);
}

void CBaccineWnd::PaintRows(CDC* dc) {
  Gdiplus::Graphics g(dc->GetSafeHdc());
  const Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  for (int row = 0; row < kRows && static_cast<size_t>(row) < m_working.size(); ++row) {
    const VaccinationRecord& r = m_working[row];
    const RECT rc = RowRect(row);
    // The selected look takes precedence over the hover look when both apply to a row.
    Gdiplus::Image* back = m_pRowImages[row == m_nSelected ? 2 : row == m_nHover ? 1 : 0];
    if (back)
      g.DrawImage(back, static_cast<INT>(rc.left), static_cast<INT>(rc.top), static_cast<INT>(back->GetWidth()),
                  static_cast<INT>(back->GetHeight()));
    // A name too long for the row at the usual size is drawn smaller, on one line.
    const std::wstring caption = r.AntivirusName + L"(" + r.ReMark + L")";
    // The text has 132 − kRowTextMargin pixels, as rows are equally wide in both columns.
    const Gdiplus::Font font = BaccineFont(RowFontSize(g, caption, static_cast<float>(rc.right - rc.left - kRowTextMargin)));
    g.DrawString(caption.c_str(), static_cast<INT>(caption.size()), &font,
                 Gdiplus::RectF(static_cast<float>(rc.left), static_cast<float>(rc.top + 2),
                                static_cast<float>(rc.right - rc.left), static_cast<float>(rc.bottom - rc.top)),
                 &format, &white);
    if (r.RecordInfo == 1 && m_pRowImages[3])
      g.DrawImage(m_pRowImages[3], static_cast<INT>(rc.left + 130), static_cast<INT>(rc.top),
                  static_cast<INT>(m_pRowImages[3]->GetWidth()), static_cast<INT>(m_pRowImages[3]->GetHeight()));
  }
}

// The controls are child windows and do not appear in the parent's bitmap, so their contents are
// drawn here by hand for the saved picture.
void CBaccineWnd::PaintSavedDetail(CDC* dc) {
  VaccinationRecord* record = CurrentRecord();
  if (!record) return;
  Gdiplus::Graphics g(dc->GetSafeHdc());
  const Gdiplus::Font font = BaccineFont(13.0f);
  const Gdiplus::SolidBrush blue(Gdiplus::Color(0xFF008BD3));
  Gdiplus::StringFormat middle;
  middle.SetAlignment(Gdiplus::StringAlignmentNear);
  middle.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  middle.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  Gdiplus::StringFormat top;
  top.SetAlignment(Gdiplus::StringAlignmentNear);
  top.SetLineAlignment(Gdiplus::StringAlignmentNear);
  top.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  const bool done = record->RecordInfo != 0;
  Gdiplus::Bitmap mark((skin + (done ? L"SettingPage\\Setting_Sel.png" : L"SettingPage\\Setting_unSel.png")).c_str());
  if (mark.GetLastStatus() == Gdiplus::Ok) g.DrawImage(&mark, 540, 210, 15, 15);
  // A vaccine not done gets neither a date nor a place in the picture.
  if (done) {
    // The date the button shows: the stored one, else the due date.
    const std::wstring date = DateCaption(ShownDate(*record));
    g.DrawString(date.c_str(), static_cast<INT>(date.size()), &font, Gdiplus::RectF(610, 237, 102, 23), &middle, &blue);
    g.DrawString(record->InoculateAddress.c_str(), static_cast<INT>(record->InoculateAddress.size()), &font,
                 Gdiplus::RectF(610, 270, 160, 18), &middle, &blue);
  }
  const std::wstring advice = L"    " + record->MainTip;
  g.DrawString(advice.c_str(), static_cast<INT>(advice.size()), &font, Gdiplus::RectF(545, 300, 240, 190), &top, &blue);
}

void CBaccineWnd::OnPaint() {
  CPaintDC paint(this);
  RECT client;
  GetClientRect(&client);
  CDC temp;
  CBitmap bitmap;
  temp.CreateCompatibleDC(&paint);
  bitmap.CreateCompatibleBitmap(&paint, client.right, client.bottom);
  CBitmap* old = temp.SelectObject(&bitmap);
  // m_pBkDC already holds the skin, the detail texts and the mark from ShowRecordDetail, so
  // painting has only the rows to add.
  if (m_pBkDC) temp.BitBlt(0, 0, client.right, client.bottom, m_pBkDC, 0, 0, SRCCOPY);
  PaintRows(&temp);
  // The screen gets its copy before the control contents are added: there the controls draw
  // themselves, and text beneath the transparent ones would show twice.
  paint.BitBlt(0, 0, client.right, client.bottom, &temp, 0, 0, SRCCOPY);
  // The saved picture also shows what the controls show on screen.
  PaintSavedDetail(&temp);
  if (m_pContentDC) m_pContentDC->BitBlt(0, 0, client.right, client.bottom, &temp, 0, 0, SRCCOPY);
  temp.SelectObject(old);
}

HBRUSH CBaccineWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_EDIT && pDC) {
    pDC->SetBkMode(TRANSPARENT);
    // The edit draws its own background through its erase handler, and the hollow brush returned
    // below keeps Windows from filling over it.
    if (auto* edit = dynamic_cast<CTransparentEdit*>(pWnd)) edit->OnEraseBkgnd(pDC);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CBaseModuleWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- the mouse ----------------------------------------------------------------------

void CBaccineWnd::OnMouseMove(UINT nFlags, CPoint point) {
  int under = -1;
  // Rows are 18 pixels high and 25 apart, so they do not overlap and the first hit is the only
  // one. In the gaps between them no row is found.
  for (int row = 0; row < kRows && static_cast<size_t>(row) < m_working.size(); ++row) {
    const RECT rc = RowRect(row);
    if (PtInRect(&rc, point)) {
      under = row;
      break;
    }
  }
  if (under >= 0) {
    // Movement within the row already hovered requests no repaint.
    if (under != m_nSelected && under != m_nHover) {
      RepaintRow(m_nHover);
      RepaintRow(under);
      m_nHover = under;
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  } else {
    if (m_nHover >= 0) {
      RepaintRow(m_nHover);
      m_nHover = -1;
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  }
  // Windows reports leaving once per request. Tracking is therefore armed at the first move and
  // again only after OnMouseLeave has set the flag.
  if (m_bTrackLeave) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_HOVER | TME_LEAVE;
    tme.hwndTrack = GetSafeHwnd();
    tme.dwHoverTime = 10;
    ::TrackMouseEvent(&tme);
    m_bTrackLeave = FALSE;
  }
  CBaseModuleWnd::OnMouseMove(nFlags, point);
}

// Clears the highlight when the pointer leaves the window straight from a row, where no further
// mouse move would do it.
LRESULT CBaccineWnd::OnMouseLeave(WPARAM, LPARAM) {
  m_bTrackLeave = TRUE;
  if (m_nHover >= 0) {
    RepaintRow(m_nHover);
    m_nHover = -1;
  }
  return 0;
}

void CBaccineWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  // The press acts on the row under the pointer (the hover row).
  if (m_nHover >= 0 && m_nHover != m_nSelected) SelectRow(m_nHover);
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}

// ---- commands and messages ------------------------------------------------------------

void CBaccineWnd::OnVaccineCommand(UINT id) {
  switch (id) {
    case kHomeButton: {
      // The maker's home page is a service address of the installation.
      const std::wstring page = platform::ServiceSetting(L"Maker", L"Home");
      // An empty setting means that there is no page to open, and no browser is tried.
      // ShellExecuteW reports failure with a value of 32 or less.
      if (page.empty())
        CTools::ShowMsgBox(ResText(kNoHomePage).c_str(), MB_OK | MB_ICONERROR);
      else if (reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr,
                                                         SW_SHOWNORMAL)) <= 32)
        CTools::ShowMsgBox(ResText(kPageNotOpened).c_str(), MB_OK | MB_ICONERROR);
      break;
    }
    case kDateButton: {
      CImageButton* button = FindButton(kDateButton);
      if (!button) break;
      RECT rc;
      button->GetWindowRect(&rc);
      // These are screen coordinates, as GetWindowRect gives them: an area of 159 by 189 pixels
      // directly under the button. A button with left 700 and bottom 400 gives {700, 400, 859,
      // 589}.
      const RECT where = {rc.left, rc.bottom, rc.left + 159, rc.bottom + 189};
      CTools::ShowFloatCalendar(this, &m_birthday, where, this, kDateButton, FALSE);
      break;
    }
    case kDoneCheck:
      ToggleDone();
      break;
    default:
      break;
  }
}

void CBaccineWnd::OnAddressChange() {
  // The flag separates the user's typing from text that ShowRecordDetail puts into the edit.
  if (m_bSettingPlace || !m_pPlaceEdit) return;
  CString text;
  m_pPlaceEdit->GetWindowText(text);
  SetPlace(std::wstring(text.GetString()));
}

// wParam is a pointer, so the sender's FILETIME must still exist while this runs; it is not kept.
// lParam is the id of the button whose caption gets the date.
LRESULT CBaccineWnd::OnDatePicked(WPARAM wParam, LPARAM lParam) {
  const FILETIME* utc = reinterpret_cast<const FILETIME*>(wParam);
  if (utc) PickDate(*utc, static_cast<int>(lParam));
  return 0;
}

// Answers the ids posted by the strip. Unlike SelectRow it refreshes the details even when the row
// is already selected, and it accepts rows beyond kRows, which RepaintRow passes over. Nothing is
// sent back to the strip, so the two cannot keep triggering each other.
LRESULT CBaccineWnd::OnVaccineRefresh(WPARAM wParam, LPARAM) {
  const int row = RowOfVaccine(static_cast<int>(wParam));
  if (row < 0) return 0;
  if (row != m_nSelected) {
    const int previous = m_nSelected;
    m_nSelected = row;
    RepaintRow(previous);
    RepaintRow(m_nSelected);
  }
  ShowRecordDetail(m_working[row]);
  return 0;
}
