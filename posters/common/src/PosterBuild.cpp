/*
 * Supplies the settings, paths and hand-over points that the posting and success dialogs share.
 * KestrixBuild and PlovanBuild each fill a PosterBuild, from which the dialogs take templates,
 * sizes, pictures and behaviour. Both dialog constructors register the templates, and picture
 * names pass through PosterSkinPath to become paths under the program folder. PosterMainView finds
 * the window that takes Plovan's posted request.
 */
#include "posters/PosterBuild.h"

#include <string>

#include "kernel/Process.h"
#include "kernel/ServiceSettings.h"
#include "mfc/View.h"

namespace {

// The service's home page from Services.ini, or its public address.
CString HomePage(const wchar_t* section, const wchar_t* fallback) {
  const std::wstring home = platform::ServiceSetting(section, L"Home");
  return CString(home.empty() ? fallback : home.c_str());
}

// With no caption to grab, the dialogs are moved through DragWindow; WS_CLIPCHILDREN keeps their
// painting off the controls.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CLIPCHILDREN;

}  // namespace

// Leaves publish and switchUser unset. Until the program fills them, OnPublish accepts the text
// without handing it on and OnSwitchUser does nothing.
PosterBuild KestrixBuild() {
  PosterBuild b;
  b.chartTemplate = 103;
  b.issueOkTemplate = 104;
  b.chartSize = SIZE{330, 415};
  b.issueOkSize = SIZE{330, 279};
  b.toolWindow = FALSE;
  b.title = L"新浪微博";
  b.skinFolder = L"Res\\Weibo\\Sina\\";
  b.chartBackground = L"xl1.png";
  b.issueOkBackground = L".\\Res\\Weibo\\Sina\\xl3.png";
  b.caption = L"发到新浪微博";
  b.closeHover = L"close_2.png";
  b.closePressed = L"close_3.png";
  b.closeNormal = L"close_1.png";
  b.editStyle = ES_MULTILINE | WS_BORDER | ES_AUTOVSCROLL | ES_WANTRETURN;
  b.enter = PosterEnter::ToFocusedControl;
  b.userNameRect = RECT{12, 50, 165, 65};
  b.switchUserRect = RECT{12, 65, 110, 85};
  b.switchUserVisible = TRUE;
  b.messageCaption = L"新浪微博";
  b.homePage = HomePage(L"Sina", L"https://weibo.com");
  b.desktopParent = FALSE;
  b.closeEndsProgram = FALSE;
  b.publishFailed = L"发布失败!";
  b.switchUserFailed = L"用户退出失败!";
  return b;
}

PosterBuild PlovanBuild() {
  PosterBuild b;
  b.chartTemplate = 132;
  b.issueOkTemplate = 133;
  b.chartSize = SIZE{332, 419};
  b.issueOkSize = SIZE{332, 279};
  b.toolWindow = TRUE;
  b.title = L"腾讯微博";
  b.skinFolder = L"Res\\Weibo\\tx\\";
  b.chartBackground = L"tx3.png";
  b.issueOkBackground = L".\\Res\\Weibo\\tx\\tx2.png";
  b.caption = L"发到腾讯微博";
  b.closeHover = L"close_up.png";
  b.closePressed = L"close_click.png";
  b.closeNormal = L"close_normal.png";
  b.editStyle = ES_MULTILINE | WS_BORDER;
  b.enter = PosterEnter::Ignored;
  b.userNameRect = RECT{12, 45, 170, 65};
  b.switchUserRect = RECT{12, 55, 110, 85};
  b.switchUserVisible = FALSE;
  b.messageCaption = L"Plovan";
  b.homePage = HomePage(L"Tencent", L"https://t.qq.com");
  b.desktopParent = TRUE;
  b.closeEndsProgram = TRUE;
  // The view runs the post on its worker and reads the dialog's stored text.
  b.publish = [](const CString&) {
    // The post returns at once, so TRUE means handed over, not published, and the dialog ends as
    // accepted.
    if (HWND view = PosterMainView()) ::PostMessageW(view, UWM_POST_WEIBO, 0, 0);
    return TRUE;
  };
  return b;
}

HWND PosterMainView() {
  CWnd* frame = AfxGetMainWnd();
  if (!frame || !frame->GetSafeHwnd()) return nullptr;
  if (auto* frameWnd = dynamic_cast<CFrameWnd*>(frame)) {
    if (CView* view = frameWnd->GetActiveView(); view && view->GetSafeHwnd()) return view->GetSafeHwnd();
  }
  if (HWND pane = ::GetDlgItem(frame->GetSafeHwnd(), AFX_IDW_PANE_FIRST)) return pane;
  return frame->GetSafeHwnd();
}

DialogTemplate PosterDialogTemplate(const PosterBuild& build) {
  // The size is a placeholder: the dialogs size themselves on opening.
  return DialogTemplate{kDialogStyle,
                        static_cast<DWORD>(build.toolWindow ? WS_EX_TOOLWINDOW : 0),
                        0,
                        0,
                        200,
                        200,
                        L"",
                        nullptr,
                        0,
                        nullptr,
                        0};
}

// Runs from each dialog's constructor, so ids already in the table are kept and a repeat call adds
// nothing. Id 0 counts as unset.
void RegisterPosterDialogTemplates(const PosterBuild& build) {
  const DialogTemplate tmpl = PosterDialogTemplate(build);
  for (UINT id : {build.chartTemplate, build.issueOkTemplate}) {
    if (id != 0 && !platform::FindDialogTemplate(id)) platform::RegisterDialogTemplate(id, tmpl);
  }
}

CString PosterProgramFolder() {
  wchar_t path[4096] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(sizeof(path) / sizeof(path[0])));
  std::wstring folder(path, n);
  const size_t slash = folder.find_last_of(L"/\\");
  folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
  return CString(folder.c_str());
}

// The name .\Res\a.png loses its first two characters and joins the program folder; ..\a.png is
// joined whole, and a plain a.png gets the skin folder in between. An empty name stays empty,
// which LoadPicture answers with null.
CString PosterSkinPath(const PosterBuild& build, const CString& name) {
  if (name.IsEmpty()) return CString();
  const std::wstring n = name.GetString();
  if (n[0] == L'/') return name;  // already absolute
  if (n[0] == L'.') {
    // ".\Res\..." is relative to the program folder.
    size_t skip = 0;
    if (n.size() >= 2 && n[1] != L'.' && (n[1] == L'\\' || n[1] == L'/')) skip = 2;
    return PosterProgramFolder() + CString(n.substr(skip).c_str());
  }
  return PosterProgramFolder() + build.skinFolder + name;
}

BOOL OpenPosterPage(HWND owner, const CString& page, const CString& caption) {
  // ShellExecuteW signals success by a value above 32; an empty page skips the call and goes
  // straight to the message.
  if (!page.IsEmpty() &&
      reinterpret_cast<INT_PTR>(::ShellExecuteW(owner, L"open", page.GetString(), nullptr, nullptr, SW_SHOWNORMAL)) > 32)
    return TRUE;
  ::MessageBoxW(owner, L"无法打开网页：没有找到可用的浏览器，或浏览器没能启动。", caption.GetString(), MB_OK);
  return FALSE;
}

// Values above 0xFFFF occur where wchar_t has 32 bits; with 16 bits each surrogate is already
// counted on its own. One letter and one such character make 3 either way.
int Utf16Length(const CString& text) {
  int units = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const auto c = static_cast<unsigned long>(text[i]);
    units += c > 0xFFFF ? 2 : 1;
  }
  return units;
}
