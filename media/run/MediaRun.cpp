// media_run: a photo or video import run from a script, as a person would
// run it from the library's manage page.
//
//   media_run import-photos <data folder> <file>...
//   media_run import-videos <data folder> <file>...
//
// Builds the main frame as Ovelle does after a login, the data folder being
// the current person's (offscreen unless QT_QPA_PLATFORM says otherwise; the
// program folder is the build's bin/ next to this program's tests/, or
// $OVELLE_TEST_PROGRAM_FOLDER), shows the photo (10386) or video (10387)
// module and runs its manage page's import as if the import dialog had
// returned the files. A video import returns once its frame grabs are
// handled. Prints the library's count before and after; exits 0 when the
// import ran to its end, 2 for a wrong command line, 3 when the main window
// or the module's page could not be had.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramResources.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "media/PhotoManagePage.h"
#include "media/PhotoModule.h"
#include "mfc/Afx.h"
#include "mfc/WinThread.h"
#include "shell/MainFrame.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"
#include "user/TestKit.h"
#ifdef OVELLE_HAVE_VIDEO_PAGE
#include "media/VideoManagePage.h"
#include "media/VideoModule.h"
#endif

namespace kit = platform::user::test;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: media_run import-photos|import-videos <data folder> <file>...\n");
  return 2;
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
  if (!photos && !videos) return Usage();

  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  FindProgramFolder();
  std::string folder = Absolute(argv[2]);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::vector<std::wstring> files;
  for (int i = 3; i < argc; ++i) files.push_back(platform::FromNativePath(Absolute(argv[i])));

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
  CAppConfig::SetCurrent(&config);
  CTools::GetInstance();

  // The login: the person of that data folder becomes current.
  const std::wstring dataFolder = platform::FromNativePath(folder);
  auto* person = new CPerson(dataFolder);
  CPerson::SetCurrent(person);

  int code = 0;
  CWinThread thread;
  auto* frame = new CMainFrame;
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
    frame->SwitchModule(photos ? ID_MODULE_PHOTO : ID_MODULE_VIDEO);
    kit::RunUntilIdle();
  }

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
      std::printf("videos in the library: %d before, %d after (%zu files given)\n", before,
                  CVideoManagePage::CountAllVideos(), files.size());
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
