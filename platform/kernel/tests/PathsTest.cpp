#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "testkit/TestFolders.h"

namespace {

TEST(PathsTest, NormalizesSeparatorsAndDots) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"Res\\XML\\a.xml", L"Res/XML/a.xml"},
      {L"/data//x/./y", L"/data/x/y"},
      {L"\\\\a\\b\\", L"/a/b/"},
      {L"./a", L"a"},
      {L"a\\..\\b", L"a/../b"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::NormalizePath(c.in), c.out) << c.in;
}

TEST(PathsTest, DrivePathsNameNothing) {
  EXPECT_TRUE(platform::IsDrivePath(L"C:\\Program Files\\x"));
  EXPECT_TRUE(platform::IsDrivePath(L"d:"));
  EXPECT_FALSE(platform::IsDrivePath(L"/home/c:/x"));
  EXPECT_FALSE(platform::IsDrivePath(L"ab:\\x"));
  // Every native call on a drive path fails instead of touching the disk.
  EXPECT_EQ(platform::NativePath(L"C:\\x.txt").rfind("/dev/null/", 0), 0u);
}

TEST(PathsTest, ResolvesExistingComponentsIgnoringCase) {
  testkit::TempDir dir;
  dir.Write("res/xml/A.xml", "x");
  const std::wstring root = dir.wpath();
  EXPECT_EQ(platform::ResolvePath(root + L"Res\\XML\\a.xml"), root + L"res/xml/A.xml");
  // A missing name keeps the spelling given; the folders above it still resolve.
  EXPECT_EQ(platform::ResolvePath(root + L"RES\\New.TXT"), root + L"res/New.TXT");
  EXPECT_EQ(platform::ResolvePath(root + L"RES\\Missing\\b.xml"), root + L"res/Missing/b.xml");
  // Only the last name differs: in a folder, or a folder itself.
  EXPECT_EQ(platform::ResolvePath(root + L"res/xml/a.XML"), root + L"res/xml/A.xml");
  EXPECT_EQ(platform::ResolvePath(root + L"res/XML/"), root + L"res/xml/");
  EXPECT_EQ(platform::ResolvePath(root + L"res/xml/new.xml"), root + L"res/xml/new.xml");
}

TEST(PathsTest, ResolutionPrefersExactSpellingAndIsStableAmongTwins) {
  testkit::TempDir dir;
  dir.Write("Photo.png", "upper");
  dir.Write("photo.png", "lower");
  const std::wstring root = dir.wpath();
  EXPECT_EQ(platform::ResolvePath(root + L"photo.png"), root + L"photo.png");
  EXPECT_EQ(platform::ResolvePath(root + L"PHOTO.PNG"), root + L"Photo.png");  // smallest byte order
}

// Missing names are looked for in folded listings kept between calls: each
// change to the folder, made behind the layer's back, shows at once, also when
// the folder's time does not move (two changes within one tick of a file
// system's clock look like one).
TEST(PathsTest, KeptListingsFollowEveryChangeToTheFolder) {
  struct Case {
    const char* what;
    std::vector<const char*> files;              // in the folder "f" before
    std::function<void(const std::string&)> change;  // given the folder's native path
    const wchar_t* asked;                        // below "f"
    const wchar_t* resolved;
  };
  auto run = [](const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; };
  const Case cases[] = {
      {"created in another case", {"a.txt"},
       [](const std::string& f) { std::fclose(std::fopen((f + "/NEW.TXT").c_str(), "w")); },
       L"new.txt", L"NEW.TXT"},
      {"created by another program", {"a.txt"}, [&](const std::string& f) { run("touch '" + f + "/Other.Txt'"); },
       L"OTHER.TXT", L"Other.Txt"},
      {"deleted", {"Old.txt"}, [](const std::string& f) { unlink((f + "/Old.txt").c_str()); },
       L"old.TXT", L"old.TXT"},
      {"renamed: the old name", {"B.txt"},
       [](const std::string& f) { rename((f + "/B.txt").c_str(), (f + "/c.TXT").c_str()); }, L"b.txt",
       L"b.txt"},
      {"renamed: the new name", {"B.txt"},
       [](const std::string& f) { rename((f + "/B.txt").c_str(), (f + "/c.TXT").c_str()); }, L"C.txt",
       L"c.TXT"},
      {"moved in from another folder", {"a.txt"},
       [](const std::string& f) {
         std::fclose(std::fopen((f + "/../D.txt").c_str(), "w"));
         rename((f + "/../D.txt").c_str(), (f + "/D.txt").c_str());
       },
       L"d.TXT", L"D.txt"},
      {"a twin of smaller byte order", {"photo.png"},
       [](const std::string& f) { std::fclose(std::fopen((f + "/Photo.png").c_str(), "w")); }, L"PHOTO.PNG",
       L"Photo.png"},
      {"deleted and made again in another case", {"Page.xml"},
       [](const std::string& f) {
         unlink((f + "/Page.xml").c_str());
         std::fclose(std::fopen((f + "/PAGE.XML").c_str(), "w"));
       },
       L"page.xml", L"PAGE.XML"},
      {"the folder replaced by another of its name", {"E.txt"},
       [&](const std::string& f) {
         rename(f.c_str(), (f + "-old").c_str());
         mkdir(f.c_str(), 0700);
         std::fclose(std::fopen((f + "/e.TXT").c_str(), "w"));
       },
       L"E.Txt", L"e.TXT"},
  };
  for (const Case& c : cases) {
    for (const bool sameTime : {false, true}) {
      testkit::TempDir dir;
      const std::string folder = dir.path() + "/f";
      dir.Write("f/.keep", "");
      for (const char* name : c.files) dir.Write(std::string("f/") + name, "x");
      const std::wstring root = dir.wpath() + L"f/";
      // A few misses in a folder make its listing kept.
      for (int k = 0; k < 4; ++k) platform::ResolvePath(root + L"missing" + std::to_wstring(k) + L".bin");
      platform::ResolvePath(root + c.asked);
      struct stat before;
      ASSERT_EQ(stat(folder.c_str(), &before), 0);
      c.change(folder);
      if (sameTime) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
      }
      EXPECT_EQ(platform::ResolvePath(root + c.asked), root + c.resolved)
          << c.what << (sameTime ? ", the folder's time put back" : "");
    }
  }
}

TEST(PathsTest, LookupsRightAfterCreatingSeeTheNewFileOnEveryThread) {
  testkit::TempDir dir;
  dir.Write("month/.keep", "");
  const std::wstring root = dir.wpath() + L"month/";
  // More folders than are kept, so listings are dropped and read again meanwhile.
  std::vector<std::wstring> others;
  for (int k = 0; k < 24; ++k) {
    dir.Write("other" + std::to_string(k) + "/X.txt", "x");
    others.push_back(dir.wpath() + L"other" + std::to_wstring(k) + L"/");
  }
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 150; ++i) {
        const std::string name = "IMG_" + std::to_string(t) + "_" + std::to_string(i) + ".JPG";
        const std::wstring asked = root + L"img_" + std::to_wstring(t) + L"_" + std::to_wstring(i) + L".jpg";
        if (platform::ResolvePath(asked) != asked) ++wrong[t];  // not there yet
        std::fclose(std::fopen((dir.path() + "/month/" + name).c_str(), "w"));
        if (platform::ResolvePath(asked) != root + platform::FromNativePath(name)) ++wrong[t];
        if (platform::ResolvePath(others[(t * 150 + i) % others.size()] + L"x.TXT") !=
            others[(t * 150 + i) % others.size()] + L"X.txt")
          ++wrong[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(PathsTest, NonUtf8NamesRoundTrip) {
  const std::string native = "/tmp/\xff\xfe-name";
  EXPECT_EQ(platform::NativePath(platform::FromNativePath(native)), native);
}

TEST(PathsTest, JoinPutsOneSeparator) {
  EXPECT_EQ(platform::JoinPath(L"/a/", L"\\b\\c"), L"/a/b/c");
  EXPECT_EQ(platform::JoinPath(L"/a", L"b"), L"/a/b");
  EXPECT_EQ(platform::JoinPath(L"", L"b"), L"b");
}

// A listed name is read from its own folder only: a name that the layer
// would read as a path yields no path at all.
TEST(PathsTest, ListedNamesStayInTheirFolder) {
  struct Case {
    const wchar_t* name;
    const wchar_t* joined;
  } const cases[] = {
      {L"photo.jpg", L"/pics/photo.jpg"},
      {L"12:30 party.jpg", L"/pics/12:30 party.jpg"},
      {L"..jpg", L"/pics/..jpg"},
      {L".hidden", L"/pics/.hidden"},
      {L"..\\outside.jpg", L""},
      {L"..\\.local\\share\\Ovelle\\Users\\papa\\y_2026\\1.jpg", L""},
      {L"sub/photo.jpg", L""},
      {L"a\\b.jpg", L""},
      {L"\\photo.jpg", L""},
      {L"..", L""},
      {L".", L""},
      {L"", L""},
      {L"C:", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsPlainName(c.name), *c.joined != 0) << c.name;
    EXPECT_EQ(platform::JoinListedName(L"/pics", c.name), c.joined) << c.name;
  }
}

TEST(PathsTest, FittedNamesKeepTheirTailAndWholeCharacters) {
  const std::wstring ascii(250, L'L');
  const std::wstring copy = platform::FitFileName(ascii, L"_Copy_Copy.jpg");
  EXPECT_EQ(platform::ToUtf8(copy).size(), platform::kMaxFileNameBytes);
  EXPECT_EQ(copy, std::wstring(241, L'L') + L"_Copy_Copy.jpg");
  EXPECT_EQ(platform::FitFileName(L"short", L"_Copy.jpg"), L"short_Copy.jpg");
  EXPECT_EQ(platform::FitFileName(L"", L"_Copy.jpg"), L"_Copy.jpg");

  // Three bytes a character: 82 of them and "_Copy.jpg" make 255 bytes, and
  // no character is cut in two.
  const std::wstring wide(84, L'\u7167');
  const std::wstring fitted = platform::FitFileName(wide, L"_Copy.jpg");
  EXPECT_EQ(fitted, std::wstring(82, L'\u7167') + L"_Copy.jpg");
  EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(fitted)), fitted);

  // Nothing fits: no name rather than a cut extension or an empty stem.
  EXPECT_EQ(platform::FitFileName(L"a", std::wstring(255, L'x')), L"");
  EXPECT_EQ(platform::FitFileName(L"a", std::wstring(256, L'x')), L"");
  EXPECT_EQ(platform::FitFileName(L"", std::wstring(255, L'x')), std::wstring(255, L'x'));
}

}  // namespace
