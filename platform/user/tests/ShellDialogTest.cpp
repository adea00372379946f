// The file, folder and colour dialogs: what the caller's structures ask for
// reaches the dialog, and the choice comes back in the layout the caller
// reads. A stand-in answers in place of the desktop's dialogs.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>

#include "UserFixture.h"
#include "testkit/TestFolders.h"
#include "user/CommDlg.h"
#include "user/Ole.h"
#include "user/ShellApi.h"

using namespace usertest;

namespace {

platform::FileDialogRequest g_seen;
std::vector<std::wstring> g_answer;
int g_answerFilter = 0;

// Records the request for the test to inspect, then gives the prepared answer. An empty list of
// paths plays the person cancelling.
bool Answer(const platform::FileDialogRequest& request, platform::FileDialogResult* result) {
  g_seen = request;
  result->paths = g_answer;
  result->filterIndex = g_answerFilter;
  return !g_answer.empty();
}

class ShellDialogTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    platform::SetFileDialogRunner(Answer);
    // The globals outlive each test, so they are cleared here; otherwise an answer left by one
    // test would turn a cancel in the next into a choice.
    g_seen = {};
    g_answer.clear();
    g_answerFilter = 0;
  }
  void TearDown() override {
    platform::SetFileDialogRunner(nullptr);
    platform::SetFolderDialogRunner(nullptr);
    platform::SetColorDialogRunner(nullptr);
    UserTest::TearDown();
  }
  // Fills in the fields every test needs. The structure points into the fixture's buffer, so each
  // call reads its initial name from there and writes its result over it.
  OPENFILENAMEW Ofn(LPCWSTR filter, DWORD flags) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = 136;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buffer_;
    // Counted in characters and well below the 4000 the buffer holds.
    ofn.nMaxFile = 2000;
    ofn.Flags = flags;
    return ofn;
  }
  WCHAR buffer_[4000] = {};
};

// Pairs of a name and its patterns, each ended by a zero, with an empty string closing the list.
// The space after the first semicolon is deliberate: the parsed pattern has to come out as "*.png"
// without it.
const wchar_t kFilter[] = L"图片文件(*.jpg;*.png)\0*.jpg; *.png\0All (*.*)\0*.*\0\0";

TEST_F(ShellDialogTest, FilterTextsBecomeNamedPatternLists) {
  struct Case {
    const wchar_t* text;
    // Used only to name the case in a failure message. The parser gets no length and has to find
    // the end of the list by itself.
    size_t size;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> expected;
  };
  const Case cases[] = {
      {kFilter, std::size(kFilter), {{L"图片文件(*.jpg;*.png)", {L"*.jpg", L"*.png"}}, {L"All (*.*)", {L"*.*"}}}},
      {L"Video\0*.mpeg\0\0", 15, {{L"Video", {L"*.mpeg"}}}},
      {L"Broken\0\0", 8, {}},          // a name without patterns ends the list
      {L"A\0*.a\0B\0\0", 10, {{L"A", {L"*.a"}}}},
      {L"\0", 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<platform::FileDialogFilter> got = platform::ParseFileDialogFilter(c.text);
    // Fatal on purpose: with a differing count the loop below would index past the end of one of
    // the lists.
    ASSERT_EQ(got.size(), c.expected.size()) << c.size;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.expected[i].first);
      EXPECT_EQ(got[i].patterns, c.expected[i].second);
    }
  }
  EXPECT_TRUE(platform::ParseFileDialogFilter(nullptr).empty());
}

TEST_F(ShellDialogTest, OpenManyGivesFolderThenNames) {
  g_answer = {L"/home/u/照片/a.jpg", L"/home/u/照片/b.png"};
  g_answerFilter = 1;
  OPENFILENAMEW ofn = Ofn(kFilter, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_EXPLORER);
  // The caller counts filters from 1, so 2 is the second filter and reaches the dialog as index 1.
  ofn.nFilterIndex = 2;
  ofn.lpstrTitle = L"导入";
  ofn.lpstrInitialDir = L"/home/u";
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_FALSE(g_seen.save);
  EXPECT_TRUE(g_seen.multiSelect);
  EXPECT_EQ(g_seen.title, L"导入");
  EXPECT_EQ(g_seen.filterIndex, 1);
  EXPECT_EQ(g_seen.filters.size(), 2u);

  // The folder once, then the bare names, each ended by a zero, and one more zero to end the list:
  // 10+1, 5+1, 5+1 and 1 make 24. The length is given because a plain comparison would stop at the
  // first zero.
  const std::wstring expected(L"/home/u/照片\0a.jpg\0b.png\0\0", 24);
  EXPECT_EQ(std::wstring(buffer_, expected.size()), expected);
  // The first name starts right after the folder's 10 characters and their zero.
  EXPECT_EQ(ofn.nFileOffset, 11);
  EXPECT_EQ(ofn.nFilterIndex, 2u);

  // One file in a multiple choice: its full path, then the empty name.
  g_answer = {L"/home/u/c.gif"};
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  // The second zero matters to a caller that walks the names. The longer result from before left a
  // letter at that place, so the zero has to be written and cannot just be left over.
  EXPECT_EQ(std::wstring(buffer_, 15), std::wstring(L"/home/u/c.gif\0\0", 15));
  // The name starts after the 8 characters of "/home/u/", and its extension after "c." at 10.
  EXPECT_EQ(ofn.nFileOffset, 8);
  EXPECT_EQ(ofn.nFileExtension, 10);
}

TEST_F(ShellDialogTest, SaveAddsDefaultExtensionAndTakesInitialName) {
  // The buffer is also an input: the part after the last backslash becomes the suggested name.
  std::wcscpy(buffer_, L"C:\\导出\\故事");
  OPENFILENAMEW ofn = Ofn(L"MPEG\0*.mpeg\0\0", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  // The default extension is given as a pattern here; the star and the dot have to be stripped, or
  // the file would end in ".*.mpeg".
  ofn.lpstrDefExt = L"*.mpeg";
  WCHAR title[MAX_PATH];
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = MAX_PATH;
  g_answer = {L"/tmp/story"};
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_TRUE(g_seen.save);
  EXPECT_TRUE(g_seen.overwritePrompt);
  EXPECT_EQ(g_seen.initialName, L"故事");
  EXPECT_EQ(g_seen.defaultExtension, L"mpeg");
  EXPECT_STREQ(buffer_, L"/tmp/story.mpeg");
  EXPECT_STREQ(title, L"story.mpeg");
  // The offsets describe the path after the extension was added: "/tmp/" is 5 long, and "story."
  // brings the extension to 11.
  EXPECT_EQ(ofn.nFileOffset, 5);
  EXPECT_EQ(ofn.nFileExtension, 11);

  g_answer = {L"/tmp/clip.mpg"};  // an extension of the user's own stays
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_STREQ(buffer_, L"/tmp/clip.mpg");
}

// The order of precedence for a save: an extension the person typed, then the first pattern of the
// chosen type, then the caller's default if that type is "*.*". A null default turns the whole
// step off, while an empty one leaves it on.
TEST_F(ShellDialogTest, AnEmptyDefaultExtensionIsTheChosenTypes) {
  const wchar_t filter[] = L"JPEG\0*.jpg\0PNG\0*.png\0Pictures\0*.jpg;*.png\0All\0*.*\0\0";
  struct Case {
    const wchar_t* typed;
    int chosenFilter;
    const wchar_t* defaultExtension;  // null: none given
    const wchar_t* path;
  } cases[] = {
      {L"/tmp/page", 0, L"", L"/tmp/page.jpg"},
      {L"/tmp/page", 1, L"", L"/tmp/page.png"},
      {L"/tmp/page.bmp", 1, L"", L"/tmp/page.bmp"},  // the user's own extension stays
      {L"/tmp/page", 2, L"", L"/tmp/page.jpg"},      // a type of several: its first
      {L"/tmp/page", 3, L"", L"/tmp/page"},          // a type of any extension names none
      {L"/tmp/page", 3, L"bmp", L"/tmp/page.bmp"},   // then the default stands
      {L"/tmp/page", 1, L"jpg", L"/tmp/page.png"},
      {L"/tmp/page", 0, nullptr, L"/tmp/page"},
  };
  for (const Case& c : cases) {
    // Names the failing row, since the rows share the same checks.
    SCOPED_TRACE(testing::Message() << c.typed << " " << c.chosenFilter);
    OPENFILENAMEW ofn = Ofn(filter, OFN_OVERWRITEPROMPT);
    ofn.lpstrDefExt = c.defaultExtension;
    g_answer = {c.typed};
    g_answerFilter = c.chosenFilter;
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_STREQ(buffer_, c.path);
  }
  // An open dialog adds nothing.
  OPENFILENAMEW ofn = Ofn(filter, 0);
  ofn.lpstrDefExt = L"";
  g_answer = {L"/tmp/page"};
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_STREQ(buffer_, L"/tmp/page");
}

TEST_F(ShellDialogTest, CancelAndSmallBufferFailWithTheirReasons) {
  OPENFILENAMEW ofn = Ofn(kFilter, 0);
  buffer_[0] = L'\0';
  // A cancel and an error both return FALSE; only CommDlgExtendedError tells them apart, with 0
  // for the cancel.
  EXPECT_FALSE(GetOpenFileNameW(&ofn));  // the stand-in chose nothing
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  g_answer = {L"/a/long/enough/path.jpg"};
  // The path has 23 characters and needs 24 with its terminator, so 10 cannot hold it.
  ofn.nMaxFile = 10;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On this error the first character of the buffer carries a number, not text, so the caller can
  // allocate enough and ask again.
  EXPECT_EQ(buffer_[0], static_cast<WCHAR>(24));  // the size it needs

  // With no buffer at all there is nowhere to report a size, so this counts as a wrongly set up
  // call and has its own error.
  ofn.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

// A choice whose path holds a backslash would open another file: refused.
TEST_F(ShellDialogTest, AChoiceWhoseNameHoldsABackslashIsRefused) {
  OPENFILENAMEW ofn = Ofn(kFilter, OFN_ALLOWMULTISELECT);
  // The backslash stands in the name, in the second of two names, and in the folder. One bad path
  // refuses the whole choice, even when the others are fine.
  for (const std::vector<std::wstring>& answer :
       {std::vector<std::wstring>{L"/media/stick/..\\outside.jpg"},
        std::vector<std::wstring>{L"/media/stick/a.jpg", L"/media/stick/..\\..\\home\\papa.jpg"},
        std::vector<std::wstring>{L"/media/a\\b/c.jpg"}}) {
    g_answer = answer;
    // Emptied before each call, so the check below shows that a refused choice leaves no part of a
    // path behind.
    buffer_[0] = L'\0';
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_INVALIDFILENAME));
    EXPECT_EQ(buffer_[0], L'\0');
  }
  // The folder dialog follows the same rule, but shows it only as a null id list, the same answer
  // as for a cancel.
  platform::SetFolderDialogRunner([](const platform::FolderDialogRequest&, std::wstring* folder) {
    *folder = L"/media/stick/..\\..";
    return true;
  });
  BROWSEINFOW bi{};
  EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
}

std::wstring g_folderInitial;
// The last argument is the lParam of the caller's BROWSEINFOW, here the test's log. A selection
// change brings an id list, not a path, in lParam, so it is converted before it can be shown as
// status text.
int BrowseCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data) {
  auto* log = reinterpret_cast<std::vector<UINT>*>(data);
  log->push_back(msg);
  // TRUE says that the selection is given as a path string; FALSE would mean an id list.
  if (msg == BFFM_INITIALIZED) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(L"/home/u/照片"));
  if (msg == BFFM_SELCHANGED) {
    WCHAR path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path));
    SendMessageW(hwnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

TEST_F(ShellDialogTest, FolderBrowserStartsAtCallbackSelectionAndReturnsPath) {
  platform::SetFolderDialogRunner([](const platform::FolderDialogRequest& r, std::wstring* folder) {
    // The request is noted here because it shows when the callback ran: its selection can be the
    // initial folder only if it was made before the dialog started.
    g_folderInitial = r.initialFolder;
    *folder = L"/home/u/导出";
    return true;
  });
  std::vector<UINT> calls;
  WCHAR display[MAX_PATH];
  BROWSEINFOW bi{};
  bi.lpszTitle = L"选择文件夹";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bi.lpfn = BrowseCallback;
  bi.lParam = reinterpret_cast<LPARAM>(&calls);
  bi.pszDisplayName = display;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  ASSERT_NE(pidl, nullptr);
  EXPECT_EQ(calls, (std::vector<UINT>{BFFM_INITIALIZED, BFFM_SELCHANGED}));
  EXPECT_EQ(g_folderInitial, L"/home/u/照片");
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
  EXPECT_STREQ(path, L"/home/u/导出");
  // The display buffer gets only the folder's own name; the full path has to be asked for through
  // the id list.
  EXPECT_STREQ(display, L"导出");
  // The returned id list belongs to the caller, who frees it with the COM task allocator.
  CoTaskMemFree(pidl);

  platform::SetFolderDialogRunner([](const platform::FolderDialogRequest&, std::wstring*) { return false; });
  EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
  EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
}

TEST_F(ShellDialogTest, ColourDialogStartsFromColourAndKeepsCustomColours) {
  platform::SetColorDialogRunner([](platform::ColorDialogRequest* r, COLORREF* chosen) {
    *chosen = r->initial == RGB(1, 2, 3) ? RGB(200, 100, 50) : 0;
    r->custom[0] = RGB(9, 9, 9);
    return true;
  });
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.rgbResult = RGB(1, 2, 3);
  cc.lpCustColors = custom;
  // CC_RGBINIT is what makes rgbResult count as the starting colour.
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
  // Custom colours changed in the dialog come back in the caller's own array of 16, not in the
  // structure.
  EXPECT_EQ(custom[0], RGB(9, 9, 9));
}

}  // namespace

namespace {

TEST(ShellDesktopTest, ActiveDesktopRefusesWhatItCannotApply) {
  IActiveDesktop* desktop = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                             reinterpret_cast<void**>(&desktop)),
            S_OK);
  ASSERT_NE(desktop, nullptr);
  const WALLPAPEROPT bad{8, 3};
  // A style that is not supported is refused when it is set, not later when it is applied.
  EXPECT_EQ(desktop->SetWallpaperOptions(&bad, 0), E_INVALIDARG);
  const WALLPAPEROPT stretch{8, WPSTYLE_STRETCH};
  EXPECT_EQ(desktop->SetWallpaperOptions(&stretch, 0), S_OK);
  // Setting the path succeeds without the file being there; the missing picture is reported by
  // ApplyChanges, so callers have to check that result too.
  EXPECT_EQ(desktop->SetWallpaper(L"/no/such/folder/DeskTop.jpg", 0), S_OK);
  EXPECT_EQ(desktop->ApplyChanges(AD_APPLY_ALL), E_FAIL);  // nothing to show: not set
  desktop->Release();

  void* other = nullptr;
  const CLSID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &other), REGDB_E_CLASSNOTREG);
  // A failed creation leaves the out pointer null, so a caller can test the pointer as well as the
  // result.
  EXPECT_EQ(other, nullptr);
}

TEST(ShellDesktopTest, NewGuidsDifferAndCarryRandomVersion) {
  GUID a{}, b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_FALSE(IsEqualGUID(a, b));
  // The top four bits of Data3 hold the GUID's version, 4 for a random one: 0x4ABC shifted right
  // by 12 gives 4.
  EXPECT_EQ(a.Data3 >> 12, 4);
  // The top two bits of Data4's first byte are the variant and have to be binary 10, so the byte
  // lies between 0x80 and 0xBF.
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
  APPBARDATA abd{};
  abd.cbSize = sizeof abd;
  EXPECT_TRUE(SHAppBarMessage(ABM_GETSTATE, &abd) & ABS_ALWAYSONTOP);
}

}  // namespace

namespace {

// Runs step on the window of that type Qt shows, once one is up; after ten
// seconds without one, every dialog is cancelled (the test then fails
// instead of waiting).
template <class Widget>
void OnModal(const std::function<void(Widget*)>& step) {
  // Has to be set up before the call that opens the dialog, because that call blocks; the timer
  // then fires inside the dialog's own event loop. The timer has no parent and deletes itself when
  // it is done.
  auto* poll = new QTimer();
  // Shared, because the lambda's own copies are constant and the count has to last from one tick
  // to the next.
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, step, tries] {
    Widget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* candidate = qobject_cast<Widget*>(w); candidate && candidate->isVisible()) shown = candidate;
    // Only ticks that find nothing are counted: 500 of them at 20 ms each make the ten seconds.
    if (!shown && ++*tries < 500) return;
    // Stopped before the step runs, since the step may itself open windows or run events, and
    // another tick would then start it a second time.
    poll->stop();
    poll->deleteLater();
    if (shown) {
      step(shown);
      return;
    }
    // Rejecting the dialogs lets the blocked call return, so the test can reach its checks and
    // fail there.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
  });
  poll->start(20);
}

// The name typed into a file dialog's name field, in a folder, as a person
// types it (selectFile leaves the field as it is while it has the focus).
void TypeName(QFileDialog* files, const QString& folder, const QString& name) {
  // The folder is set first and the name last, so that changing the folder cannot disturb the
  // typed name.
  files->setDirectory(folder);
  // Looks the field up by the object name Qt's own file dialog gives it; without such a field
  // nothing is typed.
  if (QLineEdit* field = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) field->setText(name);
}

}  // namespace

// The desktop's own save dialog refuses a name with a backslash while it is
// open: it says why and stays, so the person chooses again in it.
TEST_F(ShellDialogTest, TheDesktopDialogRefusesABackslashNameAndStaysOpen) {
  platform::SetFileDialogRunner(nullptr);
  testkit::TempDir dir;
  const QString folder = QString::fromStdString(dir.path());
  // Becomes null by itself when the dialog is destroyed, so the later step can tell whether it
  // still exists.
  QPointer<QFileDialog> dialog;
  bool refusalShown = false, stayedOpen = false;
  // The steps capture locals by reference; this works because GetSaveFileNameW does not return
  // while they run.
  OnModal<QFileDialog>([&](QFileDialog* files) {
    dialog = files;
    TypeName(files, folder, QStringLiteral("a\\b.mpg"));
    // The watcher for the warning is started before the name is accepted, since the warning then
    // blocks in a loop of its own. The inner step uses the guarded pointer, as this step's
    // parameter is gone by then.
    OnModal<QMessageBox>([&](QMessageBox* warning) {
      refusalShown = warning->text().contains(QStringLiteral("a\\b.mpg"));
      stayedOpen = dialog && dialog->isVisible();
      // The warning is closed first, so the file dialog below it can take the second name.
      warning->reject();
      if (!dialog) return;
      TypeName(dialog, folder, QStringLiteral("story.mpg"));
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    // Queued, not called directly: accepting opens the warning and would otherwise wait for it
    // inside this step. This way the step returns first.
    QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
  });
  OPENFILENAMEW ofn = Ofn(L"MPEG (*.mpg)\0*.mpg\0\0", 0);
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_TRUE(refusalShown);
  EXPECT_TRUE(stayedOpen);
  // The name is appended without a separator, so this relies on wpath ending in one.
  EXPECT_EQ(std::wstring(buffer_), dir.wpath() + L"story.mpg");
}
