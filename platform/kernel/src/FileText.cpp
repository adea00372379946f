/*
 * Converts text, times, attributes and error codes between Win32 forms and POSIX ones, and reads
 * or replaces whole files through descriptors. Utf8Sequence is the shared decoder behind FromUtf8
 * and IsValidUtf8, so a sequence one carries through byte by byte is a sequence the other refuses.
 * ToUtf8 has to stay the inverse of FromUtf8, or names read from disk would no longer lead back to
 * their files. WriteWholeFile and ReadWholeFile report through an error parameter and leave the
 * last error alone; a failed open goes through ErrorForPath.
 */
#include "FileText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwctype>

#include "kernel/Errors.h"
#include "kernel/Files.h"

namespace platform {

namespace filetext {

std::string ToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    uint32_t c = static_cast<uint32_t>(wc);
    // Has to come before the surrogate test below, which would turn U+DC80..U+DCFF into U+FFFD.
    // U+DCFF gives back the byte 0xFF.
    if (c >= 0xDC80 && c <= 0xDCFF) {  // a raw byte carried through
      out.push_back(static_cast<char>(c - 0xDC00));
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // U+00E9 becomes C3 A9: the upper bits 0x03 go into the lead byte, the low six bits 0x29
      // into the next.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Other surrogates have no UTF-8 form, so U+FFFD takes their place.
      if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x110000) {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out += "\xEF\xBF\xBD";
    }
  }
  return out;
}

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Sequence(const std::string& s, size_t i, uint32_t* cp) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  size_t len;
  uint32_t c;
  // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  uint32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Refusing surrogates keeps the round trip exact: ED B2 80 would decode to U+DC80, which ToUtf8
  // writes as the single byte 80.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *cp = c;
  return len;
}
}  // namespace

std::wstring FromUtf8(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp = 0;
    size_t n = Utf8Sequence(bytes, i, &cp);
    if (n == 0) {
      // ASCII bytes decode, so a byte that gets here is at least 0x80 and lands in U+DC80..U+DCFF.
      // One byte is consumed: C3 41 gives U+DCC3 and then "A".
      out.push_back(static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(cp));
      i += n;
    }
  }
  return out;
}

bool IsValidUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp = 0;
    size_t n = Utf8Sequence(bytes, i, &cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

wchar_t FoldCase(wchar_t c) {
  // ASCII is folded by hand, independent of the locale that towlower follows.
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDelta = 116444736000000000LL;

FILETIME FileTimeFromTimespec(const timespec& ts) {
  int64_t v = static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 + kEpochDelta;
  // Times before 1601 have no FILETIME and become 0.
  if (v < 0) v = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) >> 32);
  return ft;
}

timespec TimespecFromFileTime(const FILETIME& ft) {
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  v -= kEpochDelta;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(v / 10000000LL);
  int64_t rem = v % 10000000LL;
  // Division rounds toward zero, but tv_nsec must not be negative. One tick before 1970 (v = -1)
  // becomes tv_sec -1 and tv_nsec 999999900.
  if (rem < 0) {
    rem += 10000000LL;
    ts.tv_sec -= 1;
  }
  ts.tv_nsec = static_cast<long>(rem * 100);
  return ts;
}

DWORD AttributesFromStat(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

DWORD MissingPathError(const std::string& native) {
  const size_t slash = native.find_last_of('/');
  // With no folder part, or with the root as parent, there is no parent that could be missing.
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  const std::string parent = native.substr(0, slash);
  return (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND
                                                                 : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorForPath(int err, const std::string& native) {
  return err == ENOENT ? MissingPathError(native) : Win32ErrorFromErrno(err);
}

std::string TemporaryName() { return std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-XXXXXX"; }

bool WriteWholeFile(const std::string& native, const std::string& bytes, DWORD* error, int mode) {
  const size_t slash = native.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
  std::string temp = (slash == std::string::npos ? std::string() : folder) + TemporaryName();
  // mkostemp writes the chosen name into temp, which rename and unlink use below.
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = ErrorForPath(errno, native);
    return false;
  }
  struct stat old;
  // mkostemp creates the file with mode 0600, so the old file's mode has to be read and applied
  // before the rename.
  if (mode < 0) mode = stat(native.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  fchmod(fd, static_cast<mode_t>(mode));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const int writeErr = done == bytes.size() ? 0 : (errno ? errno : EIO);
  // The data reaches the disk before the name points at it; renaming first could leave an empty or
  // partial file after a crash.
  const bool synced = writeErr == 0 && fsync(fd) == 0;
  // Saved here because close may change errno.
  const int syncErr = synced ? 0 : (writeErr ? writeErr : errno);
  close(fd);
  if (!synced || rename(temp.c_str(), native.c_str()) != 0) {
    *error = Win32ErrorFromErrno(synced ? errno : syncErr);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// A failed open leaves *bytes as it was; a failed read leaves the part read so far.
bool ReadWholeFile(const std::string& native, std::string* bytes, DWORD* error) {
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = ErrorForPath(errno, native);
    return false;
  }
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Win32ErrorFromErrno(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

}  // namespace filetext

}  // namespace platform
