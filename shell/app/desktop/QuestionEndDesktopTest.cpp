// Questions on screen when the session ends, on a managed desktop (Xvfb with
// openbox) with the real program: the deletes of a photo, a diary page and a
// video, the switch of user, and the editor's save question. Whatever ends
// the session (a termination signal at logout, a closed terminal, Ctrl+C, or
// the session manager's save for a shutdown and its "die"), the question
// takes the answer that keeps: nothing is deleted, no program is started,
// the page typed is stored; and the program ends by itself with 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramOnDesktop.h"
#include "foundation/UserMessages.h"
#include "host/PlugInInterface.h"
#include "kernel/Paths.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/PhotoDBInfo.h"
#include "store/VideoDBInfo.h"
#include "testkit/MediaClips.h"
#include "testkit/ProgramProcess.h"
#include "testkit/TestFolders.h"
#include "testkit/TestSessionManager.h"
#include "testkit/VirtualDesktop.h"

namespace questionend {
namespace {

namespace fs = std::filesystem;
using namespace programdesktop;

// Places in the main window's client area.
constexpr Spot kFirstGroup{168, 164};    // photo timeline: the first month's picture
constexpr Spot kMonthFirst{150, 140};    // photo month: the first photo
constexpr Spot kMonthPhoto{260, 200};    // photo month: within the first photo, beside the month's picture
constexpr Spot kPhotoDelete{203, 266};   // photo month: the first photo's ✕
constexpr Spot kVideoFirst{168, 164};    // video list: the first video
constexpr Spot kVideoDelete{240, 153};   // video list: the first video's ✕
constexpr Spot kVideoImport{1080, 133};  // video list: 导入视频, green
constexpr Spot kDiaryFirst{236, 170};    // diary list: the first page's picture
constexpr Spot kDiaryDelete{240, 273};   // diary list: the first page's ✕
constexpr Spot kEditorScroll{939, 323};  // diary editor: the page's grey scroll bar
constexpr Spot kInfoTitle{492, 292};     // diary editor's information dialog: 标题
constexpr Spot kInfoOk{519, 447};        // and its 确定
const char kTypedTitle[] = "Beach day";

enum class Question { DeletePhoto, DeleteDiary, DeleteVideo, SwitchUser, SavePage };

struct Row {
  const char* label;
  Question question;
  int signal;  // the signal that ends the session, or 0: the session manager
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.label; }

std::string Plain(const std::wstring& s) { return platform::NativePath(s); }

// Colours as the screen shows them, within a margin.
bool Near(uint32_t pixel, uint32_t colour, int margin = 40) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > margin) return false;
  }
  return true;
}
bool Grey(uint32_t pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return std::abs(r - g) < 10 && std::abs(g - b) < 10 && r > 0x90 && r < 0xD8;
}

// The processes that run the program, but the one given.
std::vector<int> OtherPrograms(pid_t except) {
  std::vector<int> found;
  const char* folder = std::getenv("OVELLE_TEST_PROGRAM_FOLDER");
  if (!folder) return found;
  std::error_code ec;
  const fs::path program = fs::weakly_canonical(fs::path(folder) / "Ovelle", ec);
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == except) continue;
    std::error_code link;
    if (fs::read_symlink(entry.path() / "exe", link) == program) found.push_back(std::stoi(name));
  }
  return found;
}

class QuestionEndTest : public PersonOnDesktopTest<Row> {
 protected:
  // What the question is about, put there as a person puts it: a photo and
  // a video imported by the program itself, a diary page as the editor
  // stores one.
  void Seed(Question question) {
    const std::string tests = fs::read_symlink("/proc/self/exe").parent_path().string();
    const auto import = [&](const char* what, const std::string& file) {
      const std::string command = "QT_QPA_PLATFORM=offscreen '" + tests + "/media_run' " + what + " '" +
                                  Plain(folder_) + "' '" + file + "' > /dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };
    if (question == Question::DeletePhoto) {
      import("import-photos", testkit::MakeClip(media_.path(), "photo1.jpg", "-f lavfi -i color=c=orange:s=640x480",
                                                "-frames:v 1"));
      ASSERT_EQ(Photos().size(), 1u);
    } else if (question == Question::DeleteVideo) {
      import("import-videos", testkit::MakeClip(media_.path(), "phone90.mp4",
                                                "-f lavfi -i testsrc=duration=1:size=320x240:rate=10",
                                                "-pix_fmt yuv420p"));
      ASSERT_EQ(Videos().size(), 1u);
    } else if (question == Question::DeleteDiary) {
      CPerson person(folder_);
      CPerson::SetCurrent(&person);
      void* object = nullptr;
      person.GetDBObject(&object, kDiaryStore);
      auto* store = static_cast<CDiaryStore*>(object);
      ASSERT_TRUE(store && store->m_pDiaryDB);
      DiaryIndexRecord row;
      row.SerialNumber = static_cast<int>(time(nullptr)) - 3600;  // today
      row.Time = row.SerialNumber + 60;
      row.DiaryName = L"第一天";
      ASSERT_EQ(store->m_pDiaryDB->AddDiary(row), 0);
      const fs::path thumb = Plain(store->ThumbnailPath(row.SerialNumber));
      fs::create_directories(thumb.parent_path());
      testkit::MakeClip(thumb.parent_path().string(), thumb.filename().string(), "-f lavfi -i color=c=green:s=200x150",
                        "-frames:v 1 -f image2 -c:v png");
      page_ = thumb.string();
      CPerson::SetCurrent(nullptr);
    }
  }

  // Brings the question up; true once it is over the main window.
  bool Ask(Question question, pid_t pid, uint32_t main) {
    const HWND frame = WindowOfProcess(pid, L"OvelleWndClass");
    if (!frame) return false;
    // A step, then what the screen shows once it is taken.
    const auto step = [&](const std::function<void()>& act, const std::function<bool()>& done) {
      act();
      return Until(done);
    };
    const auto asked = [&](const std::function<void()>& act) { return step(act, [&] { return WaitForOwned(main) != 0; }); };
    switch (question) {
      case Question::DeletePhoto:
        PostMessageW(frame, UWM_SWITCH_MODULE, ID_MODULE_PHOTO, 0);
        if (!Until([&] { return Near(PixelIn(main, kFirstGroup), 0xFFA500); })) return false;
        if (!step([&] { ClickIn(main, kFirstGroup); }, [&] { return Near(PixelIn(main, kMonthPhoto), 0xFFA500); }))
          return false;
        return asked([&] {
          MoveIn(main, kMonthFirst);
          ClickIn(main, kPhotoDelete);
        });
      case Question::DeleteVideo:
        PostMessageW(frame, UWM_SWITCH_MODULE, ID_MODULE_VIDEO, 0);
        if (!Until([&] { return Near(PixelIn(main, kVideoImport), 0x98D49C); })) return false;
        return asked([&] {
          MoveIn(main, kVideoFirst);
          ClickIn(main, kVideoDelete);
        });
      case Question::DeleteDiary:
        PostMessageW(frame, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
        if (!Until([&] { return Near(PixelIn(main, kDiaryFirst), 0x008000); })) return false;
        return asked([&] {
          MoveIn(main, kDiaryFirst);
          ClickIn(main, kDiaryDelete);
        });
      case Question::SwitchUser:
        return asked([&] { PostMessageW(frame, UWM_SWITCH_USER, 0, 0); });
      case Question::SavePage: {
        // The new page's information dialog comes first: a title is typed.
        if (!step([&] { ClickIn(main, kTodaysDiary); }, [&] { return Grey(PixelIn(main, kEditorScroll)); }))
          return false;
        const uint32_t info = WaitForOwned(main);
        if (!info) return false;
        ClickIn(main, kInfoTitle);
        desk().Key("ctrl+a");
        desk().Type(kTypedTitle);
        ClickIn(main, kInfoOk);
        if (!Until([&] { return !Listed(info); })) return false;
        return asked([&] { desk().CloseByWindowManager(main); });
      }
    }
    return false;
  }

  std::vector<std::wstring> Photos() {
    std::vector<std::wstring> paths;
    CPhotoDBInfo(folder_).ListPhotoPaths(&paths);
    return paths;
  }
  std::vector<std::wstring> Videos() {
    std::vector<std::wstring> paths;
    CVideoDBInfo(folder_).ListVideoPaths(&paths);
    return paths;
  }
  std::vector<std::string> Pages() {
    return Query(Plain(folder_) + "/UserData.db", "select SerialNumber from DiaryIndexTable");
  }
  // A stored path, whole or within the person's folder.
  bool Exists(const std::wstring& path) {
    return fs::exists(Plain(path)) || fs::exists(Plain(folder_) + "/" + Plain(path));
  }

  testkit::TempDir media_;
  std::string page_;  // a file of the seeded diary page
};

TEST_P(QuestionEndTest, TheAnswerNobodyGaveKeepsEverything) {
  const Row& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(Seed(row.question));
  std::unique_ptr<testkit::TestSessionManager> manager;
  if (!row.signal) {
    manager = std::make_unique<testkit::TestSessionManager>();
    ASSERT_TRUE(manager->ok()) << manager->error();
    setenv("SESSION_MANAGER", manager->address().c_str(), 1);
  }
  testkit::ProgramProcess program("Ovelle", {});
  ASSERT_NE(program.pid, 0);
  const pid_t pid = program.pid;
  uint32_t main = 0;
  ASSERT_TRUE(Until([&] { return (main = MainWindow()) != 0 && desk().Viewable(main); })) << "no main window";
  if (manager) {
    ASSERT_TRUE(manager->WaitFor("/Ovelle", [](const auto& c) { return c.registered && c.checkpointsDone > 0; }, 10000))
        << "the program did not register with the session manager";
  }
  ASSERT_TRUE(Ask(row.question, pid, main)) << "no question\n" << Describe();

  if (row.signal) {
    kill(pid, row.signal);
  } else {
    manager->SaveForShutdown("/Ovelle");
    ASSERT_TRUE(manager->WaitFor("/Ovelle", [](const auto& c) { return c.shutdownSavesDone > 0 || c.closed; }, 10000))
        << "the save was never answered";
    EXPECT_TRUE(manager->Of("/Ovelle").lastSuccess);
    manager->Die("/Ovelle");
  }
  ASSERT_TRUE(Until([&] { return program.Ended(); }, 10000)) << "the program runs on\n" << Describe();
  EXPECT_TRUE(WIFEXITED(program.status)) << "ended by signal " << WTERMSIG(program.status);
  EXPECT_EQ(WEXITSTATUS(program.status), 0);

  switch (row.question) {
    case Question::DeletePhoto: {
      const auto photos = Photos();
      ASSERT_EQ(photos.size(), 1u) << "the photo's row was deleted";
      EXPECT_TRUE(Exists(photos[0])) << "the photo's file was deleted";
      break;
    }
    case Question::DeleteVideo: {
      const auto videos = Videos();
      ASSERT_EQ(videos.size(), 1u) << "the video's row was deleted";
      EXPECT_TRUE(Exists(videos[0])) << "the video's file was deleted";
      break;
    }
    case Question::DeleteDiary:
      EXPECT_EQ(Pages().size(), 1u) << "the page's row was deleted";
      EXPECT_TRUE(fs::exists(page_)) << "the page's files were deleted";
      break;
    case Question::SwitchUser:
      EXPECT_EQ(OtherPrograms(pid), std::vector<int>{}) << "a new login started";
      for (int other : OtherPrograms(pid)) kill(other, SIGKILL);
      break;
    case Question::SavePage:
      EXPECT_EQ(Query(Plain(folder_) + "/UserData.db", "select DiaryName from DiaryIndexTable"),
                std::vector<std::string>{kTypedTitle})
          << "the page typed was not stored";
      break;
  }
}

const Row kRows[] = {
    {"DeletePhoto_Terminated", Question::DeletePhoto, SIGTERM},
    {"DeletePhoto_SessionManager", Question::DeletePhoto, 0},
    {"DeleteDiary_TerminalClosed", Question::DeleteDiary, SIGHUP},
    {"DeleteDiary_SessionManager", Question::DeleteDiary, 0},
    {"DeleteVideo_Interrupted", Question::DeleteVideo, SIGINT},
    {"DeleteVideo_SessionManager", Question::DeleteVideo, 0},
    {"SwitchUser_Terminated", Question::SwitchUser, SIGTERM},
    {"SwitchUser_SessionManager", Question::SwitchUser, 0},
    {"SavePage_Terminated", Question::SavePage, SIGTERM},
};

INSTANTIATE_TEST_SUITE_P(Rows, QuestionEndTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace questionend
