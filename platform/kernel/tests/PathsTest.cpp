#include <gtest/gtest.h>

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

TEST(PathsTest, NonUtf8NamesRoundTrip) {
  const std::string native = "/tmp/\xff\xfe-name";
  EXPECT_EQ(platform::NativePath(platform::FromNativePath(native)), native);
}

TEST(PathsTest, JoinPutsOneSeparator) {
  EXPECT_EQ(platform::JoinPath(L"/a/", L"\\b\\c"), L"/a/b/c");
  EXPECT_EQ(platform::JoinPath(L"/a", L"b"), L"/a/b");
  EXPECT_EQ(platform::JoinPath(L"", L"b"), L"b");
}

}  // namespace
