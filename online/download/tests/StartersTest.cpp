// The download starters under their progress windows: the resource download
// and its Cancel, single files and a second one that replaces the first, the
// program update and its answer to the main window, and single update files.
#include <optional>

#include "DownloadFixture.h"
#include "foundation/UserMessages.h"
#include "online/DownLoadUpdateThread.h"

namespace downloadtest {
namespace {

using StarterTest = DownloadTest;

// DownLoadResource blocks until its download is over, so the answer and the files can be checked
// on the next line. Each kind number has its own server folder, and the index there decides what
// is fetched.
TEST_F(StarterTest, DownLoadResourceAnswersOneOnlyWhenTheWorkerBroughtEveryFile) {
  const std::string leaf = "leaf", mask = "mask", bg = "bg", page = "page";
  // x.bkg is listed ahead of a.bkg but is not served; a check further down shows that asking for
  // a.bkg leaves it alone.
  server_.Serve(KindPath("BKGround", "Update.xml"), Body(IndexXml({Of("x.bkg", "x"), Of("a.bkg", bg)})));
  server_.Serve(KindPath("BKGround", "a.bkg"), Body(bg));
  // The mask is an entry of its own: asking for leaf.jpg alone has to bring leafmask.png as well.
  server_.Serve(KindPath("PhotoFrame", "Update.xml"),
                Body(IndexXml({Of("leaf.jpg", leaf), Of("leafmask.png", mask)})));
  server_.Serve(KindPath("PhotoFrame", "leaf.jpg"), Body(leaf));
  server_.Serve(KindPath("PhotoFrame", "leafmask.png"), Body(mask));
  // A theme is a whole folder. The section Filelist_12 lists bare names whose files lie under 12/
  // on the server, so the path asked for is just 12.
  server_.Serve(KindPath("Theme", "Update.xml"), Body(IndexXml({Of("bg.jpg", page)}, "Filelist_12")));
  server_.Serve(KindPath("Theme", "12/bg.jpg"), Body(page));
  server_.Serve(KindPath("Ornament", "Update.xml"), Body(IndexXml({Of("gone.orn", "gone")})));

  const struct {
    int kind;
    // The first case passes a full path from some other folder: only its last part, a.bkg, counts
    // for finding the entry and the local place.
    const wchar_t* path;
    BOOL result;
    std::vector<std::string> installed;  // relative to the kind folders' root
  } cases[] = {
      {0, L"D:\\Ovelle\\BKGround\\a.bkg", TRUE, {"BKGround/a.bkg"}},
      {3, L"leaf.jpg", TRUE, {"PhotoFrame/leaf.jpg", "PhotoFrame/leafmask.png"}},
      {6, L"12", TRUE, {"Theme/12/bg.jpg"}},
      {4, L"gone.orn", FALSE, {}},  // listed, but the server has no such file
      {0, L"unlisted.bkg", FALSE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(CTools::DownLoadResource(c.kind, c.path), c.result);
    for (const std::string& f : c.installed) EXPECT_TRUE(Exists(f)) << f;
    // The shared thread pointer has to be null again before the next case starts a worker of its
    // own.
    EXPECT_EQ(CProgressDlg::s_pDownLoadThread, nullptr);
  }
  EXPECT_TRUE(SameBytes(Read("PhotoFrame/leafmask.png"), mask));
  EXPECT_FALSE(Exists("BKGround/x.bkg"));
  EXPECT_FALSE(Exists("Ornament/gone.orn"));

  // User photos have nothing to fetch, a font is there or not, other kinds
  // are unknown: no window, no request.
  const size_t asked = Asked().size();
  EXPECT_EQ(CTools::DownLoadResource(1, L"a.jpg"), FALSE);
  EXPECT_EQ(CTools::DownLoadResource(5, L"宋体"), TRUE);
  EXPECT_EQ(CTools::DownLoadResource(7, L"a"), FALSE);
  // The unchanged count shows that none of the three calls reached the server, not even for an
  // index.
  EXPECT_EQ(Asked().size(), asked);

  // Without an update server nothing is asked and the download fails.
  platform::SaveServiceSetting(L"Update", L"Root", L"");
  // The first case installed this file. If it stayed, the last check could not tell the old copy
  // from a new download.
  fs::remove(Local("BKGround/a.bkg"));
  EXPECT_EQ(CTools::DownLoadResource(0, L"a.bkg"), FALSE);
  EXPECT_EQ(Asked().size(), asked);
  EXPECT_FALSE(Exists("BKGround/a.bkg"));
}

TEST_F(StarterTest, AHundredPercentWhileFilesRemainDoesNotCloseTheWindow) {
  // The listed sizes put all the weight on the first file: the progress
  // reads 100 % before the second one has come.
  const std::string first = "first star", second(200000, 's');
  // Both entries end in star.orn, so one call fetches both. The backslashes of the listed names
  // become slashes in the addresses served below. The first file is listed with its 10 bytes and
  // the second with 0, which makes 10 of 10 once the first is in.
  server_.Serve(KindPath("Ornament", "Update.xml"),
                Body(IndexXml({Of("x\\star.orn", first), {"y\\star.orn", Md5(second), "0"}})));
  server_.Serve(KindPath("Ornament", "x/star.orn"), Body(first));
  server_.Serve(KindPath("Ornament", "y/star.orn"), Body(second));
  int highest = 0;
  // The call below does not return until the download ends, so the progress is sampled meanwhile.
  // Returning false keeps the poll going.
  Poll watch([&] {
    if (CProgressDlg* dlg = OpenProgressWindow()) highest = std::max(highest, dlg->GetProgress());
    return false;
  });
  EXPECT_EQ(CTools::DownLoadResource(4, L"star.orn"), TRUE);
  // Shows that the full reading was really seen; without this the test could pass without meeting
  // its own case.
  EXPECT_EQ(highest, 100);
  EXPECT_TRUE(SameBytes(Read("Ornament/x/star.orn"), first));
  EXPECT_TRUE(SameBytes(Read("Ornament/y/star.orn"), second));
}

TEST_F(StarterTest, CancelStopsTheWorkerKeepsTheInstalledFileAndAnswersZero) {
  // 4 << 20 is 4,194,304 bytes, enough to keep the transfer unfinished when Cancel is pressed.
  const std::string big(4 << 20, 'q');
  server_.Serve(KindPath("Ornament", "Update.xml"), Body(IndexXml({Of("a.orn", big)})));
  server_.Serve(KindPath("Ornament", "a.orn"), Body(big));
  Put("Ornament/a.orn", "old");
  // Waits for the request of the file itself, so that Cancel meets the worker past the index. The
  // && keeps PressCancel from running any earlier.
  Poll cancel([&] { return WasAsked(KindPath("Ornament", "a.orn")) && PressCancel(); });
  EXPECT_EQ(CTools::DownLoadResource(4, L"a.orn"), FALSE);
  // A failed download answers FALSE too, so the test also checks that Cancel was really pressed.
  EXPECT_TRUE(cancel.Done());
  EXPECT_EQ(CProgressDlg::s_pDownLoadThread, nullptr);
  EXPECT_TRUE(SameBytes(Read("Ornament/a.orn"), "old"));
  // The index fetched before the Cancel stays, but no partly loaded file may lie beside it.
  EXPECT_EQ(FilesUnder("Ornament"), (std::vector<std::string>{"Update.xml", "a.orn"}));
}

TEST_F(StarterTest, DownLoadImageInstallsOnlyAWholeAnswerOfTwoHundred) {
  const std::string picture(2500, 'p');
  Response cut = Body(picture);
  // Only 1200 of the 2500 bytes go out, so the status is 200 while the body is not whole.
  cut.cutAfter = 1200;
  server_.Serve("/Photo/ok.png", Body(picture));
  server_.Serve("/Photo/missing.png", Body("<html>404</html>", 404));
  server_.Serve("/Photo/error.png", Body("<html>500</html>", 500));
  server_.Serve("/Photo/cut.png", cut);
  const std::string root = server_.Root();
  const struct {
    std::string url;
    std::string installed;
  } cases[] = {
      {root + "/Photo/ok.png", picture},
      {root + "/Photo/missing.png", "old"},
      {root + "/Photo/error.png", "old"},
      {root + "/Photo/cut.png", "old"},
      // Addresses this long are refused before any request.
      {root + "/Photo/" + std::string(260, 'l') + ".png", "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 60));
    // Each case starts from the old file; otherwise the picture installed by the first case would
    // still be there in the ones that must keep "old".
    Put("Image/picture.png", "old");
    const size_t asked = Asked().size();
    CTools::GetInstance()->DownLoadImage(CString(Wide(c.url).c_str()), CString(Wide(Local("Image/picture.png")).c_str()));
    EXPECT_TRUE(SameBytes(Read("Image/picture.png"), c.installed));
    EXPECT_EQ(FilesUnder("Image"), std::vector<std::string>{"picture.png"});
    // The longest address that is asked for has 259 characters. The last case has 271 even before
    // the server's root is added, so its count stays; the others add exactly one request, with no
    // second try after an error.
    EXPECT_EQ(Asked().size(), c.url.size() > 259 ? asked : asked + 1);
    EXPECT_EQ(CProgressDlg::s_pDownLoadThread, nullptr);
  }
}

TEST_F(StarterTest, ASecondDownLoadImageStopsTheFirstWhoseWindowCloses) {
  server_.Serve("/Photo/slow.png", Body(std::string(200000, 's')));  // minutes at its pace
  server_.Serve("/Photo/quick.png", Body("quick"));
  const std::wstring root = Wide(server_.Root());
  bool secondDone = false;
  // The second call runs inside the first: the poll fires while the first DownLoadImage is still
  // waiting, so the inner call returns before the outer one does.
  Poll second([&] {
    // Until the server has seen the first request there is no running transfer to replace.
    if (!WasAsked("/Photo/slow.png")) return false;
    CTools::GetInstance()->DownLoadImage(CString((root + L"/Photo/quick.png").c_str()),
                                         CString(Wide(Local("quick.png")).c_str()));
    secondDone = true;
    return true;
  });
  CTools::GetInstance()->DownLoadImage(CString((root + L"/Photo/slow.png").c_str()),
                                       CString(Wide(Local("slow.png")).c_str()));
  EXPECT_TRUE(secondDone);
  EXPECT_TRUE(SameBytes(Read("quick.png"), "quick"));
  EXPECT_FALSE(Exists("slow.png"));
  // The partly loaded data must be gone as well as the target.
  EXPECT_FALSE(Exists("slow.png.download"));
  EXPECT_EQ(CProgressDlg::s_pDownLoadThread, nullptr);
  EXPECT_EQ(OpenProgressWindow(), nullptr);
}

// The update list for one test; freed at the end.
struct ScopedUpdateList {
  // tail is the address of the pointer to fill next: for {a, b} it is first the list's head, then
  // a's pNext, so the order is kept. The head is overwritten, so the list must be empty before and
  // two of these must not live at once.
  explicit ScopedUpdateList(const std::vector<std::pair<std::string, std::string>>& files) {
    UpdateFileNode** tail = &UpdateFileList();
    for (const auto& [name, md5] : files) {
      *tail = new UpdateFileNode;
      (*tail)->strFileName = name;
      (*tail)->strMD5 = md5;
      tail = &(*tail)->pNext;
    }
  }
  ~ScopedUpdateList() { CTools::FreeUpdateList(&UpdateFileList()); }
};

// DownLoadUpdate answers 1 in every case here, even where a file turns out bad. The verdict comes
// later, as the wParam of UWM_UPDATE_DOWNLOADED.
TEST_F(StarterTest, DownLoadUpdateTellsTheMainWindowWhetherEveryFileCameAndMatched) {
  const std::string setup = "setup bytes";
  server_.Serve("/update/Running/setup.bin", Body(setup));
  server_.Serve("/update/Running/data/pack.db", Body("pack"));
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> list;
    // 1 needs each listed file to arrive and match its key, letter case included; an empty list
    // meets that with nothing to fetch. One bad file spoils the set: in the wrong key case pack.db
    // is good, yet the folder ends up empty.
    WPARAM allGood;
    std::vector<std::string> files;  // in the update folder afterwards
  } cases[] = {
      {"empty list", {}, 1, {}},
      {"good files", {{"setup.bin", Md5(setup)}, {"data\\pack.db", Md5("pack")}}, 1, {"data/pack.db", "setup.bin"}},
      {"wrong key", {{"setup.bin", Md5("other")}, {"data\\pack.db", Md5("pack")}}, 0, {}},
      {"upper-case key", {{"setup.bin", QString::fromStdString(Md5(setup)).toUpper().toStdString()}}, 0, {}},
      {"missing file", {{"gone.bin", Md5("gone")}}, 0, {}},
      {"unsafe name", {{"..\\escape.bin", Md5(setup)}}, 0, {}},
  };
  const fs::path folder = fs::path(platform::ToUtf8(UpdateFolder())).parent_path();
  uitest::CProgramMessageHost main;
  ASSERT_TRUE(main.CreateMainBackdrop(200, 100));
  std::optional<uitest::ScopedMainWnd> scoped(&main);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedUpdateList list(c.list);
    // Drops the previous case's message, which the wait below would otherwise take for this one's.
    main.requests.clear();
    EXPECT_EQ(CTools::DownLoadUpdate(), 1);
    ASSERT_TRUE(kit::RunUntil([&] { return !main.Only(UWM_UPDATE_DOWNLOADED).empty(); }, 5000));
    EXPECT_EQ(main.Only(UWM_UPDATE_DOWNLOADED).front().wParam, c.allGood);
    std::vector<std::string> files;
    // A case may leave no folder at all, and the iterator throws on a missing one.
    if (fs::exists(folder))
      for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), folder).generic_string());
    // Directory iteration has no fixed order, while the expected lists are sorted.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.bin"));
  }
  scoped.reset();  // the main window's end would end the thread's loop
  main.DestroyWindow();
}

TEST_F(StarterTest, DownLoadUrlToFileReplacesTheFileOnlyWithAWholeAnswer) {
  const std::string body(150000, 'u');
  Response cut = Body(body);
  cut.cutAfter = 70000;
  server_.Serve("/u/ok.bin", Body(body));
  server_.Serve("/u/missing.bin", Body("no", 404));
  server_.Serve("/u/cut.bin", cut);
  const struct {
    const char* file;
    std::string installed;
    // The body of a 404 is not counted, so that case expects 0 although two bytes were served.
    int64_t counted;  // -1: whatever arrived before the cut
  } cases[] = {
      {"ok.bin", body, 150000},
      {"missing.bin", "old", 0},
      {"cut.bin", "old", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Put("u/target.bin", "old");
    DWORD counter = 0;
    const std::wstring url = Wide(server_.Root() + "/u/" + c.file);
    // The answer is TRUE for the 404 and the cut transfer too, so only the target file tells
    // whether it was replaced.
    EXPECT_TRUE(CTools::DownLoadUrlToFile(url.c_str(), Wide(Local("u/target.bin")).c_str(), nullptr, nullptr, 0,
                                          &counter));
    EXPECT_TRUE(SameBytes(Read("u/target.bin"), c.installed));
    EXPECT_EQ(FilesUnder("u"), std::vector<std::string>{"target.bin"});
    if (c.counted >= 0) {
      EXPECT_EQ(counter, static_cast<DWORD>(c.counted));
    }
  }
  // A stop asked for before the start fetches nothing.
  HANDLE stop = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // The event is created signalled and with manual reset, so the stop is already asked for and
  // stays so however often it is tested.
  Put("u/target.bin", "old");
  EXPECT_TRUE(CTools::DownLoadUrlToFile(Wide(server_.Root() + "/u/ok.bin").c_str(),
                                        Wide(Local("u/target.bin")).c_str(), stop, nullptr, 0, nullptr));
  EXPECT_TRUE(SameBytes(Read("u/target.bin"), "old"));
  ::CloseHandle(stop);
}

}  // namespace
}  // namespace downloadtest
