// The program's own cursors by number: image files compiled into the program,
// registered at start-up with their hot spots. LoadCursor hands out one
// handle per number; the Qt cursor behind it is made on the GUI thread the
// first time a window shows it.
#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "UserInternal.h"

namespace {

constexpr uintptr_t kProgramCursorBase = 0x20000000;
constexpr uintptr_t kProgramCursorEnd = kProgramCursorBase + 0x10000;

struct ProgramCursorData {
  std::vector<unsigned char> bytes;
  POINT hotSpot{0, 0};
  bool made = false;  // the Qt cursor below is of these bytes
  QCursor cursor;
};

std::mutex g_mu;
std::map<UINT, ProgramCursorData> g_cursors;

}  // namespace

namespace platform {

void RegisterProgramCursor(UINT id, const void* data, size_t size, POINT hotSpot) {
  std::lock_guard<std::mutex> lock(g_mu);
  ProgramCursorData& entry = g_cursors[id];
  auto bytes = static_cast<const unsigned char*>(data);
  entry.bytes.assign(bytes, bytes + (data ? size : 0));
  entry.hotSpot = hotSpot;
  entry.made = false;
}

}  // namespace platform

namespace platform::user {

HCURSOR LoadProgramCursor(UINT id) {
  if (id >= kProgramCursorEnd - kProgramCursorBase) return nullptr;
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = g_cursors.find(id);
  if (it == g_cursors.end()) return nullptr;
  // Bytes that are no picture load nothing, as a missing resource would.
  if (QImage::fromData(it->second.bytes.data(), static_cast<int>(it->second.bytes.size())).isNull())
    return nullptr;
  return reinterpret_cast<HCURSOR>(kProgramCursorBase + id);
}

bool ProgramCursorOf(HCURSOR cursor, QCursor* out) {
  const auto value = reinterpret_cast<uintptr_t>(cursor);
  if (value < kProgramCursorBase || value >= kProgramCursorEnd) return false;
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = g_cursors.find(static_cast<UINT>(value - kProgramCursorBase));
  if (it == g_cursors.end()) return false;
  ProgramCursorData& entry = it->second;
  if (!entry.made) {
    QImage image = QImage::fromData(entry.bytes.data(), static_cast<int>(entry.bytes.size()));
    if (image.isNull()) return false;
    const int x = std::clamp<int>(entry.hotSpot.x, 0, image.width() - 1);
    const int y = std::clamp<int>(entry.hotSpot.y, 0, image.height() - 1);
    entry.cursor = QCursor(QPixmap::fromImage(image), x, y);
    entry.made = true;
  }
  if (out) *out = entry.cursor;
  return true;
}

}  // namespace platform::user
