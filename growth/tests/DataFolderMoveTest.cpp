// The move of a person's data folder: the checks of a new location, the
// worker's copy, verification, switch and delete with every way it can end,
// and the whole move behind its progress window with the account's path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "ProgramWindowTest.h"
#include "StandInSettingsHost.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/ModalState.h"
#include "foundation/Tools.h"
#include "growth/DataFolderMove.h"
#include "kernel/Paths.h"
#include "store/BasicInfo.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "user/CommDlg.h"

namespace fs = std::filesystem;

namespace {

// name → bytes of every file below folder.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The move's own notes (of the folder it came from, of the copy it made)
    // are no data of the person's.
    if (!entry.is_regular_file() || entry.path().filename() == ".moved-from" || entry.path().filename() == ".moved-to")
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    out[entry.path().string().substr(folder.size() + 1)] = bytes.str();
  }
  return out;
}

class MoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THREAD::CreateProcessLock();
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 4096);
    dir.Write("old/小明/UserData.db", "rows");
    dir.Write("old/小明/y_2012/m_3/d_1/照片 一.jpg", big);
    dir.Write("old/小明/UserPhoto/ss.jpg", "thumb");
    fs::create_directories(dir.path() + "/old/小明/empty");
    fs::create_directories(dir.path() + "/新 位置");
    before = Tree(source());
  }
  std::string source() const { return dir.path() + "/old/小明"; }
  std::wstring wsource() const { return dir.wpath() + L"old/小明"; }
  std::wstring wdest() const { return dir.wpath() + L"新 位置"; }
  std::string copy() const { return dir.path() + "/新 位置/小明"; }

  testkit::TempDir dir;
  std::map<std::string, std::string> before;
};

// A disk that fills up after a number of bytes.
class FullDiskWorker : public CFileOperationThread {
 public:
  using CFileOperationThread::CFileOperationThread;
  size_t room = 1024 * 1024;

 protected:
  bool WriteBlock(int fd, const char* data, size_t size) override {
    if (size > room) {
      errno = ENOSPC;
      return false;
    }
    room -= size;
    return CFileOperationThread::WriteBlock(fd, data, size);
  }
};

TEST_F(MoveTest, AVerifiedCopyReplacesTheSourceOnceTheSwitchIsRecorded) {
  int result = -1;
  std::wstring switchedTo;
  CFileOperationThread worker(&result);
  worker.m_strSourcePath = wsource();
  worker.m_strDestPath = wdest();
  worker.m_fnSwitch = [&](const std::wstring& copy) {
    switchedTo = copy;
    // At the switch the copy is whole and the source still there.
    EXPECT_EQ(Tree(platform::NativePath(copy)), before);
    EXPECT_EQ(Tree(source()), before);
    return TRUE;
  };
  worker.Run(nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(worker.m_outcome, MoveOutcome::Moved);
  EXPECT_EQ(platform::NativePath(switchedTo), copy());
  EXPECT_EQ(Tree(copy()), before);
  EXPECT_TRUE(fs::is_directory(copy() + "/empty"));
  EXPECT_FALSE(fs::exists(source()));
  EXPECT_TRUE(worker.m_vecLeft.empty());
}

TEST_F(MoveTest, AFailedMoveLeavesTheSourceAsItWasAndNoCopy) {
  struct Case {
    const char* what;
    bool fullDisk;
    BOOL switches;
    MoveOutcome outcome;
  };
  const Case cases[] = {
      {"disk full mid-copy", true, TRUE, MoveOutcome::CopyFailed},
      {"switch not recorded", false, FALSE, MoveOutcome::SwitchFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int result = -1;
    bool switched = false;
    std::unique_ptr<CFileOperationThread> worker(c.fullDisk ? new FullDiskWorker(&result)
                                                            : new CFileOperationThread(&result));
    worker->m_strSourcePath = wsource();
    worker->m_strDestPath = wdest();
    worker->m_fnSwitch = [&](const std::wstring&) {
      switched = true;
      return c.switches;
    };
    worker->Run(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(worker->m_outcome, c.outcome);
    EXPECT_EQ(Tree(source()), before);
    EXPECT_FALSE(fs::exists(copy()));
    EXPECT_EQ(switched, c.outcome == MoveOutcome::SwitchFailed);
  }
  // A folder of that name in another letter case is not touched.
  dir.Write("新 位置/XIAOMING/x", "mine");
  int result = -1;
  CFileOperationThread worker(&result);
  worker.m_strSourcePath = dir.wpath() + L"old/XiaoMing";
  fs::create_directories(dir.path() + "/old/XiaoMing");
  worker.m_strDestPath = wdest();
  worker.Run(nullptr);
  EXPECT_EQ(worker.m_outcome, MoveOutcome::TargetExists);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::exists(dir.path() + "/old/XiaoMing"));
  EXPECT_EQ(Tree(dir.path() + "/新 位置").size(), 1u);
}

TEST_F(MoveTest, FilesThatChangedOrCameAfterTheCopyStayInTheSource) {
  int result = -1;
  CFileOperationThread worker(&result);
  worker.m_strSourcePath = wsource();
  worker.m_strDestPath = wdest();
  worker.m_fnSwitch = [&](const std::wstring&) {
    dir.Write("old/小明/UserPhoto/new.jpg", "written meanwhile");
    dir.Write("old/小明/UserData.db", "rows and one more");
    return TRUE;
  };
  worker.Run(nullptr);
  EXPECT_EQ(result, 1);
  const auto left = Tree(source());
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left.at("UserData.db"), "rows and one more");
  EXPECT_EQ(left.at("UserPhoto/new.jpg"), "written meanwhile");
  EXPECT_EQ(worker.m_vecLeft.size(), 2u);
  EXPECT_EQ(Tree(copy()), before);  // the copy holds what was verified
}

// The step at which the child process of the next test stops dead.
int g_stopAtStep = 0;

int ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A move whose process is killed after any one of its steps (a child process
// ends at step N, N = 1, 2, … until it runs through): nothing is lost, and a
// copy the killed move left unfinished is taken over by the next move of the
// same folder, which ends moved.
TEST_F(MoveTest, AMoveKilledAtAnyStepLosesNothingAndTheNextMoveEndsIt) {
  const mode_t oldMask = ::umask(0);  // only the modes the move asks for count
  const std::string switchedNote = dir.path() + "/switched";
  const int kStopped = 77;
  int stops = 0;
  int leftovers = 0;
  int unmarked = 0;
  int finished = 0;
  for (int stopAt = 1; stopAt < 40; ++stopAt) {
    SCOPED_TRACE("stopped after step " + std::to_string(stopAt));
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      g_stopAtStep = stopAt;
      CFileOperationThread::SetMoveStepProc([](int step) {
        if (step == g_stopAtStep) ::_exit(kStopped);
      });
      int result = -1;
      CFileOperationThread worker(&result);
      worker.m_strSourcePath = wsource();
      worker.m_strDestPath = wdest();
      // The account's stored path, as far as this test needs it.
      worker.m_fnSwitch = [&](const std::wstring&) {
        std::ofstream(switchedNote) << "switched";
        return TRUE;
      };
      worker.Run(nullptr);
      ::_exit(result == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    const bool stopped = WEXITSTATUS(status) == kStopped;
    if (stopped) ++stops;
    else ASSERT_EQ(0, WEXITSTATUS(status));

    if (fs::exists(switchedNote)) {
      // The person is at the copy already: it is whole and unmarked, and
      // what is still in the old folder is as it was.
      EXPECT_EQ(Tree(copy()), before);
      for (const auto& [name, bytes] : Tree(source())) EXPECT_EQ(before.at(name), bytes) << name;
      // The next start finishes the deleting: what is the same in the copy
      // goes, a file that came meanwhile stays and is told; then there is
      // nothing to finish.
      if (stopped) {
        ++finished;
        const std::string came = dir.Write("old/小明/y_2012/came.txt", "written after the switch");
        EXPECT_EQ(CFileOperationThread::FinishMoveInto(platform::FromNativePath(copy())),
                  std::vector<std::wstring>{platform::FromNativePath(came)});
        EXPECT_EQ(Tree(source()), (std::map<std::string, std::string>{{"y_2012/came.txt", "written after the switch"}}));
        fs::remove_all(source());
      }
      EXPECT_FALSE(fs::exists(source()));
      EXPECT_FALSE(fs::exists(copy() + "/.moved-from"));
      EXPECT_TRUE(CFileOperationThread::FinishMoveInto(platform::FromNativePath(copy())).empty());
      EXPECT_EQ(Tree(copy()), before);
    } else if (fs::exists(copy()) && !fs::exists(copy() + "/.unfinished-move")) {
      // Stopped between the copy's last check and the switch: the copy is
      // whole, the source as it was, and a folder without the marker is not
      // taken over.
      ++unmarked;
      EXPECT_EQ(Tree(copy()), before);
      EXPECT_EQ(Tree(source()), before);
      EXPECT_EQ(CheckNewDataLocation(wdest(), dir.wpath() + L"old", wsource()), IDS_DATA_MOVE_TARGET_EXISTS);
    } else {
      EXPECT_EQ(Tree(source()), before);
      if (fs::exists(copy())) ++leftovers;
      int result = -1;
      CFileOperationThread retry(&result);
      retry.m_strSourcePath = wsource();
      retry.m_strDestPath = wdest();
      EXPECT_EQ(CheckNewDataLocation(wdest(), dir.wpath() + L"old", wsource()), 0u);
      retry.Run(nullptr);
      EXPECT_EQ(retry.m_outcome, MoveOutcome::Moved);
      EXPECT_EQ(Tree(copy()), before);
      EXPECT_FALSE(fs::exists(source()));
    }
    EXPECT_EQ(ModeOf(copy()), 0700);
    EXPECT_EQ(ModeOf(copy() + "/y_2012/m_3"), 0700);
    // The copied files are the owner's alone, whatever the source's were.
    for (const auto& [name, bytes] : Tree(copy())) EXPECT_EQ(ModeOf(copy() + "/" + name), 0600) << name;
    // Back to the start for the next round.
    fs::remove_all(copy());
    fs::remove(switchedNote);
    for (const auto& [name, bytes] : before) dir.Write("old/小明/" + name, bytes);
    fs::create_directories(source() + "/empty");
    if (!stopped) break;
  }
  CFileOperationThread::SetMoveStepProc(nullptr);
  ::umask(oldMask);
  // Every step was a stopping point once, and some left a partial copy.
  EXPECT_GE(stops, 8);
  EXPECT_GE(leftovers, 4);
  EXPECT_GE(finished, 2);
  EXPECT_EQ(unmarked, 1);
}

// Only the unfinished copy of this very folder is taken over: any other
// folder of the name stays as it is and refuses the move.
TEST_F(MoveTest, AFolderOfTheNameThatIsNotThisMovesOwnCopyIsNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::string marker = copy() + "/.unfinished-move";
  const Case cases[] = {
      {"a folder of the user's", [&] { dir.Write("新 位置/小明/mine.txt", "keep"); }},
      {"the copy of another folder", [&] {
         dir.Write("新 位置/小明/mine.txt", "keep");
         dir.Write("新 位置/小明/.unfinished-move", dir.path() + "/elsewhere/小明");
       }},
      {"a marker that names more than this folder", [&] {
         dir.Write("新 位置/小明/mine.txt", "keep");
         dir.Write("新 位置/小明/.unfinished-move", source() + "/sub");
       }},
      {"a marker that is a link", [&] {
         dir.Write("新 位置/小明/mine.txt", "keep");
         dir.Write("elsewhere/note", source());
         fs::create_symlink(dir.path() + "/elsewhere/note", marker);
       }},
      {"a link to a copy", [&] {
         dir.Write("elsewhere/小明/mine.txt", "keep");
         dir.Write("elsewhere/小明/.unfinished-move", source());
         fs::create_directory_symlink(dir.path() + "/elsewhere/小明", copy());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const auto theirs = Tree(dir.path() + "/新 位置");
    EXPECT_EQ(CheckNewDataLocation(wdest(), dir.wpath() + L"old", wsource()), IDS_DATA_MOVE_TARGET_EXISTS);
    int result = -1;
    CFileOperationThread worker(&result);
    worker.m_strSourcePath = wsource();
    worker.m_strDestPath = wdest();
    worker.Run(nullptr);
    EXPECT_EQ(worker.m_outcome, MoveOutcome::TargetExists);
    EXPECT_EQ(Tree(dir.path() + "/新 位置"), theirs);
    EXPECT_EQ(Tree(source()), before);
    fs::remove_all(copy());
    fs::remove_all(dir.path() + "/elsewhere");
  }
}

TEST_F(MoveTest, NoSourceMovesNothing) {
  for (const std::wstring& source : {std::wstring(), dir.wpath() + L"old/nobody"}) {
    int result = -1;
    CFileOperationThread worker(&result);
    worker.m_strSourcePath = source;
    worker.m_strDestPath = wdest();
    worker.Run(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(worker.m_outcome, MoveOutcome::NoSource);
  }
  EXPECT_TRUE(fs::is_empty(dir.path() + "/新 位置"));
}

TEST_F(MoveTest, ANewLocationIsCheckedBeforeAnythingMoves) {
  dir.Write("a file", "x");
  fs::create_directories(dir.path() + "/old/sub");
  fs::create_directories(dir.path() + "/old2");
  fs::create_directories(dir.path() + "/taken/小明");
  fs::create_directory_symlink(dir.path() + "/old/sub", dir.path() + "/link to inside");
  const std::wstring current = dir.wpath() + L"old";
  struct Case {
    std::wstring location;
    UINT expected;
  };
  const Case cases[] = {
      {L"", IDS_DATA_LOCATION_MISSING},
      {dir.wpath() + L"vanished", IDS_DATA_LOCATION_MISSING},
      {dir.wpath() + L"a file", IDS_DATA_LOCATION_MISSING},
      {current, IDS_DATA_LOCATION_INSIDE},
      {current + L"/sub", IDS_DATA_LOCATION_INSIDE},
      {dir.wpath() + L"old2", IDS_DATA_LOCATION_INSIDE},  // the text holds the current location
      {dir.wpath() + L"link to inside", IDS_DATA_LOCATION_INSIDE},
      {dir.wpath() + L"taken", IDS_DATA_MOVE_TARGET_EXISTS},
      {wdest(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::NativePath(c.location));
    EXPECT_EQ(CheckNewDataLocation(c.location, current, wsource()), c.expected);
  }
  fs::create_directories(dir.path() + "/upper/小明");
  EXPECT_EQ(CheckNewDataLocation(dir.wpath() + L"upper", current, dir.wpath() + L"old/小明"),
            IDS_DATA_MOVE_TARGET_EXISTS);
  fs::create_directories(dir.path() + "/cased/XIAOMING");
  EXPECT_EQ(CheckNewDataLocation(dir.wpath() + L"cased", current, dir.wpath() + L"old/XiaoMing"),
            IDS_DATA_MOVE_TARGET_EXISTS);
}

// Every entry below folder, links and empty folders included, nothing
// followed: name → bytes, "<folder>" or "-> target". The move's own notes
// are left out.
std::map<std::string, std::string> Listing(const std::string& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().string().substr(folder.size() + 1);
    if (it->path().filename() == ".moved-from" || it->path().filename() == ".moved-to") continue;
    if (it->is_symlink()) {
      out[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[name] = "<folder>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      out[name] = bytes.str();
    }
  }
  return out;
}

// ---- the whole move, with the application, its account and its windows ----------------

class MoveWindowTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    // The pages and dialogs talk to the settings host of this test.
    ASSERT_EQ(GetSettingsHost(), &app);
    THREAD::CreateProcessLock();
    root = dir.wpath() + L"users";
    fs::create_directories(dir.path() + "/users/小明");
    dir.Write("users/小明/UserData.db", "rows");
    dir.Write("users/小明/photo.jpg", std::string(200000, 'p'));
    fs::create_directories(dir.path() + "/新 位置");
    CBasicInfo accounts(root + L"/");
    UserRecord row;
    row.UserName = L"小明";
    row.Password = L"pw";
    row.Path = root + L"/小明";
    ASSERT_EQ(accounts.SaveUser(row), 0);
    app.m_pUserStore = new CBasicInfoStore(root);
    auto* person = new CPerson(root + L"/小明");
    person->m_strUserName = L"小明";
    app.SetPerson(person);
  }
  void TearDown() override {
    app.SetPerson(nullptr);
    delete app.m_pUserStore;
    app.m_pUserStore = nullptr;
    uitest::ProgramTest::TearDown();
  }
  std::wstring StoredPath() {
    CBasicInfo accounts(root + L"/");
    std::wstring path;
    accounts.GetUserPath(L"小明", path);
    return path;
  }

  testkit::TempDir dir;
  std::wstring root;
  settingstest::CStandInSettingsHost app;
};

TEST_F(MoveWindowTest, ApplyMovesThePersonAndTheAccountFollows) {
  std::wstring current = root;
  int step = 0;
  const auto boxes = uitest::AnswerBoxes(IDOK, [&] { step = ApplyDataFolderStep(nullptr, dir.wpath() + L"新 位置", current); });
  EXPECT_EQ(step, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CTools::LoadResString(IDS_DATA_MOVE_DONE));
  EXPECT_EQ(current, dir.wpath() + L"新 位置");
  const std::wstring moved = dir.wpath() + L"新 位置/小明";
  EXPECT_EQ(platform::NativePath(app.m_pPerson->GetDataFolder()), platform::NativePath(moved));
  EXPECT_EQ(platform::NativePath(StoredPath()), platform::NativePath(moved));
  EXPECT_FALSE(fs::exists(dir.path() + "/users/小明"));
  EXPECT_EQ(Tree(dir.path() + "/新 位置/小明").size(), 2u);
  EXPECT_FALSE(CModalState::IsModal());
}

// Set by the switch of a move the next test kills right after it.
bool g_switchedInChild = false;

// A note left in a person's folder (by an import, a restored backup, a
// planted file) is finished only when it belongs to a move this
// installation made into that folder; any other leaves every folder as it
// was. The genuine move killed after its switch still ends.
TEST_F(MoveWindowTest, AtLoginOnlyTheMoveThisInstallationMadeIsFinished) {
  const std::string base = dir.path();
  const std::string person = base + "/新 位置/小明";
  const std::string token = "0123456789abcdef0123456789abcdef";
  // The person's folder as a move made it, the account pointing at it.
  auto makePerson = [&] {
    dir.Write("新 位置/小明/UserData.db", "rows");
    dir.Write("新 位置/小明/photo.jpg", std::string(200000, 'p'));
    dir.Write("新 位置/小明/y_2012/m_3/a.jpg", "only here and in the victim");
    CBasicInfo(root + L"/").UpdatePath(L"小明", platform::FromNativePath(person));
  };
  // A folder holding what the person's holds, and some empty folders.
  auto makeLookalike = [&](const std::string& folder) {
    fs::create_directories(folder + "/y_2012/m_3");
    fs::create_directories(folder + "/Music");
    fs::create_directories(folder + "/.git/refs");
    std::ofstream(folder + "/UserData.db") << "rows";
    std::ofstream(folder + "/photo.jpg") << std::string(200000, 'p');
    std::ofstream(folder + "/y_2012/m_3/a.jpg") << "only here and in the victim";
  };
  auto note = [&](const std::string& old, const std::string& withToken) {
    std::ofstream(person + "/.moved-from") << old << "\n" << withToken;
  };
  auto tieTo = [&](const std::string& old, const std::string& withToken, const std::string& copy) {
    std::ofstream(old + "/.moved-to") << withToken << "\n" << copy;
  };
  // Another account, whose folder holds the same files.
  const std::string other = base + "/users/小红";
  CBasicInfo accounts(root + L"/");
  UserRecord row;
  row.UserName = L"小红";
  row.Password = L"pw";
  row.Path = platform::FromNativePath(other);
  ASSERT_EQ(accounts.SaveUser(row), 0);

  struct Case {
    const char* what;
    std::string victim;                  // the folder that must stay as it is
    std::function<void()> make;
  };
  const std::string outside = base + "/elsewhere";
  const Case cases[] = {
      {"another account's folder, even tied to the note", other, [&] {
         makeLookalike(other);
         tieTo(other, token, person);
         note(other, token);
       }},
      {"a backup copy of the person's folder", base + "/备份/小明", [&] {
         makeLookalike(base + "/备份/小明");
         note(base + "/备份/小明", token);
       }},
      {"a copy inside the person's folder", person + "/old", [&] {
         makeLookalike(person + "/old");
         tieTo(person + "/old", token, person);
         note(person + "/old", token);
       }},
      {"the folder around the person's", base + "/新 位置", [&] {
         tieTo(base + "/新 位置", token, person);
         note(base + "/新 位置", token);
       }},
      {"a folder around both accounts' folders", base, [&] {
         tieTo(base, token, person);
         note(base, token);
       }},
      {"a home-like folder: empty folders the copy lacks", outside, [&] {
         fs::create_directories(outside + "/Music");
         fs::create_directories(outside + "/.git/refs");
         fs::create_directories(outside + "/y_2012/m_4");
         tieTo(outside, token, person);
         note(outside, token);
       }},
      {"a link inside the person's folder", outside, [&] {
         fs::remove_all(person + "/y_2012");
         dir.Write("elsewhere/y_2012/m_3/a.jpg", "only here and in the victim");
         dir.Write("elsewhere/y_2012/m_3/b.jpg", "the only copy");
         fs::create_directory_symlink(outside + "/y_2012", person + "/y_2012");
         tieTo(outside, token, person);
         note(outside, token);
       }},
      {"a note naming the old folder through a link", outside, [&] {
         makeLookalike(outside + "/old");
         tieTo(outside + "/old", token, person);
         fs::create_directory_symlink(outside, base + "/via");
         note(base + "/via/old", token);
       }},
      {"a note whose token the old folder does not hold", base + "/old/小明", [&] {
         makeLookalike(base + "/old/小明");
         tieTo(base + "/old/小明", "fedcba9876543210fedcba9876543210", person);
         note(base + "/old/小明", token);
       }},
      {"an old folder tied to another copy", base + "/old/小明", [&] {
         makeLookalike(base + "/old/小明");
         tieTo(base + "/old/小明", token, base + "/another/小明");
         note(base + "/old/小明", token);
       }},
      {"a note without a token", base + "/old/小明", [&] {
         makeLookalike(base + "/old/小明");
         std::ofstream(person + "/.moved-from") << base + "/old/小明";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makePerson();
    c.make();
    const auto victim = Listing(c.victim);
    const auto others = Listing(other);
    const auto own = Listing(person);
    const auto boxes = uitest::AnswerBoxes(IDOK, [&] { FinishInterruptedMove(platform::FromNativePath(person)); });
    // At most the files that stayed in a folder the note was tied to are told.
    for (const std::wstring& box : boxes) EXPECT_EQ(0u, box.find(CTools::LoadResString(IDS_DATA_MOVE_FILES_LEFT)));
    EXPECT_EQ(Listing(c.victim), victim);
    EXPECT_EQ(Listing(other), others);
    EXPECT_EQ(Listing(person), own);
    // Gone, so the next login does not look at it again.
    EXPECT_FALSE(fs::exists(fs::symlink_status(person + "/.moved-from")));
    for (const char* made : {"/新 位置/小明", "/users/小红", "/备份", "/elsewhere", "/via", "/old", "/another"})
      fs::remove_all(base + made);
  }

  // The genuine move of 小明's folder, killed right after its switch.
  fs::create_directories(base + "/新 位置");
  dir.Write("users/小明/y_2012/m_3/a.jpg", "a picture");
  fs::create_directories(base + "/users/小明/empty");
  CBasicInfo(root + L"/").UpdatePath(L"小明", root + L"/小明");
  const pid_t child = ::fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    CFileOperationThread::SetMoveStepProc([](int) {
      if (g_switchedInChild) ::_exit(77);
    });
    int result = -1;
    CFileOperationThread worker(&result);
    worker.m_strSourcePath = root + L"/小明";
    worker.m_strDestPath = dir.wpath() + L"新 位置";
    worker.m_fnSwitch = [&](const std::wstring& copy) {
      g_switchedInChild = CBasicInfo(root + L"/").UpdatePath(L"小明", copy) == 1;
      return TRUE;
    };
    worker.Run(nullptr);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(77, WEXITSTATUS(status));
  ASSERT_EQ(platform::NativePath(StoredPath()), person);
  ASSERT_TRUE(fs::exists(person + "/.moved-from"));
  const auto moved = Tree(person);
  ASSERT_EQ(Tree(base + "/users/小明"), moved);
  const auto boxes = uitest::AnswerBoxes(IDOK, [&] { FinishInterruptedMove(platform::FromNativePath(person)); });
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(fs::exists(base + "/users/小明"));
  EXPECT_EQ(Tree(person), moved);
  EXPECT_TRUE(fs::is_directory(person + "/empty"));
  EXPECT_FALSE(fs::exists(person + "/.moved-from"));
}

TEST_F(MoveWindowTest, RefusalsAndFailuresSayWhyAndKeepThePerson) {
  dir.Write("a file", "x");
  struct Case {
    const char* what;
    std::wstring location;
    int step;
    UINT text;
  };
  const Case cases[] = {
      {"vanished", dir.wpath() + L"gone", -1, IDS_DATA_LOCATION_MISSING},
      {"inside", root + L"/小明", -1, IDS_DATA_LOCATION_INSIDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring current = root;
    int step = 0;
    const auto boxes = uitest::AnswerBoxes(IDOK, [&] { step = ApplyDataFolderStep(nullptr, c.location, current); });
    EXPECT_EQ(step, c.step);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CTools::LoadResString(c.text));
    EXPECT_EQ(current, root);
  }
  // The account row cannot take the new path: the person stays, the copy goes, 638.
  delete app.m_pUserStore;
  app.m_pUserStore = new CBasicInfoStore(root + L"/missing");
  std::wstring current = root;
  int step = -1;
  const auto boxes = uitest::AnswerBoxes(IDOK, [&] { step = ApplyDataFolderStep(nullptr, dir.wpath() + L"新 位置", current); });
  EXPECT_EQ(step, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CTools::LoadResString(IDS_DATA_MOVE_FAILED));
  EXPECT_EQ(app.m_pPerson->GetDataFolder(), root + L"/小明");
  EXPECT_EQ(Tree(dir.path() + "/users/小明").size(), 2u);
  EXPECT_TRUE(fs::is_empty(dir.path() + "/新 位置"));
}

TEST_F(MoveWindowTest, AWorkerWithNothingToMoveStillClosesItsWindow) {
  int result = -1;
  const auto boxes = uitest::AnswerBoxes(IDOK, [&] { result = MoveDataFolder(nullptr, L"", (dir.wpath() + L"新 位置").c_str()); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(IDS_DATA_MOVE_FAILED)});
  EXPECT_EQ(app.m_pPerson->GetDataFolder(), root + L"/小明");
}

TEST_F(MoveWindowTest, TheBrowserAsksAgainUntilAUsableFolderOrCancel) {
  static std::vector<std::wstring> answers;
  static std::vector<std::wstring> initials;
  dir.Write("not a folder", "x");
  answers = {dir.wpath() + L"not a folder/below", dir.wpath() + L"新 位置"};
  initials.clear();
  auto previous = platform::SetFolderDialogRunner([](const platform::FolderDialogRequest& request, std::wstring* out) {
    initials.push_back(request.initialFolder);
    if (answers.empty()) return false;
    *out = answers.front();
    answers.erase(answers.begin());
    return true;
  });
  std::wstring chosen;
  BOOL picked = FALSE;
  const auto boxes = uitest::AnswerBoxes(IDOK, [&] { picked = ChooseDataLocation(nullptr, root, chosen); });
  EXPECT_TRUE(picked);
  EXPECT_EQ(platform::NativePath(chosen), platform::NativePath(dir.wpath() + L"新 位置"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CTools::LoadResString(IDS_DATA_LOCATION_UNUSABLE));
  ASSERT_EQ(initials.size(), 2u);
  EXPECT_EQ(platform::NativePath(initials[1]), platform::NativePath(root));  // the same start again
  EXPECT_FALSE(ChooseDataLocation(nullptr, root, chosen));  // cancelled
  platform::SetFolderDialogRunner(previous);
}

}  // namespace
