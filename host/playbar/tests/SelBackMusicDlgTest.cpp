// The background-music chooser: only a folder's MP3 files are listed; files
// checked in any folders build the chosen list once each, told apart by
// their folders; a file shows checked again when its folder comes back; OK
// replaces the music list with the chosen files in order, every other way
// out (and an empty choice) behaves as the user expects; Enter, Escape and
// the system close command leave the dialog open; the tree's folders load
// the file list and a virtual folder keeps it.
#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/SelBackMusicDlg.h"
#include "testkit/ScopedEnv.h"
#include "user/CommCtrl.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

// Steps run once the modal loop has taken every input and posted message
// queued before them, so a busy machine never runs two steps at once.
using uitest::LaterWhenTaken;

std::vector<std::wstring> Texts(const CListCtrl& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.GetItemCount(); ++i) out.emplace_back(list.GetItemText(i, 0).GetString());
  return out;
}

std::vector<std::wstring> Wide(const std::vector<CString>& paths) {
  std::vector<std::wstring> out;
  for (const CString& p : paths) out.emplace_back(p.GetString());
  return out;
}

int ItemOf(const CListCtrl& list, const wchar_t* text) {
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i, 0) == text) return i;
  return -1;
}

class SelBackMusicDlgTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ::InitCommonControls();  // as the program does at its start
    // A home of the test's own: its desktop holds a song and a folder of
    // songs; two more folders lie beside it.
    home_ = std::make_unique<ScopedHome>();
    desktop_ = Folder("Desktop");
    songs_ = Folder("Desktop/Songs");
    music_ = Folder("Music");
    other_ = Folder("其他 音乐");
    Temp().Write("Desktop/on desktop.mp3", "x");
    Temp().Write("Desktop/Songs/lullaby.mp3", "x");
    for (const char* name : {"a.mp3", "B.MP3", "摇篮曲 1.mp3", "c.wav", "notes.txt", "a.mp3.bak", "mp3"})
      Temp().Write(std::string("Music/") + name, "x");
    Temp().Write("Music/album.mp3/inside.mp3", "x");  // a folder named like a song
    Temp().Write("其他 音乐/a.mp3", "x");
    ASSERT_TRUE(main_.CreateMainBackdrop(900, 640));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
  }
  void TearDown() override {
    dlg_.reset();
    kit::RunUntilIdle();
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    mainScope_.reset();
    config_.m_arrMusic.clear();
    home_.reset();
    ProgramTest::TearDown();
  }

  CString Folder(const std::string& name) {
    Temp().Write(name + "/.keep", "");
    return CString(Utf8ToWide(Temp().path() + "/" + name).c_str());
  }

  // The dialog without its modal loop, for the lists' rules.
  CSelBackMusicDlg& Modeless() {
    dlg_ = std::make_unique<CSelBackMusicDlg>(&main_);
    EXPECT_TRUE(dlg_->Create(CSelBackMusicDlg::IDD, &main_));
    kit::RunUntilIdle();
    return *dlg_;
  }

  // Checks or unchecks a file of the file list as a click on its box does,
  // and lets the dialog take the list's notice.
  static void SetChecked(CSelBackMusicDlg& dlg, const wchar_t* name, bool checked) {
    const int item = ItemOf(dlg.m_listFiles, name);
    ASSERT_GE(item, 0) << std::wstring(name);
    dlg.m_listFiles.SetCheck(item, checked);
    kit::RunUntilIdle();
  }

  static std::wstring Path(const CString& folder, const wchar_t* name) {
    return std::wstring(folder.GetString()) + L"/" + name;
  }

  // Sets HOME for one test and gives it back.
  struct ScopedHome {
    testkit::TempDir dir;
    testkit::ScopedEnv env{"HOME", dir.path().c_str()};
  };
  std::unique_ptr<ScopedHome> home_;
  const testkit::TempDir& Temp() const { return home_->dir; }

  CString desktop_, songs_, music_, other_;
  uitest::CBackdropHost main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  std::unique_ptr<CSelBackMusicDlg> dlg_;
};

TEST(SelBackMusicPaths, AbbreviatedPathKeepsTheFolderUpToItsFirstSeparator) {
  struct Row {
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* shown;
  };
  const Row rows[] = {
      {L"C:\\Music\\Baby\\", L"a.mp3", L"C:\\....\\a.mp3"},
      {L"D:\\", L"摇篮曲.mp3", L"D:\\....\\摇篮曲.mp3"},
      {L"/home/me/Music/", L"a b.mp3", L"/..../a b.mp3"},
      {L"", L"a.mp3", L"....\\a.mp3"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(std::wstring(CSelBackMusicDlg::AbbreviatePath(row.folder, row.name).GetString()), row.shown)
        << std::wstring(row.folder);
}

TEST_F(SelBackMusicDlgTest, ListsOnlyTheFoldersMp3Files) {
  CSelBackMusicDlg& dlg = Modeless();
  // Opening selects the desktop, whose songs show at once.
  EXPECT_EQ(Texts(dlg.m_listFiles), std::vector<std::wstring>{L"on desktop.mp3"});
  EXPECT_TRUE(Texts(dlg.m_listChosen).empty());

  dlg.LoadMp3Folder(music_);
  EXPECT_EQ(dlg.m_strShownFolder, music_);
  // Any case of the extension; nothing else, and no folder named like a song.
  EXPECT_EQ(Texts(dlg.m_listFiles), (std::vector<std::wstring>{L"a.mp3", L"B.MP3", L"摇篮曲 1.mp3"}));
  for (int i = 0; i < dlg.m_listFiles.GetItemCount(); ++i) EXPECT_FALSE(dlg.m_listFiles.GetCheck(i));

  // A folder that is not there lists nothing; a trailing separator is no
  // second one.
  dlg.LoadMp3Folder(music_ + L"/missing");
  EXPECT_TRUE(Texts(dlg.m_listFiles).empty());
  dlg.LoadMp3Folder(other_ + L"/");
  EXPECT_EQ(Texts(dlg.m_listFiles), std::vector<std::wstring>{L"a.mp3"});
  SetChecked(dlg, L"a.mp3", true);
  EXPECT_EQ(Wide([&] {
              std::vector<CString> out;
              dlg.CollectChosen(out);
              return out;
            }()),
            std::vector<std::wstring>{Path(other_, L"a.mp3")});
}

TEST_F(SelBackMusicDlgTest, ChosenFilesAreKeptOnceEachAndToldApartByTheirFolders) {
  CSelBackMusicDlg& dlg = Modeless();
  auto chosen = [&] {
    std::vector<CString> out;
    dlg.CollectChosen(out);
    return Wide(out);
  };
  const std::wstring musicA = Path(music_, L"a.mp3"), musicB = Path(music_, L"B.MP3");
  const std::wstring otherA = Path(other_, L"a.mp3");

  dlg.LoadMp3Folder(music_);
  SetChecked(dlg, L"a.mp3", true);
  EXPECT_EQ(chosen(), std::vector<std::wstring>{musicA});
  // The chosen list shows the abbreviated path.
  EXPECT_EQ(Texts(dlg.m_listChosen), std::vector<std::wstring>{L"/..../a.mp3"});

  // The same name in another folder is another file.
  dlg.LoadMp3Folder(other_);
  SetChecked(dlg, L"a.mp3", true);
  EXPECT_EQ(chosen(), (std::vector<std::wstring>{musicA, otherA}));

  // Back in the first folder its chosen file shows checked, the rest not;
  // checking it again adds nothing.
  dlg.LoadMp3Folder(music_);
  kit::RunUntilIdle();
  EXPECT_TRUE(dlg.m_listFiles.GetCheck(ItemOf(dlg.m_listFiles, L"a.mp3")));
  EXPECT_FALSE(dlg.m_listFiles.GetCheck(ItemOf(dlg.m_listFiles, L"B.MP3")));
  EXPECT_EQ(chosen(), (std::vector<std::wstring>{musicA, otherA}));
  dlg.OnCheckChanged(L"a.mp3", TRUE);
  dlg.OnCheckChanged(L"A.MP3", TRUE);  // names compare without case
  EXPECT_EQ(chosen(), (std::vector<std::wstring>{musicA, otherA}));

  // Order is the order of checking; unchecking takes out only its own file.
  SetChecked(dlg, L"B.MP3", true);
  EXPECT_EQ(chosen(), (std::vector<std::wstring>{musicA, otherA, musicB}));
  SetChecked(dlg, L"a.mp3", false);
  EXPECT_EQ(chosen(), (std::vector<std::wstring>{otherA, musicB}));
  EXPECT_EQ(dlg.FindChosen(CString(musicA.c_str())), -1);
  EXPECT_EQ(dlg.FindChosen(CString(otherA.c_str())), 0);
  // Checked again, it goes to the end.
  SetChecked(dlg, L"a.mp3", true);
  EXPECT_EQ(chosen(), (std::vector<std::wstring>{otherA, musicB, musicA}));
  // A notice that comes after the list was filled anew names an item whose
  // box says otherwise: it changes nothing.
  dlg.SendMessage(UWM_LIST_CHECKED, ItemOf(dlg.m_listFiles, L"摇篮曲 1.mp3"), 1);
  dlg.SendMessage(UWM_LIST_CHECKED, ItemOf(dlg.m_listFiles, L"B.MP3"), 0);
  EXPECT_EQ(chosen(), (std::vector<std::wstring>{otherA, musicB, musicA}));
  // A selection change of an item is no check change.
  dlg.m_listFiles.SetItemState(ItemOf(dlg.m_listFiles, L"摇篮曲 1.mp3"), LVIS_SELECTED, LVIS_SELECTED);
  kit::RunUntilIdle();
  EXPECT_EQ(chosen(), (std::vector<std::wstring>{otherA, musicB, musicA}));
}

// Runs the steps one after the other inside the modal loop that the caller
// enters next, each once the loop has taken what the one before queued.
void Chain(std::vector<std::function<void()>> steps, size_t from = 0) {
  if (from >= steps.size()) return;
  LaterWhenTaken([steps = std::move(steps), from]() mutable {
    steps[from]();
    Chain(std::move(steps), from + 1);
  });
}

TEST_F(SelBackMusicDlgTest, OkReplacesTheMusicListOthersKeepIt) {
  const std::vector<CString> before = {L"C:\\old\\first.mp3", L"C:\\old\\second.mp3"};
  const std::wstring onDesktop = Path(desktop_, L"on desktop.mp3");
  const std::wstring musicA = Path(music_, L"a.mp3"), musicB = Path(music_, L"B.MP3");
  struct Row {
    const char* what;
    bool choose;  // the desktop's song, then two of the music folder's
    UINT button;
    INT_PTR result;
    std::vector<std::wstring> music;  // afterwards
  };
  const std::vector<std::wstring> kept = Wide(before);
  const Row rows[] = {
      {"OK with files", true, CSelBackMusicDlg::ID_MUSIC_OK, IDOK, {onDesktop, musicB, musicA}},
      {"OK with none", false, CSelBackMusicDlg::ID_MUSIC_OK, IDOK, {}},
      {"cancel", true, CSelBackMusicDlg::ID_MUSIC_CANCEL, IDCANCEL, kept},
      {"close", true, CSelBackMusicDlg::ID_MUSIC_CLOSE, IDCANCEL, kept},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    config_.m_arrMusic = before;
    CSelBackMusicDlg dlg(&main_);
    auto check = [&dlg](const wchar_t* name) {
      return [&dlg, name] {
        const int item = ItemOf(dlg.m_listFiles, name);
        ASSERT_GE(item, 0) << std::wstring(name);
        dlg.m_listFiles.SetCheck(item, TRUE);
      };
    };
    std::vector<std::function<void()>> steps;
    // The dialog starts with nothing chosen, whatever the music list holds.
    steps.push_back([&] { EXPECT_EQ(dlg.m_listChosen.GetItemCount(), 0); });
    if (row.choose) {
      steps.push_back(check(L"on desktop.mp3"));  // the desktop is shown first
      steps.push_back([&] { dlg.LoadMp3Folder(music_); });
      steps.push_back(check(L"B.MP3"));
      steps.push_back(check(L"a.mp3"));
      steps.push_back([&] { dlg.OnCheckChanged(L"a.mp3", TRUE); });  // a second check adds nothing
    }
    bool clicked = false;
    steps.push_back([&] {
      CWnd* button = dlg.GetDlgItem(row.button);
      ASSERT_NE(button, nullptr);
      clicked = true;
      kit::Click(button->m_hWnd, {10, 10});
    });
    Chain(std::move(steps));
    EXPECT_EQ(dlg.DoModal(), row.result);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(Wide(config_.m_arrMusic), row.music);
  }
}

TEST_F(SelBackMusicDlgTest, EnterEscapeAndTheSystemCloseLeaveItOpen) {
  config_.m_arrMusic = {L"C:\\kept.mp3"};
  CSelBackMusicDlg dlg(&main_);
  std::vector<bool> openAfter;
  LaterWhenTaken([&] {
    dlg.m_listFiles.SetFocus();
    kit::Key(dlg.m_listFiles.m_hWnd, Qt::Key_Return);
    kit::Key(dlg.m_listFiles.m_hWnd, Qt::Key_Escape);
    dlg.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    LaterWhenTaken([&] {
      openAfter.push_back(::IsWindowVisible(dlg.m_hWnd) != FALSE);
      dlg.m_treeFolders.SetFocus();
      kit::Key(dlg.m_treeFolders.m_hWnd, Qt::Key_Escape);
      kit::Key(dlg.m_treeFolders.m_hWnd, Qt::Key_Return);
      dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      LaterWhenTaken([&] {
        openAfter.push_back(::IsWindowVisible(dlg.m_hWnd) != FALSE);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CSelBackMusicDlg::ID_MUSIC_CANCEL, BN_CLICKED), 0);
      });
    });
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(openAfter, (std::vector<bool>{true, true}));
  EXPECT_EQ(Wide(config_.m_arrMusic), std::vector<std::wstring>{L"C:\\kept.mp3"});
}

TEST_F(SelBackMusicDlgTest, ARunAgainStartsWithNothingChosen) {
  config_.m_arrMusic = {L"C:\\kept.mp3"};
  CSelBackMusicDlg dlg(&main_);
  std::vector<size_t> buttons;
  Chain({[&] { dlg.m_listFiles.SetCheck(0, TRUE); },
         [&] {
           EXPECT_EQ(dlg.m_listChosen.GetItemCount(), 1);
           dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CSelBackMusicDlg::ID_MUSIC_CANCEL, BN_CLICKED), 0);
         }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  Chain({[&] {
    EXPECT_EQ(dlg.m_listChosen.GetItemCount(), 0);
    buttons.push_back(dlg.m_arrButtons.size());
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CSelBackMusicDlg::ID_MUSIC_OK, BN_CLICKED), 0);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(buttons, std::vector<size_t>{3});
  EXPECT_TRUE(config_.m_arrMusic.empty());
}

// The tree item under parent whose text is text, or null.
HTREEITEM ChildNamed(CTreeCtrl& tree, HTREEITEM parent, const wchar_t* text) {
  for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
    if (tree.GetItemText(item) == text) return item;
  return nullptr;
}

TEST_F(SelBackMusicDlgTest, TheTreesFoldersLoadTheFileListAndAVirtualFolderKeepsIt) {
  CSelBackMusicDlg& dlg = Modeless();
  CTreeCtrl& tree = dlg.m_treeFolders;
  HTREEITEM root = tree.GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.GetSelectedItem(), root);
  EXPECT_EQ(Texts(dlg.m_listFiles), std::vector<std::wstring>{L"on desktop.mp3"});

  HTREEITEM songs = ChildNamed(tree, root, L"Songs");
  ASSERT_NE(songs, nullptr);
  tree.SelectItem(songs);
  kit::RunUntilIdle();
  EXPECT_EQ(Texts(dlg.m_listFiles), std::vector<std::wstring>{L"lullaby.mp3"});
  SetChecked(dlg, L"lullaby.mp3", true);
  ASSERT_EQ(dlg.m_listChosen.GetItemCount(), 1);

  // The computer has no path of its own: the songs stay.
  HTREEITEM computer = ChildNamed(tree, root, L"计算机");
  ASSERT_NE(computer, nullptr);
  tree.SelectItem(computer);
  kit::RunUntilIdle();
  EXPECT_EQ(Texts(dlg.m_listFiles), std::vector<std::wstring>{L"lullaby.mp3"});
  EXPECT_TRUE(dlg.m_listFiles.GetCheck(0));

  // Back to the desktop, then the songs again: still checked.
  tree.SelectItem(root);
  kit::RunUntilIdle();
  EXPECT_EQ(Texts(dlg.m_listFiles), std::vector<std::wstring>{L"on desktop.mp3"});
  tree.SelectItem(songs);
  kit::RunUntilIdle();
  EXPECT_TRUE(dlg.m_listFiles.GetCheck(0));
  EXPECT_EQ(dlg.m_listChosen.GetItemCount(), 1);
}

TEST_F(SelBackMusicDlgTest, LooksRight) {
  CSelBackMusicDlg& dlg = Modeless();
  dlg.LoadMp3Folder(music_);
  SetChecked(dlg, L"a.mp3", true);
  SetChecked(dlg, L"摇篮曲 1.mp3", true);
  dlg.ShowWindow(SW_SHOW);
  dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  kit::RunUntilIdle();

  // The card's size, centred on its parent; the tree and the lists on it.
  CRect window, parent;
  dlg.GetWindowRect(&window);
  main_.GetWindowRect(&parent);
  EXPECT_EQ(window.Size(), CSize(640, 440));
  EXPECT_LE(std::abs(window.CenterPoint().x - parent.CenterPoint().x), 1);
  EXPECT_LE(std::abs(window.CenterPoint().y - parent.CenterPoint().y), 1);
  struct Row {
    CWnd* control;
    CRect rect;
  };
  for (const Row& row : {Row{&dlg.m_treeFolders, CRect(3, 38, 180, 400)},
                         Row{&dlg.m_listFiles, CRect(183, 38, 408, 400)},
                         Row{&dlg.m_listChosen, CRect(411, 38, 636, 400)}}) {
    CRect rc;
    row.control->GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    EXPECT_EQ(rc, row.rect);
  }
  EXPECT_EQ(dlg.m_listFiles.GetColumnWidth(0), dlg.m_listChosen.GetColumnWidth(0));

  QImage shot = kit::Capture(dlg.m_hWnd);
  ASSERT_FALSE(shot.isNull());
  if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES")) shot.save(QString(dir) + "/music-chooser.png");
  // The count under the lists is written in dark ink on the light foot.
  int dark = 0;
  for (int y = 440 - 35; y < 440; ++y)
    for (int x = 10; x < 150; ++x)
      if (qGray(shot.pixel(x, y)) < 120) ++dark;
  EXPECT_GT(dark, 10);
}

}  // namespace
