// Resources chosen in the edit page's pop-up, backgrounds the edit page
// applies, and the page saved as a theme.
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <functional>

#include <unistd.h>

#include <gtest/gtest-spi.h>

#include "DropsFixture.h"
#include "store/TemplateDBInfo.h"
#include "store/TemplateRecord.h"
#include "store/TemplateStore.h"

using namespace canvastest;

namespace {

const std::vector<LPARAM> kThemeUndoButtons{ID_TOOL_UNDO, ID_TOOL_REDO};

std::wstring Wide(const QString& s) { return s.toStdWString(); }

// The decoded pixel format of a picture file.
Gdiplus::PixelFormat FormatOf(const std::wstring& path) {
  Gdiplus::Bitmap picture(path.c_str());
  return picture.GetLastStatus() == Gdiplus::Ok ? picture.GetPixelFormat() : PixelFormatUndefined;
}

// A picture of a given storage written by the image library directly.
std::wstring WriteStored(const std::wstring& folder, const QString& name, QImage::Format format, int colours = 0) {
  QImage image(64, 48, format);
  if (format == QImage::Format_Indexed8) {
    QVector<QRgb> table;
    for (int i = 0; i < colours; ++i) table.push_back(qRgb(i * 255 / colours, 128, 255 - i * 255 / colours));
    image.setColorTable(table);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) image.setPixel(x, y, static_cast<uint>((x + y) % colours));
  } else if (format == QImage::Format_Mono) {
    image.fill(0);
    for (int y = 0; y < 48; ++y) image.setPixel(y, y, 1);
  } else {
    image.fill(QColor(90, 140, 200));
  }
  const QString path = QString::fromStdWString(folder) + name;
  EXPECT_TRUE(image.save(path, "PNG"));
  return Wide(path);
}

}  // namespace

TEST_F(DropsTest, ChosenResourcesOfRefusedFormatsAreReported) {
  const std::wstring folder = files_.wpath();
  const struct {
    const char* name;
    std::wstring path;
    Gdiplus::PixelFormat format;
  } refused[] = {
      {"1 bit", WriteStored(folder, "mono.png", QImage::Format_Mono), PixelFormat1bppIndexed},
      {"16 colours", WriteStored(folder, "p16.png", QImage::Format_Indexed8, 16), PixelFormat4bppIndexed},
      {"256 colours", WriteStored(folder, "p256.png", QImage::Format_Indexed8, 256), PixelFormat8bppIndexed},
      {"16-bit grey", WriteStored(folder, "g16.png", QImage::Format_Grayscale16), PixelFormat16bppGrayScale},
  };
  const std::string text = files_.Write("words.png", "no pixels");
  const std::string empty = files_.Write("empty.png", "");
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(FormatOf(c.path), c.format);  // the row tries what it names
  }
  std::vector<std::wstring> paths;
  for (const auto& c : refused) paths.push_back(c.path);
  paths.push_back(std::wstring(text.begin(), text.end()));
  paths.push_back(std::wstring(empty.begin(), empty.end()));
  paths.push_back(files_.wpath() + L"missing.png");
  for (const std::wstring& path : paths) {
    for (int kind : {RES_KIND_BKGROUND, RES_KIND_USERPHOTO, RES_KIND_PHOTOFRAME}) {
      canvas_.SetBkFrame(1);
      const PageState before = State();
      int result = -5;
      const std::vector<std::wstring> boxes = Boxes([&] { result = canvas_.AddResourceFile(path, kind); });
      EXPECT_EQ(result, 0);
      EXPECT_EQ(boxes, std::vector<std::wstring>{failedText_});
      ExpectUnchanged(before);
      EXPECT_EQ(canvas_.GetBkFrameFlag(), 0);
      EXPECT_TRUE(TakeToolButtonPosts().empty());
    }
  }
}

TEST_F(DropsTest, ChosenResourcesLandAtTheDefaultBoxsCorner) {
  const std::wstring jpeg = Picture(L"photo.jpg", 640, 480);
  const std::wstring small = Picture(L"small.png", 100, 50);
  ASSERT_EQ(FormatOf(jpeg), PixelFormat24bppRGB);
  EXPECT_EQ(canvas_.AddResourceFile(L"", RES_KIND_USERPHOTO), -1);

  const struct {
    const char* name;
    std::wstring path;
    int kind;
    bool adds;
    RECT rect;
  } cases[] = {
      {"photo", jpeg, RES_KIND_USERPHOTO, true, {250, 220, 463, 380}},
      {"frame", small, RES_KIND_PHOTOFRAME, false, {}},  // a frame without its mask sets nothing
      {"shape", small, RES_KIND_REGION, true, {250, 220, 350, 270}},
      {"ornament", small, RES_KIND_ORNAMENT, false, {}},
      {"font", small, RES_KIND_FONT, false, {}},
      {"theme", small, RES_KIND_THEME, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = Doc()->GetObjectCount();
    const size_t undos = Undos().size();
    TakeToolButtonPosts();
    EXPECT_EQ(canvas_.AddResourceFile(c.path, c.kind), 0);
    if (!c.adds) {
      EXPECT_EQ(Doc()->GetObjectCount(), count);
      EXPECT_EQ(Undos().size(), undos);
      continue;
    }
    ASSERT_EQ(Doc()->GetObjectCount(), count + 1);
    EXPECT_TRUE(SameRect(Doc()->GetObjectAt(count)->GetRect(), c.rect)) << RectText(Doc()->GetObjectAt(count)->GetRect());
    EXPECT_EQ(Undos().size(), undos + 1);
    EXPECT_EQ(TakeToolButtonPosts(), kThemeUndoButtons);
  }
  // With its mask beside it the frame makes a slot of its size.
  WritePicture(files_.wpath() + L"smallMask.png", 100, 50, 0xFFFFFFFF, 0xFFFFFFFF);
  const int count = Doc()->GetObjectCount();
  EXPECT_EQ(canvas_.AddResourceFile(small, RES_KIND_PHOTOFRAME), 0);
  ASSERT_EQ(Doc()->GetObjectCount(), count + 1);
  EXPECT_EQ(static_cast<CPhotoObj*>(Doc()->GetObjectAt(count))->Frame, small);
  EXPECT_TRUE(SameRect(Doc()->GetObjectAt(count)->GetRect(), RECT{250, 220, 350, 270}));

  // Without a page nothing is made.
  canvas_.DestroyCtrls();
  EXPECT_EQ(canvas_.AddResourceFile(jpeg, RES_KIND_USERPHOTO), 0);
  EXPECT_EQ(canvas_.GetPageDoc(), nullptr);
}

TEST_F(DropsTest, AppliedBackgroundsAreRecordedWhateverTheyLoad) {
  const std::wstring first = Picture(L"bk1.png", 160, 120);
  const std::wstring second = Picture(L"bk2.png", 160, 120);
  const std::string text = files_.Write("bk3.bkg", "no pixels");
  const std::wstring broken(text.begin(), text.end());

  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "AddResourceFile" : "SetBackgroundCmd");
    canvas_.TakePage(new CDiaryPageDoc(kSerial));
    History()->Clear();
    ASSERT_EQ(Doc()->SetBackground(first), 1);
    canvas_.SetBkFrame(1);
    TakeToolButtonPosts();
    if (chosen)
      EXPECT_EQ(canvas_.AddResourceFile(second, RES_KIND_BKGROUND), 0);
    else
      canvas_.SetBackgroundCmd(second);
    EXPECT_EQ(Doc()->GetBackgroundPath(), second);
    EXPECT_EQ(canvas_.GetBkFrameFlag(), 0);
    ASSERT_EQ(Undos().size(), 1u);
    auto* command = dynamic_cast<CPhotoImageCmd*>(Undos().back());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->m_strOldPath, first);
    EXPECT_EQ(command->m_strNewPath, second);
    EXPECT_EQ(TakeToolButtonPosts(), kThemeUndoButtons);
    canvas_.Undo();
    EXPECT_EQ(Doc()->GetBackgroundPath(), first);
  }
  // A background that does not load: the document says so, and the
  // application is recorded all the same.
  const std::vector<std::wstring> boxes = Boxes([&] { canvas_.SetBackgroundCmd(broken); });
  EXPECT_EQ(boxes, std::vector<std::wstring>{failedText_});
  EXPECT_EQ(Doc()->GetBackgroundPath(), first);
  EXPECT_EQ(Undos().size(), 1u);  // the undone command's redo gave way to it
  EXPECT_EQ(dynamic_cast<CPhotoImageCmd*>(Undos().back())->m_strNewPath, broken);

  canvas_.DestroyCtrls();
  canvas_.SetBackgroundCmd(second);  // no page: nothing
  EXPECT_EQ(canvas_.GetPageDoc(), nullptr);
}

// The page saved as a theme. Saving writes into the program's Theme folder,
// which other test programs read while they run, so these run in a fresh copy
// of this test program whose program folder is a private one: links to the
// installation's files, and a Theme folder of its own.
class ThemeSaveTest : public DropsTest {
 public:
  void TestBody() override {}
  // Runs one scenario between the fixture's set-up and tear-down.
  void Run(void (ThemeSaveTest::*scenario)()) {
    SetUp();
    // (The failures are intercepted: the set-up's own work tells it went.)
    if (canvas_.GetSafeHwnd() && holder_ && rightBar_.GetSafeHwnd()) (this->*scenario)();
    TearDown();
  }

  void SavedThemeIsAJpegOfThePageAndTheToolBarIsTold();
  void NamesThatLeaveTheThemeFolderSaveNothing();
  void AFailedTemplateSaveKeepsTheThemeFileAndTellsNoOne();

 protected:
  void SetUp() override {
    DropsTest::SetUp();
    void* object = nullptr;
    ASSERT_EQ(person_->GetDBObject(&object, kTemplateStore), S_OK);
    holder_ = static_cast<CTemplateStore*>(object);
    delete holder_->m_pTemplateDB;
    holder_->m_pTemplateDB = new CTemplateDBInfo(templates_.wpath());
    folder_ = CTools::GetThemeFolder(std::wstring());
    // The right tool bar sits in the host page of the main window.
    ASSERT_TRUE(hostPage_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 0, 50, 50), &main_, 10604));
    ASSERT_TRUE(rightBar_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 0, 20, 20), &hostPage_, 10602));
  }
  static std::string Narrow(const std::wstring& s) { return QString::fromStdWString(s).toStdString(); }
  bool SheetPagePosted(MSG* msg) {
    return kit::WaitForPostedMessage(rightBar_.GetSafeHwnd(), UWM_SHEET_PAGE, 500, msg);
  }

  testkit::TempDir templates_;
  CTemplateStore* holder_ = nullptr;
  std::wstring folder_;
  CWnd hostPage_;
  CWnd rightBar_;
};

void ThemeSaveTest::SavedThemeIsAJpegOfThePageAndTheToolBarIsTold() {
  ASSERT_EQ(Doc()->SetBackground(WritePicture(files_.wpath() + L"bk.png", 800, 600, 0xFF2E8B57, 0xFF2E8B57)), 1);
  CPhotoObj* photo = AddPhoto(RECT{100, 100, 300, 200}, Picture(L"p.png", 200, 100));
  Doc()->SetSelected(photo);
  const std::wstring name = L"小树苗的主题";
  const std::wstring tmp = folder_ + name + L".tmp";

  EXPECT_EQ(canvas_.SaveAsTemplate(name, L"春天", 1, 3), 1);
  EXPECT_EQ(Doc()->GetSelected(), nullptr);
  ASSERT_TRUE(::PathFileExistsW(tmp.c_str()));
  EXPECT_FALSE(::PathFileExistsW((folder_ + name + L".jpg").c_str()));
  const std::string bytes = testkit::ReadFileBytes(Narrow(tmp));
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF"));
  // The page's own background, far from the photo.
  const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  ASSERT_EQ(picture.size(), QSize(800, 600));
  const QColor far = picture.pixelColor(700, 500);
  EXPECT_NEAR(far.red(), 0x2E, 12);
  EXPECT_NEAR(far.green(), 0x8B, 12);
  EXPECT_NEAR(far.blue(), 0x57, 12);
  MSG msg;
  ASSERT_TRUE(SheetPagePosted(&msg));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(msg.lParam, 0);

  // The theme joined the theme folder's cache, and the template the store.
  CGetDiaryEditRes library;
  int rows = 0;
  EXPECT_EQ(library.CountCacheItems(RES_KIND_THEME, CACHE_SOURCE_LOCAL, &rows), 0);
  EXPECT_EQ(rows, 1);
  std::vector<TemplateRecord*> all;
  ASSERT_EQ(holder_->m_pTemplateDB->QueryTemplates(&all, 0, 0, 0), 0);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->TemplateName, name);
  for (auto* r : all) DeleteTemplateRecord(r);
}

void ThemeSaveTest::NamesThatLeaveTheThemeFolderSaveNothing() {
  for (const std::wstring& name : {std::wstring(), std::wstring(L"a/b"), std::wstring(L".."), std::wstring(L"..\\x"),
                                   std::wstring(L"x*y")}) {
    SCOPED_TRACE(Narrow(name));
    EXPECT_EQ(canvas_.SaveAsTemplate(name, L"", 0, 0), 0);
    EXPECT_FALSE(::PathFileExistsW((folder_ + name + L".tmp").c_str()));
  }
  EXPECT_FALSE(::PathFileExistsW((folder_ + L"a").c_str()));
  EXPECT_FALSE(::PathFileExistsW((CTools::ExeFolder() + L"x.tmp").c_str()));
  MSG msg;
  EXPECT_FALSE(::PeekMessageW(&msg, rightBar_.GetSafeHwnd(), UWM_SHEET_PAGE, UWM_SHEET_PAGE, PM_NOREMOVE));
}

void ThemeSaveTest::AFailedTemplateSaveKeepsTheThemeFileAndTellsNoOne() {
  delete holder_->m_pTemplateDB;
  holder_->m_pTemplateDB = nullptr;  // no template store
  const std::wstring tmp = folder_ + L"unsaved.tmp";
  EXPECT_EQ(canvas_.SaveAsTemplate(L"unsaved", L"", 0, 0), 0);
  EXPECT_TRUE(::PathFileExistsW(tmp.c_str()));
  MSG msg;
  EXPECT_FALSE(SheetPagePosted(&msg));
  // Without a page nothing at all.
  canvas_.DestroyCtrls();
  EXPECT_EQ(canvas_.SaveAsTemplate(L"unsaved", L"", 0, 0), 0);
}

namespace testkit {
void RemoveRunRoot();
}

namespace {

// The scenarios, run in the fresh program; its exit code tells how they went.
// The scenarios, run in the fresh program; its exit code tells how they
// went, its standard error (which the parent shows) what failed.
void RunThemeScenarios() {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
    for (auto scenario : {&ThemeSaveTest::SavedThemeIsAJpegOfThePageAndTheToolBarIsTold,
                          &ThemeSaveTest::NamesThatLeaveTheThemeFolderSaveNothing,
                          &ThemeSaveTest::AFailedTemplateSaveKeepsTheThemeFileAndTellsNoOne}) {
      ThemeSaveTest test;
      test.Run(scenario);
    }
  }
  for (int i = 0; i < failures.size(); ++i) {
    const ::testing::TestPartResult& f = failures.GetTestPartResult(i);
    std::fprintf(stderr, "%s:%d: %s\n", f.file_name() ? f.file_name() : "?", f.line_number(), f.message());
  }
  std::fflush(stderr);
  testkit::RemoveRunRoot();
  _exit(failures.size() ? 1 : 0);
}

}  // namespace

TEST(ThemeSave, SavesThePageAsAThemeInAPrivateProgramFolder) {
  namespace fs = std::filesystem;
  const char* installed = std::getenv("OVELLE_TEST_PROGRAM_FOLDER");
  ASSERT_NE(installed, nullptr);
  const testkit::TempDir program;  // outlives the fresh program
  for (const auto& entry : fs::directory_iterator(installed)) {
    const fs::path link = fs::path(program.path()) / entry.path().filename();
    if (entry.path().filename() != "Theme" && !fs::exists(link)) fs::create_symlink(entry.path(), link);
  }
  fs::create_directories(fs::path(program.path()) / "Theme");
  const std::string previous = installed;
  ::setenv("OVELLE_TEST_PROGRAM_FOLDER", program.path().c_str(), 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new program, not a fork of this one
  EXPECT_EXIT(RunThemeScenarios(), ::testing::ExitedWithCode(0), "");
  ::setenv("OVELLE_TEST_PROGRAM_FOLDER", previous.c_str(), 1);
}
