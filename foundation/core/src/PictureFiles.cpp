#include "foundation/PictureFiles.h"

#include <algorithm>
#include <string>

#include "kernel/Files.h"

namespace {

// The tail of a JPEG searched for its end marker.
constexpr LONGLONG kJpegTail = 64 * 1024;

}  // namespace

bool IsJpegCutShort(const wchar_t* path) {
  if (!path || !*path) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char head[3] = {};
  DWORD got = 0;
  const bool jpeg = ReadFile(file, head, sizeof head, &got, nullptr) && got == sizeof head && head[0] == 0xFF &&
                    head[1] == 0xD8 && head[2] == 0xFF;
  // The markers are looked for in the file's tail, where a whole file has its
  // end marker (perhaps followed by a trailer).
  bool cut = jpeg;
  LARGE_INTEGER size{};
  if (jpeg && GetFileSizeEx(file, &size) && size.QuadPart > 2) {
    const LONGLONG want = std::min(size.QuadPart, kJpegTail);
    LARGE_INTEGER at{};
    at.QuadPart = size.QuadPart - want;
    std::string tail(static_cast<size_t>(want), '\0');
    DWORD read = 0;
    if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
        ReadFile(file, tail.data(), static_cast<DWORD>(want), &read, nullptr) && read == want) {
      const size_t end = tail.rfind("\xFF\xD9");
      const size_t scan = tail.rfind("\xFF\xDA");
      cut = end == std::string::npos || (scan != std::string::npos && scan > end);
    }
  }
  CloseHandle(file);
  return cut;
}
