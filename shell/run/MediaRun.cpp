// media_run: a photo or video import, or a story export, run from a script,
// as a person would run it from the library's manage page or the story strip.
//
//   media_run import-photos <data folder> <file>...
//   media_run import-videos <data folder> <file>...
//   media_run export-story <data folder> <first day> <last day> <target> [mp3...]
//
// Builds the main frame as Ovelle does after a login, the data folder being
// the current person's (offscreen unless QT_QPA_PLATFORM says otherwise; the
// program folder is the build's bin/ next to this program's tests/, or
// $OVELLE_TEST_PROGRAM_FOLDER), shows the photo (10386) or video (10387)
// module and runs its manage page's import as if the import dialog had
// returned the files. A video import returns once its frame grabs are
// handled. Prints the library's count before and after (for videos also
// how many have a picture of their own, taken from the video); exits 0 when the
// import ran to its end, 2 for a wrong command line, 3 when the main window
// or the module's page could not be had.
//
// The export (days as YYYY-MM-DD) plays the photo module's story of those
// days as the play bar starts it, the MP3 files being the story's music,
// then does what the strip's export does once its save dialog returned the
// target: the story pauses, the target is kept in the story's list and the
// export runs with its progress dialog; its result box is answered with
// Later. Exits 0 when the export ran to its end and the target holds the
// file, 4 when those days hold no photo, 5 when the export failed (its
// message goes to the error output).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/CusMessageBox.h"
#include "foundation/ProgramResources.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/PreviewDataList.h"
#include "host/ThumbnailPanel.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "media/PhotoManagePage.h"
#include "media/PhotoModule.h"
#include "mfc/Afx.h"
#include "mfc/WinThread.h"
#include "shell/MainFrame.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"
#include "store/VideoDBInfo.h"
#include "store/VideoRecord.h"
#include "user/TestKit.h"
#ifdef OVELLE_HAVE_VIDEO_PAGE
#include "media/VideoManagePage.h"
#include "media/VideoModule.h"
#endif

namespace kit = platform::user::test;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: media_run import-photos|import-videos <data folder> <file>...\n"
               "       media_run export-story <data folder> <first day> <last day> <target> [mp3...]\n");
  return 2;
}

// The main frame as the program makes it, whose message boxes go to the
// error output instead of the screen: the export's result box is answered
// with Later, every other box with OK.
class CRunFrame : public CMainFrame {
 public:
  INT_PTR packResult = -1;  // how the export's progress dialog ended

 protected:
  int ShowMessage(const wchar_t* text, UINT type) override {
    std::fprintf(stderr, "media_run: the program says: %s\n", platform::NativePath(text ? text : L"").c_str());
    return type == MB_PLAYOPENLATER ? IDCANCEL : IDOK;
  }
  INT_PTR RunPackDialog(CProgressDlg& dialog) override {
    packResult = CMainFrame::RunPackDialog(dialog);
    return packResult;
  }
};

// A day as YYYY-MM-DD, at local noon, as the play bar hands its range over
// (UTC). FALSE for anything else, or a day the stored 32-bit times cannot
// hold (before 1970, after 2037).
BOOL ParseDay(const char* text, FILETIME* out) {
  int year = 0, month = 0, day = 0;
  char rest = 0;
  if (std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3) return FALSE;
  if (year < 1970 || year > 2037 || month < 1 || month > 12 || day < 1 || day > 31) return FALSE;
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = 12;
  FILETIME localTime;
  if (!::SystemTimeToFileTime(&local, &localTime)) return FALSE;
  SYSTEMTIME check = {};
  // A day the month does not have (2025-02-30) is refused, not rolled over.
  if (!::FileTimeToSystemTime(&localTime, &check) || check.wDay != day || check.wMonth != month) return FALSE;
  return ::LocalFileTimeToFileTime(&localTime, out);
}

// The export: the photo module's story of the days, and its MPEG file.
int ExportStory(CRunFrame* frame, const FILETIME& first, const FILETIME& last, const std::wstring& target) {
  const HWND hwnd = frame->GetSafeHwnd();
  ::SendMessageW(hwnd, UWM_SWITCH_MODULE, ID_MODULE_PHOTO, 0);  // as the home page's tile asks
  kit::RunUntilIdle();
  // As the play bar's play button: the range, then the start.
  FILETIME from = first, to = last;
  ::SendMessageW(hwnd, UWM_SET_DATE_RANGE, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  ::PostMessageW(hwnd, UWM_START_PREVIEW, 0, 1);
  kit::RunUntilIdle();
  CPreviewDataList* story = CThumbnailPanel::s_pfnStoryList ? CThumbnailPanel::s_pfnStoryList() : nullptr;
  const int entries = story ? story->GetCount() : 0;
  std::printf("story entries: %d\n", entries);
  if (entries <= 0) {
    std::fprintf(stderr, "media_run: those days hold no photo to make a story of\n");
    return 4;
  }
  // As the strip's export once its save dialog returned the target.
  ::PostMessageW(hwnd, UWM_PLAY_CONTROL, 0, 8);
  kit::RunUntilIdle();
  story->SetSavePath(CString(target.c_str()));
  ::SendMessageW(hwnd, UWM_PACK_STORY, 0, 0);
  kit::RunUntilIdle();

  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool written = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  std::error_code ec;
  const auto size = written ? std::filesystem::file_size(platform::NativePath(target), ec) : 0;
  std::printf("export: dialog %s, target %s (%llu bytes)\n", frame->packResult == IDOK ? "done" : "not done",
              written ? "written" : "missing", static_cast<unsigned long long>(ec ? 0 : size));
  return frame->packResult == IDOK && written && !ec && size > 0 ? 0 : 5;
}

// The program folder: the build's bin/ beside this program's tests/.
void FindProgramFolder() {
  std::string bin = platform::ProgramFolder();
  if (const char* installed = std::getenv("OVELLE_TEST_PROGRAM_FOLDER")) {
    bin = installed;
  } else {
    const size_t tests = bin.rfind("/tests/");
    if (tests != std::string::npos && tests + 7 == bin.size()) bin = bin.substr(0, tests) + "/bin/";
  }
  if (!bin.empty() && bin.back() != '/') bin += '/';
  platform::SetProgramFolder(bin);
}

std::string Absolute(const char* path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? std::string(path) : p.lexically_normal().string();
}

int CountPhotos(const std::wstring& dataFolder) {
  CPhotoDBInfo store(dataFolder);
  int count = 0;
  return store.CountPhotos(&count, 0, 0) == 0 ? count : -1;
}

// Videos whose row holds a picture taken from the video itself.
int CountVideosWithFrames(const std::wstring& dataFolder) {
  CVideoDBInfo store(dataFolder);
  std::vector<VideoRecord> rows;
  if (store.QueryVideos(&rows, 1, 0x7FFFFFFF) != 0) return -1;
  int count = 0;
  for (VideoRecord& row : rows) {
    if (row.HasThumb) ++count;
    delete[] row.VideoThumb;
  }
  return count;
}

CPhotoManagePage* PhotoPage(CMainFrame* frame) {
  auto* module = dynamic_cast<CPhotoModule*>(frame->m_plnManager.GetModule(ID_MODULE_PHOTO, FALSE));
  if (!module) return nullptr;
  for (CBaseModulePage* page : module->m_arrPages)
    if (auto* photos = dynamic_cast<CPhotoManagePage*>(page)) return photos;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const bool photos = std::strcmp(argv[1], "import-photos") == 0;
  const bool videos = std::strcmp(argv[1], "import-videos") == 0;
  const bool story = std::strcmp(argv[1], "export-story") == 0;
  if (!photos && !videos && !story) return Usage();
  FILETIME first = {}, last = {};
  std::wstring target;
  if (story) {
    if (argc < 6) return Usage();
    if (!ParseDay(argv[3], &first) || !ParseDay(argv[4], &last)) {
      std::fprintf(stderr, "media_run: a day is written YYYY-MM-DD, from 1970 to 2037: %s %s\n", argv[3], argv[4]);
      return 2;
    }
    target = platform::FromNativePath(Absolute(argv[5]));
  }

  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  FindProgramFolder();
  std::string folder = Absolute(argv[2]);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::vector<std::wstring> files;
  for (int i = story ? 6 : 3; i < argc; ++i) files.push_back(platform::FromNativePath(Absolute(argv[i])));

  // What the program sets up before its login.
  kit::EnsureApplication();
  ovelle::RegisterProgramResources();
  THREAD::CreateProcessLock();
  ULONG_PTR gdiplusToken = 0;
  Gdiplus::GdiplusStartupInput gdiplus;
  Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplus, nullptr);
  // The program's default settings on the Classic skin; the person's own
  // settings file is neither read nor written.
  CAppConfig config;
  config.m_strUIStyle = L"Classic";
  config.m_bHoldTrayIcon = FALSE;
  // Every first-use guide taken as seen: a script has nobody to close one.
  for (int page = 0; page < 100; ++page) config.m_strGuideFlag.AppendFormat(L"%02d", page);
  // The story's music, as the music chooser leaves it.
  if (story) {
    for (const std::wstring& file : files) config.m_arrMusic.emplace_back(file.c_str());
  }
  CAppConfig::SetCurrent(&config);
  CTools::GetInstance();

  // The login: the person of that data folder becomes current.
  const std::wstring dataFolder = platform::FromNativePath(folder);
  auto* person = new CPerson(dataFolder);
  CPerson::SetCurrent(person);

  int code = 0;
  CWinThread thread;
  auto* frame = new CRunFrame;
  thread.m_pMainWnd = frame;
  if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
    std::fprintf(stderr, "media_run: the main window could not be made\n");
    thread.m_pMainWnd = nullptr;
    frame = nullptr;
    code = 3;
  }
  HWND hwnd = frame ? frame->GetSafeHwnd() : nullptr;
  if (frame) {
    frame->ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
    // As the home page's tile asks: the home page's slide show ends with it.
    if (!story) ::SendMessageW(hwnd, UWM_SWITCH_MODULE, photos ? ID_MODULE_PHOTO : ID_MODULE_VIDEO, 0);
    kit::RunUntilIdle();
  }

  if (frame && story) code = ExportStory(frame, first, last, target);

  if (frame && photos) {
    CPhotoManagePage* page = PhotoPage(frame);
    if (!page) {
      std::fprintf(stderr, "media_run: the photo module shows no manage page\n");
      code = 3;
    } else {
      const int before = CountPhotos(dataFolder);
      page->ImportFiles(files);
      kit::RunUntilIdle();
      std::printf("photos in the library: %d before, %d after (%zu files given)\n", before,
                  CountPhotos(dataFolder), files.size());
    }
  } else if (frame && videos) {
#ifdef OVELLE_HAVE_VIDEO_PAGE
    auto* module = dynamic_cast<CVideoModule*>(frame->m_plnManager.GetModule(ID_MODULE_VIDEO, FALSE));
    CVideoManagePage* page = module ? module->GetManagePage() : nullptr;
    if (!page) {
      std::fprintf(stderr, "media_run: the video module shows no manage page\n");
      code = 3;
    } else {
      const int before = CVideoManagePage::CountAllVideos();
      std::vector<CString> paths;
      for (const std::wstring& f : files) paths.emplace_back(f.c_str());
      page->ImportFiles(paths, TRUE);
      kit::RunUntilIdle();
      std::printf("videos in the library: %d before, %d after (%zu files given), %d with their own picture\n",
                  before, CVideoManagePage::CountAllVideos(), files.size(), CountVideosWithFrames(dataFolder));
    }
#else
    std::fprintf(stderr, "media_run: this build has no video library\n");
    code = 3;
#endif
  }

  // The frame closes for good, as at the program's end.
  if (frame && ::IsWindow(hwnd)) {
    frame->m_bForceClose = TRUE;
    thread.m_pMainWnd = nullptr;
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    kit::RunUntilIdle();
  }
  CPerson::SetCurrent(nullptr);
  delete person;
  CAppConfig::SetCurrent(nullptr);
  CTools::Release();
  Gdiplus::GdiplusShutdown(gdiplusToken);
  return code;
}
