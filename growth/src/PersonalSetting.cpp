/*
 * Runs the settings page for a person's name, sex, birth data, password and declaration.
 * CreateControls turns the layout items into controls, records them in m_ctrls and fills them from
 * m_person and m_birthday; other methods look them up by id and must cope with null for one the
 * layout lacks. Edits, picks and clicks arrive through OnCommand and the message handlers, which
 * call Notify to mark the page modified. Apply and OnSave both gather fields into m_person, use
 * TakeBirth for the birth data and write with SaveProfile; the password boxes are read by OnSave,
 * the lists and declaration by Apply.
 */
#include "growth/PersonalSetting.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/BackgroundDC.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/NumberEdit.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "growth/SettingDlg.h"
#include "growth/SettingsHost.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"

namespace {

constexpr wchar_t kLayoutFile[] = L"SettingModule.xml";
// Last entry of the year list, which starts at the current year; OnCalendar does not take an
// earlier year from the list either.
constexpr int kFirstYear = 1971;
// The twelve static captions, in the order the statics take them.
constexpr UINT kCaptions[] = {462, 463, 471, 466, 477, 475, 476, 0, 472, 473, 474, 478};
// The last two are the labels of the password boxes, in the statics that
// show the hints.
constexpr UINT kOldHintCaption = 474, kNewHintCaption = 478;
constexpr UINT kStrYear = 372, kStrMonth = 373, kStrDay = 374;
constexpr UINT kStrAnimals = 507, kStrStars = 508, kStrBlood = 509;
constexpr UINT kStrPasswordsDiffer = 6, kStrOldPasswordWrong = 18, kStrSaved = 20, kStrFuture = 639;
// Texts of edits are taken up to this many characters.
constexpr int kMaxText = 259;

std::wstring Res(UINT id) { return CTools::LoadResString(id); }

// Gives 0 for a month outside 1 to 12, such as the 0 read from an empty list. February has 29 days
// in 2000 and 2024, but 28 in 1900, which divides by 100 and not by 400.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// The pieces of a list text of fixed-length entries.
std::vector<std::wstring> Pieces(const std::wstring& text, size_t length, size_t count) {
  // The result has count entries whatever the text's length, so an index below count is valid.
  // "abcdefg" with length 3 and count 4 gives "abc", "def", "g" and "".
  std::vector<std::wstring> out;
  for (size_t i = 0; i < count; ++i) out.push_back(i * length < text.size() ? text.substr(i * length, length) : L"");
  return out;
}

SYSTEMTIME LocalToday() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return now;
}

}  // namespace

// Compares names exactly, including case. Without a host or store the answer is also 0, so 0 means
// only that no match was seen.
BOOL CPersonalSetting::UserNameExists(const CString& name) {
  ISettingsHost* app = GetSettingsHost();
  if (!app || !app->GetUserStore() || !app->GetUserStore()->m_pBasicInfo) return 0;
  std::vector<UserRecord> users;
  app->GetUserStore()->m_pBasicInfo->LoadUsers(users);
  const std::wstring wanted(name.GetString());
  BOOL found = 0;
  for (const UserRecord& user : users)
    if (user.UserName == wanted) found = 1;
  DestroyUserRecordVector(users);
  return found;
}

BEGIN_MESSAGE_MAP(CPersonalSetting, CBaseSetting)
  ON_WM_CTLCOLOR()
  ON_WM_CLOSE()
  ON_MESSAGE(UWM_DATE_PICKED, &CPersonalSetting::OnDatePicked)
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &CPersonalSetting::OnListSelChange)
  ON_MESSAGE(UWM_NUMBER_CHANGED, &CPersonalSetting::OnNumberChanged)
END_MESSAGE_MAP()

CPersonalSetting::CPersonalSetting() : CBaseSetting(&CSettingDlg::GetBkDC) {
  m_nPageId = ID_SETTINGS_PERSONAL;
  m_bModified = 0;
}

CPersonalSetting::~CPersonalSetting() { DestroyCtrls(); }

// Background source for the page's edits and combos. Null for an owner of another class, and as
// long as m_pBkDC is not set.
CDC* CPersonalSetting::GetBkDC(CWnd* owner) {
  auto* page = dynamic_cast<CPersonalSetting*>(owner);
  return page ? page->m_pBkDC : nullptr;
}

int CPersonalSetting::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"PersonalSetting_");
  return CBaseSetting::LoadLayout(profile);
}

CWnd* CPersonalSetting::GetCtrl(int id) const {
  return FindCtrl(m_ctrls, kMaxCtrls, id);
}

// A missing control reads as empty text, and longer text is cut to kMaxText characters.
// GetWindowText is not virtual in CWnd, so the cast is what reaches a version declared by the
// combo class; SetTextOf does the same.
std::wstring CPersonalSetting::TextOf(int id) const {
  CWnd* wnd = GetCtrl(id);
  if (!wnd) return L"";
  CString text;
  if (auto* combo = dynamic_cast<COvelleComboBox*>(wnd))
    combo->GetWindowText(text);
  else
    wnd->GetWindowText(text);
  std::wstring out = text.GetString();
  if (out.size() > static_cast<size_t>(kMaxText)) out.resize(kMaxText);
  return out;
}

void CPersonalSetting::SetTextOf(int id, const std::wstring& text) {
  CWnd* wnd = GetCtrl(id);
  if (!wnd) return;
  if (auto* combo = dynamic_cast<COvelleComboBox*>(wnd))
    combo->SetWindowText(text.c_str());
  else
    wnd->SetWindowText(text.c_str());
}

// _wtoi stops at the first character that is no digit, so the unit after the number does no harm:
// "12" plus a unit gives 12. An empty or missing list gives 0.
int CPersonalSetting::ComboNumber(int id) const { return _wtoi(TextOf(id).c_str()); }

// The message is posted, not sent, so the handler that noticed the change finishes before the
// parent reacts.
void CPersonalSetting::Notify() {
  m_bModified = 1;
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_SETTING_CHANGED, 0, 0);
}

// Works through the layout items in their order, which matters twice: statics take captions by
// position, and the day list needs the year and month lists before it. A control whose Create
// fails is deleted and leaves no entry.
void CPersonalSetting::CreateControls() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), kLayoutFile);
  CTools* tools = CTools::GetInstance();
  LOGFONTW lf = {};
  lf.lfCharSet = 134;
  lf.lfQuality = 4;
  lf.lfPitchAndFamily = 18;
  tools->ReadLayoutFont(profile, "ModifyPersonalInfo_AllCtrlFont", &lf);
  m_fontB.CreateFontIndirect(&lf);
  tools->ReadLayoutFont(profile, "PersonalSetting_AllCtrlFont", &lf);
  m_fontA.CreateFontIndirect(&lf);
  const LOGFONTW fontA = lf;

  ISettingsHost* app = GetSettingsHost();
  if (app && app->GetPerson()) app->GetPerson()->GetBasicInfo(m_person);
  // The birthday is kept as the two 32-bit halves of a FILETIME. It holds the local birth time as
  // entered, so no time zone conversion is made here or in TakeBirth.
  FILETIME stored{static_cast<DWORD>(m_person.LowBirthday), static_cast<DWORD>(m_person.HighBirthday)};
  // A stored value that cannot be converted shows the present date and time instead.
  if (!::FileTimeToSystemTime(&stored, &m_birthday)) m_birthday = LocalToday();
  m_birthday.wSecond = 0;
  m_birthday.wMilliseconds = 0;
  // Negative stored indexes show the first entry. The upper bounds are tested where the lists are
  // filled, so a larger index selects nothing.
  const int blood = std::max(0, m_person.Blood);
  const int animal = std::max(0, m_person.Animal);
  const int star = std::max(0, m_person.Star);

  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  const SYSTEMTIME today = LocalToday();
  int statics = 0;
  // Counts the table entries in use, not the layout items, so skipped or failed items leave no
  // gaps in m_ctrls.
  int index = 0;
  for (LayoutCtrlItem* item : m_listCtrl) {
    // The control table has room for the first kMaxCtrls items only.
    if (index >= kMaxCtrls) break;
    const int id = item->WndID;
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    CWnd* wnd = nullptr;
    if (item->Type == L"Btn") {
      auto* button = new CImageButton(nullptr, nullptr);
      if (button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this,
                         static_cast<UINT>(id))) {
        button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
        SetSettingsCaption(button, item->BtnName);
        wnd = button;
      } else {
        delete button;
      }
    } else if (item->Type == L"Static") {
      // Only twelve captions exist; further statics stay out.
      if (statics >= kMaxStatics) continue;
      // The caption depends on the static's place in the layout, not on its id, and is used up
      // even if Create fails, so later captions do not shift.
      const UINT caption = kCaptions[statics++];
      auto* label = new CStatic;
      if (label->Create(L"", WS_CHILD | WS_VISIBLE, rc, this, static_cast<UINT>(id))) {
        label->SetFont(id < kHint ? &m_fontA : &m_fontB);
        // A caption number of 0 stands for the plain colon.
        label->SetWindowText(caption ? Res(caption).c_str() : L":");
        wnd = label;
      } else {
        delete label;
      }
    } else if (item->Type == L"CkBtn") {
      auto* check = new CImageCheckButton;
      if (check->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, static_cast<UINT>(id))) {
        check->SetCheckImages(skin + item->Focus, skin + item->Click, skin + item->Disable, skin + item->Normal,
                              skin + item->Click, skin + item->Click);
        wnd = check;
      } else {
        delete check;
      }
    } else if (item->Type == L"Edit") {
      if (id == kDeclaration) {
        auto* rich = new CRichEditCtrl;
        if (rich->Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | ES_WANTRETURN | ES_MULTILINE, rc, this,
                         static_cast<UINT>(id))) {
          rich->ModifyStyleEx(0, WS_EX_TRANSPARENT);
          // A rich edit sends EN_CHANGE only when ENM_CHANGE is in its event mask; without this,
          // OnCommand would not hear of edits to the declaration.
          rich->SetEventMask(rich->GetEventMask() | ENM_CHANGE);
          CHARFORMAT format = {};
          format.cbSize = sizeof(format);
          // CFM_BOLD in the mask with no effect bits set turns bold off explicitly. The height is
          // in twips, twentieths of a point, so 210 is 10.5 points.
          format.dwMask = CFM_BOLD | CFM_FACE | CFM_SIZE;
          format.dwEffects = 0;
          format.yHeight = 210;
          wcscpy(format.szFaceName, L"宋体");
          rich->SetDefaultCharFormat(format);
          rich->SetWindowText(m_person.Declaration.c_str());
          wnd = rich;
        } else {
          delete rich;
        }
      } else {
        CTransparentEdit* edit = nullptr;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER;
        if (id == kHour || id == kMinute) {
          auto* number = new CNumberEdit(&CPersonalSetting::GetBkDC);
          number->m_nMin = 0;
          // The maximum given here is one past the last real hour or minute. TakeBirth limits what
          // it reads to 23 and 59, so an entry of 24 is saved as 23.
          number->m_nMax = id == kHour ? 24 : 60;
          number->m_bRangeCheck = TRUE;
          edit = number;
        } else {
          edit = new CTransparentEdit(&CPersonalSetting::GetBkDC);
          if (id == kOldPassword || id == kNewPassword || id == kAgainPassword) style |= ES_PASSWORD;
          if (id == kBirthPlace) style |= WS_CLIPCHILDREN | ES_AUTOHSCROLL;
        }
        if (edit->Create(style, rc, this, static_cast<UINT>(id))) {
          if (id == kOldPassword || id == kNewPassword || id == kAgainPassword) edit->SetPasswordChar(L'*');
          // The name cannot be edited on this page: SaveProfile passes m_person.UserName along
          // with the password to say whose account is meant.
          if (id == kUserName) edit->EnableWindow(FALSE);
          edit->SetEditFont(fontA.lfHeight, fontA.lfFaceName, id == kUserName ? RGB(36, 152, 186) : RGB(0, 0, 0),
                            fontA.lfWeight);
          edit->m_nOffsetX = 2;
          edit->m_nOffsetY = (id == kHour || id == kMinute) ? -4 : -2;
          wnd = edit;
        } else {
          delete edit;
        }
      }
    } else if (item->Type == L"Combox") {
      const wchar_t* prefix = nullptr;
      const wchar_t* name = nullptr;
      // An id without a case leaves prefix null, and no combo is made for it.
      switch (id) {
        case kYear: prefix = L"PersonalSettingComboBoxYear_"; name = L"Year"; break;
        case kMonth: prefix = L"PersonalSettingComboBoxMonth_"; name = L"Month"; break;
        case kDay: prefix = L"PersonalSettingComboBoxDay_"; name = L"Day"; break;
        case kBlood: prefix = L"PersonalSettingComboBoxBlood_"; name = L"Blood"; break;
        case kAnimal: prefix = L"PersonalSettingComboBoxAnimals_"; name = L"Animals"; break;
        case kStar: prefix = L"PersonalSettingComboBoxStar_"; name = L"Star"; break;
        default: break;
      }
      if (prefix) {
        auto* combo = new COvelleComboBox(&CPersonalSetting::GetBkDC);
        combo->SetLayout(kLayoutFile, prefix);
        if (combo->Create(nullptr, name, WS_CHILD | WS_VISIBLE, rc, this, static_cast<UINT>(id))) {
          combo->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
          combo->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
          combo->SetComboFont(fontA.lfHeight, fontA.lfFaceName, RGB(0, 0, 0), RGB(0, 0, 0), fontA.lfWeight);
          CString text;
          if (id == kYear) {
            for (int y = today.wYear; y >= kFirstYear; --y) {
              text.Format(L"%d%s", y, Res(kStrYear).c_str());
              combo->AddString(text);
            }
            // The stored year is set as text, so a birth year before kFirstYear is shown although
            // the list lacks it.
            text.Format(L"%d%s", m_birthday.wYear, Res(kStrYear).c_str());
            combo->SetWindowText(text);
          } else if (id == kMonth) {
            for (int m = 1; m <= 12; ++m) {
              text.Format(L"%d%s", m, Res(kStrMonth).c_str());
              combo->AddString(text);
            }
            text.Format(L"%d%s", m_birthday.wMonth, Res(kStrMonth).c_str());
            combo->SetWindowText(text);
          } else if (id == kDay) {
            // Reads the lists already in m_ctrls. If the layout puts the day before the year or
            // month, the list gets 30 entries until RefillDays rebuilds it.
            const int days = GetCtrl(kYear) && GetCtrl(kMonth)
                                 ? DaysInMonth(ComboNumber(kYear), ComboNumber(kMonth))
                                 : 30;
            for (int d = 1; d <= days; ++d) {
              text.Format(L"%d%s", d, Res(kStrDay).c_str());
              combo->AddString(text);
            }
            text.Format(L"%d%s", m_birthday.wDay, Res(kStrDay).c_str());
            combo->SetWindowText(text);
          } else if (id == kBlood) {
            // Six entries of three characters each, cut from one string. An entry's position is
            // the number kept in m_person.Blood, so the order in the string must not change.
            const auto pieces = Pieces(Res(kStrBlood), 3, 6);
            for (const auto& piece : pieces) combo->AddString(piece.c_str());
            if (blood < 6) combo->SetWindowText(pieces[blood].c_str());
          } else if (id == kAnimal) {
            // Twelve entries of one character each; the position is the index that the date
            // handlers compute from the year.
            const auto pieces = Pieces(Res(kStrAnimals), 1, 12);
            for (const auto& piece : pieces) combo->AddString(piece.c_str());
            if (animal < 12) combo->SetCurSel(animal);
          } else if (id == kStar) {
            const auto pieces = Pieces(Res(kStrStars), 3, 12);
            for (const auto& piece : pieces) combo->AddString(piece.c_str());
            if (star < 12) combo->SetWindowText(pieces[star].c_str());
          }
          wnd = combo;
        } else {
          delete combo;
        }
      }
    }
    // Unknown types and failed controls end here without using up a table entry.
    if (!wnd) continue;
    m_ctrls[index].pWnd = wnd;
    m_ctrls[index].strType = item->Type;
    m_ctrls[index].nID = id;
    ++index;
  }

  CString two;
  // The texts are set after the loop because SetTextOf finds its controls through m_ctrls. The
  // format pads to two digits, so hour 7 shows as "07".
  two.Format(L"%02d", m_birthday.wHour);
  SetTextOf(kHour, two.GetString());
  two.Format(L"%02d", m_birthday.wMinute);
  SetTextOf(kMinute, two.GetString());
  SetTextOf(kUserName, m_person.UserName);
  if (auto* male = dynamic_cast<CImageCheckButton*>(GetCtrl(kMale))) male->m_bChecked = m_person.Sex == L"XY";
  // Any stored value other than "XY", an empty one included, checks this button; TakeBirth
  // likewise writes "XX" unless the other one is checked.
  if (auto* female = dynamic_cast<CImageCheckButton*>(GetCtrl(kFemale))) female->m_bChecked = m_person.Sex != L"XY";
  SetTextOf(kNickName, m_person.NickName);
  SetTextOf(kBirthPlace, m_person.BirthPlace);
}

// The controls go before the fonts, since the statics use m_fontA and m_fontB for as long as they
// exist.
void CPersonalSetting::DestroyCtrls() {
  DestroyEntries(m_ctrls, kMaxCtrls);
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBitmap);
  m_fontA.DeleteObject();
  m_fontB.DeleteObject();
  CBaseSetting::DestroyCtrls();
}

// Moves sex, date and time from the controls into m_person. FALSE means a date list is missing or
// the date does not exist, such as 30 February; m_birthday and the stored halves then keep their
// old values, while the sex has already been taken.
BOOL CPersonalSetting::TakeBirth() {
  m_person.Sex = [&] {
    auto* male = dynamic_cast<CImageCheckButton*>(GetCtrl(kMale));
    return male && male->m_bChecked ? L"XY" : L"XX";
  }();
  const int hour = _wtoi(TextOf(kHour).c_str());
  const int minute = _wtoi(TextOf(kMinute).c_str());
  if (!GetCtrl(kYear) || !GetCtrl(kMonth) || !GetCtrl(kDay)) return FALSE;
  SYSTEMTIME birth{};
  birth.wYear = static_cast<WORD>(ComboNumber(kYear));
  birth.wMonth = static_cast<WORD>(ComboNumber(kMonth));
  birth.wDay = static_cast<WORD>(ComboNumber(kDay));
  // Limited before the cast: WORD is unsigned, and a negative number would turn into a large one.
  birth.wHour = static_cast<WORD>(std::clamp(hour, 0, 23));
  birth.wMinute = static_cast<WORD>(std::clamp(minute, 0, 59));
  FILETIME ft{};
  // Doubles as the date check, since the conversion fails for a month of 0 or a day past the
  // month's end.
  if (!::SystemTimeToFileTime(&birth, &ft)) return FALSE;
  m_birthday = birth;
  m_person.HighBirthday = static_cast<int>(ft.dwHighDateTime);
  m_person.LowBirthday = static_cast<int>(ft.dwLowDateTime);
  return TRUE;
}

// TRUE needs both writes: SaveBasicInfo returning 0, then UpdatePassword returning 1. A missing
// host, person or store counts as a failure and shows the same message. The password is sent along
// even when it has not changed.
BOOL CPersonalSetting::SaveProfile() {
  ISettingsHost* app = GetSettingsHost();
  BOOL saved = app && app->GetPerson() && app->GetPerson()->SaveBasicInfo(m_person) == 0;
  if (saved) {
    UserRecord account;
    account.UserName = m_person.UserName;
    account.Password = m_person.PassWord;
    saved = app->GetUserStore() && app->GetUserStore()->m_pBasicInfo &&
            app->GetUserStore()->m_pBasicInfo->UpdatePassword(account) == 1;
  }
  if (!saved) CTools::ShowMsgBox(Res(kStrSaveFailed).c_str(), MB_ICONERROR);
  return saved;
}

// Returns 1 only after a successful write. On the other paths it returns 0 and m_bModified keeps
// its value.
BOOL CPersonalSetting::Apply() {
  if (!GetCtrl(kYear) || !GetCtrl(kMonth) || !GetCtrl(kDay)) return 0;
  const SYSTEMTIME today = LocalToday();
  const int year = ComboNumber(kYear), month = ComboNumber(kMonth), day = ComboNumber(kDay);
  // Packs a date into one number that sorts like the date: 9 May 2024 becomes 20240509. A birthday
  // of today passes, tomorrow is refused.
  const long long shown = year * 10000LL + month * 100 + day;
  const long long now = today.wYear * 10000LL + today.wMonth * 100 + today.wDay;
  if (shown > now) {
    CTools::ShowMsgBox(Res(kStrFuture).c_str(), 0);
    return 0;
  }
  m_person.NickName = TextOf(kNickName);
  if (!TakeBirth()) return 0;
  auto* blood = dynamic_cast<COvelleComboBox*>(GetCtrl(kBlood));
  auto* animal = dynamic_cast<COvelleComboBox*>(GetCtrl(kAnimal));
  auto* star = dynamic_cast<COvelleComboBox*>(GetCtrl(kStar));
  // The three lists are checked together before the first is read, so a layout lacking one changes
  // none of the three values.
  if (!blood || !animal || !star) return 0;
  m_person.Blood = blood->GetCurSel();
  m_person.Animal = animal->GetCurSel();
  m_person.Star = star->GetCurSel();
  m_person.BirthPlace = TextOf(kBirthPlace);
  m_person.Declaration = TextOf(kDeclaration);
  // A write that failed is told and leaves the page modified.
  if (!SaveProfile()) return 0;
  if (CWnd* main = AfxGetMainWnd()) {
    main->PostMessage(UWM_USERINFO_CHANGED, 0, 0);
    main->PostMessage(UWM_REFRESH_HOME, 0, 0);
  }
  // Cleared only now that the write has succeeded, so that the next change is reported again.
  m_bModified = 0;
  return 1;
}

// With all three password boxes empty the password is left alone and just the other data is saved.
// Otherwise the old password must be given and match, and the two new ones must agree, before
// m_person.PassWord is replaced.
void CPersonalSetting::OnSave() {
  m_person.NickName = TextOf(kNickName);
  const std::wstring oldPw = TextOf(kOldPassword), newPw = TextOf(kNewPassword), again = TextOf(kAgainPassword);
  auto focus = [&](int id) {
    CWnd* wnd = GetCtrl(id);
    if (wnd && CWnd::GetFocus() != wnd) wnd->SetFocus();
  };
  if (!(oldPw.empty() && newPw.empty() && again.empty())) {
    if (oldPw.empty()) {
      focus(kOldPassword);
      return;
    }
    // Nothing is shown here; OnFocusChange puts up the hint for a wrong old password when that box
    // loses focus.
    if (oldPw != m_person.PassWord) return;
    if (newPw != again) {
      focus(kAgainPassword);
      return;
    }
    // Empty new passwords mean no change.
    if (!newPw.empty()) m_person.PassWord = newPw;
  }
  if (!TakeBirth()) return;
  if (!SaveProfile()) return;
  CTools::ShowMsgBox(Res(kStrSaved).c_str(), 0);
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(UWM_USERINFO_CHANGED, 0, 0);
}

// Acts on the hour or minute box that last had the focus, as remembered by OnFocusChange; does
// nothing while there is no such control.
void CPersonalSetting::OnSpin(int step) {
  CWnd* target = GetCtrl(m_nSpinTarget);
  if (!target) return;
  target->SetFocus();
  target->SendMessage(EM_SETSEL, 0, -1);
  target->SendMessage(EM_SCROLLCARET, 0, 0);
  int value = _wtoi(TextOf(m_nSpinTarget).c_str()) + step;
  const int limit = m_nSpinTarget == kHour ? 24 : 60;
  // Wraps at both ends without touching the other box: hour 23 plus 1 is 24 and becomes 0, and
  // minute 0 minus 1 becomes 59.
  if (value == limit) value = 0;
  if (value < 0) value = limit - 1;
  CString text;
  text.Format(L"%02d", value);
  target->SetWindowText(text);
  // Needed here because OnCommand leaves changes of the hour and minute boxes out.
  Notify();
}

// Makes the two check buttons behave as a pair: a click sets one and clears the other, and
// clicking the checked one leaves it checked.
void CPersonalSetting::OnSex(int id) {
  auto* male = dynamic_cast<CImageCheckButton*>(GetCtrl(kMale));
  auto* female = dynamic_cast<CImageCheckButton*>(GetCtrl(kFemale));
  if (male) {
    male->m_bChecked = id == kMale;
    male->Invalidate(FALSE);
  }
  if (female) {
    female->m_bChecked = id == kFemale;
    female->Invalidate(FALSE);
  }
  Notify();
}

void CPersonalSetting::OnCalendar() {
  // With neither control present, the zero rectangle becomes the page's top left corner on the
  // screen.
  RECT rc = {0, 0, 0, 0};
  // Under the birth date text; a layout without it: under the button.
  if (CWnd* date = GetCtrl(kBirthDate)) {
    date->GetWindowRect(&rc);
  } else if (CWnd* button = GetCtrl(kCalendar)) {
    button->GetWindowRect(&rc);
  } else {
    ClientToScreen(&rc);
  }
  const RECT where = {rc.left, rc.bottom + 2, rc.left + CTools::kFloatCalendarWidth,
                      rc.bottom + 2 + CTools::kFloatCalendarHeight};
  // The calendar opens on the date the lists show (the one Apply saves), at
  // the birth time. It takes a moment in UTC: the local birth time is
  // turned into one, or a birth late on a month's last day (or early on its
  // first) would open on the neighbouring month away from UTC.
  SYSTEMTIME shown = m_birthday;
  const int year = ComboNumber(kYear), month = ComboNumber(kMonth), day = ComboNumber(kDay);
  // Lists that are missing or hold no real date leave the date of m_birthday in use.
  if (GetCtrl(kYear) && GetCtrl(kMonth) && GetCtrl(kDay) && year >= kFirstYear && month >= 1 && month <= 12 &&
      day >= 1 && day <= DaysInMonth(year, month)) {
    shown.wYear = static_cast<WORD>(year);
    shown.wMonth = static_cast<WORD>(month);
    shown.wDay = static_cast<WORD>(day);
  }
  // In a zone eight hours ahead of UTC, a birth at 00:30 on 1 May is passed as 16:30 on 30 April
  // in UTC. If either conversion fails, null is passed instead of a date.
  FILETIME local{}, utc{};
  const FILETIME* date =
      ::SystemTimeToFileTime(&shown, &local) && ::LocalFileTimeToFileTime(&local, &utc) ? &utc : nullptr;
  CTools::ShowFloatCalendar(this, date, where, this, kCalendar, FALSE);
}

// wParam points to the picked moment as a FILETIME; a null pointer or a failed conversion leaves
// the page as it was.
LRESULT CPersonalSetting::OnDatePicked(WPARAM wParam, LPARAM) {
  const auto* utc = reinterpret_cast<const FILETIME*>(wParam);
  if (!utc) return 0;
  SYSTEMTIME st{};
  if (CTools::FileTimeToTime(*utc, &st) < 0) return 0;
  // Just the date is taken over; hour and minute of m_birthday stay, as the calendar picks a day.
  m_birthday.wYear = st.wYear;
  m_birthday.wMonth = st.wMonth;
  m_birthday.wDay = st.wDay;
  if (CWnd* date = GetCtrl(kBirthDate)) {
    CString text;
    text.Format(L"%d-%d-%d   ", st.wYear, st.wMonth, st.wDay);
    date->SetWindowText(text);
  }
  // The pick goes into the date lists, which Apply reads: the shown date is
  // the one saved. Day, zodiac and star follow as for a pick in the lists.
  auto* year = dynamic_cast<COvelleComboBox*>(GetCtrl(kYear));
  auto* month = dynamic_cast<COvelleComboBox*>(GetCtrl(kMonth));
  if (year && month && GetCtrl(kDay)) {
    CString text;
    text.Format(L"%d%s", st.wYear, Res(kStrYear).c_str());
    year->SetWindowText(text);
    text.Format(L"%d%s", st.wMonth, Res(kStrMonth).c_str());
    month->SetWindowText(text);
    // Must follow the year and month texts, from which RefillDays works out the month's length. It
    // takes a zero-based index, so day 15 is passed as 14.
    RefillDays(st.wDay - 1);
    // The twelve-year cycle counts from 1900 as index 0: 2001 gives 101 % 12 = 5. Adding 12 before
    // the second remainder keeps earlier years in range, so 1899 gives 11 and not -1.
    if (auto* animal = dynamic_cast<COvelleComboBox*>(GetCtrl(kAnimal)))
      animal->SetCurSel(((st.wYear - 1900) % 12 + 12) % 12);
    if (auto* star = dynamic_cast<COvelleComboBox*>(GetCtrl(kStar)))
      star->SetCurSel(CTools::GetStarSign(st.wMonth, st.wDay));
    if (m_bInitialized) Notify();
  }
  Invalidate(FALSE);
  return 0;
}

// Rebuilds the day list for the year and month shown and selects a zero-based day. Index 30 in a
// February of 28 days becomes 27 and shows day 28.
void CPersonalSetting::RefillDays(int keepIndex) {
  auto* day = dynamic_cast<COvelleComboBox*>(GetCtrl(kDay));
  if (!day) return;
  day->ResetContent();
  Invalidate(FALSE);
  const int days = DaysInMonth(ComboNumber(kYear), ComboNumber(kMonth));
  CString text;
  for (int d = 1; d <= days; ++d) {
    text.Format(L"%d%s", d, Res(kStrDay).c_str());
    day->AddString(text);
  }
  // Past the month's end the day becomes the month's last day.
  if (keepIndex >= days) keepIndex = days - 1;
  // Comes after the upper limit on purpose: with no valid month, days is 0, keepIndex drops to -1
  // and is raised to 0 here, so day 1 is shown.
  if (keepIndex < 0) keepIndex = 0;
  text.Format(L"%d%s", keepIndex + 1, Res(kStrDay).c_str());
  day->SetWindowText(text);
}

// A combo reports a pick with its control id in wParam and the item in
// lParam.
LRESULT CPersonalSetting::OnListSelChange(WPARAM wParam, LPARAM) {
  const int id = static_cast<int>(wParam);
  auto* day = dynamic_cast<COvelleComboBox*>(GetCtrl(kDay));
  if ((id == kYear || id == kMonth || id == kDay) && GetCtrl(kYear) && GetCtrl(kMonth) && day) {
    // Read before RefillDays empties the list.
    int keep = day->GetCurSel();
    if (id == kYear || id == kMonth) {
      // The day picked stays; past the month's end it becomes the last day.
      const int days = DaysInMonth(ComboNumber(kYear), ComboNumber(kMonth));
      // RefillDays limits just its own copy; keep is limited here as well because the star and the
      // day text below use it.
      if (keep >= days) keep = days - 1;
      if (keep < 0) keep = 0;
      RefillDays(keep);
      if (auto* animal = dynamic_cast<COvelleComboBox*>(GetCtrl(kAnimal)))
        animal->SetCurSel(((ComboNumber(kYear) - 1900) % 12 + 12) % 12);
    }
    // The star depends on month and day, so it is worked out again for a pick in any of the three
    // date lists.
    if (auto* star = dynamic_cast<COvelleComboBox*>(GetCtrl(kStar)))
      star->SetCurSel(CTools::GetStarSign(ComboNumber(kMonth), keep + 1));
    CString text;
    text.Format(L"%d%s", keep + 1, Res(kStrDay).c_str());
    day->SetWindowText(text);
    // Once m_bModified is set, further picks need no report, and picks before m_bInitialized is
    // set are not reported either.
    if (m_bInitialized && !m_bModified) {
      CString shown, stored;
      shown.Format(L"%d%d%d", ComboNumber(kYear), ComboNumber(kMonth), ComboNumber(kDay));
      stored.Format(L"%d%d%d", m_birthday.wYear, m_birthday.wMonth, m_birthday.wDay);
      if (shown != stored) Notify();
    }
  } else if (id == kBlood || id == kAnimal || id == kStar) {
    auto* blood = dynamic_cast<COvelleComboBox*>(GetCtrl(kBlood));
    auto* animal = dynamic_cast<COvelleComboBox*>(GetCtrl(kAnimal));
    auto* star = dynamic_cast<COvelleComboBox*>(GetCtrl(kStar));
    // Compares with the values last loaded or applied, so picking the current entry again is not
    // reported as a change.
    if (blood && animal && star && m_bInitialized && !m_bModified &&
        (blood->GetCurSel() != m_person.Blood || animal->GetCurSel() != m_person.Animal ||
         star->GetCurSel() != m_person.Star))
      Notify();
  }
  return 0;
}

LRESULT CPersonalSetting::OnNumberChanged(WPARAM wParam, LPARAM) {
  const int id = static_cast<int>(wParam);
  if (!m_bInitialized || m_bModified || (id != kHour && id != kMinute)) return 0;
  FILETIME stored{static_cast<DWORD>(m_person.LowBirthday), static_cast<DWORD>(m_person.HighBirthday)};
  SYSTEMTIME st{};
  ::FileTimeToSystemTime(&stored, &st);
  // Compared as numbers, so the padding that OnFocusChange adds is no change: "07" equals a stored
  // 7.
  const int value = _wtoi(TextOf(id).c_str());
  if (value != (id == kHour ? st.wHour : st.wMinute)) Notify();
  return 0;
}

// The two hint statics are also the password boxes' labels: a hint that
// goes gives the label back.
void CPersonalSetting::ClearHint(int id) {
  SetTextOf(id, Res(id == kOldHint ? kOldHintCaption : kNewHintCaption));
}

// Gaining focus removes the box's hint and, for hour and minute, sets the target of the spin
// buttons. Losing it checks the passwords and pads the time.
void CPersonalSetting::OnFocusChange(int id, BOOL gained) {
  if (gained) {
    if (id == kOldPassword) ClearHint(kOldHint);
    if (id == kNewPassword) ClearHint(kNewHint);
    // Remembered because a click on a spin button can take the focus away before OnSpin runs.
    if (id == kHour || id == kMinute) m_nSpinTarget = id;
    Invalidate(FALSE);
    return;
  }
  const std::wstring text = TextOf(id);
  // An empty box raises no hint, as empty password boxes mean that no change is wanted.
  if (id == kOldPassword && !text.empty() && text != m_person.PassWord) SetTextOf(kOldHint, Res(kStrOldPasswordWrong));
  if (id == kNewPassword && !text.empty() && text != TextOf(kAgainPassword))
    SetTextOf(kNewHint, Res(kStrPasswordsDiffer));
  // Leaving the second new-password box settles the hint both ways: a difference shows it and a
  // match puts the label back. With the first box empty, nothing happens.
  if (id == kAgainPassword && !TextOf(kNewPassword).empty())
  {
    if (text != TextOf(kNewPassword)) SetTextOf(kNewHint, Res(kStrPasswordsDiffer));
    else ClearHint(kNewHint);
  }
  if ((id == kHour || id == kMinute) && !text.empty()) {
    const int value = _wtoi(text.c_str());
    // Pads a single digit, so "7" becomes "07"; "07" reads as 7 and comes out the same.
    if (value <= 9) {
      CString two;
      two.Format(L"0%d", value);
      SetTextOf(id, two.GetString());
    }
  }
  Invalidate(FALSE);
}

// Sorts notifications by code and then by id range, and passes the rest to the base class. The
// ranges depend on the numeric order of the control ids, so a new id placed inside one is caught
// here too.
BOOL CPersonalSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == EN_SETFOCUS && id >= 10490 && id <= 10507) {
    OnFocusChange(id, TRUE);
    return TRUE;
  }
  if (code == EN_KILLFOCUS && id >= 10490 && id <= 10508) {
    OnFocusChange(id, FALSE);
    return TRUE;
  }
  if (code == EN_CHANGE && id >= kNickName && id <= kDeclaration) {
    // Hour and minute are left out because OnNumberChanged handles them and compares with the
    // stored time first. Text set before m_bInitialized is on does not count as a change.
    if (m_bInitialized && id != kHour && id != kMinute) Notify();
    return TRUE;
  }
  if (code == BN_CLICKED && id >= kMale && id <= kSwitchUser) {
    switch (id) {
      case kMale:
      case kFemale:
        OnSex(id);
        break;
      case kCalendar:
        OnCalendar();
        break;
      case kSpinUp:
        OnSpin(1);
        break;
      case kSpinDown:
        OnSpin(-1);
        break;
      case kSave:
        OnSave();
        break;
      case kSwitchUser:
        if (CWnd* main = AfxGetMainWnd()) main->PostMessage(UWM_SWITCH_USER, 0, 1);
        break;
      // Buttons in the range without a case of their own are swallowed and do not reach the base
      // class.
      default:
        break;
    }
    return TRUE;
  }
  return CBaseSetting::OnCommand(wParam, lParam);
}

HBRUSH CPersonalSetting::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_EDIT && nCtlColor != CTLCOLOR_STATIC) return CBaseSetting::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  pDC->SetBkMode(TRANSPARENT);
  // The hint statics are drawn in red whatever they show, so the password labels that ClearHint
  // puts back are red too.
  if (id >= kHint && id <= kNewHint) {
    pDC->SetTextColor(RGB(255, 0, 0));
  } else {
    if (nCtlColor == CTLCOLOR_STATIC) pDC->SelectObject(&m_fontA);
    // A transparent edit draws its piece of the page background here, before its text is drawn.
    if (auto* edit = dynamic_cast<CTransparentEdit*>(pWnd)) edit->OnEraseBkgnd(pDC);
  }
  // The hollow brush keeps the system from filling the control and covering the page background.
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
