/*
 * Compares two files byte for byte, in chunks the size of the caller's buffers. The path overloads
 * open both files, and the descriptor overload does the comparing from the current read positions.
 */
#include "foundation/FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// False means a read error; reaching the end early is success, with *got below size.
bool ReadFull(int fd, char* buffer, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    const ssize_t n = ::read(fd, buffer + *got, size - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return true;
}

bool SameFileBytes(int fa, int fb, std::vector<char>& bufA, std::vector<char>& bufB) {
  bool same = fa >= 0 && fb >= 0;
  while (same) {
    size_t na = 0;
    size_t nb = 0;
    // Both buffers need the same size: with 4 and 8 bytes, two equal 10-byte files would give
    // counts 4 and 8 and read as different.
    if (!ReadFull(fa, bufA.data(), bufA.size(), &na) || !ReadFull(fb, bufB.data(), bufB.size(), &nb) || na != nb ||
        std::memcmp(bufA.data(), bufB.data(), na) != 0) {
      same = false;
      break;
    }
    if (na == 0) break;
  }
  return same;
}

bool SameFileBytes(const std::string& a, const std::string& b, std::vector<char>& bufA, std::vector<char>& bufB) {
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  const bool same = SameFileBytes(fa, fb, bufA, bufB);
  if (fa >= 0) ::close(fa);
  if (fb >= 0) ::close(fb);
  return same;
}

bool SameFileBytes(const std::string& a, const std::string& b) {
  std::vector<char> bufA(65536), bufB(65536);
  return SameFileBytes(a, b, bufA, bufB);
}
