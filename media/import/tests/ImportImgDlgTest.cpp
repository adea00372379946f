// The import pictures dialog over a temporary home with a desktop of its
// own: the folder tree fills a folder only when it is expanded; a folder
// lists only the pictures that decode (whatever their extension), never a
// cut, enormous or false one; Ctrl+A, Enter and Escape; the import gives the
// chosen full paths and a cancel none.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "kernel/Paths.h"
#include "media/ImportImgDlg.h"
#include "media/LoadImgFromFolderThread.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

const wchar_t kAlbum[] = L"照片 2012";

// A picture of one colour with some noise (so that it does not shrink to
// nothing), encoded in `format`.
std::string Picture(int width, int height, QColor colour, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QRandomGenerator random(7);
  for (int y = 0; y < height; y += 3)
    for (int x = 0; x < width; x += 3) {
      const int d = static_cast<int>(random.bounded(9)) - 4;
      image.setPixel(x, y, qRgb(std::clamp(colour.red() + d, 0, 255), std::clamp(colour.green() + d, 0, 255),
                                std::clamp(colour.blue() + d, 0, 255)));
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 90);
  return bytes.toStdString();
}

std::wstring Wide(const std::string& utf8) { return QString::fromStdString(utf8).toStdWString(); }

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class ImportImgDlgTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    InitCommonControls();  // the program registers them as it starts
    home_ = std::make_unique<testkit::TempDir>();
    homeEnv_ = std::make_unique<testkit::ScopedEnv>("HOME", home_->path().c_str());
    configEnv_ = std::make_unique<testkit::ScopedEnv>("XDG_CONFIG_HOME", (home_->path() + "/.config").c_str());
    desktop_ = home_->path() + "/Desktop";
    album_ = desktop_ + "/" + QString::fromStdWString(kAlbum).toStdString();
    // On the desktop itself: two pictures and a false one.
    home_->Write("Desktop/Sun.JPG", Picture(400, 300, QColor(250, 200, 40), "JPG"));
    home_->Write("Desktop/leaf.png", Picture(300, 400, QColor(60, 170, 70), "PNG"));
    home_->Write("Desktop/notes.jpg", "these are notes, not a picture");
    // An album whose folders nest, and folders without pictures.
    home_->Write("Desktop/" + QString::fromStdWString(kAlbum).toStdString() + "/子/深/x.txt", "x");
    std::filesystem::create_directories(desktop_ + "/empty");
    std::filesystem::create_directories(desktop_ + "/.hidden");
  }
  void TearDown() override {
    dlg_.reset();
    kit::RunUntilIdle();
    configEnv_.reset();
    homeEnv_.reset();
    home_.reset();
    uitest::ProgramTest::TearDown();
  }

  // The dialog made modeless and shown, its desktop listed.
  CImportImgDlg& Open() {
    dlg_ = std::make_unique<CImportImgDlg>();
    EXPECT_TRUE(dlg_->Create(CImportImgDlg::IDD, nullptr));
    dlg_->ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
    return *dlg_;
  }

  // The child of parent with the text, or null.
  HTREEITEM Child(HTREEITEM parent, const std::wstring& text) const {
    CTreeCtrl& tree = dlg_->m_treeCtrl;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
      if (std::wstring(static_cast<LPCWSTR>(tree.GetItemText(item))) == text) return item;
    return nullptr;
  }
  std::vector<std::wstring> Children(HTREEITEM parent) const {
    std::vector<std::wstring> out;
    CTreeCtrl& tree = dlg_->m_treeCtrl;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
      out.emplace_back(static_cast<LPCWSTR>(tree.GetItemText(item)));
    return out;
  }
  // Selects the item as a click would and lets the worker end.
  void Choose(HTREEITEM item) {
    ASSERT_NE(item, nullptr);
    dlg_->m_treeCtrl.SelectItem(item);
    WaitForThumbnails();
  }
  void WaitForThumbnails() {
    ASSERT_TRUE(kit::RunUntil([&] {
      return !dlg_->m_pThread || dlg_->m_pThread->m_bFinished;
    }, 20000));
    kit::RunUntilIdle();
  }
  // The red pixels of the note beside the count, as the dialog shows now.
  int NotePixels() const {
    dlg_->UpdateWindow();
    kit::RunUntilIdle();
    CRect client;
    dlg_->GetClientRect(&client);
    const QImage shot = kit::Capture(dlg_->GetSafeHwnd());
    int red = 0;
    for (int y = client.bottom - 35; y < client.bottom && y < shot.height(); ++y)
      for (int x = 150; x < 450 && x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        red += c.red() > 150 && c.green() < 110 && c.blue() < 110;
      }
    return red;
  }
  std::vector<std::wstring> ListTexts() const {
    std::vector<std::wstring> out;
    for (int i = 0; i < dlg_->m_listCtrl.GetItemCount(); ++i)
      out.emplace_back(static_cast<LPCWSTR>(dlg_->m_listCtrl.GetItemText(i, 0)));
    return out;
  }
  // The colour at the centre of list image `index`.
  COLORREF ThumbnailCentre(int index) const {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, CImportImgDlg::THUMB_WIDTH, CImportImgDlg::THUMB_HEIGHT);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT all{0, 0, CImportImgDlg::THUMB_WIDTH, CImportImgDlg::THUMB_HEIGHT};
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FillRect(dc, &all, black);
    ::DeleteObject(black);
    ImageList_Draw(dlg_->m_imageList.GetSafeHandle(), index, dc, 0, 0, ILD_NORMAL);
    const COLORREF c = ::GetPixel(dc, CImportImgDlg::THUMB_WIDTH / 2, CImportImgDlg::THUMB_HEIGHT / 2);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return c;
  }

  std::unique_ptr<testkit::TempDir> home_;
  std::unique_ptr<testkit::ScopedEnv> homeEnv_;
  std::unique_ptr<testkit::ScopedEnv> configEnv_;
  std::string desktop_;
  std::string album_;
  std::unique_ptr<CImportImgDlg> dlg_;
};

TEST_F(ImportImgDlgTest, PicturesAreThoseTheDecoderReadsWhateverTheirName) {
  const std::string jpeg = Picture(640, 480, QColor(200, 80, 60), "JPG");
  home_->Write("pics/whole.jpg", jpeg);
  home_->Write("pics/cut.jpg", jpeg.substr(0, jpeg.size() * 6 / 10));
  home_->Write("pics/photo.png", Picture(64, 48, Qt::blue, "PNG"));
  const std::string png = Picture(200, 200, Qt::red, "PNG");
  home_->Write("pics/cut.png", png.substr(0, png.size() / 2));
  home_->Write("pics/picture.dat", Picture(64, 48, Qt::green, "PNG"));
  home_->Write("pics/picture.bmp", Picture(64, 48, Qt::green, "BMP"));
  home_->Write("pics/false.png", "PNG? no");
  home_->Write("pics/empty.jpg", "");
  home_->Write("pics/enormous.png", Picture(40000, 8, Qt::gray, "PNG"));
  // A film of a gigabyte named as a picture (sparse: nothing is written).
  home_->Write("pics/film.jpg", "");
  std::filesystem::resize_file(home_->path() + "/pics/film.jpg", 1LL << 30);
  const struct {
    const char* name;
    BOOL listed;
  } cases[] = {
      {"whole.jpg", TRUE},    {"cut.jpg", FALSE},   {"photo.png", TRUE},      {"cut.png", FALSE},
      {"picture.dat", TRUE},  {"picture.bmp", TRUE}, {"false.png", FALSE},    {"empty.jpg", FALSE},
      {"enormous.png", FALSE}, {"film.jpg", FALSE},     {"missing.jpg", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = Wide(home_->path() + "/pics/" + c.name);
    EXPECT_EQ(CImportImgDlg::IsImageFile(path.c_str()), c.listed);
  }
}

// Two names that differ only in letter case are two pictures; a picture cut
// short, or a file named as a picture that is none (the desktop's notes.jpg,
// random bytes named noise.png), is not offered, and the dialog notes which
// were left out and says how many. A file named otherwise (x.txt) is no
// picture left out.
TEST_F(ImportImgDlgTest, NamesKeepTheirCaseAndPicturesThatCannotBeShownAreNamed) {
  const std::string jpeg = Picture(320, 240, QColor(200, 80, 60), "JPG");
  const std::string album = "Desktop/" + QString::fromStdWString(kAlbum).toStdString();
  home_->Write(album + "/Day.png", Picture(40, 30, Qt::red, "PNG"));
  home_->Write(album + "/day.png", Picture(40, 30, Qt::blue, "PNG"));
  home_->Write(album + "/cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  home_->Write(album + "/notes.jpg", "shopping: milk, nappies\n");
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(QRandomGenerator::global()->generate());
  home_->Write(album + "/noise.png", noise);
  home_->Write(album + "/x.txt", "no picture\n");
  const std::vector<std::wstring> leftOut{L"cut.jpg", L"noise.png", L"notes.jpg"};
  auto names = [](const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> out;
    for (const std::wstring& path : paths) {
      const size_t separator = path.find_last_of(L"\\/");
      out.push_back(path.substr(separator == std::wstring::npos ? 0 : separator + 1));
    }
    return Sorted(out);
  };
  CImportImgDlg& dlg = Open();
  WaitForThumbnails();
  EXPECT_EQ(names(dlg.m_arrUnreadable), std::vector<std::wstring>{L"notes.jpg"}) << "the desktop's";
  const HTREEITEM albumItem = Child(dlg.m_treeCtrl.GetRootItem(), kAlbum);
  Choose(albumItem);
  Choose(Child(albumItem, L"子"));
  Choose(Child(Child(albumItem, L"子"), L"深"));
  EXPECT_TRUE(dlg.m_arrUnreadable.empty());
  Choose(albumItem);
  EXPECT_EQ(Sorted(dlg.m_arrFileNames), (std::vector<std::wstring>{L"Day.png", L"day.png"}));
  EXPECT_EQ(names(dlg.m_arrUnreadable), leftOut);
  // Full paths, as the import's own list of files left out has them.
  for (const std::wstring& path : dlg.m_arrUnreadable) EXPECT_EQ(path.rfind(dlg.m_strFolder.GetString(), 0), 0u);
  // The note stands beside the count, in red.
  EXPECT_GT(NotePixels(), 20);
}

// A folder (a stick, an unpacked archive) holds files whose names hold
// backslashes, which the file functions here read as separators: such a
// name would read a picture outside the folder, another person's among them.
// They are not listed but named, and a folder so named is no folder of the
// tree; what the folder truly holds is listed as usual.
TEST_F(ImportImgDlgTest, ANameWithABackslashIsNeverReadFromOutsideTheFolder) {
  const std::string papa = ".local/share/Ovelle/Users/papa/y_2026/m_12/d_15/1.jpg";
  home_->Write(papa, Picture(64, 48, QColor(20, 20, 200), "JPG"));
  home_->Write("Desktop/outside.jpg", Picture(64, 48, QColor(200, 20, 20), "JPG"));
  home_->Write("Desktop/stick/good.jpg", Picture(64, 48, QColor(20, 200, 20), "JPG"));
  const std::string tiny = "a few bytes";
  const std::string toPapa = "..\\..\\.local\\share\\Ovelle\\Users\\papa\\y_2026\\m_12\\d_15\\1.jpg";
  home_->Write("Desktop/stick/..\\outside.jpg", tiny);
  home_->Write("Desktop/stick/" + toPapa, tiny);
  home_->Write("Desktop/stick/album/in album.jpg", Picture(64, 48, QColor(20, 200, 20), "JPG"));
  // A folder whose name leads back to the home folder.
  std::filesystem::create_directories(home_->path() + "/Desktop/stick/..\\..");

  CImportImgDlg& dlg = Open();
  const HTREEITEM stick = Child(dlg.m_treeCtrl.GetRootItem(), L"stick");
  Choose(stick);
  EXPECT_EQ(dlg.m_arrFileNames, std::vector<std::wstring>{L"good.jpg"});
  EXPECT_TRUE(dlg.m_arrUnreadable.empty());
  EXPECT_EQ(Sorted(dlg.m_arrBadNames), (std::vector<std::wstring>{Wide(toPapa), L"..\\outside.jpg"}));
  EXPECT_EQ(Children(stick), std::vector<std::wstring>{L"album"});
  // The count of names left out stands beside the count, in red.
  EXPECT_GT(NotePixels(), 20);
}

TEST_F(ImportImgDlgTest, TheDialogTakesItsCardsSizeWithTheTreeAndTheListOnIt) {
  CImportImgDlg& dlg = Open();
  ASSERT_NE(dlg.m_pBkImage, nullptr);
  const int width = static_cast<int>(dlg.m_pBkImage->GetWidth());
  const int height = static_cast<int>(dlg.m_pBkImage->GetHeight());
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(width, height));
  // Without a parent the dialog is centred on the screen.
  CRect window;
  dlg.GetWindowRect(&window);
  EXPECT_EQ(window.TopLeft(),
            CPoint((GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2));
  const struct {
    CWnd* control;
    CRect expected;
  } placed[] = {
      {&dlg.m_treeCtrl, CRect(3, 38, 3 + 177, height - 40)},
      {&dlg.m_listCtrl, CRect(183, 38, width - 3, height - 40)},
  };
  for (const auto& p : placed) {
    CRect rc;
    p.control->GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    EXPECT_EQ(rc, p.expected);
  }
  // Import waits for a selection; cancel and close are there.
  ASSERT_NE(dlg.m_pImportBtn, nullptr);
  EXPECT_EQ(dlg.m_pImportBtn->GetImageState(), IMAGEBTN_DISABLED);
  for (UINT id : {CImportImgDlg::IDC_IMPORT_CANCEL, CImportImgDlg::IDC_IMPORT_CLOSE})
    EXPECT_NE(dlg.GetDlgItem(static_cast<int>(id)), nullptr) << id;

  // With a parent its top-left corner lies on the parent's client origin.
  uitest::CBackdropHost host;
  ASSERT_TRUE(host.CreateMainBackdrop(900, 700));
  host.SetWindowPos(nullptr, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CImportImgDlg child(&host);
  ASSERT_TRUE(child.Create(CImportImgDlg::IDD, &host));
  CPoint origin(0, 0);
  host.ClientToScreen(&origin);
  child.GetWindowRect(&window);
  EXPECT_EQ(window.TopLeft(), origin);
  child.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(ImportImgDlgTest, TreeFillsAFolderOnlyWhenItIsExpanded) {
  CImportImgDlg& dlg = Open();
  CTreeCtrl& tree = dlg.m_treeCtrl;
  HTREEITEM root = tree.GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.GetNextSiblingItem(root), nullptr);  // the desktop is the one root
  EXPECT_EQ(tree.GetItemData(root), 0u);
  EXPECT_EQ(tree.GetSelectedItem(), root);
  // The desktop's folders, hidden ones and files left out; the album, not
  // yet expanded, has a button but no items.
  const std::vector<std::wstring> top = Children(root);
  EXPECT_NE(std::find(top.begin(), top.end(), kAlbum), top.end());
  EXPECT_NE(std::find(top.begin(), top.end(), L"empty"), top.end());
  for (const wchar_t* absent : {L".hidden", L"notes.jpg", L"Sun.JPG"})
    EXPECT_EQ(std::find(top.begin(), top.end(), absent), top.end()) << absent;
  HTREEITEM album = Child(root, kAlbum);
  ASSERT_NE(album, nullptr);
  EXPECT_TRUE(tree.ItemHasChildren(album));
  EXPECT_EQ(tree.GetChildItem(album), nullptr);
  EXPECT_FALSE(tree.ItemHasChildren(Child(root, L"empty")));

  // Expanding fills one level: the album's folder, whose own folder waits.
  tree.Expand(album, TVE_EXPAND);
  kit::RunUntilIdle();
  EXPECT_EQ(Children(album), std::vector<std::wstring>{L"子"});
  HTREEITEM sub = Child(album, L"子");
  EXPECT_TRUE(tree.ItemHasChildren(sub));
  EXPECT_EQ(tree.GetChildItem(sub), nullptr);
  // Collapsing and expanding again does not fill twice.
  tree.Expand(album, TVE_COLLAPSE);
  tree.Expand(album, TVE_EXPAND);
  kit::RunUntilIdle();
  EXPECT_EQ(Children(album).size(), 1u);

  // A folder chosen before it was expanded is filled as it is chosen.
  Choose(sub);
  EXPECT_EQ(Children(sub), std::vector<std::wstring>{L"深"});
  tree.Expand(sub, TVE_EXPAND);
  kit::RunUntilIdle();
  EXPECT_EQ(Children(sub).size(), 1u);
}

TEST_F(ImportImgDlgTest, AFolderListsItsDecodablePicturesByTheirNamesWithTheirThumbnails) {
  home_->Write("Desktop/" + QString::fromStdWString(kAlbum).toStdString() + "/Red Flower.JPEG",
               Picture(500, 300, QColor(220, 30, 30), "JPG"));
  home_->Write("Desktop/" + QString::fromStdWString(kAlbum).toStdString() + "/scan.bin",
               Picture(90, 120, QColor(30, 30, 220), "PNG"));
  home_->Write("Desktop/" + QString::fromStdWString(kAlbum).toStdString() + "/broken.jpg", "no");
  CImportImgDlg& dlg = Open();
  WaitForThumbnails();
  // The desktop first: its two pictures, not the false one.
  EXPECT_EQ(Sorted(dlg.m_arrFileNames), (std::vector<std::wstring>{L"Sun.JPG", L"leaf.png"}));
  EXPECT_EQ(dlg.m_strFolder, CString(Wide(desktop_).c_str()));

  Choose(Child(dlg.m_treeCtrl.GetRootItem(), kAlbum));
  EXPECT_EQ(dlg.m_strFolder, CString(Wide(album_).c_str()));
  EXPECT_EQ(Sorted(dlg.m_arrFileNames), (std::vector<std::wstring>{L"Red Flower.JPEG", L"scan.bin"}));
  EXPECT_EQ(ListTexts(), dlg.m_arrFileNames);
  ASSERT_EQ(dlg.m_imageList.GetImageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const COLORREF centre = ThumbnailCentre(i);
    const bool red = dlg.m_arrFileNames[static_cast<size_t>(i)] == L"Red Flower.JPEG";
    EXPECT_GT(red ? GetRValue(centre) : GetBValue(centre), 180) << std::hex << centre;
    EXPECT_LT(red ? GetBValue(centre) : GetRValue(centre), 80) << std::hex << centre;
    EXPECT_EQ(dlg.m_listCtrl.GetItemData(i), 1u);
  }

  // A folder without pictures: an empty list, the count 0, import disabled.
  Choose(Child(dlg.m_treeCtrl.GetRootItem(), L"empty"));
  EXPECT_EQ(dlg.m_listCtrl.GetItemCount(), 0);
  EXPECT_EQ(dlg.m_imageList.GetImageCount(), 0);
  EXPECT_EQ(dlg.m_nSelectedCount, 0);
  ASSERT_NE(dlg.m_pImportBtn, nullptr);
  EXPECT_EQ(dlg.m_pImportBtn->GetImageState(), IMAGEBTN_DISABLED);
}

TEST_F(ImportImgDlgTest, AFolderWithoutAPlaceOnDiskEmptiesTheList) {
  CImportImgDlg& dlg = Open();
  WaitForThumbnails();
  ASSERT_EQ(dlg.m_listCtrl.GetItemCount(), 2);
  // The computer is a folder of the tree alone.
  HTREEITEM computer = Child(dlg.m_treeCtrl.GetRootItem(), L"计算机");
  Choose(computer);
  EXPECT_EQ(dlg.m_listCtrl.GetItemCount(), 0);
  EXPECT_TRUE(dlg.m_arrFileNames.empty());
  // Its folder "/" has a path again.
  dlg.m_treeCtrl.Expand(computer, TVE_EXPAND);
  kit::RunUntilIdle();
  HTREEITEM root = dlg.m_treeCtrl.GetChildItem(computer);
  ASSERT_NE(root, nullptr);
  Choose(root);
  EXPECT_EQ(dlg.m_strFolder, CString(L"/"));
  // A folder that cannot be read lists nothing.
  dlg.LoadFolder(Wide(desktop_ + "/gone").c_str());
  WaitForThumbnails();
  EXPECT_EQ(dlg.m_listCtrl.GetItemCount(), 0);
  EXPECT_TRUE(dlg.m_arrFileNames.empty());
}

TEST_F(ImportImgDlgTest, SwitchingFoldersWhileThumbnailsLoadShowsOnlyTheNewFolders) {
  for (int i = 0; i < 12; ++i)
    home_->Write("Desktop/many/red" + std::to_string(i) + ".jpg", Picture(1600, 1200, QColor(230, 20, 20), "JPG"));
  home_->Write("Desktop/blue/only.png", Picture(160, 120, QColor(20, 20, 230), "PNG"));
  CImportImgDlg& dlg = Open();
  WaitForThumbnails();
  HTREEITEM root = dlg.m_treeCtrl.GetRootItem();
  dlg.m_treeCtrl.SelectItem(Child(root, L"many"));
  // At once, without waiting for the red thumbnails.
  Choose(Child(root, L"blue"));
  ASSERT_EQ(dlg.m_arrFileNames, std::vector<std::wstring>{L"only.png"});
  ASSERT_EQ(dlg.m_imageList.GetImageCount(), 1);
  const COLORREF centre = ThumbnailCentre(0);
  EXPECT_GT(GetBValue(centre), 180) << std::hex << centre;
  EXPECT_LT(GetRValue(centre), 80) << std::hex << centre;
}

// The modal dialog as the user meets it: keys arrive through its loop.
class ImportImgModalTest : public ImportImgDlgTest {
 protected:
  // A step of a modal run: true when done, false to be asked again once the
  // loop has gone round.
  using ModalStep = std::function<bool(CImportImgDlg&)>;

  // Runs the dialog; the steps run one after another once it is shown, each
  // when the loop has taken what the one before did.
  // The timers belong to the run: none of an earlier run (nor of an earlier
  // test) steps into this one's dialog, and one step runs at a time.
  INT_PTR RunModal(std::vector<ModalStep> steps) {
    dlg_ = std::make_unique<CImportImgDlg>();
    steps_ = std::move(steps);
    next_ = 0;
    stepper_ = std::make_unique<QTimer>();
    stepper_->setSingleShot(true);
    QObject::connect(stepper_.get(), &QTimer::timeout, [this] { Step(); });
    // Should a step never end the dialog, the test still ends.
    guard_ = std::make_unique<QTimer>();
    guard_->setSingleShot(true);
    QObject::connect(guard_.get(), &QTimer::timeout, [this] {
      if (dlg_ && dlg_->GetSafeHwnd()) dlg_->EndDialog(-2);
    });
    stepper_->start(0);
    guard_->start(30000);
    const INT_PTR result = dlg_->DoModal();
    stepper_.reset();
    guard_.reset();
    return result;
  }
  void Step() {
    if (!dlg_ || !dlg_->GetSafeHwnd() || next_ >= steps_.size()) return;
    if (steps_[next_](*dlg_)) ++next_;
    if (next_ < steps_.size() && stepper_) stepper_->start(0);
  }
  static bool ThumbnailsDone(CImportImgDlg& d) { return !d.m_pThread || d.m_pThread->m_bFinished; }
  HWND List() const { return dlg_->m_listCtrl.GetSafeHwnd(); }

  // Ctrl held down while A is pressed, as a hand does it: the dialog's loop
  // takes both presses (one step) before the keys are let go (the next).
  static QWindow* KeyWindow() { return QGuiApplication::focusWindow(); }
  static bool PressCtrlA(CImportImgDlg&) {
    QTest::keyPress(KeyWindow(), Qt::Key_Control);
    QTest::keyPress(KeyWindow(), Qt::Key_A, Qt::ControlModifier);
    return true;
  }
  static bool ReleaseCtrlA(CImportImgDlg&) {
    QTest::keyRelease(KeyWindow(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(KeyWindow(), Qt::Key_Control);
    return true;
  }

  std::vector<ModalStep> steps_;
  size_t next_ = 0;
  std::unique_ptr<QTimer> stepper_;
  std::unique_ptr<QTimer> guard_;
};

TEST_F(ImportImgModalTest, EnterWithoutSelectionAndEscapeLeaveItOpenCtrlAThenEnterImportsEveryPicture) {
  bool openAfterKeys = false;
  int stateBefore = -1;
  int stateAfter = -1;
  const INT_PTR result = RunModal({
      &ThumbnailsDone,
      [&](CImportImgDlg& d) {
        stateBefore = d.m_pImportBtn ? d.m_pImportBtn->GetImageState() : -1;
        d.m_listCtrl.SetFocus();
        kit::Key(List(), Qt::Key_Return);
        kit::Key(List(), Qt::Key_Escape);
        return true;
      },
      [&](CImportImgDlg& d) {
        openAfterKeys = ::IsWindow(d.GetSafeHwnd()) && ::IsWindowVisible(d.GetSafeHwnd());
        return true;
      },
      &PressCtrlA,
      &ReleaseCtrlA,
      [&](CImportImgDlg& d) {
        if (d.m_nSelectedCount != 2) return false;
        stateAfter = d.m_pImportBtn ? d.m_pImportBtn->GetImageState() : -1;
        d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        if (!testkit::CaptureFolder().empty())
          kit::Capture(d.GetSafeHwnd()).save(QString::fromStdString(testkit::CaptureFolder() + "/import-dialog.png"));
        kit::Key(List(), Qt::Key_Return);
        return true;
      },
  });
  EXPECT_TRUE(openAfterKeys);
  EXPECT_EQ(stateBefore, IMAGEBTN_DISABLED);
  EXPECT_EQ(stateAfter, IMAGEBTN_NORMAL);
  ASSERT_EQ(result, IDOK);
  const std::wstring folder = Wide(desktop_);
  EXPECT_EQ(Sorted(dlg_->m_arrResult), (std::vector<std::wstring>{folder + L"/Sun.JPG", folder + L"/leaf.png"}));
  // Each path names the file it stands for.
  for (const std::wstring& path : dlg_->m_arrResult) EXPECT_TRUE(std::filesystem::exists(platform::NativePath(path)));
}

TEST_F(ImportImgModalTest, TheImportButtonGivesTheSelectedPicturesAndCancelGivesNone) {
  const INT_PTR chosen = RunModal({
      &ThumbnailsDone,
      [&](CImportImgDlg& d) {
        const int leaf = d.m_arrFileNames[0] == L"leaf.png" ? 0 : 1;
        d.m_listCtrl.SetItemState(leaf, LVIS_SELECTED, LVIS_SELECTED);
        return true;
      },
      [&](CImportImgDlg& d) {
        if (d.m_nSelectedCount != 1 || !d.m_pImportBtn) return false;
        kit::Click(d.m_pImportBtn->GetSafeHwnd(), {50, 15});
        return true;
      },
  });
  ASSERT_EQ(chosen, IDOK);
  EXPECT_EQ(dlg_->m_arrResult, std::vector<std::wstring>{Wide(desktop_) + L"/leaf.png"});

  for (UINT id : {CImportImgDlg::IDC_IMPORT_CANCEL, CImportImgDlg::IDC_IMPORT_CLOSE}) {
    SCOPED_TRACE(id);
    const INT_PTR cancelled = RunModal({
        &ThumbnailsDone,
        [&](CImportImgDlg& d) {
          d.m_listCtrl.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
          return true;
        },
        [&](CImportImgDlg& d) {
          if (d.m_nSelectedCount != 1) return false;
          d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
          return true;
        },
    });
    EXPECT_EQ(cancelled, IDCANCEL);
    EXPECT_TRUE(dlg_->m_arrResult.empty());
  }
}

// 取消 pressed again while the first press waits for the worker making
// thumbnails (of large pictures, so it is still at work): the dialog ends
// with nothing chosen, and nothing hangs.
TEST_F(ImportImgModalTest, CancelPressedAgainWhileTheWorkerStopsEndsTheDialog) {
  for (int i = 0; i < 12; ++i)
    home_->Write("Desktop/red" + std::to_string(i) + ".jpg", Picture(1600, 1200, QColor(230, 20, 20), "JPG"));
  const INT_PTR cancelled = RunModal({
      [&](CImportImgDlg& d) {
        // The second press waits in the queue that the first one's stop serves.
        d.PostMessage(WM_COMMAND, MAKEWPARAM(CImportImgDlg::IDC_IMPORT_CANCEL, BN_CLICKED), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CImportImgDlg::IDC_IMPORT_CANCEL, BN_CLICKED), 0);
        return true;
      },
  });
  EXPECT_EQ(cancelled, IDCANCEL);
  EXPECT_TRUE(dlg_->m_arrResult.empty());
  EXPECT_EQ(dlg_->m_pThread, nullptr);
}

}  // namespace
