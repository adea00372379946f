// The standard file, folder and colour dialogs over Qt's dialogs. What the
// caller's structures ask for becomes a request; the answer is copied back
// into them the way the system's code reads it. Where no dialog can be shown
// (tests) a stand-in answers the request instead.
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "ShellInternal.h"
#include "UserInternal.h"
#include "kernel/Paths.h"
#include "user/CommDlg.h"
#include "user/WindowBridge.h"

namespace platform::user {
namespace {

std::atomic<platform::FileDialogRunner> g_fileRunner{nullptr};
std::atomic<platform::FolderDialogRunner> g_folderRunner{nullptr};
std::atomic<platform::ColorDialogRunner> g_colorRunner{nullptr};
thread_local DWORD t_dialogError = 0;

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// The desktop's dialogs need the application and its GUI thread.
bool CanShowDialogs() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return false;
  // At the session's end nobody would choose: the dialog is cancelled.
  if (SessionEnding()) return false;
  UseDesktopTranslations();
  return true;
}

}  // namespace

void UseDesktopTranslations() {
  // The program speaks Chinese whatever the locale; Qt's own dialogs and
  // buttons ("Look in", "File name", "Cancel") are Qt's texts, taken from its
  // Chinese translations where the desktop has them.
  static bool loaded = false;
  if (loaded || !QCoreApplication::instance()) return;
  loaded = true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

namespace {

// The top-level widget a dialog owned by hwnd sits on, or null.
QWidget* OwnerWidget(HWND owner) {
  if (!owner) return nullptr;
  HWND root = GetAncestor(owner, GA_ROOT);
  return WidgetOf(root ? root : owner);
}

std::wstring Trim(const std::wstring& s) {
  const size_t b = s.find_first_not_of(L" \t");
  if (b == std::wstring::npos) return {};
  return s.substr(b, s.find_last_not_of(L" \t") - b + 1);
}

// The filter's name without the pattern list the caller may have put in
// parentheses after it (Qt shows the patterns itself).
QString FilterLine(const platform::FileDialogFilter& f) {
  QString name = Q(f.name).trimmed();
  const qsizetype open = name.lastIndexOf(QLatin1Char('('));
  if (open > 0 && name.endsWith(QLatin1Char(')'))) name = name.left(open).trimmed();
  QStringList patterns;
  for (const std::wstring& p : f.patterns) patterns << Q(p);
  return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The extension a save dialog gives a name typed without one, when the
// filter at `index` is chosen.
std::wstring SaveExtension(const platform::FileDialogRequest& request, int index) {
  if (request.extensionFollowsFilter && index >= 0 && size_t(index) < request.filters.size()) {
    const std::vector<std::wstring>& patterns = request.filters[size_t(index)].patterns;
    const std::wstring& first = patterns.empty() ? std::wstring() : patterns.front();
    if (first.size() > 2 && first.compare(0, 2, L"*.") == 0 && first.find_first_of(L"*?.", 2) == std::wstring::npos)
      return first.substr(2);
  }
  return request.defaultExtension;
}

// A choice in the desktop's dialog is taken only when no name on its path
// holds a backslash: every function of the layer reads one as a separator, so
// another file, maybe in another folder, would be opened or written. The
// desktop's own dialog refuses it while it is open (it says why and stays,
// so the person can choose again); a stand-in's choice is refused without a
// word.
bool HasBackslashName(const std::vector<std::wstring>& paths) {
  return std::any_of(paths.begin(), paths.end(),
                     [](const std::wstring& path) { return path.find(L'\\') != std::wstring::npos; });
}

// Runs one of the desktop's dialogs (or a box inside one): true when the
// person accepted it. The session's end rejects it while it is open, and one
// asked for while the session ends is not shown at all.
bool RunAccepted(QDialog& dialog) {
  if (SessionEnding()) return false;
  PromptScope prompt([&] { dialog.reject(); });
  return dialog.exec() == QDialog::Accepted;
}

class DesktopFileChooser : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    for (const QString& path : selectedFiles()) {
      if (!path.contains(QLatin1Char('\\'))) continue;
      QMessageBox refusal(QMessageBox::Warning, QString(),
                          QStringLiteral("“%1”\n\n名字里有“\\”的文件或文件夹在这里无法打开或保存，请改名后再选。")
                              .arg(path),
                          QMessageBox::Ok, this);
      RunAccepted(refusal);
      return;
    }
    QFileDialog::accept();
  }
};

bool DesktopFileDialog(const platform::FileDialogRequest& request, platform::FileDialogResult* result) {
  DesktopFileChooser dialog(OwnerWidget(request.owner), Q(request.title));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                  : request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!request.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList lines;
  for (const auto& f : request.filters) lines << FilterLine(f);
  if (!lines.isEmpty()) {
    dialog.setNameFilters(lines);
    dialog.selectNameFilter(lines.value(request.filterIndex, lines.first()));
  }
  // The extension follows the filter chosen, so that the name asked about
  // before overwriting is the one written.
  const auto suffix = [&] {
    dialog.setDefaultSuffix(Q(SaveExtension(request, int(lines.indexOf(dialog.selectedNameFilter())))));
  };
  suffix();
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffix);
  // A dialog given no folder opens where the last one was left, else in the
  // home folder: never in the program's working folder.
  static QString lastFolder;
  if (!request.initialFolder.empty())
    dialog.setDirectory(Q(request.initialFolder));
  else
    dialog.setDirectory(lastFolder.isEmpty() ? QDir::homePath() : lastFolder);
  if (!request.initialName.empty()) dialog.selectFile(Q(request.initialName));
  if (!RunAccepted(dialog)) return false;
  lastFolder = dialog.directory().absolutePath();
  for (const QString& path : dialog.selectedFiles()) result->paths.push_back(path.toStdWString());
  result->filterIndex = std::max<int>(0, static_cast<int>(lines.indexOf(dialog.selectedNameFilter())));
  return !result->paths.empty();
}

bool DesktopFolderDialog(const platform::FolderDialogRequest& request, std::wstring* folder) {
  DesktopFileChooser dialog(OwnerWidget(request.owner), Q(request.title), Q(request.initialFolder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!RunAccepted(dialog)) return false;
  const QString chosen = dialog.selectedFiles().value(0);
  if (chosen.isEmpty()) return false;
  *folder = chosen.toStdWString();
  return true;
}

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF RefOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

bool DesktopColorDialog(platform::ColorDialogRequest* request, COLORREF* chosen) {
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ColorOf(request->custom[i]));
  QColorDialog dialog(ColorOf(request->initial), OwnerWidget(request->owner));
  const QColor c = RunAccepted(dialog) ? dialog.selectedColor() : QColor();
  for (int i = 0; i < 16; ++i) request->custom[i] = RefOf(QColorDialog::customColor(i));
  if (!c.isValid()) return false;
  *chosen = RefOf(c);
  return true;
}

// Copies `text` and its terminator into a caller's buffer of `size`
// characters; false (and nothing written) when it does not fit.
bool CopyOut(const std::wstring& text, LPWSTR out, size_t size) {
  if (!out || text.size() + 1 > size) return false;
  std::wmemcpy(out, text.c_str(), text.size() + 1);
  return true;
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save) {
  t_dialogError = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_dialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  platform::FileDialogRequest request;
  request.owner = ofn->hwndOwner;
  request.save = save;
  request.multiSelect = !save && (ofn->Flags & OFN_ALLOWMULTISELECT);
  request.overwritePrompt = save && (ofn->Flags & OFN_OVERWRITEPROMPT);
  request.fileMustExist = !save || (ofn->Flags & OFN_FILEMUSTEXIST);
  if (ofn->lpstrTitle) request.title = ofn->lpstrTitle;
  request.filters = platform::ParseFileDialogFilter(ofn->lpstrFilter);
  request.filterIndex = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= request.filters.size()
                            ? static_cast<int>(ofn->nFilterIndex) - 1
                            : 0;
  if (ofn->lpstrDefExt) {
    // "*.mpeg", ".mpeg" and "mpeg" all mean the extension mpeg.
    std::wstring ext = Trim(ofn->lpstrDefExt);
    while (!ext.empty() && (ext[0] == L'*' || ext[0] == L'.')) ext.erase(0, 1);
    request.defaultExtension = ext;
    request.extensionFollowsFilter = save;
  }
  std::wstring initial(ofn->lpstrFile, std::find(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile, L'\0'));
  initial = platform::NormalizePath(initial);
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) request.initialFolder = platform::ResolvePath(ofn->lpstrInitialDir);
  const size_t slash = initial.rfind(L'/');
  if (slash != std::wstring::npos) {
    if (request.initialFolder.empty()) request.initialFolder = initial.substr(0, slash);
    initial.erase(0, slash + 1);
  }
  request.initialName = initial;

  platform::FileDialogResult result;
  platform::FileDialogRunner runner = g_fileRunner.load();
  const bool chosen = runner ? runner(request, &result) : (CanShowDialogs() && DesktopFileDialog(request, &result));
  if (!chosen || result.paths.empty()) return FALSE;  // cancelled: error 0
  if (HasBackslashName(result.paths)) {
    t_dialogError = FNERR_INVALIDFILENAME;
    return FALSE;
  }

  const std::wstring extension = save ? SaveExtension(request, result.filterIndex) : std::wstring();
  std::vector<std::wstring> paths;
  for (std::wstring p : result.paths) {
    p = platform::NormalizePath(p);
    const std::wstring name = p.substr(p.rfind(L'/') + 1);
    if (!extension.empty() && name.find(L'.') == std::wstring::npos) p += L"." + extension;
    paths.push_back(p);
  }
  std::wstring text;
  WORD nameOffset = 0;
  if (paths.size() == 1) {
    text = paths[0];
    nameOffset = static_cast<WORD>(text.rfind(L'/') + 1);
  } else {
    // The folder, then each name: what a multiple choice gives back.
    const std::wstring folder = paths[0].substr(0, paths[0].rfind(L'/'));
    text = folder;
    nameOffset = static_cast<WORD>(folder.size() + 1);
    for (const std::wstring& p : paths) text += L'\0' + p.substr(p.rfind(L'/') + 1);
  }
  if (request.multiSelect) text += L'\0';  // the list ends with an empty name
  if (!CopyOut(text, ofn->lpstrFile, ofn->nMaxFile)) {
    ofn->lpstrFile[0] = static_cast<WCHAR>(text.size() + 1);
    t_dialogError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  ofn->nFileOffset = nameOffset;
  const std::wstring first = paths[0].substr(paths[0].rfind(L'/') + 1);
  const size_t dot = first.rfind(L'.');
  if (paths.size() > 1) ofn->nFileExtension = 0;
  else if (dot == std::wstring::npos) ofn->nFileExtension = static_cast<WORD>(paths[0].size());
  else if (dot + 1 == first.size()) ofn->nFileExtension = 0;
  else ofn->nFileExtension = static_cast<WORD>(nameOffset + dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) CopyOut(first, ofn->lpstrFileTitle, ofn->nMaxFileTitle);
  if (!request.filters.empty()) ofn->nFilterIndex = static_cast<DWORD>(result.filterIndex + 1);
  return TRUE;
}

// ---- folder ids -------------------------------------------------------------------
// One item: its size (two bytes, itself included), the path in UTF-8, then
// the two zero bytes that end every list.

// What the folder browser's callback asked for while it ran.
struct BrowseState {
  std::wstring selection;
};

LRESULT CALLBACK BrowseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<BrowseState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (state && msg == BFFM_SETSELECTIONW && lParam) {
    if (wParam) {
      state->selection = reinterpret_cast<LPCWSTR>(lParam);
    } else {
      WCHAR path[MAX_PATH];
      if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path)) state->selection = path;
    }
    return TRUE;
  }
  if (msg == BFFM_SETSTATUSTEXTW || msg == BFFM_ENABLEOK) return 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeBrowseWindow(BrowseState* state) {
  static const wchar_t* kClass = L"OvelleFolderBrowser";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(nullptr, kClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BrowseProc;
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);
  }
  HWND hwnd = CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  return hwnd;
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

std::vector<platform::FileDialogFilter> platform::ParseFileDialogFilter(LPCWSTR filter) {
  std::vector<FileDialogFilter> out;
  if (!filter) return out;
  for (const wchar_t* at = filter; *at;) {
    FileDialogFilter f;
    f.name = at;
    at += f.name.size() + 1;
    if (!*at) break;  // a name without patterns ends the list
    const std::wstring patterns = at;
    at += patterns.size() + 1;
    size_t start = 0;
    while (start <= patterns.size()) {
      const size_t end = std::min(patterns.find(L';', start), patterns.size());
      const std::wstring p = Trim(patterns.substr(start, end - start));
      if (!p.empty()) f.patterns.push_back(p);
      start = end + 1;
    }
    if (!f.patterns.empty()) out.push_back(std::move(f));
  }
  return out;
}

platform::FileDialogRunner platform::SetFileDialogRunner(FileDialogRunner runner) {
  return g_fileRunner.exchange(runner);
}
platform::FolderDialogRunner platform::SetFolderDialogRunner(FolderDialogRunner runner) {
  return g_folderRunner.exchange(runner);
}
platform::ColorDialogRunner platform::SetColorDialogRunner(ColorDialogRunner runner) {
  return g_colorRunner.exchange(runner);
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return t_dialogError; }

BOOL ChooseColorW(LPCHOOSECOLORW cc) {
  t_dialogError = 0;
  if (!cc || !cc->lpCustColors) {
    t_dialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  platform::ColorDialogRequest request;
  request.owner = cc->hwndOwner;
  request.initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
  std::copy(cc->lpCustColors, cc->lpCustColors + 16, request.custom);
  COLORREF chosen = 0;
  platform::ColorDialogRunner runner = g_colorRunner.load();
  const bool ok = runner ? runner(&request, &chosen) : (CanShowDialogs() && DesktopColorDialog(&request, &chosen));
  std::copy(request.custom, request.custom + 16, cc->lpCustColors);  // kept also on cancel
  if (!ok) return FALSE;
  cc->rgbResult = chosen;
  return TRUE;
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info) {
  if (!info) return nullptr;
  BrowseState state;
  HWND browser = CanShowDialogs() ? MakeBrowseWindow(&state) : nullptr;
  // The callback sets the first selection, as it does on the real browser.
  if (info->lpfn) {
    info->lpfn(browser, BFFM_INITIALIZED, 0, info->lParam);
    if (!state.selection.empty()) {
      PIDLIST_ABSOLUTE selected = ILCreateFromPathW(state.selection.c_str());
      if (selected) info->lpfn(browser, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(selected), info->lParam);
      ILFree(selected);
    }
  }
  platform::FolderDialogRequest request;
  request.owner = info->hwndOwner;
  if (info->lpszTitle) request.title = info->lpszTitle;
  request.initialFolder = state.selection.empty() ? std::wstring() : platform::ResolvePath(state.selection);
  request.flags = info->ulFlags;
  std::wstring folder;
  platform::FolderDialogRunner runner = g_folderRunner.load();
  const bool ok = runner ? runner(request, &folder) : (CanShowDialogs() && DesktopFolderDialog(request, &folder));
  if (browser) DestroyWindow(browser);
  if (!ok || folder.empty() || HasBackslashName({folder})) return nullptr;
  PIDLIST_ABSOLUTE pidl = ILCreateFromPathW(folder.c_str());
  if (pidl && info->pszDisplayName) {
    const std::wstring full = platform::NormalizePath(folder);
    std::wstring name = full.substr(full.rfind(L'/') + 1);
    if (name.empty()) name = full;
    if (name.size() >= MAX_PATH) name.resize(MAX_PATH - 1);
    CopyOut(name, info->pszDisplayName, MAX_PATH);
  }
  return pidl;
}
