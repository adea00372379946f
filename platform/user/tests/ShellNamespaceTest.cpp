// The shell namespace as the folder trees walk it: the desktop's items, their
// attributes and names, the order of the shell, binding an item to its
// folder, paths of absolute id lists, and the system icon lists. Runs over a
// temporary home folder with a desktop of its own.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <QImage>
#include <QPainter>

#include "UserFixture.h"
#include "gdi/Gdi.h"
#include "kernel/Paths.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"
#include "user/ShlObj.h"

using namespace usertest;

namespace {

// One item of a folder as a tree keeps it: the relative id and its name.
struct Listed {
  // Owned by the fixture: TearDown frees every id that List handed out, so tests must not free
  // them.
  LPITEMIDLIST pidl;
  std::wstring name;
};

class ShellNamespaceTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    home_ = std::make_unique<testkit::TempDir>();
    // The environment has to point to the temporary home before the desktop folder is fetched;
    // otherwise the tests would list the real one.
    homeEnv_ = std::make_unique<testkit::ScopedEnv>("HOME", home_->path().c_str());
    // The settings folder moves as well, so the person's own settings cannot send the desktop
    // elsewhere.
    configEnv_ = std::make_unique<testkit::ScopedEnv>("XDG_CONFIG_HOME", (home_->path() + "/.config").c_str());
    home_->Write("Desktop/相册 2012/a.jpg", "x");
    home_->Write("Desktop/相册 2012/子/b.jpg", "x");
    home_->Write("Desktop/note.txt", "x");
    home_->Write("Desktop/.hidden/c.jpg", "x");
    home_->Write("Desktop/.secret.txt", "x");
    // A folder whose only content is a hidden sub-folder: it has to be reported as having no
    // sub-folders.
    std::filesystem::create_directories(home_->path() + "/Desktop/empty/.only-hidden");
    home_->Write("Pictures/d.jpg", "x");
    ASSERT_EQ(SHGetDesktopFolder(&desktop_), S_OK);
  }
  void TearDown() override {
    // Undoes the set-up in reverse: the ids and the desktop go first, then the environment is
    // restored, and only then is the folder it pointed to deleted.
    for (auto& [folder, items] : lists_)
      for (Listed& l : items) ILFree(l.pidl);
    if (desktop_) desktop_->Release();
    configEnv_.reset();
    homeEnv_.reset();
    home_.reset();
    UserTest::TearDown();
  }

  // Every item of the folder with its normal name, in the folder's order
  // when sorted; the ids stay valid for the test.
  std::vector<Listed>& List(IShellFolder* folder, SHCONTF flags, bool sorted = false) {
    IEnumIDList* items = nullptr;
    EXPECT_EQ(folder->EnumObjects(nullptr, flags, &items), S_OK);
    // The size before the insertion is the new key, so the lists get 0, 1, 2 and so on. A map
    // keeps its elements in place, so references returned earlier stay valid when more lists are
    // added.
    std::vector<Listed>& out = lists_[lists_.size()];
    if (!items) return out;
    LPITEMIDLIST pidl = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &pidl, &fetched) == S_OK && fetched == 1) out.push_back({pidl, Name(folder, pidl)});
    items->Release();
    if (sorted) {
      std::sort(out.begin(), out.end(), [folder](const Listed& a, const Listed& b) {
        // The order is in the low word of the result as a signed 16-bit number. The cast is
        // needed: "before" may come back as 0xFFFF, which is -1 as a short but 65535 without the
        // cast.
        return static_cast<short>(HRESULT_CODE(folder->CompareIDs(0, a.pidl, b.pidl))) < 0;
      });
    }
    return out;
  }
  static std::wstring Name(IShellFolder* folder, LPCITEMIDLIST pidl, SHGDNF flags = SHGDN_NORMAL) {
    STRRET name{};
    if (folder->GetDisplayNameOf(pidl, flags, &name) != S_OK) return L"<none>";
    WCHAR buffer[256];
    // Turns the returned name, in whichever form it came, into plain text, and frees the string if
    // one was allocated.
    EXPECT_EQ(StrRetToBufW(&name, pidl, buffer, 256), S_OK);
    return buffer;
  }
  static SFGAOF Attributes(IShellFolder* folder, LPCITEMIDLIST pidl) {
    // The mask goes both ways: it says which attributes are asked for, and comes back with those
    // the item has.
    SFGAOF a = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM;
    EXPECT_EQ(folder->GetAttributesOf(1, &pidl, &a), S_OK);
    return a;
  }
  // Returns a borrowed id from the list. A missing name is recorded as a failure but does not stop
  // the test, so the caller may go on with null.
  static LPCITEMIDLIST Find(const std::vector<Listed>& items, const std::wstring& name) {
    for (const Listed& l : items)
      if (l.name == name) return l.pidl;
    ADD_FAILURE() << "no item " << QString::fromStdWString(name).toStdString();
    return nullptr;
  }
  // The bound folder carries a reference that the caller has to release.
  static IShellFolder* Bind(IShellFolder* parent, LPCITEMIDLIST pidl) {
    IShellFolder* child = nullptr;
    EXPECT_EQ(parent->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&child)), S_OK);
    return child;
  }
  static std::wstring PathOf(LPCITEMIDLIST absolute) {
    WCHAR path[MAX_PATH];
    // The marker is no possible absolute path, so an id without a path cannot be mistaken for one
    // with an empty path.
    return SHGetPathFromIDListW(absolute, path) ? path : L"<none>";
  }
  // The last part of the home path, which is how the shell shows the home folder: "/tmp/abc" gives
  // "abc".
  std::wstring HomeName() const { return platform::FromNativePath(home_->path().substr(home_->path().rfind('/') + 1)); }
  std::wstring Home() const { return platform::FromNativePath(home_->path()); }

  std::unique_ptr<testkit::TempDir> home_;
  std::unique_ptr<testkit::ScopedEnv> homeEnv_, configEnv_;
  IShellFolder* desktop_ = nullptr;
  std::map<size_t, std::vector<Listed>> lists_;
};

std::vector<std::wstring> Names(const std::vector<Listed>& items) {
  std::vector<std::wstring> out;
  for (const Listed& l : items) out.push_back(l.name);
  return out;
}

TEST_F(ShellNamespaceTest, DesktopHoldsHomeComputerAndItsOwnEntriesInTheShellsOrder) {
  const std::vector<std::wstring> all = Names(List(desktop_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, true));
  // The home folder and the computer come first, then the desktop's folders, then its files. The
  // hidden entries made in SetUp are missing, as they were not asked for.
  EXPECT_EQ(all, (std::vector<std::wstring>{HomeName(), L"计算机", L"empty", L"相册 2012", L"note.txt"}));
  const std::vector<std::wstring> folders = Names(List(desktop_, SHCONTF_FOLDERS, true));
  EXPECT_EQ(folders, (std::vector<std::wstring>{HomeName(), L"计算机", L"empty", L"相册 2012"}));
  const std::vector<std::wstring> files = Names(List(desktop_, SHCONTF_NONFOLDERS, true));
  EXPECT_EQ(files, (std::vector<std::wstring>{L"note.txt"}));
  // Hidden entries only when asked for.
  std::vector<std::wstring> hidden = Names(List(desktop_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN));
  // This list is not sorted, so entries are counted instead of compared by place; exactly one also
  // rules out duplicates.
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), L".hidden"), 1);
  EXPECT_EQ(std::count(hidden.begin(), hidden.end(), L".secret.txt"), 1);
}

TEST_F(ShellNamespaceTest, AttributesTellFoldersSubFoldersAndTheFileSystem) {
  const auto& items = List(desktop_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  const struct {
    std::wstring name;
    SFGAOF expected;
  } cases[] = {
      {HomeName(), SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM},
      {L"计算机", SFGAO_FOLDER | SFGAO_HASSUBFOLDER},
      {L"相册 2012", SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM},
      {L"empty", SFGAO_FOLDER | SFGAO_FILESYSTEM},  // its only sub-folder is hidden
      {L"note.txt", SFGAO_FILESYSTEM},
  };
  // The expected mask is printed on a failure, since the cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(Attributes(desktop_, Find(items, c.name)), c.expected) << c.expected;

  // Several items: what all of them have; only the attributes asked for.
  LPCITEMIDLIST two[] = {Find(items, L"empty"), Find(items, L"note.txt")};
  // Only what both items have remains: the folder has both attributes, the text file only
  // SFGAO_FILESYSTEM, so that one is left.
  SFGAOF common = SFGAO_FOLDER | SFGAO_FILESYSTEM;
  ASSERT_EQ(desktop_->GetAttributesOf(2, two, &common), S_OK);
  EXPECT_EQ(common, static_cast<SFGAOF>(SFGAO_FILESYSTEM));
  // The count of 1 takes only the folder. It is also part of the file system, but that was not
  // asked for and must not appear in the answer.
  SFGAOF folderOnly = SFGAO_FOLDER;
  ASSERT_EQ(desktop_->GetAttributesOf(1, two, &folderOnly), S_OK);
  EXPECT_EQ(folderOnly, static_cast<SFGAOF>(SFGAO_FOLDER));
}

TEST_F(ShellNamespaceTest, NamesForTheUserAndForParsing) {
  const auto& items = List(desktop_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  LPCITEMIDLIST album = Find(items, L"相册 2012");
  EXPECT_EQ(Name(desktop_, album, SHGDN_FORPARSING), Home() + L"/Desktop/相册 2012");
  // Within its folder even the name for parsing is the bare name; without SHGDN_INFOLDER it is the
  // full path.
  EXPECT_EQ(Name(desktop_, album, SHGDN_FORPARSING | SHGDN_INFOLDER), L"相册 2012");
  EXPECT_EQ(Name(desktop_, Find(items, HomeName()), SHGDN_FORPARSING), Home());

  // A name is cut to the caller's buffer, never beyond it.
  STRRET name{};
  ASSERT_EQ(desktop_->GetDisplayNameOf(album, SHGDN_FORPARSING, &name), S_OK);
  ASSERT_EQ(name.uType, static_cast<UINT>(STRRET_WSTR));
  // Six marks, of which the call is told about five: four characters and the terminator fill
  // those, and the sixth mark has to survive.
  WCHAR small[6] = {L'#', L'#', L'#', L'#', L'#', L'#'};
  ASSERT_EQ(StrRetToBufW(&name, album, small, 5), S_OK);
  EXPECT_EQ(std::wstring(small), Home().substr(0, 4));
  EXPECT_EQ(small[5], L'#');
}

TEST_F(ShellNamespaceTest, BoundItemsListTheirFolderAndGivePathsOfAbsoluteIds) {
  // As the folder tree walks it: absolute id = parent's absolute + relative.
  LPITEMIDLIST root = ILClone(reinterpret_cast<LPCITEMIDLIST>("\0\0"));
  // An empty id list is nothing but its two-byte zero terminator, and it stands for the desktop
  // itself.
  EXPECT_EQ(ILGetSize(root), 2u);
  WCHAR desktopPath[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktopPath, CSIDL_DESKTOP, FALSE));
  EXPECT_EQ(PathOf(root), std::wstring(desktopPath));
  EXPECT_EQ(std::wstring(desktopPath), Home() + L"/Desktop");

  const auto& top = List(desktop_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  LPCITEMIDLIST albumRel = Find(top, L"相册 2012");
  // Joins the two into a new list and leaves both as they were, so the result has to be freed
  // separately.
  LPITEMIDLIST albumAbs = ILCombine(root, albumRel);
  EXPECT_EQ(PathOf(albumAbs), Home() + L"/Desktop/相册 2012");
  IShellFolder* album = Bind(desktop_, albumRel);
  ASSERT_NE(album, nullptr);
  const auto& inside = List(album, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, true);
  EXPECT_EQ(Names(inside), (std::vector<std::wstring>{L"子", L"a.jpg"}));
  LPITEMIDLIST subAbs = ILCombine(albumAbs, Find(inside, L"子"));
  EXPECT_EQ(PathOf(subAbs), Home() + L"/Desktop/相册 2012/子");
  EXPECT_EQ(ILFindLastID(subAbs)->mkid.cb, Find(inside, L"子")->mkid.cb);
  // The absolute id has two items, the album and its sub-folder, so two steps lead to the
  // terminator, whose size is 0.
  EXPECT_EQ(ILGetNext(ILGetNext(subAbs))->mkid.cb, 0);

  // A file is no folder; the home folder binds and lists its own entries.
  IShellFolder* none = reinterpret_cast<IShellFolder*>(1);
  // The out pointer started as a value other than null, so the null check after this shows that a
  // failed bind clears it.
  EXPECT_EQ(album->BindToObject(Find(inside, L"a.jpg"), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&none)),
            E_FAIL);
  EXPECT_EQ(none, nullptr);
  IShellFolder* home = Bind(desktop_, Find(top, HomeName()));
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(Names(List(home, SHCONTF_FOLDERS, true)), (std::vector<std::wstring>{L"Desktop", L"Pictures"}));

  // The computer has no path; "/" has one. A folder that cannot be read any
  // more lists nothing.
  LPCITEMIDLIST computerRel = Find(top, L"计算机");
  LPITEMIDLIST computerAbs = ILCombine(root, computerRel);
  EXPECT_EQ(PathOf(computerAbs), L"<none>");
  IShellFolder* computer = Bind(desktop_, computerRel);
  ASSERT_NE(computer, nullptr);
  const auto& drives = List(computer, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, true);
  // Fatal on purpose, since the lines below use the first drive.
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0].name, L"/");
  // Below the computer, which has no path of its own, the drive's id still resolves to a real one.
  LPITEMIDLIST slashAbs = ILCombine(computerAbs, drives[0].pidl);
  EXPECT_EQ(PathOf(slashAbs), L"/");
  EXPECT_EQ(Attributes(computer, drives[0].pidl), static_cast<SFGAOF>(SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM));

  IShellFolder* sub = Bind(album, Find(inside, L"子"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(List(sub, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS).size(), 1u);
  // The folder is removed while it is still bound. Listing it must then succeed with no items
  // instead of failing, as List checks the result of the enumeration too.
  std::filesystem::remove_all(home_->path() + "/Desktop/相册 2012/子");
  EXPECT_TRUE(List(sub, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS).empty());

  // The bound folders and the combined ids belong to the test and are freed here; the relative ids
  // belong to the fixture's lists.
  for (IShellFolder* f : {album, home, computer, sub}) f->Release();
  for (LPITEMIDLIST p : {root, albumAbs, subAbs, computerAbs, slashAbs}) ILFree(p);
}

TEST_F(ShellNamespaceTest, CompareIdsAnswersAnOrderInTheLowWord) {
  const auto& items = List(desktop_, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  LPCITEMIDLIST a = Find(items, L"empty"), b = Find(items, L"note.txt"), c = Find(items, L"计算机");
  auto order = [&](LPCITEMIDLIST x, LPCITEMIDLIST y) {
    const HRESULT hr = desktop_->CompareIDs(0, x, y);
    EXPECT_TRUE(SUCCEEDED(hr));
    // Signed for the same reason as in List: an unsigned reading would turn every "before" into a
    // large positive number.
    return static_cast<short>(HRESULT_CODE(hr));
  };
  EXPECT_EQ(order(a, a), 0);
  EXPECT_LT(order(a, b), 0);  // folders before files
  EXPECT_GT(order(b, a), 0);
  EXPECT_LT(order(c, a), 0);  // the computer before the desktop's folders
  // Names differing only in case sort together, ignoring case.
  home_->Write("Desktop/Zeta/x", "x");
  home_->Write("Desktop/alpha/x", "x");
  // Listed again, because the first list was read before the two folders were made. Ordering by
  // character code would put "Zeta" before "alpha", as capitals have the lower codes.
  const auto& sorted = List(desktop_, SHCONTF_FOLDERS, true);
  EXPECT_EQ(Names(sorted), (std::vector<std::wstring>{HomeName(), L"计算机", L"alpha", L"empty", L"Zeta", L"相册 2012"}));
}

TEST_F(ShellNamespaceTest, SystemIconListsKeepOneIndexPerKind) {
  SHFILEINFOW info{};
  // With SHGFI_SYSICONINDEX the return value is not just success but the handle of the system
  // image list.
  const DWORD_PTR small = SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  ASSERT_NE(small, 0u);
  HIMAGELIST list = reinterpret_cast<HIMAGELIST>(small);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  // Without SHGFI_SMALLICON the list of large icons is returned.
  const DWORD_PTR large = SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX);
  ASSERT_TRUE(ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(large), &cx, &cy));
  EXPECT_EQ(cx, 32);

  // The index starts at -1, so a call that fails to set it is noticed later in the range check.
  // Every call also has to return the same small list, because an index means something only
  // within its list.
  auto icon = [&](const std::wstring& path, UINT extra = 0) {
    SHFILEINFOW i{};
    i.iIcon = -1;
    EXPECT_EQ(SHGetFileInfoW(path.c_str(), 0, &i, sizeof i, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra), small);
    return i.iIcon;
  };
  const std::wstring desk = Home() + L"/Desktop";
  const int folder = icon(desk + L"/empty"), open = icon(desk + L"/empty", SHGFI_OPENICON);
  EXPECT_EQ(icon(desk + L"/相册 2012"), folder);
  // A slash at the end of the path makes no difference to the icon.
  EXPECT_EQ(icon(Home() + L"/Pictures/"), folder);
  EXPECT_EQ(icon(desk + L"/相册 2012/", SHGFI_OPENICON), open);
  // Files share one icon whatever their extension.
  EXPECT_EQ(icon(desk + L"/note.txt"), icon(desk + L"/相册 2012/a.jpg"));
  // The set drops equal indexes, so six entries mean that the folder, open folder, desktop, home,
  // root and file icons all differ.
  const std::set<int> kinds = {folder, open, icon(desk), icon(Home()), icon(L"/"), icon(desk + L"/note.txt")};
  EXPECT_EQ(kinds.size(), 6u);
  for (int k : kinds) EXPECT_TRUE(k >= 0 && k < ImageList_GetImageCount(list)) << k;
  // A path that does not exist gives 0, not some default icon.
  EXPECT_EQ(SHGetFileInfoW((desk + L"/gone").c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON), 0u);
  EXPECT_EQ(ImageList_GetImageCount(list), 7);

  // The tree's root: the desktop by its empty id, with its name and icon.
  const BYTE empty[2] = {0, 0};
  SHFILEINFOW root{};
  // SHGFI_PIDL makes the first argument an id list instead of a path, hence the cast.
  ASSERT_EQ(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(empty), 0, &root, sizeof root,
                           SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_DISPLAYNAME),
            small);
  EXPECT_EQ(std::wstring(root.szDisplayName), L"桌面");
  EXPECT_EQ(root.iIcon, icon(desk));

  // Every icon draws something.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 16;
  // A negative height stores the top row first.
  bi.bmiHeader.biHeight = -16;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  for (int k : kinds) {
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Cleared so that any pixel with a non-zero alpha afterwards was drawn by the image list.
    std::memset(bits, 0, 16 * 16 * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    ImageList_Draw(list, k, dc, 0, 0, ILD_NORMAL);
    // The bitmap is taken out of the device context before the context is deleted, and stays valid
    // for reading its pixels.
    SelectObject(dc, old);
    DeleteDC(dc);
    const auto* px = static_cast<const uint32_t*>(bits);
    // More than 40 of the 256 pixels have to be at least partly opaque, which rules out an empty
    // or nearly empty icon.
    EXPECT_GT(std::count_if(px, px + 256, [](uint32_t p) { return (p >> 24) != 0; }), 40) << k;
    DeleteObject(target);
  }

  // The large icons side by side, kept for a person to look at.
  HIMAGELIST big = reinterpret_cast<HIMAGELIST>(large);
  const int count = ImageList_GetImageCount(big);
  // Each cell is 36 wide: the icon's 32 and a margin of 2 on both sides, so icon 1 starts at 38.
  QImage strip(count * 36, 36, QImage::Format_ARGB32_Premultiplied);
  strip.fill(QColor(0xfd, 0xf3, 0xe1));
  bi.bmiHeader.biWidth = 32;
  bi.bmiHeader.biHeight = -32;
  for (int k = 0; k < count; ++k) {
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memset(bits, 0, 32 * 32 * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    ImageList_Draw(big, k, dc, 0, 0, ILD_NORMAL);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The image only wraps the bitmap's memory without copying it, so it has to be drawn before
    // the bitmap is deleted.
    QPainter(&strip).drawImage(k * 36 + 2, 2, QImage(static_cast<const uchar*>(bits), 32, 32, QImage::Format_ARGB32_Premultiplied));
    DeleteObject(target);
  }
  EXPECT_TRUE(strip.save(QString::fromStdString(testkit::CaptureFolder() + "/ShellIcons.png")));

  // A caller that destroys the system's list gets a live one the next time.
  ImageList_Destroy(list);
  HIMAGELIST again = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  EXPECT_EQ(ImageList_GetImageCount(again), 7);
}

TEST_F(ShellNamespaceTest, ShellAllocatorCopiesWhatTheFoldersHandOut) {
  IMalloc* malloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
  const auto& items = List(desktop_, SHCONTF_FOLDERS);
  LPCITEMIDLIST album = Find(items, L"相册 2012");
  const UINT size = ILGetSize(album);
  // The copy is made in memory from the shell's allocator, so it has to go back through the same
  // allocator and not through ILFree as the listed ids do.
  auto* copy = static_cast<LPITEMIDLIST>(malloc->Alloc(size));
  std::memcpy(copy, album, size);
  EXPECT_EQ(Name(desktop_, copy), L"相册 2012");
  // Growing may move the block, so the pointer is replaced. The 16 extra bytes do no harm, as an
  // id list ends at its own terminator and not at the end of its memory.
  copy = static_cast<LPITEMIDLIST>(malloc->Realloc(copy, size + 16));
  EXPECT_EQ(Name(desktop_, copy), L"相册 2012");
  malloc->Free(copy);
  malloc->Release();
}

}  // namespace
