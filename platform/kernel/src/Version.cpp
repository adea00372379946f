// Version resources: the ".ovelle_version" section of an ELF file, read
// through the section headers with plain reads. Nothing of the file is
// mapped, loaded or run, and every offset and count from the file is checked
// against the file's size before it is used.
#include "kernel/Version.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "FileText.h"
#include "kernel/Errors.h"
#include "kernel/Paths.h"

namespace {

constexpr char kSectionName[] = ".ovelle_version";
constexpr uint64_t kMaxBlock = 16 * 1024;
// The record header: wLength, wValueLength, wType, then the UTF-16 key.
constexpr size_t kHeaderWords = 3;
constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `size` bytes at `offset`; false on a short read or an error.
bool ReadAt(int fd, uint64_t offset, void* out, size_t size) {
  char* p = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool InFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

uint16_t Word(const unsigned char* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// The offset of the root record's value when `block` (of `size` bytes) is a
// version block whose value is a VS_FIXEDFILEINFO with its signature; else 0.
size_t FixedInfoOffset(const unsigned char* block, size_t size) {
  const size_t keyOffset = kHeaderWords * 2;
  const size_t keyBytes = sizeof kRootKey;  // with its terminator
  const size_t valueOffset = Align4(keyOffset + keyBytes);
  if (size < valueOffset + sizeof(VS_FIXEDFILEINFO)) return 0;
  const uint16_t length = Word(block);
  const uint16_t valueLength = Word(block + 2);
  if (length < valueOffset + sizeof(VS_FIXEDFILEINFO) || length > size) return 0;
  if (valueLength != sizeof(VS_FIXEDFILEINFO)) return 0;
  for (size_t i = 0; i < keyBytes / 2; ++i) {
    if (Word(block + keyOffset + 2 * i) != static_cast<uint16_t>(kRootKey[i])) return 0;
  }
  DWORD signature;
  std::memcpy(&signature, block + valueOffset, sizeof signature);
  return signature == VS_FFI_SIGNATURE ? valueOffset : 0;
}

// The whole block of the file's version section, or false with the error.
bool ReadVersionBlock(LPCWSTR fileName, std::vector<unsigned char>* block, DWORD* error) {
  if (!fileName || !*fileName) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  const std::string native = platform::NativePath(fileName);
  Fd fd(open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    *error = platform::filetext::ErrorForPath(errno, native);
    return false;
  }
  struct stat st;
  if (fstat(fd.get(), &st) != 0) {
    *error = platform::Win32ErrorFromErrno(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_BAD_FORMAT;
    return false;
  }
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);

  Elf64_Ehdr eh;
  if (!ReadAt(fd.get(), 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB) {
    *error = ERROR_BAD_FORMAT;
    return false;
  }
  if (eh.e_shoff == 0) {  // no section headers at all
    *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return false;
  }
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || !InFile(eh.e_shoff, sizeof(Elf64_Shdr), fileSize)) {
    *error = ERROR_BAD_FORMAT;
    return false;
  }
  // Counts past the 16-bit fields live in the first section header.
  Elf64_Shdr first;
  if (!ReadAt(fd.get(), eh.e_shoff, &first, sizeof first)) {
    *error = ERROR_BAD_FORMAT;
    return false;
  }
  const uint64_t count = eh.e_shnum != 0 ? eh.e_shnum : first.sh_size;
  const uint64_t namesIndex = eh.e_shstrndx != SHN_XINDEX ? eh.e_shstrndx : first.sh_link;
  if (count == 0 || count > fileSize / sizeof(Elf64_Shdr) ||
      !InFile(eh.e_shoff, count * sizeof(Elf64_Shdr), fileSize) || namesIndex >= count) {
    *error = ERROR_BAD_FORMAT;
    return false;
  }
  std::vector<Elf64_Shdr> sections(count);
  if (!ReadAt(fd.get(), eh.e_shoff, sections.data(), count * sizeof(Elf64_Shdr))) {
    *error = ERROR_BAD_FORMAT;
    return false;
  }
  const Elf64_Shdr& names = sections[namesIndex];
  if (names.sh_type != SHT_STRTAB || !InFile(names.sh_offset, names.sh_size, fileSize)) {
    *error = ERROR_BAD_FORMAT;
    return false;
  }
  std::string nameTable(names.sh_size, '\0');
  if (!ReadAt(fd.get(), names.sh_offset, nameTable.data(), nameTable.size())) {
    *error = ERROR_BAD_FORMAT;
    return false;
  }

  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= nameTable.size()) continue;
    // The name must end inside the table; strcmp would run past it otherwise.
    const size_t end = nameTable.find('\0', s.sh_name);
    if (end == std::string::npos || nameTable.compare(s.sh_name, end - s.sh_name, kSectionName) != 0) {
      continue;
    }
    if (s.sh_type != SHT_PROGBITS || s.sh_size == 0 || s.sh_size > kMaxBlock) {
      *error = ERROR_INVALID_DATA;
      return false;
    }
    if (!InFile(s.sh_offset, s.sh_size, fileSize)) {
      *error = ERROR_BAD_FORMAT;
      return false;
    }
    std::vector<unsigned char> bytes(s.sh_size);
    if (!ReadAt(fd.get(), s.sh_offset, bytes.data(), bytes.size())) {
      *error = ERROR_BAD_FORMAT;
      return false;
    }
    if (FixedInfoOffset(bytes.data(), bytes.size()) == 0) {
      *error = ERROR_INVALID_DATA;
      return false;
    }
    bytes.resize(Word(bytes.data()));  // the record's own length; padding goes
    *block = std::move(bytes);
    return true;
  }
  *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  return false;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<unsigned char> block;
  DWORD error = 0;
  if (!ReadVersionBlock(fileName, &block, &error)) {
    SetLastError(error);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD /*handle*/, DWORD length, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<unsigned char> block;
  DWORD error = 0;
  if (!ReadVersionBlock(fileName, &block, &error)) {
    SetLastError(error);
    return FALSE;
  }
  if (length < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  if (!block || !subBlock || !buffer || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* bytes = static_cast<const unsigned char*>(block);
  // The block's own length bounds every look inside it.
  const size_t offset = FixedInfoOffset(bytes, Word(bytes));
  if (offset == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (std::wcscmp(subBlock, L"\\") != 0) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *buffer = const_cast<unsigned char*>(bytes + offset);
  *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}
