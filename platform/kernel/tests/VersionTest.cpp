/*
 * Checks that version information is read from an ELF section of built binaries and of small files
 * made by hand. MakeBlock builds the version record, MakeElf wraps it in a minimal ELF file, and
 * FixedInfo takes a file through the size, load and query calls in that order. The failure tests
 * start from a valid record and damage one property at a time, so that an expected error can be
 * tied to one cause.
 */
#include <elf.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/Kernel.h"
#include "kernel/Version.h"
#include "testkit/TestFolders.h"

namespace {

// Each DWORD packs two 16-bit numbers with the more significant one on top: version 2.3 becomes
// 0x00020003.
constexpr DWORD kVersionMS = DWORD(OVELLE_VERSION_MAJOR) << 16 | OVELLE_VERSION_MINOR;
constexpr DWORD kVersionLS = DWORD(OVELLE_VERSION_PATCH) << 16 | OVELLE_VERSION_TWEAK;

std::wstring Wide(const std::string& native) { return platform::FromNativePath(native); }

std::string SelfPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink does not terminate the buffer, so the text is built from the returned length. A
  // failure gives an empty path.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// A small ELF64 file: the section header table is the null section, the
// name table and, when `payload` is given, a ".ovelle_version" section.
std::string MakeElf(const std::string* payload, uint32_t sectionType = SHT_PROGBITS) {
  // The explicit length is needed because the text starts with a null byte, where a plain C string
  // would end. The section names begin at offsets 1 and 11, which the sh_name fields below refer
  // to.
  const std::string names = std::string("\0.shstrtab\0.ovelle_version\0", 27);
  std::string data = names;
  // Taken before the payload is appended: the 64-byte ELF header plus 27 bytes of names puts the
  // payload at 91.
  const uint64_t payloadOffset = sizeof(Elf64_Ehdr) + data.size();
  if (payload) data += *payload;
  while (data.size() % 8) data += '\0';
  // Section 0 is the null section that ELF requires and stays all zero. The version section is
  // added only when there is a payload.
  std::vector<Elf64_Shdr> sections(payload ? 3 : 2);
  std::memset(sections.data(), 0, sections.size() * sizeof(Elf64_Shdr));
  sections[1].sh_name = 1;
  sections[1].sh_type = SHT_STRTAB;
  sections[1].sh_offset = sizeof(Elf64_Ehdr);
  sections[1].sh_size = names.size();
  if (payload) {
    sections[2].sh_name = 11;
    // The type can be set apart from the contents: with SHT_NOBITS the payload bytes are still
    // written, but the header says that the section occupies no space in the file.
    sections[2].sh_type = sectionType;
    sections[2].sh_offset = payloadOffset;
    sections[2].sh_size = payload->size();
  }
  Elf64_Ehdr eh;
  std::memset(&eh, 0, sizeof eh);
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_DYN;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_ehsize = sizeof(Elf64_Ehdr);
  // The section table follows the data, which was padded to a multiple of 8 so that the table is
  // aligned. A 92-byte payload gives 27 + 92 = 119, padded to 120, so the table starts at 184.
  eh.e_shoff = sizeof(Elf64_Ehdr) + data.size();
  eh.e_shentsize = sizeof(Elf64_Shdr);
  eh.e_shnum = static_cast<uint16_t>(sections.size());
  // Index of the section that holds the names; it has to match the position of the string table
  // above.
  eh.e_shstrndx = 1;
  return std::string(reinterpret_cast<const char*>(&eh), sizeof eh) + data +
         std::string(reinterpret_cast<const char*>(sections.data()), sections.size() * sizeof(Elf64_Shdr));
}

// A version block as the build makes it, padded to `size` bytes.
std::string MakeBlock(DWORD ms, DWORD ls, size_t size = 0) {
  const char16_t key[] = u"VS_VERSION_INFO";
  // Three 16-bit header words, the 32-byte key with its terminator and 2 bytes of padding make 40,
  // so the fixed information starts on a 4-byte boundary.
  std::string block(6 + sizeof key + 2, '\0');
  std::memcpy(&block[6], key, sizeof key);
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileVersionMS = ms;
  fixed.dwFileVersionLS = ls;
  block.append(reinterpret_cast<const char*>(&fixed), sizeof fixed);
  // Filled in before any padding is added, so the record gives its own length: 40 + 52 = 92 bytes.
  const uint16_t header[3] = {static_cast<uint16_t>(block.size()), sizeof fixed, 0};
  std::memcpy(&block[0], header, sizeof header);
  if (size > block.size()) block.resize(size, '\0');
  return block;
}

// Reads the fixed information of a file through the three calls.
bool FixedInfo(const std::wstring& file, VS_FIXEDFILEINFO* out) {
  // Starts non-zero so that the check below proves the call has written 0 to it.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return false;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", &value, &length)) return false;
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  // The value points into the local block, so it is copied out before the block is destroyed.
  std::memcpy(out, value, sizeof *out);
  return true;
}

TEST(VersionTest, BuiltProgramsAndLibrariesCarryTheProjectVersion) {
  struct Case {
    std::string file;
    DWORD type;
  };
  const Case cases[] = {
      {SelfPath(), VFT_APP},
      {platform::ProgramFolder() + "libOvelleRes.so", VFT_DLL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    VS_FIXEDFILEINFO info{};
    ASSERT_TRUE(FixedInfo(Wide(c.file), &info)) << GetLastError();
    EXPECT_EQ(info.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(info.dwFileVersionMS, kVersionMS);
    EXPECT_EQ(info.dwFileVersionLS, kVersionLS);
    EXPECT_EQ(info.dwProductVersionMS, kVersionMS);
    EXPECT_EQ(info.dwProductVersionLS, kVersionLS);
    EXPECT_EQ(info.dwFileType, c.type);
  }
}

TEST(VersionTest, AHandMadeSectionIsReadAsWritten) {
  testkit::TempDir dir;
  // Stands for version 2.3.4.65535, which also shows that a low word with all bits set does not
  // spill into its neighbour.
  const std::string block = MakeBlock(0x00020003, 0x0004FFFF, 200);  // padding after the record
  const std::string file = dir.Write("versioned.so", MakeElf(&block));
  VS_FIXEDFILEINFO info{};
  ASSERT_TRUE(FixedInfo(Wide(file), &info));
  EXPECT_EQ(info.dwFileVersionMS, 0x00020003u);
  EXPECT_EQ(info.dwFileVersionLS, 0x0004FFFFu);
  // The size is the record's own, not the section's.
  EXPECT_EQ(GetFileVersionInfoSizeW(Wide(file).c_str(), nullptr), 92u);
}

TEST(VersionTest, FilesWithoutASoundBlockGiveNothing) {
  testkit::TempDir dir;
  const std::string self = testkit::ReadFileBytes(SelfPath());
  // Makes sure that the 64-byte and half-length copies below really are cut short.
  ASSERT_GT(self.size(), 4096u);
  const std::string good = MakeBlock(0x00010000, 0);
  std::string badSignature = good;
  // Byte 40 is the first byte of the fixed information and so of its signature; flipping one bit
  // is enough to break it.
  badSignature[40] ^= 1;
  std::string badKey = good;
  badKey[6] = 'X';
  // One byte past 16 KB. The record inside still states 92 bytes, so the size of the section is
  // what gets refused.
  const std::string oversize = MakeBlock(0x00010000, 0, 16 * 1024 + 1);
  std::string overlong = good;  // a record longer than its section
  // Raises the stated length from 92 (0x5C) to 255 while the section still holds 92 bytes.
  overlong[0] = char(0xFF);
  struct Case {
    const char* what;
    std::string file;
    DWORD error;
  };
  const Case cases[] = {
      {"missing file", dir.path() + "/none.so", ERROR_FILE_NOT_FOUND},
      {"missing folder", dir.path() + "/none/none.so", ERROR_PATH_NOT_FOUND},
      {"folder", dir.path(), ERROR_ACCESS_DENIED},
      {"empty file", dir.Write("empty", ""), ERROR_BAD_FORMAT},
      {"text file", dir.Write("notes.txt", "Just some words,\nnothing more.\n"), ERROR_BAD_FORMAT},
      {"program without the section", "/bin/true", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"ELF without the section", dir.Write("plain.so", MakeElf(nullptr)), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"ELF header only", dir.Write("header.so", self.substr(0, sizeof(Elf64_Ehdr))), ERROR_BAD_FORMAT},
      {"ELF cut in half", dir.Write("half.so", self.substr(0, self.size() / 2)), ERROR_BAD_FORMAT},
      {"block over 16 KB", dir.Write("big.so", MakeElf(&oversize)), ERROR_INVALID_DATA},
      {"section without data", dir.Write("nobits.so", MakeElf(&good, SHT_NOBITS)), ERROR_INVALID_DATA},
      {"wrong signature", dir.Write("signature.so", MakeElf(&badSignature)), ERROR_INVALID_DATA},
      {"wrong key", dir.Write("key.so", MakeElf(&badKey)), ERROR_INVALID_DATA},
      {"record longer than the section", dir.Write("long.so", MakeElf(&overlong)), ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring file = Wide(c.file);
    DWORD handle = 1;
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(file.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(handle, 0u);
    // Larger than any block in the table, so a short buffer cannot be the reason for the refusal
    // and the load has to report the same error as the size call.
    std::vector<unsigned char> buffer(32 * 1024, 0xAB);
    SetLastError(0);
    EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(buffer.size()), buffer.data()));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(VersionTest, ShortBuffersAndOtherQueriesAreRefused) {
  const std::wstring self = Wide(SelfPath());
  const DWORD size = GetFileVersionInfoSizeW(self.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> block(size);
  SetLastError(0);
  // One byte short is already refused; the same call with the full size succeeds below.
  EXPECT_FALSE(GetFileVersionInfoW(self.c_str(), 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetFileVersionInfoW(self.c_str(), 0, size, block.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  // The blocks built here carry the fixed information alone, and a query for a named string is
  // refused.
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\FileVersion", &value, &length));
  // A block that is not a version block.
  std::vector<unsigned char> junk(size, 0);
  EXPECT_FALSE(VerQueryValueW(junk.data(), L"\\", &value, &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

}  // namespace
