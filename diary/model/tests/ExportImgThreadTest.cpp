// The import worker: copies into the person's folder of the kind, the
// registration in the kind's user cache, the progress after every file, the
// modal dialog that closes with the last one, names that already exist, files
// that are no pictures, and a stop before the next file.
#include "ResFixture.h"
#include "diary/model/ExportImgThread.h"
#include "foundation/ProgressDlg.h"

namespace restest {
namespace {

// Notes the dialog's percentage each time the worker registers a file.
class CProgressProbe : public CGetDiaryEditRes {
 public:
  using CGetDiaryEditRes::CGetDiaryEditRes;
  CProgressDlg* dlg = nullptr;
  std::vector<int> seen;
  THREAD::CThread* stopAfterFirst = nullptr;
  int UpdateUserCache(int kind, int source, const ResPathList& files) override {
    seen.push_back(dlg ? dlg->GetProgress() : -1);
    if (stopAfterFirst && seen.size() == 1) SetEvent(stopAfterFirst->m_hStopEvent);
    return CGetDiaryEditRes::UpdateUserCache(kind, source, files);
  }
};

class ImportTest : public ResTest {
 protected:
  void SetUp() override {
    ResTest::SetUp();
    source = dir.wpath() + L"选好的/";
    std::filesystem::create_directories(Narrow(source));
    probe = new CProgressProbe(root);
  }
  void TearDown() override {
    delete probe;
    ResTest::TearDown();
  }
  std::wstring Pick(const std::wstring& name, int w, Gdiplus::ARGB colour) {
    WritePicture(source + name, w, 10, colour);
    return source + name;
  }
  // Runs the worker to its end without a dialog window.
  void RunImport(ExportImgParam& param) {
    CExportImgThread worker;
    ASSERT_TRUE(worker.Start(&param));
    EXPECT_EQ(WaitForSingleObject(worker.m_hThread, 60000), WAIT_OBJECT_0);
  }
  std::vector<std::string> UserRows(const wchar_t* kind) {
    RawCache cache(Cache(kind, L"ovuserthumbs.db"));
    return cache.Texts("select ImgName from ovThumbsTable order by ImgNo");
  }

  std::wstring source;
  CProgressProbe* probe = nullptr;
};

TEST_F(ImportTest, ThreeFilesAreCopiedForThePersonRegisteredForAllAndReportedAfterEach) {
  CProgressDlg dlg(TRUE, nullptr);
  probe->dlg = &dlg;
  ExportImgParam param;
  param.files = {Pick(L"a.png", 20, 0xFF101010).c_str(), Pick(L"b.png", 30, 0xFF202020).c_str(),
                 Pick(L"c.png", 40, 0xFF303030).c_str()};
  param.pResLib = probe;
  param.nKind = RES_KIND_BKGROUND;
  param.pProgressDlg = &dlg;
  RunImport(param);

  EXPECT_EQ(probe->seen, (std::vector<int>{0, 33, 66}));
  EXPECT_EQ(dlg.GetProgress(), 100);
  EXPECT_TRUE(param.failedFiles.empty());
  // The copies lie in the person's own background folder; the rows are in
  // the program's background user cache, which every person's strip lists.
  const std::wstring mine = personFolder + L"BKGround/";
  for (const wchar_t* name : {L"a.png", L"b.png", L"c.png"})
    EXPECT_EQ(ReadBytes(mine + name), ReadBytes(source + name)) << Narrow(name);
  EXPECT_EQ(UserRows(L"BKGround"),
            (std::vector<std::string>{Narrow(mine + L"a.png"), Narrow(mine + L"b.png"), Narrow(mine + L"c.png")}));

  // An empty list copies nothing and sets no progress.
  CProgressDlg quiet(TRUE, nullptr);
  ExportImgParam nothing;
  nothing.pResLib = probe;
  nothing.pProgressDlg = &quiet;
  RunImport(nothing);
  EXPECT_EQ(quiet.GetProgress(), 0);
}

// Starts the worker once the dialog is up, as the strip does.
class CImportDlg : public CProgressDlg {
 public:
  CImportDlg(CExportImgThread* worker, ExportImgParam* param) : CProgressDlg(TRUE, nullptr), m_worker(worker), m_param(param) {}
  BOOL OnInitDialog() override {
    BOOL result = CProgressDlg::OnInitDialog();
    m_worker->Start(m_param);
    return result;
  }

 private:
  CExportImgThread* m_worker;
  ExportImgParam* m_param;
};

TEST_F(ImportTest, TheProgressDialogClosesAfterTheLastFile) {
  CExportImgThread worker;
  ExportImgParam param;
  param.files = {Pick(L"x.png", 20, 0xFF404040).c_str(), Pick(L"y.png", 20, 0xFF505050).c_str(),
                 Pick(L"z.png", 20, 0xFF606060).c_str()};
  param.pResLib = lib;
  param.nKind = RES_KIND_USERPHOTO;
  CImportDlg dlg(&worker, &param);
  param.pProgressDlg = &dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(worker.Stop());
  EXPECT_EQ(dlg.GetProgress(), 100);
  // User photos keep their copies and their cache in the person's folder.
  RawCache cache(personFolder + L"UserPhoto/ovuserthumbs.db");
  EXPECT_EQ(cache.Int("select count(*) from ovThumbsTable"), 3);
  EXPECT_FALSE(std::filesystem::exists(Narrow(personFolder + L"UserPhoto/UserPhoto")));
}

TEST_F(ImportTest, ExistingNamesAreNeverOverwritten) {
  const std::wstring mine = personFolder + L"Ornament/";
  std::filesystem::create_directories(Narrow(mine));
  const std::wstring same = Pick(L"same.png", 20, 0xFF111111);
  std::filesystem::copy_file(Narrow(same), Narrow(mine + L"same.png"));
  const std::wstring other = Pick(L"other.png", 20, 0xFF222222);
  WritePicture(mine + L"other.png", 50, 10, 0xFF333333);
  const std::string before = ReadBytes(mine + L"other.png");

  ExportImgParam param;
  param.files = {same.c_str(), other.c_str(), other.c_str()};
  param.pResLib = lib;
  param.nKind = RES_KIND_ORNAMENT;
  RunImport(param);

  // The same file is registered where it lies; a different one of that name
  // is copied beside it under a name of its own, once.
  EXPECT_EQ(ReadBytes(mine + L"other.png"), before);
  EXPECT_EQ(ReadBytes(mine + L"other(1).png"), ReadBytes(other));
  EXPECT_FALSE(std::filesystem::exists(Narrow(mine + L"other(2).png")));
  EXPECT_EQ(UserRows(L"Ornament"), (std::vector<std::string>{Narrow(mine + L"same.png"), Narrow(mine + L"other(1).png")}));
  EXPECT_TRUE(param.failedFiles.empty());
}

TEST_F(ImportTest, FilesThatAreNoPicturesAreReportedAndLeaveNothingBehind) {
  const std::wstring text = source + L"readme.png";
  WriteBytes(text, "not a picture");
  const std::wstring good = Pick(L"good.png", 20, 0xFF444444);
  ExportImgParam param;
  param.files = {text.c_str(), (source + L"vanished.png").c_str(), good.c_str()};
  param.pResLib = lib;
  param.nKind = RES_KIND_REGION;
  RunImport(param);

  ASSERT_EQ(param.failedFiles.size(), 2u);
  EXPECT_EQ(std::wstring(param.failedFiles[0].GetString()), text);
  EXPECT_FALSE(std::filesystem::exists(Narrow(personFolder + L"Region/readme.png")));
  EXPECT_EQ(ReadBytes(text), "not a picture");
  EXPECT_EQ(UserRows(L"Region"), (std::vector<std::string>{Narrow(personFolder + L"Region/good.png")}));
}

TEST_F(ImportTest, AStopEndsTheImportBeforeTheNextFile) {
  CExportImgThread worker;
  probe->stopAfterFirst = &worker;
  ExportImgParam param;
  param.files = {Pick(L"p.png", 20, 0xFF555555).c_str(), Pick(L"q.png", 20, 0xFF666666).c_str()};
  param.pResLib = probe;
  param.nKind = RES_KIND_PHOTOFRAME;
  ASSERT_TRUE(worker.Start(&param));
  EXPECT_EQ(WaitForSingleObject(worker.m_hThread, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(probe->seen.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(Narrow(personFolder + L"PhotoFrame/p.png")));
  EXPECT_FALSE(std::filesystem::exists(Narrow(personFolder + L"PhotoFrame/q.png")));
  EXPECT_EQ(UserRows(L"PhotoFrame"), (std::vector<std::string>{Narrow(personFolder + L"PhotoFrame/p.png")}));
}

}  // namespace
}  // namespace restest
