/*
 * Runs a settings page: it builds its controls from a layout list, shows the current configuration
 * in them and writes the user's choices back on Apply. CreateControls first copies configuration,
 * account rows and data location into members, then creates the windows, which other methods find
 * by control id and which may be absent from a layout. Clicks reach OnCommand, where many of them
 * change just the controls and call Notify to mark the page and tell the parent. A second, compact
 * group of controls has its own apply, reload and defaults commands over the same members.
 * Choosing and moving the data folder is left to callbacks that other code supplies.
 */
#include "growth/SystemSetting.h"

#include <algorithm>
#include <memory>

#include "foundation/AppConfig.h"
#include "foundation/BackgroundDC.h"
#include "foundation/FocusNumberEdit.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "growth/DataFolderMove.h"
#include "growth/SettingDlg.h"
#include "growth/SettingsHost.h"
#include "kernel/Files.h"
#include "kernel/Process.h"
#include "kernel/Registry.h"
#include "store/Person.h"

namespace {

constexpr wchar_t kSystemLayoutFile[] = L"SettingModule.xml";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Writing and deleting both go by this value name; changing it would leave an entry behind that
// was written under the old name.
constexpr wchar_t kRunValue[] = L"OvelleExe";

// Returns an empty string for a null pointer or a window not yet created, so callers can pass the
// result of GetCtrl unchecked.
std::wstring Text(const CWnd* wnd) {
  if (!wnd || !wnd->GetSafeHwnd()) return L"";
  CString text;
  wnd->GetWindowText(text);
  return text.GetString();
}

// The folder that holds the person's data folder: the folder up to, not
// including, its last separator.
std::wstring DataLocationOf(std::wstring folder) {
  while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
  // With trailing separators gone, "D:\Data\Ann\" gives "D:\Data"; a name without a separator
  // gives an empty string.
  const size_t cut = folder.find_last_of(L"/\\");
  return cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut);
}

// Empty when there is no host or no current person.
std::wstring CurrentDataLocation() {
  ISettingsHost* app = GetSettingsHost();
  if (!app || !app->GetPerson()) return L"";
  return DataLocationOf(app->GetPerson()->GetDataFolder());
}

// Writes or deletes the start-up entry that names the program's module path.
// A failing registry call ends the change there, silently.
void SetStartupEntry(BOOL on) {
  HKEY key = nullptr;
  // This key is machine-wide, so opening it for writing normally needs administrator rights.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  if (on) {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The returned length leaves out the terminator, but REG_SZ data is counted in bytes including
    // it: a 20-character path is stored as 21 * 2 = 42 bytes.
    if (length > 0)
      ::RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                       static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
  } else {
    ::RegDeleteValueW(key, kRunValue);
  }
  ::RegCloseKey(key);
}

}  // namespace

// Hands out one shared object by reference, so callbacks stored through it are the ones
// OnBrowseFolder and Apply find. Both test their callback before calling it.
DataFolderMoveSteps& GetDataFolderMoveSteps() {
  static DataFolderMoveSteps steps;
  return steps;
}

// Button clicks and edit changes have no entries here because the OnCommand override takes them.
BEGIN_MESSAGE_MAP(CSystemSetting, CBaseSetting)
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_CLOSE()
  ON_MESSAGE(UWM_NUMBER_CHANGED, &CSystemSetting::OnNumberChanged)
  ON_MESSAGE(UWM_APPLY_TEMPLATE_FILE, &CSystemSetting::OnApplyTemplateFile)
  ON_MESSAGE(UWM_CLOSE_POPUP, &CSystemSetting::OnClosePopup)
END_MESSAGE_MAP()

CSystemSetting::CSystemSetting() : CBaseSetting(&CSettingDlg::GetBkDC) {
  m_nPageId = ID_SETTINGS_SYSTEM;
  m_bModified = 0;
}

// DestroyCtrls destroys the tooltip's window but keeps its C++ object, so that is deleted here
// afterwards. The user records loaded by CreateControls are released last.
CSystemSetting::~CSystemSetting() {
  DestroyCtrls();
  delete m_pToolTip;
  DestroyUserRecordVector(m_users);
}

// Passed as a callback to the page's edit boxes. An owner that is not this page type gives null.
CDC* CSystemSetting::GetBkDC(CWnd* owner) {
  auto* page = dynamic_cast<CSystemSetting*>(owner);
  return page ? page->m_pBkDC : nullptr;
}

// The section prefix is set before the base class loads, so that the load runs with this page's
// prefix.
int CSystemSetting::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"SystemSetting_");
  return CBaseSetting::LoadLayout(profile);
}

HRESULT CSystemSetting::GetCmdState(UINT, int*) { return E_FAIL; }

CWnd* CSystemSetting::GetCtrl(int id) const {
  return FindCtrl(m_ctrls, kMaxCtrls, id);
}

// A missing control and an unchecked one both give FALSE. Callers that must tell them apart test
// GetCtrl first, as Apply does.
BOOL CSystemSetting::IsChecked(int id) const {
  auto* check = dynamic_cast<CImageCheckButton*>(GetCtrl(id));
  return check && check->m_bChecked;
}

// Sets the flag directly and asks for a repaint, without calling Notify. Code that handles a
// user's change has to call Notify itself.
void CSystemSetting::SetChecked(int id, BOOL checked) {
  auto* check = dynamic_cast<CImageCheckButton*>(GetCtrl(id));
  if (!check) return;
  check->m_bChecked = checked ? TRUE : FALSE;
  check->Invalidate(FALSE);
}

// Does nothing until m_bInitialized is set, so filling the controls does not count as a change.
// The message is posted, so the parent handles it after the current handler is done.
void CSystemSetting::Notify() {
  if (!m_bInitialized) return;
  m_bModified = 1;
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_SETTING_CHANGED, 0, 0);
}

// Reads the number without its unit: "250M" gives 250. An empty or missing edit gives 0.
int CSystemSetting::ThresholdInEdit() const {
  CString text(Text(m_pThresholdEdit).c_str());
  text.Remove(L'M');
  return _wtoi(text.GetString());
}

// Counterpart of ThresholdInEdit: 250 is shown as "250M".
void CSystemSetting::ShowThreshold(int value) {
  if (!m_pThresholdEdit || !m_pThresholdEdit->GetSafeHwnd()) return;
  CString text;
  text.Format(L"%dM", value);
  m_pThresholdEdit->SetWindowText(text);
}

// Members are loaded before the layout loop because each control gets its first text or check
// state from them as it is created.
void CSystemSetting::CreateControls() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), kSystemLayoutFile);
  CTools* tools = CTools::GetInstance();
  CAppConfig* config = CAppConfig::GetCurrent();

  LOGFONTW lf = {};
  lf.lfCharSet = 134;
  lf.lfQuality = 4;
  lf.lfPitchAndFamily = 18;
  LOGFONTW label = lf;
  LOGFONTW edit = lf;
  tools->ReadLayoutFont(profile, "SystemSetting_LogStaticFont", &label);
  tools->ReadLayoutFont(profile, "SystemSetting_LogEditFont", &edit);
  m_fontLabel.CreateFontIndirect(&label);
  m_fontEdit.CreateFontIndirect(&edit);
  m_crLabel = tools->ReadLayoutColor(profile, "SystemSetting_TextColor");

  // These members hold the values last loaded or applied, while the controls hold what the user
  // sees now. Without a configuration the members keep their earlier values.
  if (config) {
    m_bHoldTrayIcon = config->m_bHoldTrayIcon;
    m_bLowSpaceWarn = config->m_bLowSpaceWarn;
    m_bStartWithSystem = config->m_bStartWithSystem;
    m_nThreshold = config->m_nWarningFreeSpace;
  }
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  EnableToolTips(TRUE);
  m_pToolTip = new CToolTipCtrl;
  if (m_pToolTip->Create(this)) m_pToolTip->SendMessage(TTM_ACTIVATE, TRUE, 0);

  // The two arrays run in parallel: a style's name is compared with the saved style and stored,
  // while the title at the same index is what the style box shows.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    if (profile) {
      m_strStyleNames[i] = CTools::AnsiToWide(profile->GetString("SystemSetting_ConstStr", "str" + n, ""));
      m_strStyleTitles[i] = CTools::AnsiToWide(profile->GetString("SystemSetting_ConstStr", "cbbstr" + n, ""));
    }
  }
  if (config) config->GetUIStyle(m_strSavedStyle, TRUE);

  // The account row of the current person, for the automatic login box.
  ISettingsHost* app = GetSettingsHost();
  PersonRecord person;
  if (app && app->GetPerson()) app->GetPerson()->GetBasicInfo(person);
  if (app && app->GetUserStore()) app->GetUserStore()->LoadUsers(m_users);
  // -1 means that no account row belongs to the current person; OnAutoLogin and Apply then leave
  // the accounts alone. The first row with a matching name wins.
  m_nUserRow = -1;
  for (size_t i = 0; i < m_users.size(); ++i)
    if (m_users[i].UserName == person.UserName) {
      m_nUserRow = static_cast<int>(i);
      break;
    }
  m_nLoginSetting = m_nUserRow >= 0 ? m_users[m_nUserRow].LoginSetting : 0;
  // Stays at the location in use even after the user picks another one, so that Apply can pass
  // both to the move step.
  m_strDataLocation = CurrentDataLocation();

  auto buttonImages = [&](const char* section, CImageButton* button) {
    if (!profile) return;
    const auto value = [&](const char* key) { return skin + CTools::AnsiToWide(profile->GetString(section, key, "")); };
    button->SetImages(value("Up"), value("Down"), value("Focus"), value("Disable"));
  };

  int index = 0;
  for (LayoutCtrlItem* item : m_listCtrl) {
    // The control table has room for the first kMaxCtrls items only.
    if (index >= kMaxCtrls) break;
    // The slot is taken before the window is created, so an item that fails below leaves its slot
    // unfilled and later items keep their own places.
    CtrlEntry& entry = m_ctrls[index++];
    const int id = item->WndID;
    // The layout stores a size, but CRect wants the far edges: Left 10 with Width 80 gives a right
    // edge of 90.
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    CWnd* wnd = nullptr;
    if (item->Type == L"Btn") {
      auto* button = new CImageButton(nullptr, nullptr);
      if (!button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this,
                          static_cast<UINT>(id))) {
        // The table does not hold the button yet, so it must be freed here. The same goes for the
        // other control types below.
        delete button;
        continue;
      }
      buttonImages(id == kBrowse          ? "SystemSetting_ObjBtn17"
                   : id == kThresholdUp   ? "SystemSetting_ObjBtn22"
                   : id == kThresholdDown ? "SystemSetting_ObjBtn23"
                                          : "SystemSetting_ObjBtn10",
                   button);
      SetSettingsCaption(button, item->BtnName);
      if (id == kBrowse) {
        // The main window writes its answer through this pointer to a local, so the message has to
        // be sent and not posted. If there is no main window, the value stays FALSE and the button
        // stays usable.
        BOOL popupOpen = FALSE;
        if (CWnd* main = AfxGetMainWnd())
          if (main->GetSafeHwnd()) main->SendMessage(UWM_QUERY_POPUP_OPEN, reinterpret_cast<WPARAM>(&popupOpen), 0);
        if (popupOpen) {
          // The drawn state and the window's enabled flag are separate, so both are set.
          button->SetState(IMAGEBTN_DISABLED);
          button->EnableWindow(FALSE);
        }
      }
      wnd = button;
    } else if (item->Type == L"Edit") {
      CTransparentEdit* box = nullptr;
      if (id == kThreshold) {
        auto* number = new CFocusNumberEdit(&CSystemSetting::GetBkDC);
        if (!number->Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, rc, this, static_cast<UINT>(id))) {
          delete number;
          continue;
        }
        number->m_bRangeCheck = TRUE;
        number->m_strUnit = L"M";
        number->m_nMin = 0;
        number->m_nMax = 10000;
        // Five characters have room for "9999M" or for a bare "10000", the upper limit.
        number->LimitText(5);
        m_pThresholdEdit = number;
        box = number;
      } else {
        box = new CTransparentEdit(&CSystemSetting::GetBkDC);
        // The style box is read-only from the start, while the location box is created like the
        // others and made read-only by message below.
        const DWORD style = id == kStyleBox ? (WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY)
                                            : (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | ES_AUTOHSCROLL);
        if (!box->Create(style, rc, this, static_cast<UINT>(id))) {
          delete box;
          continue;
        }
      }
      box->m_nOffsetX = 2;
      box->m_nOffsetY = -1;
      box->SetEditFont(15, L"宋体", RGB(0, 0, 0), 300);
      // Remembers the title shown at first, which SelectStyle later compares with a new choice. If
      // no name matches the saved style, the box stays empty.
      if (id == kStyleBox) {
        for (int k = 0; k < 3; ++k)
          if (m_strStyleNames[k] == m_strSavedStyle) {
            box->SetWindowText(m_strStyleTitles[k].c_str());
            m_strShownTitle = m_strStyleTitles[k];
            break;
          }
      } else if (id == kLocationBox) {
        box->SendMessage(EM_SETREADONLY, TRUE, 0);
        box->SetWindowText(m_strDataLocation.c_str());
      } else if (id == kThreshold) {
        ShowThreshold(m_nThreshold);
      }
      wnd = box;
    } else if (item->Type == L"Static") {
      auto* label = new CStatic;
      static const struct {
        int id, text;
      } kLabels[] = {{11030, 317}, {11031, 313}, {11032, 318}, {11033, 320}, {11034, 319},
                     {11036, 670}, {11037, 671}, {11038, 672}, {11039, 673}, {11040, 674},
                     {11041, 675}, {11042, 311}, {11043, 315}, {11044, 321}};
      // An id that is not in the table falls back to this string.
      UINT text = 317;
      for (const auto& l : kLabels)
        if (l.id == id) text = static_cast<UINT>(l.text);
      const BOOL hidden = id == 11039 || id == 11040;
      if (!label->Create(CString(CTools::LoadResString(text)), WS_CHILD | (hidden ? 0 : WS_VISIBLE), rc, this,
                         static_cast<UINT>(id))) {
        delete label;
        continue;
      }
      // WM_SETFONT hands over a handle without ownership, so m_fontLabel must outlive the labels.
      // As a member it does, since the destructor destroys the controls first.
      label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_fontLabel.GetSafeHandle()), TRUE);
      wnd = label;
    } else if (item->Type == L"CkBtn") {
      auto* check = new CImageCheckButton;
      if (!check->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, static_cast<UINT>(id))) {
        delete check;
        continue;
      }
      check->SetCheckImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable,
                            skin + item->Click, skin + item->Click);
      // One setting feeds two opposite boxes: when the tray icon is held, the first is checked and
      // the second is clear.
      if (id == kKeepTray) check->m_bChecked = m_bHoldTrayIcon ? TRUE : FALSE;
      if (id == kExitOnClose) check->m_bChecked = m_bHoldTrayIcon ? FALSE : TRUE;
      if (id == kStartWithSystem) {
        // Sets the image state alone and leaves the window enabled, so clicks still arrive;
        // OnCommand checks this state and ignores them.
        check->SetState(IMAGEBTN_DISABLED);
        check->m_bChecked = m_bStartWithSystem ? TRUE : FALSE;
      }
      if (id == kLowSpace) {
        m_pLowSpaceCheck = check;
        check->m_bChecked = m_bLowSpaceWarn ? TRUE : FALSE;
      }
      // Bit 2 of the login setting decides: 2 and 3 show a checked box, 0 and 1 a clear one.
      if (id == kAutoLogin) check->m_bChecked = (m_nLoginSetting & 2) ? TRUE : FALSE;
      if (id == kCompactLowSpace) check->m_bChecked = m_bLowSpaceWarn ? TRUE : FALSE;
      if (id == kCompactStart) check->m_bChecked = m_bStartWithSystem ? TRUE : FALSE;
      if (id == kCompactKeepTray) check->m_bChecked = m_bHoldTrayIcon ? TRUE : FALSE;
      wnd = check;
    }
    // A layout type that no branch above handles creates no window and leaves its slot unfilled.
    if (!wnd) continue;
    entry.pWnd = wnd;
    entry.strType = item->Type;
    entry.nID = id;
  }
  // Done after the loop, because the location box can stand anywhere in the layout list or be
  // missing.
  if (CWnd* location = GetCtrl(kLocationBox))
    if (m_pToolTip->GetSafeHwnd()) m_pToolTip->AddTool(location, m_strDataLocation.c_str());
}

// m_pThresholdEdit and m_pLowSpaceCheck point at controls that the table holds. They are cleared
// together with it, since other methods test them for null before use.
void CSystemSetting::DestroyCtrls() {
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBitmap);
  DestroyEntries(m_ctrls, kMaxCtrls);
  m_pThresholdEdit = nullptr;
  m_pLowSpaceCheck = nullptr;
  if (m_pToolTip && m_pToolTip->GetSafeHwnd()) m_pToolTip->DestroyWindow();
  CBaseSetting::DestroyCtrls();
}

BOOL CSystemSetting::PreTranslateMessage(MSG* pMsg) {
  // The tooltip control has to see the page's mouse messages before they are dispatched, or it
  // would not know when to appear.
  if (m_pToolTip && m_pToolTip->GetSafeHwnd()) m_pToolTip->RelayEvent(pMsg);
  return CBaseSetting::PreTranslateMessage(pMsg);
}

// Index 0 to 2 becomes "Style1" to "Style3" and is handed to the configuration at once, without
// waiting for Apply. Any other index just closes the popups.
int CSystemSetting::SelectStyle(int index) {
  if (index >= 0 && index <= 2) {
    CString name;
    name.Format(L"%s%d", L"Style", index + 1);
    if (CAppConfig* config = CAppConfig::GetCurrent()) config->SetUIStyle(name);
    if (CWnd* box = GetCtrl(kStyleBox)) box->SetWindowText(m_strStyleTitles[index].c_str());
    m_bModified = m_strStyleTitles[index] != m_strShownTitle ? 1 : 0;
  }
  CTools::ClosePopups();
  return 0;
}

int CSystemSetting::HideStyleList() { return 0; }

// The style index travels in lParam.
LRESULT CSystemSetting::OnApplyTemplateFile(WPARAM, LPARAM lParam) {
  SelectStyle(static_cast<int>(lParam));
  return 0;
}

LRESULT CSystemSetting::OnClosePopup(WPARAM, LPARAM) { return HideStyleList(); }

LRESULT CSystemSetting::OnNumberChanged(WPARAM, LPARAM) {
  Notify();
  return 0;
}

BOOL CSystemSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // The location box marks the page from here; the threshold edit reports through
    // OnNumberChanged instead.
    if (id == kLocationBox) Notify();
    return CBaseSetting::OnCommand(wParam, lParam);
  }
  // BN_CLICKED is 0, so a WM_COMMAND whose wParam holds nothing but a control id counts as a
  // click. UpdateCtrls and OnLButtonDown rely on this.
  if (code != BN_CLICKED) return CBaseSetting::OnCommand(wParam, lParam);
  switch (id) {
    case kStartWithSystem: {
      auto* check = dynamic_cast<CImageCheckButton*>(GetCtrl(id));
      // Created disabled: the box never toggles.
      if (check && check->IsWindowEnabled() && check->GetImageState() != IMAGEBTN_DISABLED) {
        check->m_bChecked = !check->m_bChecked;
        check->Invalidate(FALSE);
        Notify();
      }
      return TRUE;
    }
    case kKeepTray:
    case kExitOnClose:
      // The two boxes act as a radio pair: a click on the checked one is ignored, and a click on
      // the clear one checks it and clears its partner, so a click cannot leave both clear.
      if (GetCtrl(id) && !IsChecked(id)) {
        Notify();
        SetChecked(id, TRUE);
        SetChecked(id == kKeepTray ? kExitOnClose : kKeepTray, FALSE);
      }
      return TRUE;
    case kLowSpace:
      if (GetCtrl(id)) {
        SetChecked(id, !IsChecked(id));
        Notify();
      }
      return TRUE;
    case kThresholdUp:
      // Stops at 9999: 250 becomes 251, 9999 stays, and a typed 10000 comes down to 9999. An empty
      // box counts as 0 and becomes 1.
      if (m_pThresholdEdit) ShowThreshold(std::min(ThresholdInEdit() + 1, 9999));
      return TRUE;
    case kThresholdDown:
      if (m_pThresholdEdit) {
        const int value = ThresholdInEdit();
        // Zero is the lower end, so the value does not go negative.
        if (value != 0) ShowThreshold(value - 1);
      }
      return TRUE;
    case kDefaults:
      OnDefaults();
      return TRUE;
    case kOpenLocation:
      OnOpenLocation();
      return TRUE;
    case kAutoLogin:
      OnAutoLogin();
      return TRUE;
    case kBrowse:
      OnBrowseFolder();
      return TRUE;
    case kLocationChoiceA:
      m_bChoiceA = 1;
      return TRUE;
    case kCompactApply:
      OnCompactApply();
      return TRUE;
    case kCompactReload:
      OnCompactReload();
      return TRUE;
    case kCompactDefaults:
      OnCompactDefaults();
      return TRUE;
    case kNoAction:
    case kLocationChoiceB:
      return TRUE;
    default:
      return CBaseSetting::OnCommand(wParam, lParam);
  }
}

// Resets members and controls only; the configuration keeps its values until Apply. The style has
// no fixed default here and is read again from the configuration.
void CSystemSetting::OnDefaults() {
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetUIStyle(m_strSavedStyle, TRUE);
  m_bLowSpaceWarn = 0;
  m_bStartWithSystem = 0;
  m_bHoldTrayIcon = 0;
  m_nThreshold = kDefaultThreshold;
  // Showing the defaults is no change of the user's: the page stays unmarked.
  const BOOL initialized = m_bInitialized;
  // Setting texts can send notifications back while UpdateCtrls runs, and Notify drops them as
  // long as this is 0. The earlier value is put back, so a page that was not yet initialized stays
  // so.
  m_bInitialized = 0;
  UpdateCtrls();
  m_bInitialized = initialized;
}

// Copies the members into the controls, the opposite direction to Apply.
void CSystemSetting::UpdateCtrls() {
  SetChecked(kKeepTray, m_bHoldTrayIcon);
  SetChecked(kExitOnClose, !m_bHoldTrayIcon);
  SetChecked(kStartWithSystem, m_bStartWithSystem);
  SetChecked(kLowSpace, m_bLowSpaceWarn);
  // Being posted, this is handled after OnDefaults has restored m_bInitialized. The page still
  // stays unmarked, because neither choice command calls Notify.
  PostMessage(WM_COMMAND, m_bChoiceA ? kLocationChoiceA : kLocationChoiceB, 0);
  ShowThreshold(m_nThreshold);
  if (CWnd* location = GetCtrl(kLocationBox)) location->SetWindowText(m_strDataLocation.c_str());
  for (int k = 0; k < 3; ++k)
    if (m_strStyleNames[k] == m_strSavedStyle) {
      if (CWnd* box = GetCtrl(kStyleBox)) box->SetWindowText(m_strStyleTitles[k].c_str());
      m_strShownTitle = m_strStyleTitles[k];
      break;
    }
}

// Opens the location in use, not one that was picked but not yet applied.
void CSystemSetting::OnOpenLocation() {
  const HINSTANCE result = ::ShellExecuteW(m_hWnd, L"open", m_strDataLocation.c_str(), nullptr, nullptr, SW_SHOW);
  // ShellExecute returns a number disguised as a handle; values up to 32 are errors.
  if (reinterpret_cast<INT_PTR>(result) <= 32) CTools::ShowMsgBox(L"Can't ShellExecute\n", 0);
}

void CSystemSetting::OnAutoLogin() {
  auto* check = dynamic_cast<CImageCheckButton*>(GetCtrl(kAutoLogin));
  // Without an account row of the current person there is nothing the box
  // could change: it stays as it is (no other account is ever edited).
  if (!check || m_nUserRow < 0 || m_nUserRow >= static_cast<int>(m_users.size())) return;
  check->m_bChecked = !check->m_bChecked;
  check->Invalidate(FALSE);
  // Checking the box stores 3; clearing it keeps just the lowest bit of the loaded value. A loaded
  // 3 goes to 1, and a loaded 0 goes to 3 and back to 0. Only the row in memory changes until
  // Apply.
  m_users[m_nUserRow].LoginSetting = check->m_bChecked ? 3 : (m_nLoginSetting & 1);
  Notify();
}

void CSystemSetting::OnBrowseFolder() {
  DataFolderMoveSteps& steps = GetDataFolderMoveSteps();
  if (!steps.browse) return;
  std::wstring chosen;
  // A false result leaves the box, the tooltip and the page's marks as they were.
  if (!steps.browse(this, m_strDataLocation, chosen)) return;
  // Changing the text makes the edit send EN_CHANGE, which reaches Notify through OnCommand.
  if (CWnd* location = GetCtrl(kLocationBox)) location->SetWindowText(chosen.c_str());
  if (CWnd* location = GetCtrl(kLocationBox))
    if (m_pToolTip && m_pToolTip->GetSafeHwnd()) m_pToolTip->UpdateTipText(chosen.c_str(), location);
  if (chosen == m_strDataLocation) {
    m_bModified = 0;
  } else if (m_bInitialized) {
    m_bModified = 1;
    // Tells Apply to run the move step. m_strDataLocation is deliberately left at the old
    // location, which that step needs as well.
    m_bFolderChanged = 1;
    if (CWnd* parent = GetParent()) parent->PostMessage(UWM_SETTING_CHANGED, 0, 0);
  }
}

BOOL CSystemSetting::Apply() {
  CAppConfig* config = CAppConfig::GetCurrent();
  // The move comes first because it can fail: returning 0 here leaves the configuration and the
  // account row unwritten and the page still marked.
  if (m_bFolderChanged) {
    DataFolderMoveSteps& steps = GetDataFolderMoveSteps();
    if (steps.apply && !steps.apply(this, Text(GetCtrl(kLocationBox)), m_strDataLocation)) return 0;
  }
  // Compares with the loaded value, so a box switched and switched back causes no write: a loaded
  // 1 goes to 3, then to 1 again.
  if (GetCtrl(kAutoLogin) && m_nUserRow >= 0 && m_nUserRow < static_cast<int>(m_users.size()) &&
      m_users[m_nUserRow].LoginSetting != m_nLoginSetting) {
    ISettingsHost* app = GetSettingsHost();
    if (app && app->GetUserStore() && app->GetUserStore()->m_pBasicInfo)
      app->GetUserStore()->m_pBasicInfo->UpdateLoginSetting(m_users[m_nUserRow]);
  }
  if (config) {
    // Each value is taken only if its control exists. IsChecked gives FALSE for a missing box, so
    // a layout without it would otherwise switch the setting off.
    if (GetCtrl(kLowSpace)) config->m_bLowSpaceWarn = IsChecked(kLowSpace);
    if (GetCtrl(kKeepTray)) config->m_bHoldTrayIcon = IsChecked(kKeepTray);
    if (GetCtrl(kStartWithSystem)) {
      // The old stored value has to be tested before it is overwritten below, as the entry is
      // removed on a change from on to off.
      const BOOL start = IsChecked(kStartWithSystem);
      // The setting and the start-up entry agree: a setting switched off
      // takes the entry away too.
      if (!start && config->m_bStartWithSystem) SetStartupEntry(FALSE);
      config->m_bStartWithSystem = start;
    }
  }
  // Goes from the shown title back to the style's name. The empty checks keep a missing box or an
  // unfilled title from matching; the first equal title wins.
  const std::wstring title = Text(GetCtrl(kStyleBox));
  for (int k = 0; k < 3; ++k)
    if (!title.empty() && title == m_strStyleTitles[k] && !m_strStyleNames[k].empty()) {
      m_strStyle = m_strStyleNames[k];
      if (config) config->m_strUIStyle = m_strStyle;
      break;
    }
  if (m_pThresholdEdit) {
    m_nThreshold = ThresholdInEdit();
    if (config) config->m_nWarningFreeSpace = m_nThreshold;
  }
  m_bModified = 0;
  return 1;
}

// Writes each value to the configuration and to the matching member, so that a later
// OnCompactReload shows what was applied. Without a configuration nothing changes.
void CSystemSetting::OnCompactApply() {
  CAppConfig* config = CAppConfig::GetCurrent();
  if (!config) return;
  m_strShownTitle = Text(GetCtrl(kCompactStyle));
  config->m_bLowSpaceWarn = m_bLowSpaceWarn = IsChecked(kCompactLowSpace);
  const BOOL start = IsChecked(kCompactStart);
  config->m_bStartWithSystem = start;
  // The registry is touched only when the value differs from the last one loaded or applied, and
  // in both directions.
  if (start != m_bStartWithSystem) {
    m_bStartWithSystem = start;
    SetStartupEntry(start);
  }
  config->m_bHoldTrayIcon = m_bHoldTrayIcon = IsChecked(kCompactKeepTray);
  if (auto* apply = dynamic_cast<CImageButton*>(GetCtrl(kCompactApply))) {
    apply->SetState(IMAGEBTN_DISABLED);
    apply->EnableWindow(FALSE);
  }
  if (m_pThresholdEdit) {
    m_nThreshold = ThresholdInEdit();
    config->m_nWarningFreeSpace = m_nThreshold;
  }
}

// Drops unapplied edits in the compact boxes by showing the members again.
void CSystemSetting::OnCompactReload() {
  SetChecked(kCompactLowSpace, m_bLowSpaceWarn);
  SetChecked(kCompactStart, m_bStartWithSystem);
  SetChecked(kCompactKeepTray, m_bHoldTrayIcon);
  if (CWnd* style = GetCtrl(kCompactStyle)) style->SetWindowText(m_strShownTitle.c_str());
  if (CWnd* label = GetCtrl(kCompactLocation)) {
    // The label shows the location shortened to its width; the stored
    // location stays whole.
    CClientDC dc(label);
    CRect rc;
    label->GetClientRect(&rc);
    std::wstring shown = m_strDataLocation;
    std::vector<wchar_t> buffer(shown.begin(), shown.end());
    // DT_MODIFYSTRING makes DrawText write the shortened path back into the buffer, and it may add
    // characters. The 8 spare places allow for that and also supply the terminating zero that the
    // length of -1 depends on: a 20-character path gets 28 places.
    buffer.resize(shown.size() + 8, L'\0');
    ::DrawTextW(dc.GetSafeHdc(), buffer.data(), -1, &rc, DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_CALCRECT);
    label->SetWindowText(buffer.data());
  }
  if (auto* apply = dynamic_cast<CImageButton*>(GetCtrl(kCompactApply))) apply->SetState(IMAGEBTN_DISABLED);
}

void CSystemSetting::OnCompactDefaults() {
  SetChecked(kLowSpace, FALSE);
  SetChecked(kStartWithSystem, FALSE);
  SetChecked(kKeepTray, FALSE);
  m_strStyle = L"Classic";
  if (CWnd* style = GetCtrl(kCompactStyle)) style->SetWindowText(m_strStyleTitles[0].c_str());
}

HBRUSH CSystemSetting::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base class answers first; its brush is returned for controls not handled below.
  HBRUSH brush = CBaseSetting::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  // With a transparent text background and an empty brush, the page's background stays visible
  // behind the labels.
  if (nCtlColor == CTLCOLOR_STATIC && id >= kFirstLabel && id <= kLastLabel) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_crLabel);
    pDC->SelectObject(&m_fontLabel);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  // Windows asks for read-only and disabled edits with the static code, so the two read-only boxes
  // are matched there and the threshold edit, while enabled, under the edit code.
  if ((nCtlColor == CTLCOLOR_STATIC && (id == kLocationBox || id == kStyleBox)) ||
      (nCtlColor == CTLCOLOR_EDIT && id == kThreshold)) {
    pDC->SelectObject(&m_fontEdit);
    pDC->SetBkMode(TRANSPARENT);
    // The empty brush clears nothing, so the edit is asked to erase itself first; otherwise old
    // text could remain under the new.
    if (auto* edit = dynamic_cast<CTransparentEdit*>(pWnd)) edit->OnEraseBkgnd(pDC);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  // Uses the painting of the low-space box to keep the threshold controls in step with it.
  // SetChecked invalidates the box, so a toggle leads here without a separate call.
  if (id == kLowSpace && pWnd == m_pLowSpaceCheck) {
    const BOOL on = m_pLowSpaceCheck->m_bChecked;
    if (m_pThresholdEdit) m_pThresholdEdit->EnableWindow(on);
    for (int step : {kThresholdUp, kThresholdDown})
      if (auto* button = dynamic_cast<CImageButton*>(GetCtrl(step)))
        if (button->GetImageState() != (on ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED))
          button->SetState(on ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED);
  }
  return brush;
}

BOOL CSystemSetting::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (CWnd* location = GetCtrl(kLocationBox)) location->ShowWindow(SW_SHOW);
  return CBaseSetting::OnSetCursor(pWnd, nHitTest, message);
}

// Makes a click on a label act like a click on its box, by sending the box's command through
// OnCommand. The checks made there, such as the one for the disabled start-up box, therefore apply
// too.
void CSystemSetting::OnLButtonDown(UINT nFlags, CPoint point) {
  HideStyleList();
  static const struct {
    int label, command;
  } kClicks[] = {{11031, kStartWithSystem}, {11033, kKeepTray},        {11034, kExitOnClose},
                 {11039, kLocationChoiceA}, {11040, kLocationChoiceB}, {11042, kLowSpace}};
  for (const auto& click : kClicks) {
    CWnd* label = GetCtrl(click.label);
    if (!label) continue;
    CRect rc;
    label->GetWindowRect(&rc);
    // The click point is in client coordinates, so the label's screen rectangle must be converted
    // before the two are compared.
    ScreenToClient(&rc);
    // Widens the target to the left of the text: a label starting at 120 also accepts clicks from
    // 100 on.
    rc.left -= 20;
    if (rc.PtInRect(point)) {
      SendMessage(WM_COMMAND, static_cast<WPARAM>(click.command), 0);
      break;
    }
  }
  CBaseSetting::OnLButtonDown(nFlags, point);
}
