#include "shell/DlgImportUser.h"

#include <cstdio>

#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/ServiceSettings.h"
#include "online/XKliveDisk.h"
#include "shell/OvelleApp.h"
#include "store/BasicInfoStore.h"
#include "store/BasicPersonDBInfo.h"
#include "user/ShellApi.h"

namespace {

const wchar_t kProfile[] = L"Frame.xml";
const wchar_t kPrefix[] = L"ImportUserDlg_";
// A folder without a readable person: the text the program keeps itself.
const wchar_t kNoUserData[] = L"没有找到用户数据";
// The body's colour when the layout gives no picture.
const COLORREF kPlainBody = RGB(255, 230, 155);

constexpr UINT kBrowseTitle = 744;
// What failed of an import from the cloud disk; the client adds why.
constexpr UINT kCloudSignInFailed = 1765;
constexpr UINT kCloudListFailed = 1766;
constexpr UINT kCloudImportBroken = 1767;
constexpr UINT kReplaceQuestion = 945;
constexpr UINT kSaveFailed = 946;
// The account-registration page on the cloud-disk service's host.
const wchar_t kRegisterPage[] = L"/account_register.htm";
const wchar_t kNoCloudDisk[] = L"尚未配置网盘服务，无法打开注册页面。";
// Followed by the names of the folders not imported, one a line.
const wchar_t kRefusedFolders[] =
    L"网盘上以下文件夹中的用户资料无法读取、与文件夹名不符，或与本机已有的用户冲突，未导入：";

CString ResText(UINT id) { return CString(CTools::LoadResString(id)); }

IBasicInfo* AccountStore() {
  COvelleApp* app = GetOvelleApp();
  return app && app->m_pUserStore ? app->m_pUserStore->m_pBasicInfo : nullptr;
}

bool Drawable(Gdiplus::Image* image) {
  return image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0 &&
         image->GetHeight() > 0;
}

// The folder and a file name in it, with one separator between.
std::wstring InFolder(std::wstring folder, const wchar_t* name) {
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder + name;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgImportUser, CDialog)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_COMMAND_RANGE(IDC_IMPORT_CLOSE, IDC_IMPORT_CLOUD_REGISTER,
                   static_cast<void (CDlgImportUser::*)(UINT)>(&CDlgImportUser::OnCommand))
  ON_MESSAGE(UWM_IMPORT_ACCOUNT, &CDlgImportUser::OnImportAccount)
END_MESSAGE_MAP()

CDlgImportUser::CDlgImportUser() : CDialog(IDD, nullptr) {}

CDlgImportUser::~CDlgImportUser() { ReleaseLayout(); }

BOOL CDlgImportUser::OnInitDialog() {
  CDialog::OnInitDialog();

  CAppConfig* config = CAppConfig::GetCurrent();
  std::wstring skin;
  if (config) config->GetSkinFolder(skin);
  if (CXMLProfile* profile = GetProfile(GetProfileMap(), kProfile))
    LoadLayoutSections(profile->GetDocument(), m_listCtrl, config, kPrefix, m_listPhoto, m_listWnd);

  for (LayoutPhotoItem* item : m_listPhoto) item->pImage = new Gdiplus::Bitmap(item->Url.c_str());

  for (LayoutCtrlItem* item : m_listCtrl) {
    CImageButton* button = nullptr;
    if (item->Type == L"Btn")
      button = new CImageButton;
    else if (item->Type == L"CkBtn")
      button = new CImageCheckButton;
    if (!button) continue;
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW, rc,
                   this, static_cast<UINT>(item->WndID));
    auto image = [&skin](const std::wstring& name) { return name.empty() ? name : skin + name; };
    button->SetImages(image(item->Focus), image(item->Click), image(item->Normal), image(item->Disable));
    m_listCtrlWnd.push_back(button);
  }

  Gdiplus::Image* body = m_listPhoto.empty() ? nullptr : m_listPhoto.front()->pImage;
  if (Drawable(body)) {
    SetWindowPos(nullptr, 0, 0, static_cast<int>(body->GetWidth()), static_cast<int>(body->GetHeight()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CenterWindow();

  CRect client;
  GetClientRect(&client);
  CRgn region;
  region.CreateRoundRectRgn(0, 0, client.Width() + 1, client.Height() + 1, 6, 6);
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);

  m_strImportedName.clear();
  return TRUE;
}

BOOL CDlgImportUser::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Escape ends the dialog: only its close button does.
  if (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN) {
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return FALSE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CDlgImportUser::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Gdiplus::Image* body = m_listPhoto.empty() ? nullptr : m_listPhoto.front()->pImage;
  if (Drawable(body)) {
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.DrawImage(body, 0, 0, client.Width(), client.Height());
  } else {
    dc.FillSolidRect(&client, kPlainBody);
  }
}

BOOL CDlgImportUser::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgImportUser::OnLButtonDown(UINT nFlags, CPoint point) {
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CDialog::OnLButtonDown(nFlags, point);
}

void CDlgImportUser::OnDestroy() {
  ReleaseLayout();
  CDialog::OnDestroy();
}

void CDlgImportUser::ReleaseLayout() {
  for (LayoutPhotoItem* item : m_listPhoto) {
    try {
      delete item->pImage;
    } catch (...) {
    }
    delete item;
  }
  m_listPhoto.clear();
  for (CWnd* control : m_listCtrlWnd) {
    try {
      if (control->m_hWnd) control->SendMessage(WM_CLOSE);
      delete control;
    } catch (...) {
    }
  }
  m_listCtrlWnd.clear();
  for (LayoutCtrlItem* item : m_listCtrl) delete item;
  m_listCtrl.clear();
  for (LayoutWndItem* item : m_listWnd) delete item;
  m_listWnd.clear();
}

void CDlgImportUser::OnCommand(UINT nID) {
  switch (nID) {
    case IDC_IMPORT_CLOSE:
      EndDialog(IDCANCEL);
      break;
    case IDC_IMPORT_FOLDER:
      if (ImportFromFolder()) EndDialog(IDOK);
      break;
    case IDC_IMPORT_CLOUD:
      if (ImportFromCloud()) EndDialog(IDOK);
      break;
    case IDC_IMPORT_CLOUD_REGISTER:
      OpenRegisterPage();
      break;
    default:
      break;
  }
}

LRESULT CDlgImportUser::OnImportAccount(WPARAM wParam, LPARAM lParam) {
  m_strNetUserName = wParam ? reinterpret_cast<const wchar_t*>(wParam) : L"";
  m_strNetPassword = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
  return 0;
}

int CDlgImportUser::ShowMessage(const wchar_t* text, UINT type) { return CTools::ShowMsgBox(text, type); }

CString CDlgImportUser::BrowseForFolder() {
  const CString title = ResText(kBrowseTitle);
  wchar_t display[MAX_PATH] = {0};
  BROWSEINFOW info{};
  info.hwndOwner = m_hWnd;
  info.pszDisplayName = display;
  info.lpszTitle = title;
  info.ulFlags = BIF_NEWDIALOGSTYLE;
  CString folder;
  if (PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info)) {
    wchar_t path[MAX_PATH] = {0};
    if (::SHGetPathFromIDListW(chosen, path)) folder = path;
    ::ILFree(chosen);
  }
  return folder;
}

int CDlgImportUser::ImportFromFolder() {
  const CString chosen = BrowseForFolder();
  if (chosen.IsEmpty()) return 0;
  const std::wstring folder = chosen.GetString();

  PersonRecord person;
  bool found = false;
  if (CTools::FolderExists(InFolder(folder, L"UserData.db").c_str())) {
    CBasicPersonDBInfo profile(folder);
    found = profile.LoadPerson(person) == 0 && !person.UserName.empty();
    delete[] person.UserPhoto;  // the picture is not needed here
    person.UserPhoto = nullptr;
  }
  if (!found) {
    ShowMessage(kNoUserData, 0);
    Invalidate();
    return 0;
  }

  IBasicInfo* store = AccountStore();
  // Importing a person under the name of an existing account replaces that
  // account: it is asked first, and No keeps the account as it is.
  if (store) {
    std::vector<UserRecord> accounts;
    store->LoadUsers(accounts);
    bool exists = false;
    for (const UserRecord& account : accounts)
      if (account.UserName == person.UserName) exists = true;
    DestroyUserRecordVector(accounts);
    if (exists) {
      CString question;
      question.Format(ResText(kReplaceQuestion), person.UserName.c_str());
      if (ShowMessage(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    }
  }

  UserRecord record;
  record.UserName = person.UserName;
  record.Password = person.PassWord;
  wchar_t now[16];
  std::swprintf(now, 16, L"%d", static_cast<int>(_time64(nullptr)));
  record.Time = now;
  record.Path = folder;
  record.LoginSetting = 0;
  if (!store || store->SaveUser(record) != 0) {
    ShowMessage(ResText(kSaveFailed), MB_ICONERROR);
    Invalidate();
    return 0;
  }
  m_strImportedName = person.UserName;
  return 1;
}

int CDlgImportUser::AuthorizeDisk(CXKliveDisk& disk, NetDiskRecord& record) { return disk.Authorize(record); }

BOOL CDlgImportUser::OpenAddress(const std::string& url) {
  return reinterpret_cast<INT_PTR>(::ShellExecuteA(m_hWnd, "open", url.c_str(), nullptr, nullptr, SW_SHOW)) > 32;
}

// A remote folder name that may become a local folder name: not empty, no
// separator, no drive, not "." or "..".
static bool PlainName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return name.find_first_of(L"/\\:") == std::wstring::npos;
}

// Tells the person what failed of the cloud import and why; nothing when
// the person stopped waiting.
void CDlgImportUser::TellCloudFailure(CXKliveDisk& disk, UINT headline) {
  const std::wstring text = disk.FailureMessage(headline);
  if (!text.empty()) ShowMessage(text.c_str(), MB_OK | MB_ICONERROR);
  Invalidate();
}

int CDlgImportUser::ImportFromCloud() {
  m_strNetUserName.Empty();
  m_strNetPassword.Empty();
  CXKliveDisk disk;
  NetDiskRecord record;
  // The dialog stays after a failed sign-in; the person is told why.
  if (AuthorizeDisk(disk, record) != 0) {
    TellCloudFailure(disk, kCloudSignInFailed);
    return 0;
  }

  std::vector<std::wstring> remote;
  // A listing that failed is no empty disk: nothing was imported.
  if (disk.ListRoot(remote) != 0) {
    TellCloudFailure(disk, kCloudListFailed);
    return 0;
  }
  std::vector<UserRecord> accounts;
  if (IBasicInfo* store = AccountStore()) store->LoadUsers(accounts);
  // Folders on the disk whose profile cannot be fetched or read, or that
  // would have taken over an account of this installation: they are left
  // out, leave no folder here, and the user is told which.
  std::wstring refused;
  int imported = 0;
  bool broken = false;
  for (const std::wstring& name : remote) {
    bool exists = false;
    for (const UserRecord& account : accounts)
      if (account.UserName == name) exists = true;
    if (exists || !PlainName(name)) continue;
    const std::wstring folder = CTools::GetUsersFolder() + name;
    if (IsAccountFolder(accounts, folder)) {
      refused += L"\n" + name;
      continue;
    }
    const bool made = !CTools::FolderExists(folder.c_str());
    // The person's folder is its owner's only, as a registration makes it.
    CTools::CreateOwnerOnlyFolder(folder.c_str());
    CTools::CreateOwnerOnlyFolder(InFolder(folder, L"UserPhoto").c_str());
    CTools::CreateThumbCacheFiles(InFolder(folder, L"UserPhoto").c_str());
    // A person whose profile cannot be fetched gets no account; the others
    // still come.
    if (disk.DownloadUserInfo(CTools::WideToAnsi(name), CTools::WideToAnsi(folder)) != 0) {
      if (made) CTools::DeleteFolder(folder.c_str());
      // A server that no longer answers (or a person who stopped waiting)
      // ends the import: the next persons would only wait the same.
      if (disk.LostTheDisk()) {
        TellCloudFailure(disk, kCloudImportBroken);
        broken = true;
        break;
      }
      refused += L"\n" + name;
    } else {
      ++imported;
    }
  }
  DestroyUserRecordVector(accounts);
  disk.ResetError();
  if (!refused.empty()) {
    const std::wstring text = std::wstring(kRefusedFolders) + refused;
    ShowMessage(text.c_str(), MB_OK | MB_ICONWARNING);
  }
  // After a break the dialog stays, unless persons came before it: the
  // login page then lists them.
  return broken && imported == 0 ? 0 : 1;
}

void CDlgImportUser::OpenRegisterPage() {
  // The page lies on the host of the configured cloud disk.
  const std::wstring url = platform::ServiceSetting(L"CloudDisk", L"Url");
  const size_t scheme = url.find(L"://");
  if (url.empty() || scheme == std::wstring::npos || scheme == 0) {
    ShowMessage(kNoCloudDisk, MB_OK | MB_ICONERROR);
    return;
  }
  const size_t path = url.find_first_of(L"/?#", scheme + 3);
  const std::wstring host = url.substr(0, path);
  OpenAddress(CTools::WideToAnsi(host + kRegisterPage));
}
