#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "testkit/TestFolders.h"
#include "foundation/MD5Checksum.h"

namespace {

std::string Narrow(const CString& text) { return platform::ToUtf8(text.GetString()); }

CString WidePath(const std::string& native) { return CString(platform::FromNativePath(native).c_str()); }

// Bytes 3, 10, 17 … (mod 256): not all alike, so a wrong block order shows.
std::string Pattern(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
  return bytes;
}

struct DigestCase {
  std::string content;
  const char* digest;
};

TEST(MD5Checksum, FilesGiveTheStandardDigestsAcrossPaddingAndBlockBoundaries) {
  const DigestCase cases[] = {
      // The test suite of the MD5 definition.
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Lengths either side of the padding limit (56) and the block size (64),
      // short files, and several whole 64 KiB reads with a part of one after.
      {Pattern(55), "52c0e574e1198de5fe3f8f11440dcb1b"},
      {Pattern(56), "46c9907fc908ee68b1e7b8e71286a518"},
      {Pattern(63), "a62f6d59e837867693f042f5b8f5a236"},
      {Pattern(64), "7160b8fb5e9e4023d549c3971fbaeead"},
      {Pattern(65), "70bd662e7aefbda85a0f7244167b7897"},
      {Pattern(1024), "a66351d9c8f941b70a02eaf9c41e69c3"},
      {Pattern(3072), "d21bd88155c08600e17d806130f0d332"},
      {Pattern(3 * 65536 + 17), "06f2b4b2701bf945a55f71228f0c6f7c"},
  };
  testkit::TempDir dir;
  const std::regex form("[0-9a-f]{32}");
  int n = 0;
  for (const DigestCase& c : cases) {
    const std::string path = dir.Write("f" + std::to_string(n++), c.content);
    const std::string digest = Narrow(CMD5Checksum::GetMD5(WidePath(path)));
    EXPECT_EQ(digest, c.digest) << "length " << c.content.size();
    // The update lists compare exactly: two lower-case digits per byte.
    EXPECT_TRUE(std::regex_match(digest, form)) << digest;
  }
}

// The system's own md5sum on the same file: the update lists are made by
// other tools, so the digests must agree byte for byte.
std::string Md5Sum(const std::string& path) {
  std::string command = "md5sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char line[128] = {};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  return read ? std::string(line).substr(0, 32) : std::string();
}

TEST(MD5Checksum, AgreesWithMd5sumFromEmptyToSeveralMegabytes) {
  testkit::TempDir dir;
  for (size_t length : {size_t(0), size_t(1), size_t(64), size_t(3 * 1024 * 1024 + 17)}) {
    const std::string path = dir.Write("m" + std::to_string(length), Pattern(length));
    const std::string expected = Md5Sum(path);
    ASSERT_EQ(expected.size(), 32u) << "md5sum did not run";
    EXPECT_EQ(Narrow(CMD5Checksum::GetMD5(WidePath(path))), expected) << "length " << length;
  }
}

TEST(MD5Checksum, DigestsAnOpenFileFromItsPosition) {
  testkit::TempDir dir;
  const std::string path = dir.Write("f", "abcdefghijklmnopqrstuvwxyz");
  CFile file(WidePath(path).GetString(), CFile::modeRead | CFile::shareDenyNone);
  file.Seek(3, CFile::begin);
  EXPECT_EQ(Narrow(CMD5Checksum::GetMD5(file)), "07fde9b20ce589b1339ee0c004988a79");
}

TEST(MD5Checksum, AFileThatCannotBeReadGivesATextThatMatchesNoKey) {
  testkit::TempDir dir;
  dir.Write("sub/f", "x");
  for (const std::string& path : {dir.path() + "/missing.bin", dir.path() + "/sub"}) {
    CString digest;
    EXPECT_NO_THROW(digest = CMD5Checksum::GetMD5(WidePath(path))) << path;
    EXPECT_TRUE(digest.IsEmpty()) << path;
  }
}

}  // namespace
