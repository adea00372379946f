// A data file SQLite cannot read: the user is told once a run, in a box of
// the program's own thread that names the file and says it was left as it
// is, however often and from whichever thread the file is read; in the
// running program the box comes once at the start.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "AppFixture.h"
#include "ProgramWindowTest.h"
#include "kernel/Paths.h"
#include "shell/DamagedFileNotice.h"
#include "testkit/ProgramProcess.h"

using namespace apptest;

namespace {

const std::string kGarbage(4096, '\x7f');

// The account file of the installation, as a native path.
std::string AccountFile() { return platform::NativePath(CAppConfig::GetUsersRoot() + L"/Ovelle.db"); }

void WriteGarbage(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(kGarbage.data(), 1, kGarbage.size(), file);
  std::fclose(file);
}

// A login page that ends the start-up at once.
CDialog* ClosingLoginPage(int, CWnd* host) {
  CDialog* page = new CDialog();
  page->Create(131, host);
  host->PostMessage(WM_CLOSE);
  return page;
}

// The account file damaged, or a folder standing under its name: either is
// told once, on the program's thread, naming the file, and left as it is.
TEST_F(AppTest, ADamagedAccountFileIsToldOnceOnTheProgramsThreadAndLeftAsItWas) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder" : "damaged bytes");
    std::error_code ignored;
    std::filesystem::remove_all(AccountFile(), ignored);
    if (folder) {
      std::filesystem::create_directories(AccountFile() + "/inside");
    } else {
      WriteGarbage(AccountFile());
    }
    CTranparentWndLoader::SetHostedDialogFactory(ClosingLoginPage);
    std::vector<DWORD> boxThreads;
    TestApp app;
    const std::vector<std::wstring> boxes = uitest::AnswerEachBox(
        [&](CCusMessageBox* box) {
          boxThreads.push_back(::GetWindowThreadProcessId(box->m_hWnd, nullptr));
          box->EndDialog(IDOK);
        },
        [&] {
          EXPECT_FALSE(app.InitInstance());  // nobody logged in
          // Read again here and from a worker: told already.
          for (int round = 0; round < 2; ++round) {
            std::vector<UserRecord> users;
            EXPECT_NE(CBasicInfo(CAppConfig::GetUsersRoot() + L"/").LoadUsers(users), 0);
          }
          std::thread worker([] {
            std::vector<UserRecord> users;
            CBasicInfo(CAppConfig::GetUsersRoot() + L"/").LoadUsers(users);
          });
          worker.join();
          kit::RunUntilIdle();
        });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"损坏"), std::wstring::npos);
    EXPECT_NE(boxes[0].find(L"保持原样"), std::wstring::npos);
    // The path as written here, with '/' only.
    EXPECT_EQ(CTools::WideToAnsi(boxes[0].substr(boxes[0].find(L'\n') + 1)), AccountFile());
    EXPECT_EQ(boxThreads, std::vector<DWORD>{::GetCurrentThreadId()});
    if (folder) {
      EXPECT_TRUE(std::filesystem::is_directory(AccountFile() + "/inside"));
    } else {
      EXPECT_EQ(testkit::ReadFileBytes(AccountFile()), kGarbage);
    }
    app.ExitInstance();
  }
}

// Files reported from workers, also while a box is up, each get their own
// box in turn on the window's thread; one reported before the window was
// made shows once it is.
TEST_F(AppTest, FilesReportedFromWorkersAreShownOneAfterAnotherOnTheWindowsThread) {
  CTools::GetInstance();  // the texts, as the start-up loads them
  CDamagedFileNotice::ReportUnreadableFile(L"/data/甲/UserData.db");
  CDamagedFileNotice notice;
  std::vector<DWORD> boxThreads;
  const std::vector<std::wstring> boxes = uitest::AnswerEachBox(
      [&](CCusMessageBox* box) {
        boxThreads.push_back(::GetWindowThreadProcessId(box->m_hWnd, nullptr));
        if (boxThreads.size() == 1) {
          // A second file while the first box is up.
          std::thread([] { CDamagedFileNotice::ReportUnreadableFile(L"/data/乙/Photo.db"); }).join();
          kit::RunUntil([] { return false; }, 100);
          EXPECT_EQ(uitest::OpenBox(), box);  // no box over the first
        }
        box->EndDialog(IDOK);
      },
      [&] {
        ASSERT_TRUE(notice.CreateNotice());
        kit::RunUntil([&] { return boxThreads.size() >= 2; }, 5000);
      });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find(L"/data/甲/UserData.db"), std::wstring::npos);
  EXPECT_NE(boxes[1].find(L"/data/乙/Photo.db"), std::wstring::npos);
  EXPECT_EQ(boxThreads, (std::vector<DWORD>{::GetCurrentThreadId(), ::GetCurrentThreadId()}));
  notice.DestroyNotice();
  CTools::Release();
}

// A box taken down before anyone answered it (its owner, the start-up
// window, goes when a login ends) is shown again, so the file is told.
TEST_F(AppTest, ANoticeTakenDownUnansweredIsShownAgain) {
  CTools::GetInstance();
  CDamagedFileNotice notice;
  int shown = 0;
  const std::vector<std::wstring> boxes = uitest::AnswerEachBox(
      [&](CCusMessageBox* box) {
        if (shown++ == 0) {
          box->DestroyWindow();
          // The box's loop notices at its next message, as when its owner goes.
          ::PostMessageW(notice.m_hWnd, WM_NULL, 0, 0);
        } else {
          box->EndDialog(IDOK);
        }
      },
      [&] {
        ASSERT_TRUE(notice.CreateNotice());
        CDamagedFileNotice::ReportUnreadableFile(L"/data/丙/UserData.db");
        kit::RunUntil([&] { return shown >= 2; }, 5000);
      });
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::wstring& text : boxes) EXPECT_NE(text.find(L"/data/丙/UserData.db"), std::wstring::npos);
  notice.DestroyNotice();
  CTools::Release();
}

// ---- the running program ------------------------------------------------------

// The shown dialogs of the process with that title: message boxes have
// none, the login host the program's title.
std::vector<HWND> DialogsOf(pid_t pid, const std::wstring& wanted) {
  struct Search {
    DWORD pid;
    std::wstring title;
    std::vector<HWND> found;
  } search{static_cast<DWORD>(pid), wanted, {}};
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        wchar_t cls[16] = {}, title[64] = {};
        ::GetClassNameW(hwnd, cls, 16);
        ::GetWindowTextW(hwnd, title, 64);
        if (owner == s->pid && std::wstring(cls) == L"#32770" && title == s->title && ::IsWindowVisible(hwnd))
          s->found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> BoxesOf(pid_t pid) { return DialogsOf(pid, L""); }

HWND LoginHostOf(pid_t pid) {
  const std::vector<HWND> hosts = DialogsOf(pid, L"MyOvelle");
  return hosts.empty() ? nullptr : hosts.front();
}

// Started on a damaged account file, the program shows one box besides its
// login page (a dialog without a title too) and keeps showing just those
// while the page reads the accounts again; on a sound file only the page.
TEST_F(AppTest, TheProgramStartedOnADamagedAccountFileTellsItOnce) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (const bool damaged : {true, false}) {
    SCOPED_TRACE(damaged ? "damaged" : "sound");
    if (damaged) {
      WriteGarbage(AccountFile());
    } else {
      std::remove(AccountFile().c_str());
    }
    testkit::ProgramProcess program("Ovelle", {});
    ASSERT_GT(program.pid, 0);
    const pid_t pid = program.pid;
    std::vector<HWND> seen;  // every untitled dialog shown so far
    auto note = [&] {
      for (HWND box : BoxesOf(pid))
        if (std::find(seen.begin(), seen.end(), box) == seen.end()) seen.push_back(box);
      return false;
    };
    ASSERT_TRUE(kit::RunUntil([&] { note(); return LoginHostOf(pid) != nullptr && !seen.empty(); }, 15000));
    kit::RunUntil(note, 2500);
    EXPECT_EQ(seen.size(), damaged ? 2u : 1u);
    EXPECT_FALSE(program.Ended());
    program.Kill();
    if (damaged) {
      EXPECT_EQ(testkit::ReadFileBytes(AccountFile()), kGarbage);
    }
  }
}

}  // namespace
