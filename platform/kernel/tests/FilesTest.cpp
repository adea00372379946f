/*
 * Runs the Windows file calls against a real temporary folder and checks results, last-error codes
 * and what is left on disk. Paths go in as Windows programs write them, with backslashes or
 * another case, while the results are often read back through native calls, so a mistake in path
 * translation cannot hide behind itself. Many tests build on the state left by their earlier
 * steps, so the order of those steps matters. The last test covers the temporary files behind
 * owner-only writes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kernel/DiskFlush.h"
#include "kernel/Errors.h"
#include "kernel/Files.h"
#include "kernel/Handles.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "testkit/TestFolders.h"

namespace {

using testkit::ReadFileBytes;

// Returns the names a pattern matches, as a set, because the order of a folder's entries is not
// fixed. When the search cannot start the set is empty and the reason goes to error, if given;
// error is not touched otherwise. Each search that starts is also checked to end with
// ERROR_NO_MORE_FILES and to close.
std::set<std::wstring> Find(const std::wstring& pattern, DWORD* error = nullptr) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return names;
  }
  do {
    names.insert(data.cFileName);
  } while (FindNextFileW(find, &data));
  // Read before FindClose, so the code is the one that ended the loop.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  return names;
}

TEST(FilesTest, WriteReadSeekAndTruncateThroughHandles) {
  testkit::TempDir dir;
  const std::wstring path = dir.wpath() + L"sub\\..\\data.bin";
  // Creates the folder "sub", so that the ".." in the path steps back out of a folder that exists.
  dir.Write("sub/keep", "");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  // The first two bytes look like a UTF-16 mark; they must reach the disk like any others.
  ASSERT_TRUE(WriteFile(file, "\xFF\xFEhello", 7, &done, nullptr));
  EXPECT_EQ(done, 7u);
  // Starts at a value no small file has, so a call that leaves the high half unset is noticed.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 7u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "hello");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));  // end of file: success, 0 bytes
  EXPECT_EQ(done, 0u);
  // Three back from the end of seven bytes is offset 4. SetEndOfFile cuts at the file pointer,
  // which leaves FF FE and "he".
  EXPECT_EQ(SetFilePointer(file, -3, nullptr, FILE_END), 4u);
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(SetFilePointer(file, -10, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_EQ(ReadFileBytes(dir.path() + "/data.bin"), "\xFF\xFEhe");
  // A closed handle is refused, not followed.
  EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FilesTest, CreateDispositionsGiveWindowsResults) {
  testkit::TempDir dir;
  dir.Write("old.txt", "old");
  const std::wstring root = dir.wpath();
  // The rows run in order in one folder. The last error is checked on success too: OPEN_ALWAYS and
  // CREATE_ALWAYS succeed and still report ERROR_ALREADY_EXISTS when the file was there.
  const struct {
    const wchar_t* name;
    DWORD creation;
    bool opens;
    DWORD error;
    const char* after;  // content afterwards, null when no file
  } cases[] = {
      {L"OLD.TXT", OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {L"old.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {L"old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
      {L"old.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {L"none.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {L"nofolder\\x.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
      {L"fresh.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
  };
  for (const auto& c : cases) {
    const std::wstring path = root + c.name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, c.creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.creation;
    EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.creation;
    // Closed only after the last error is read, and before the content is read back.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (c.after) {
      EXPECT_EQ(ReadFileBytes(platform::NativePath(path)), c.after) << c.name;
    }
    // CREATE_ALWAYS has emptied old.txt, so its content is put back for the rows that follow.
    if (c.creation == CREATE_ALWAYS && c.opens) dir.Write("old.txt", "old");
  }
  // A folder does not open as a file.
  EXPECT_EQ(CreateFileW(root.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FilesTest, CopyOntoItselfKeepsTheContent) {
  testkit::TempDir dir;
  dir.Write("Page1.jpg", "picture bytes");
  const std::wstring src = dir.wpath() + L"Page1.jpg";
  // The second target is the same file in another case, so comparing the two paths as text would
  // miss it. Opening the target for writing would then empty the source.
  for (const std::wstring& dst : {src, dir.wpath() + L"page1.JPG"}) {
    EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFileBytes(dir.path() + "/Page1.jpg"), "picture bytes");
  }
}

TEST(FilesTest, CopyOverwritesOnlyWhenAskedAndKeepsTheWriteTime) {
  testkit::TempDir dir;
  const std::string src = dir.Write("a.db", "new");
  dir.Write("b.db", "old");
  // A fixed time far in the past, so a copy stamped with the current time cannot pass.
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  const std::wstring root = dir.wpath();
  // The source is spelled in another case than on disk, so the lookup has to find it while the
  // existing target still blocks the copy.
  EXPECT_FALSE(CopyFileW((root + L"A.DB").c_str(), (root + L"b.db").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFileBytes(dir.path() + "/b.db"), "old");
  ASSERT_TRUE(CopyFileW((root + L"A.DB").c_str(), (root + L"B.db").c_str(), FALSE));
  EXPECT_EQ(ReadFileBytes(dir.path() + "/b.db"), "new");
  struct stat st;
  ASSERT_EQ(stat((dir.path() + "/b.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_FALSE(CopyFileW((root + L"missing").c_str(), (root + L"c.db").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // No temporary file is left behind.
  EXPECT_EQ(Find(root + L"*"), (std::set<std::wstring>{L".", L"..", L"a.db", L"b.db"}));
}

TEST(FilesTest, CopiesOfFetchedFilesTakeTheFileItselfOnce) {
  testkit::TempDir dir;
  dir.Write("fetched/photo.jpg", "photo");
  dir.Write("fetched/sub/deeper.jpg", "deeper");
  dir.Write("other.jpg", "other");
  const std::wstring root = dir.wpath();
  // Narrows character by character, which is right only for the plain ASCII names used here.
  const auto ascii = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
  // Equal inode numbers mean two names for one file. That holds because both names lie in the same
  // temporary folder, on one file system.
  const auto inode = [&](const std::string& name) {
    struct stat st {};
    stat((dir.path() + "/" + name).c_str(), &st);
    return st.st_ino;
  };
  {
    // While this object lives, a copy out of the named folder may become a second name for the
    // file. The folder is given in another case than on disk, and must still match.
    platform::FetchedFileCopies fetched(root + L"Fetched\\");
    // The order matters: the first row uses up the one link photo.jpg may get, so the second must
    // be a true copy. deeper.jpg lies in a subfolder and other.jpg outside, so neither qualifies.
    struct Case {
      const wchar_t* source;
      const wchar_t* target;
      BOOL failIfExists;
      bool sameFile;
    } cases[] = {
        {L"fetched\\PHOTO.jpg", L"a.jpg", TRUE, true},    // a second name for the fetched file
        {L"fetched\\photo.jpg", L"b.jpg", TRUE, false},   // it has one now: a copy
        {L"fetched\\photo.jpg", L"c.jpg", FALSE, false},  // may replace: always a copy
        {L"fetched\\sub\\deeper.jpg", L"d.jpg", TRUE, false},
        {L"other.jpg", L"e.jpg", TRUE, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(ascii(c.target));
      ASSERT_TRUE(CopyFileW((root + c.source).c_str(), (root + c.target).c_str(), c.failIfExists));
      // The row may spell the source in another case; NativePath gives the name on disk, and the
      // cut removes the temporary folder and its slash.
      const std::string source = platform::NativePath(root + c.source).substr(dir.path().size() + 1);
      const std::string target = ascii(c.target);
      EXPECT_EQ(inode(source) == inode(target), c.sameFile);
      EXPECT_EQ(ReadFileBytes(dir.path() + "/" + target), ReadFileBytes(dir.path() + "/" + source));
    }
    // Sharing the file does not weaken the fail-if-exists flag: a.jpg is there already and the
    // call is refused.
    EXPECT_FALSE(CopyFileW((root + L"fetched\\photo.jpg").c_str(), (root + L"a.jpg").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  }
  // Once the scope ends, copies are copies again.
  dir.Write("fetched/later.jpg", "later");
  ASSERT_TRUE(CopyFileW((root + L"fetched\\later.jpg").c_str(), (root + L"f.jpg").c_str(), TRUE));
  // later.jpg has just one name and would have qualified inside the scope, so differing inodes
  // show that the scope has ended.
  EXPECT_NE(inode("fetched/later.jpg"), inode("f.jpg"));
  EXPECT_TRUE(platform::FlushVolume(root));
  EXPECT_FALSE(platform::FlushVolume(root + L"missing\\"));
}

TEST(FilesTest, MoveReplacesOnlyWithTheFlag) {
  testkit::TempDir dir;
  dir.Write("netdiary.db", "current");
  dir.Write("oldnetdiary.db", "previous");
  const std::wstring root = dir.wpath();
  const std::wstring a = root + L"netdiary.db", b = root + L"oldnetdiary.db";
  EXPECT_FALSE(MoveFileW(a.c_str(), b.c_str()));
  // A blocked move reports ERROR_ALREADY_EXISTS, whereas a blocked copy reports ERROR_FILE_EXISTS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadFileBytes(dir.path() + "/oldnetdiary.db"), "current");
  EXPECT_FALSE(PathFileExistsW(a.c_str()));
  // Renaming to another case of the same name renames it.
  ASSERT_TRUE(MoveFileW(b.c_str(), (root + L"OldNetDiary.db").c_str()));
  // The search returns names as stored on disk, so this proves that the case changed and that no
  // second file appeared.
  EXPECT_EQ(Find(root + L"*.db"), (std::set<std::wstring>{L"OldNetDiary.db"}));
}

TEST(FilesTest, FolderCallsAndAttributes) {
  testkit::TempDir dir;
  const std::wstring root = dir.wpath();
  const std::wstring folder = root + L"Photos";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // A folder whose name differs only in case counts as the same folder.
  EXPECT_FALSE(CreateDirectoryW((root + L"photos").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // CreateDirectoryW makes one level only, so a missing parent "a" is an error.
  EXPECT_FALSE(CreateDirectoryW((root + L"a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  dir.Write("Photos/x.png", "x");
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a failed lookup would
  // also fail this check.
  EXPECT_FALSE(GetFileAttributesW((root + L"PHOTOS\\X.PNG").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW((root + L"none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The picture inside blocks the removal; the folder goes only after the file is deleted below.
  EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(DeleteFileW(folder.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileW((root + L"photos\\X.png").c_str()));
  EXPECT_TRUE(RemoveDirectoryW((root + L"PHOTOS").c_str()));
  EXPECT_FALSE(PathFileExistsW(folder.c_str()));
}

TEST(FilesTest, FindMatchesWildcardsIgnoringCase) {
  testkit::TempDir dir;
  for (const char* name : {"a.png", "B.PNG", "c.jpg", "noext", "ab.pngx"}) dir.Write(name, "");
  dir.Write("sub/inner.png", "");
  const std::wstring root = dir.wpath();
  // A pattern must cover the whole name, so "*.png" leaves out ab.pngx. "*.*" is the exception to
  // plain matching: it takes names without a dot too, such as noext and sub. The "." and ".."
  // entries show up only where the pattern fits them.
  const struct {
    const wchar_t* pattern;
    std::set<std::wstring> names;
  } cases[] = {
      {L"*.png", {L"a.png", L"B.PNG"}},
      {L"*.*", {L".", L"..", L"a.png", L"B.PNG", L"c.jpg", L"noext", L"ab.pngx", L"sub"}},
      {L"*", {L".", L"..", L"a.png", L"B.PNG", L"c.jpg", L"noext", L"ab.pngx", L"sub"}},
      {L"?.jpg", {L"c.jpg"}},
      {L"a*", {L"a.png", L"ab.pngx"}},
      {L"SUB\\*.png", {L"inner.png"}},
      {L"b.png", {L"B.PNG"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(root + c.pattern), c.names) << c.pattern;

  DWORD error = 0;
  // Two kinds of nothing found: a folder without a match gives ERROR_FILE_NOT_FOUND, a missing
  // folder ERROR_PATH_NOT_FOUND.
  EXPECT_TRUE(Find(root + L"*.gif", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(Find(root + L"nofolder\\*.*", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  WIN32_FIND_DATAW data;
  // Without a wildcard the search finds the folder itself, not what it holds.
  HANDLE find = FindFirstFileW((root + L"sub").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
  // The handle is gone after the first close, so a second one is refused.
  EXPECT_FALSE(FindClose(find));
}

TEST(FilesTest, FreeSpaceIsSixtyFourBit) {
  testkit::TempDir dir;
  ULARGE_INTEGER free{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(dir.wpath().c_str(), &free, &total, &totalFree));
  struct statvfs vfs;
  ASSERT_EQ(statvfs(dir.path().c_str(), &vfs), 0);
  // Blocks are counted in units of f_frsize; the cast makes the product 64 bits wide before it is
  // compared.
  EXPECT_EQ(total.QuadPart, static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize);
  EXPECT_GT(free.QuadPart, 0u);
  // What the caller may use can be less than all that is free, for instance where blocks are
  // reserved, but never more.
  EXPECT_LE(free.QuadPart, totalFree.QuadPart);
  // On a volume below 4 GB the high half is rightly zero, so the check applies only to larger
  // ones.
  if (total.QuadPart > 0xFFFFFFFFull) {
    EXPECT_GT(total.HighPart, 0u);  // not cut to 32 bits
  }
  EXPECT_FALSE(GetDiskFreeSpaceExW((dir.wpath() + L"none").c_str(), &free, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FilesTest, PlacesFollowTheWindowsBufferRules) {
  wchar_t buffer[MAX_PATH];
  // The test relies on TMPDIR being set, and to a path without a closing slash, since the call is
  // expected to return exactly one.
  const std::wstring temp = platform::FromNativePath(getenv("TMPDIR")) + L"/";
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), temp.size());
  EXPECT_EQ(buffer, temp);
  // A buffer that is too small changes the meaning of the result: it is then the size needed with
  // the terminator, not the length written.
  EXPECT_EQ(GetTempPathW(2, buffer), temp.size() + 1);  // the size needed

  const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::wstring program = platform::FromNativePath(platform::ProgramFolder());
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(std::wstring(buffer).rfind(program, 0), 0u);
  // This call cuts the name instead: it returns the buffer size, 4, and keeps the last place for
  // the terminator.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 4), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(buffer[3], L'\0');

  LPWSTR part = nullptr;
  // "b/.." cancels out and the backslash becomes a slash. part points into buffer at the last
  // name, so it is valid only as long as buffer is unchanged.
  ASSERT_GT(GetFullPathNameW(L"/a/b/../c\\d.txt", MAX_PATH, buffer, &part), 0u);
  EXPECT_STREQ(buffer, L"/a/c/d.txt");
  EXPECT_STREQ(part, L"d.txt");
}

TEST(FilesTest, TempFileNamesAreUnique) {
  testkit::TempDir dir;
  wchar_t first[MAX_PATH], second[MAX_PATH];
  // A unique number of 0 makes the call choose a name and create the file, so the second call
  // finds the first name taken.
  ASSERT_NE(GetTempFileNameW(dir.wpath().c_str(), L"ovl", 0, first), 0u);
  ASSERT_NE(GetTempFileNameW(dir.wpath().c_str(), L"ovl", 0, second), 0u);
  EXPECT_STRNE(first, second);
  EXPECT_TRUE(PathFileExistsW(first));
  EXPECT_TRUE(PathFileExistsW(second));
  EXPECT_EQ(std::wstring(PathFindFileNameW(first)).rfind(L"ovl", 0), 0u);
  EXPECT_STREQ(PathFindExtensionW(first), L".tmp");
}

TEST(FilesTest, ShellPathHelpers) {
  EXPECT_STREQ(PathFindExtensionW(L"C:\\a.b\\name.Png"), L".Png");
  // The dot belongs to the folder, so there is no extension, and the result is an empty string
  // rather than null.
  EXPECT_STREQ(PathFindExtensionW(L"dir.x\\name"), L"");
  EXPECT_STREQ(PathFindFileNameW(L"Res\\XML\\a.xml"), L"a.xml");
  // A closing separator does not end the name: the last part is returned with it.
  EXPECT_STREQ(PathFindFileNameW(L"/a/b/"), L"b/");
  // The separator before the last name is cut with it, unless it is the root, which stays:
  // "\c.txt" leaves "\".
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } specs[] = {{L"a\\b\\c.txt", L"a\\b"}, {L"\\c.txt", L"\\"}, {L"c.txt", L""}, {L"/x/y", L"/x"}};
  for (const auto& c : specs) {
    wchar_t path[MAX_PATH];
    // The call shortens the path in place, so each case works on a writable copy.
    wcscpy(path, c.in);
    PathRemoveFileSpecW(path);
    EXPECT_STREQ(path, c.out) << c.in;
  }
  wchar_t path[MAX_PATH] = L"/data\\";
  // Both sides bring a separator and one is kept, in the form already there. The next append finds
  // none and adds '/'.
  ASSERT_TRUE(PathAppendW(path, L"\\Theme"));
  EXPECT_STREQ(path, L"/data\\Theme");
  ASSERT_TRUE(PathAppendW(path, L"a.jpg"));
  EXPECT_STREQ(path, L"/data\\Theme/a.jpg");
  ASSERT_TRUE(PathRenameExtensionW(path, L".png"));
  EXPECT_STREQ(path, L"/data\\Theme/a.png");
  PathRemoveExtensionW(path);
  EXPECT_STREQ(path, L"/data\\Theme/a");
  // MAX_PATH characters cannot fit a MAX_PATH buffer together with a terminator. The refused
  // append must leave the path as it was.
  const std::wstring tooLong(MAX_PATH, L'x');
  EXPECT_FALSE(PathAppendW(path, tooLong.c_str()));
  EXPECT_STREQ(path, L"/data\\Theme/a");
}

TEST(FilesTest, CreateDirectoryChain) {
  testkit::TempDir dir;
  // None of the three levels exists, and one call makes them all, unlike CreateDirectoryW.
  const std::wstring deep = dir.wpath() + L"a\\b\\c";
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(PathIsDirectoryW(deep.c_str()));
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, (dir.wpath() + L"A\\B").c_str(), nullptr), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, L"relative\\x", nullptr), ERROR_BAD_PATHNAME);
  dir.Write("file", "");
  // A plain file stands where a parent folder is needed, so the chain cannot be built.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, (dir.wpath() + L"file\\x").c_str(), nullptr), ERROR_PATH_NOT_FOUND);
}

TEST(FilesTest, ShellCopiesMovesAndDeletesFolders) {
  testkit::TempDir dir;
  dir.Write("src/Kid/a.jpg", "a");
  dir.Write("src/Kid/deep/b.jpg", "b");
  dir.Write("dst/Kid/old.jpg", "old");
  const std::wstring root = dir.wpath();
  // The shell call reads lists of paths, each ended by a zero and the list by one more. This adds
  // the first; the string's own terminator is the second.
  const auto list = [](const std::wstring& path) { return path + L'\0'; };  // plus the string's own

  // dst exists, so the copy lands in dst/Kid, where old.jpg already lies.
  std::wstring from = list(root + L"src\\Kid"), to = list(root + L"dst");
  SHFILEOPSTRUCTW copy{nullptr, FO_COPY, from.c_str(), to.c_str(), 0x214, FALSE, nullptr, nullptr};
  ASSERT_EQ(SHFileOperationW(&copy), 0);
  // The folder goes into the destination and merges with what is there.
  EXPECT_EQ(ReadFileBytes(dir.path() + "/dst/Kid/a.jpg"), "a");
  EXPECT_EQ(ReadFileBytes(dir.path() + "/dst/Kid/deep/b.jpg"), "b");
  EXPECT_EQ(ReadFileBytes(dir.path() + "/dst/Kid/old.jpg"), "old");

  // The target lies inside the source, so the copy would go on finding its own output.
  std::wstring into = list(root + L"src\\Kid\\deep");
  SHFILEOPSTRUCTW self{nullptr, FO_COPY, from.c_str(), into.c_str(), 0x214, FALSE, nullptr, nullptr};
  EXPECT_NE(SHFileOperationW(&self), 0);  // never into itself

  // This target does not exist, so the folder takes its name: the picture ends up in moved/deep,
  // not in moved/Kid/deep.
  std::wstring moved = list(root + L"moved");
  SHFILEOPSTRUCTW move{nullptr, FO_MOVE, from.c_str(), moved.c_str(), 0x214, FALSE, nullptr, nullptr};
  ASSERT_EQ(SHFileOperationW(&move), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() + "/moved/deep/b.jpg"), "b");
  EXPECT_FALSE(PathFileExistsW((root + L"src\\Kid").c_str()));

  // Two paths in one list, each with its own zero, the first in another case than on disk. Both
  // folders must go in a single call.
  std::wstring doomed = list(root + L"DST") + root + L"moved" + L'\0';
  SHFILEOPSTRUCTW del{nullptr, FO_DELETE, doomed.c_str(), nullptr, 0x214, FALSE, nullptr, nullptr};
  ASSERT_EQ(SHFileOperationW(&del), 0);
  EXPECT_FALSE(PathFileExistsW((root + L"dst").c_str()));
  EXPECT_FALSE(PathFileExistsW((root + L"moved").c_str()));
  // The request is unchanged, but both paths are gone, so it must report a failure instead of
  // quietly succeeding.
  EXPECT_NE(SHFileOperationW(&del), 0);  // nothing left to delete
}

TEST(FilesTest, FileTimesRoundTrip) {
  testkit::TempDir dir;
  const std::wstring path = dir.wpath() + L"t.bin";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME set;
  // A file time counts steps of 100 ns. This one is no whole number of microseconds, so storage
  // that rounds to seconds or microseconds would not give it back.
  set.dwHighDateTime = 0x01D00000;
  set.dwLowDateTime = 0x12345670;
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &set));
  FILETIME got{};
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &got));
  CloseHandle(file);
  EXPECT_EQ(got.dwHighDateTime, set.dwHighDateTime);
  EXPECT_EQ(got.dwLowDateTime, set.dwLowDateTime);
  WIN32_FILE_ATTRIBUTE_DATA info;
  // Read again by path after the handle is closed, so the time must have reached the file and not
  // just the open handle.
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info));
  EXPECT_EQ(info.ftLastWriteTime.dwLowDateTime, set.dwLowDateTime);
}

}  // namespace

// A write killed before its rename leaves its temporary file beside the
// target; the next look at the folder removes those of processes that no
// longer run (and of the older name without a process id, once ten minutes
// old), never a running process's, nothing else, and nothing below.
TEST(FilesTest, WritesLeftByEndedProcessesAreRemoved) {
  // The sequence is: one finished write, then left-over names of each kind, then the sweep, then a
  // look at the folder.
  testkit::TempDir dir;
  ASSERT_TRUE(platform::WriteOwnerOnlyFile(dir.wpath() + L"/notes", "notes"));
  const std::string made = platform::TemporaryNameTemplate();
  // The process id in the name is what later tells a running writer's file from an abandoned one;
  // the X's are to be filled in for each file.
  EXPECT_EQ(made, ".ovelle-" + std::to_string(getpid()) + "-XXXXXX");
  // A child that ends at once supplies the id of a process that no longer runs. _exit keeps it
  // from running the test program's own exit work.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its id still counts as
  // existing.
  waitpid(ended, nullptr, 0);
  const std::string dead = ".ovelle-" + std::to_string(ended) + "-";
  const std::string live = ".ovelle-" + std::to_string(getpid()) + "-";
  // The dead process's file and the aged oldOne must go. The running process's file and the fresh
  // newOne stay, and so does notes-of-mine, whose ending is not the six characters of a temporary
  // name.
  for (const std::string& name : {dead + "a1B2c3", live + "a1B2c3", std::string(".ovelle-oldOne"),
                                  std::string(".ovelle-newOne"), std::string(".ovelle-notes-of-mine"), std::string("keep")})
    dir.Write(name, "left");
  dir.Write("sub/" + dead + "x1y2z3", "below");
  // Twenty minutes ago, past the ten-minute limit; only oldOne is set back, so newOne shows that
  // age decides.
  const struct timespec old[2] = {{time(nullptr) - 1200, 0}, {time(nullptr) - 1200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir.path() + "/.ovelle-oldOne").c_str(), old, 0), 0);
  EXPECT_EQ(platform::RemoveLeftWrites(dir.wpath()), 2);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.insert(entry.path().filename().string());
  // "notes" is there from the finished write, and no temporary name of that write remains beside
  // it.
  EXPECT_EQ(left, (std::set<std::string>{live + "a1B2c3", ".ovelle-newOne", ".ovelle-notes-of-mine", "keep", "notes",
                                         "sub"}));
  EXPECT_EQ(ReadFileBytes(dir.path() + "/sub/" + dead + "x1y2z3"), "below");
}
