/*
 * Lets the current person change the password in a popup with three edits and two image buttons.
 * OnInitDialog reads the stored password and prepares m_memDC, the composed background that the
 * controls fetch through GetBkDC and that OnPaint copies before adding labels and messages. A
 * field is checked when it loses focus, and the same checks run again on OK. WritePassword then
 * updates the person record and the account store, putting the record back if the second write
 * fails.
 */
#include "growth/ModifyPWDDlg.h"

#include "foundation/AppConfig.h"
#include "foundation/DialogTemplates.h"
#include "foundation/ImageButton.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "growth/BaseSetting.h"
#include "growth/SettingsHost.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"

namespace {

const wchar_t kProfile[] = L"SettingModule.xml";
const wchar_t kPrefix[] = L"CModifyPWDDlg_";
constexpr int kWidth = 442;
constexpr int kHeight = 213;
constexpr int kMaxChars = 15;

// Per field: where its message and warning sign go and what is repainted.
const RECT kMessageRects[3] = {{313, 56, 313 + 119, 56 + 40}, {313, 96, 313 + 119, 96 + 40},
                               {313, 136, 313 + 119, 136 + 45}};
// One row each: x 301, where the warning sign starts, to 442, the dialog's width, so that a
// message and its sign are repainted together.
const RECT kRepaintRects[3] = {{301, 56, 442, 96}, {301, 96, 442, 136}, {301, 136, 442, 181}};
const POINT kWarnPoints[3] = {{301, 56}, {301, 96}, {301, 136}};

CString ResText(UINT id) { return CString(CTools::LoadResString(id)); }

// A GDI+ image built from an unreadable file is still an object, so the pointer alone proves
// nothing; the status and size decide.
bool Drawable(Gdiplus::Image* image) {
  return image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0 && image->GetHeight() > 0;
}

// Relies on consecutive control ids: old, new and confirm give 0, 1 and 2, the index into
// m_strMessage and the tables above.
int FieldOf(UINT id) { return static_cast<int>(id) - IDC_PWD_OLD; }

// The host's person comes first and CPerson::GetCurrent() is the fallback. Callers test the result
// for null.
CPerson* CurrentPerson() {
  ISettingsHost* app = GetSettingsHost();
  if (app && app->GetPerson()) return app->GetPerson();
  return CPerson::GetCurrent();
}

}  // namespace

BEGIN_MESSAGE_MAP(CModifyPWDDlg, CDialog)
  ON_BN_CLICKED(IDC_PWD_OK, &CModifyPWDDlg::OnOkClicked)
  ON_BN_CLICKED(IDC_PWD_CANCEL, &CModifyPWDDlg::OnCancelClicked)
  ON_CONTROL_RANGE(EN_SETFOCUS, IDC_PWD_OLD, IDC_PWD_CONFIRM, &CModifyPWDDlg::OnFieldSetFocus)
  ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PWD_OLD, IDC_PWD_CONFIRM, &CModifyPWDDlg::OnFieldKillFocus)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CModifyPWDDlg::CModifyPWDDlg(CWnd* parent) : CDialog(IDD, parent), m_pParentWnd(parent) {
  EnsurePopupDialogTemplate(IDD);
}

CModifyPWDDlg::~CModifyPWDDlg() { FreeAll(); }

// Handed to the buttons and edits as their background source. Gives null for an owner of another
// class or while m_memDC has no handle.
CDC* CModifyPWDDlg::GetBkDC(CWnd* owner) {
  auto* self = dynamic_cast<CModifyPWDDlg*>(owner);
  return self && self->m_memDC.GetSafeHdc() ? &self->m_memDC : nullptr;
}

BOOL CModifyPWDDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowPos(&CWnd::wndTop, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_SHOWWINDOW);
  CenterWindow(m_pParentWnd);
  CRect client;
  GetClientRect(&client);
  CRgn region;
  // GDI leaves the right and bottom edge out of a region, so one is added to keep the last column
  // and row visible.
  region.CreateRoundRectRgn(client.left, client.top, client.right + 1, client.bottom + 1, 6, 6);
  // After SetWindowRgn the system owns the region; Detach keeps the CRgn destructor from deleting
  // it.
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);

  if (CPerson* person = CurrentPerson()) {
    PersonRecord profile;
    person->GetBasicInfo(profile);
    m_strStoredPassword = profile.PassWord;
  }
  {
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    // Made from the window's DC: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with it would be monochrome too.
    m_memBitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    m_memDC.SelectObject(&m_memBitmap);
  }
  // The message font is in points and follows the screen's DPI; the label font is in pixels and
  // does not.
  m_pMessageFont = new Gdiplus::Font(L"宋体", 10, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  m_pLabelFont = new Gdiplus::Font(L"宋体", 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  CreateControls();
  // Has to follow CreateControls, which loads the images drawn here.
  ComposeBackground();
  if (m_pOldEdit) m_pOldEdit->SetFocus();
  return TRUE;
}

// Builds images and controls from the layout file. Both lists hand over their items, which are
// deleted here whether used or not; items with another type or id create nothing.
void CModifyPWDDlg::CreateControls() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), kProfile);
  const std::wstring skin = CAppConfig::CurrentSkinFolder();

  LayoutPhotoList pictures;
  LoadPhotoLayouts(profile, pictures, kPrefix, CAppConfig::GetCurrent());
  // The first three pictures: background, field frame, warning sign. Fewer
  // leave the missing ones out of the drawing.
  Gdiplus::Image** slots[3] = {&m_pBkImage, &m_pFieldImage, &m_pWarnImage};
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (i < 3) *slots[i] = new Gdiplus::Bitmap(pictures[i]->Url.c_str());
    delete pictures[i];
  }

  LayoutCtrlList items;
  LoadButtonLayouts(profile, items, kPrefix);
  for (LayoutCtrlItem* item : items) {
    const RECT rc{item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    const UINT id = static_cast<UINT>(item->WndID);
    if (item->Type == L"Btn" && (id == IDC_PWD_OK || id == IDC_PWD_CANCEL)) {
      // The reference picks the member to fill, so one body serves both buttons. If the layout
      // repeats an id, the first item wins and no control is lost.
      CImageButton*& button = id == IDC_PWD_OK ? m_pOkButton : m_pCancelButton;
      if (!button) {
        button = new CImageButton(&CModifyPWDDlg::GetBkDC, nullptr);
        button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, id);
        button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
        SetSettingsCaption(button, item->BtnName);
        if (id == IDC_PWD_CANCEL) button->SetToolTip(ResText(kTextCloseTip));
      }
    } else if (item->Type == L"Edit" && id >= IDC_PWD_OLD && id <= IDC_PWD_CONFIRM) {
      CTransparentEdit*& edit = id == IDC_PWD_OLD ? m_pOldEdit : id == IDC_PWD_NEW ? m_pNewEdit : m_pConfirmEdit;
      if (!edit) {
        edit = new CTransparentEdit(&CModifyPWDDlg::GetBkDC);
        edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rc, this, id);
        edit->SendMessage(EM_LIMITTEXT, kMaxChars, 0);
        edit->SendMessage(EM_SETPASSWORDCHAR, L'*', 0);
        edit->m_nOffsetX = 0;
        edit->m_nOffsetY = -3;
      }
    }
    delete item;
  }
}

// The plain fill comes first so that the bitmap has defined content when the background image is
// missing. The field frames start at y 52, 92 and 132, four pixels above the labels that OnPaint
// draws.
void CModifyPWDDlg::ComposeBackground() {
  CRect client;
  GetClientRect(&client);
  Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
  Gdiplus::SolidBrush fill(Gdiplus::Color(0xFF3CACEC));
  graphics.FillRectangle(&fill, 0, 0, client.Width(), client.Height());
  if (Drawable(m_pBkImage)) graphics.DrawImage(m_pBkImage, 0, 0, client.Width(), client.Height());
  if (Drawable(m_pFieldImage))
    for (int y : {52, 92, 132}) graphics.DrawImage(m_pFieldImage, 114, y, 179, 25);
}

// Runs from OnOkClicked, OnDestroy and the destructor, so a repeated call must find null pointers
// and empty handles and do nothing.
void CModifyPWDDlg::FreeAll() {
  for (CWnd** control : {reinterpret_cast<CWnd**>(&m_pOldEdit), reinterpret_cast<CWnd**>(&m_pNewEdit),
                         reinterpret_cast<CWnd**>(&m_pConfirmEdit), reinterpret_cast<CWnd**>(&m_pOkButton),
                         reinterpret_cast<CWnd**>(&m_pCancelButton)}) {
    if (*control && (*control)->GetSafeHwnd()) (*control)->DestroyWindow();
    delete *control;
    *control = nullptr;
  }
  delete m_pMessageFont;
  m_pMessageFont = nullptr;
  delete m_pLabelFont;
  m_pLabelFont = nullptr;
  for (Gdiplus::Image** image : {&m_pBkImage, &m_pFieldImage, &m_pWarnImage}) {
    delete *image;
    *image = nullptr;
  }
  // The DC goes first, because GDI does not delete a bitmap that is still selected into one.
  if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
}

BOOL CModifyPWDDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter does nothing; Escape goes on to the dialog and cancels.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

// A control that is missing or has lost its window reads as empty text.
CString CModifyPWDDlg::EditText(CWnd* edit) {
  CString text;
  if (edit && edit->GetSafeHwnd()) edit->GetWindowText(text);
  return text;
}

// An empty text removes the message, since OnPaint skips it and draws the background there
// instead.
void CModifyPWDDlg::SetMessage(int field, const CString& text) {
  m_strMessage[field] = text;
  if (GetSafeHwnd()) InvalidateRect(&kRepaintRects[field], FALSE);
}

// Compares with the password read in OnInitDialog, which WritePassword replaces after a successful
// change.
BOOL CModifyPWDDlg::CheckOld() {
  const CString old = EditText(m_pOldEdit);
  if (old.IsEmpty()) {
    SetMessage(0, ResText(kTextOldEmpty));
    m_bOldValid = FALSE;
  } else if (std::wstring(old.GetString()) != m_strStoredPassword) {
    SetMessage(0, ResText(kTextOldWrong));
    m_bOldValid = FALSE;
  } else {
    SetMessage(0, CString());
    m_bOldValid = TRUE;
  }
  return m_bOldValid;
}

// Shows the message without returning a verdict; OnOkClicked tests for an empty new password
// itself.
void CModifyPWDDlg::CheckNew() { SetMessage(1, EditText(m_pNewEdit).IsEmpty() ? ResText(kTextNewEmpty) : CString()); }

// An empty confirmation passes, so leaving the box untouched shows no message. With "abc" as new
// password, "abd" fails, while "" is accepted here and caught in OnOkClicked.
BOOL CModifyPWDDlg::CheckConfirm() {
  const CString confirm = EditText(m_pConfirmEdit);
  if (!confirm.IsEmpty() && confirm != EditText(m_pNewEdit)) {
    SetMessage(2, ResText(kTextConfirmDiffers));
    m_bConfirmValid = FALSE;
  } else {
    SetMessage(2, CString());
    m_bConfirmValid = TRUE;
  }
  return m_bConfirmValid;
}

void CModifyPWDDlg::OnFieldKillFocus(UINT id) {
  switch (id) {
    case IDC_PWD_OLD:
      CheckOld();
      break;
    case IDC_PWD_NEW:
      CheckNew();
      break;
    case IDC_PWD_CONFIRM:
      CheckConfirm();
      break;
  }
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

// Hides the message while the field is being edited; the check on losing focus can bring it back.
void CModifyPWDDlg::OnFieldSetFocus(UINT id) { SetMessage(FieldOf(id), CString()); }

// Every field is checked again as it stands now, so a new password changed
// after its confirmation was left is compared once more; an empty new
// password changes nothing.
void CModifyPWDDlg::OnOkClicked() {
  const CString newPassword = EditText(m_pNewEdit);
  const CString confirm = EditText(m_pConfirmEdit);
  // The checks run in full before the results are tested, so that one click shows the messages of
  // all three fields.
  const BOOL oldValid = CheckOld();
  CheckNew();
  BOOL confirmValid = CheckConfirm();
  // CheckConfirm let the empty confirmation pass; once a new password is given it is required, and
  // this message replaces the cleared one.
  if (!newPassword.IsEmpty() && confirm.IsEmpty()) {
    SetMessage(2, ResText(kTextConfirmMissing));
    m_bConfirmValid = confirmValid = FALSE;
  }
  if (!oldValid || !confirmValid || newPassword.IsEmpty()) return;
  if (!WritePassword(newPassword.GetString())) {
    CTools::ShowMsgBox(ResText(kTextNotSaved), MB_ICONERROR);
    return;  // nothing changed; the dialog stays open
  }
  CTools::ShowMsgBox(ResText(kTextChanged), 0);
  FreeAll();
  // The result is IDCANCEL after a change too, so the return value does not tell a change from a
  // cancel.
  EndDialog(IDCANCEL);
}

// Two stores hold the password. SaveBasicInfo reports success with 0, UpdatePassword with 1; FALSE
// means that one of them failed or that the person or store was missing.
BOOL CModifyPWDDlg::WritePassword(const std::wstring& password) {
  CPerson* person = CurrentPerson();
  ISettingsHost* app = GetSettingsHost();
  IBasicInfo* accounts = app && app->GetUserStore() ? app->GetUserStore()->m_pBasicInfo : nullptr;
  // Tested before the first write, so a missing store leaves the person record untouched.
  if (!person || !accounts) return FALSE;
  PersonRecord profile;
  person->GetBasicInfo(profile);
  const std::wstring previous = profile.PassWord;
  UserRecord account;
  account.UserName = profile.UserName;
  account.Password = password;
  profile.PassWord = password;
  if (person->SaveBasicInfo(profile) != 0) {
    profile.PassWord = previous;
    person->SaveBasicInfo(profile);  // the cache keeps the stored password
    return FALSE;
  }
  if (accounts->UpdatePassword(account) != 1) {
    profile.PassWord = previous;  // both or neither
    person->SaveBasicInfo(profile);
    return FALSE;
  }
  m_strStoredPassword = password;
  return TRUE;
}

void CModifyPWDDlg::OnCancelClicked() { EndDialog(IDCANCEL); }

void CModifyPWDDlg::OnCancel() { EndDialog(IDCANCEL); }

// Reports the background as done: OnPaint covers the whole client area, and a separate erase would
// flicker.
BOOL CModifyPWDDlg::OnEraseBkgnd(CDC*) { return TRUE; }

// Draws into a temporary bitmap and shows it with one copy. The texts stay out of m_memDC, so a
// cleared message leaves no trace and the controls get a background without text.
void CModifyPWDDlg::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC dc;
  dc.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = dc.SelectObject(&bitmap);
  // A paint can arrive before OnInitDialog has created m_memDC, as the window is shown first.
  if (m_memDC.GetSafeHdc()) dc.BitBlt(0, 0, client.Width(), client.Height(), &m_memDC, 0, 0, SRCCOPY);
  {
    // The block ends the Graphics object before GDI reads the same DC for the final copy.
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    if (m_pLabelFont) {
      Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
      const struct {
        UINT text;
        float x, y;
      } labels[] = {{kTextOldLabel, 30, 56}, {kTextNewLabel, 30, 96}, {kTextConfirmLabel, 18, 136}};
      for (const auto& label : labels) {
        const CString text = ResText(label.text);
        graphics.DrawString(text.GetString(), -1, m_pLabelFont, Gdiplus::PointF(label.x, label.y), &black);
      }
    }
    Gdiplus::SolidBrush red(Gdiplus::Color(0xFFFF0000));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    for (int i = 0; i < 3; ++i) {
      if (m_strMessage[i].IsEmpty()) continue;
      const RECT& rc = kMessageRects[i];
      if (m_pMessageFont)
        graphics.DrawString(m_strMessage[i].GetString(), -1, m_pMessageFont,
                            Gdiplus::RectF(static_cast<float>(rc.left), static_cast<float>(rc.top),
                                           static_cast<float>(rc.right - rc.left),
                                           static_cast<float>(rc.bottom - rc.top)),
                            &format, &red);
      if (Drawable(m_pWarnImage))
        graphics.DrawImage(m_pWarnImage, static_cast<int>(kWarnPoints[i].x), static_cast<int>(kWarnPoints[i].y),
                           static_cast<int>(m_pWarnImage->GetWidth()), static_cast<int>(m_pWarnImage->GetHeight()));
    }
  }
  paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
  // Takes the bitmap out of the DC so that its destructor can delete it.
  dc.SelectObject(old);
}

// Edits get their background painted here; the hollow brush then keeps the system from filling
// over it.
HBRUSH CModifyPWDDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_EDIT) {
    pDC->SetBkMode(TRANSPARENT);
    if (auto* edit = dynamic_cast<CTransparentEdit*>(pWnd)) edit->OnEraseBkgnd(pDC);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Passes a press on the dialog's surface on as one on a title bar, so the window can be dragged by
// it.
void CModifyPWDDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CDialog::OnLButtonDown(nFlags, point);
}

void CModifyPWDDlg::OnDestroy() {
  CDialog::OnDestroy();
  FreeAll();
}
