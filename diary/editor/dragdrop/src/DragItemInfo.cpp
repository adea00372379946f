/*
 * Packs a drag record into one global memory block and unpacks it on the receiving side.
 * DoDragDrop writes the block and hands it to a data source; ReadData fetches a block from the
 * dragged object, and ReadGlobal checks all of it before changing the record.
 */
#include "diary/DragItemInfo.h"

#include <cstdint>
#include <cstring>

#include "mfc/OleDataObject.h"
#include "mfc/OleDataSource.h"

namespace {

// The block: this header, then Length + 1 wide characters (the path and its
// zero). The tag tells our payload from a foreign block of the same format.
struct PayloadHeader {
  uint32_t nTag;
  int32_t nKind;
  int32_t nSerial;
  uint32_t nLength;
};

constexpr uint32_t kPayloadTag = 0x49444F56;  // "OVDI"
// A path longer than this is no path of ours.
constexpr uint32_t kMaxPathChars = 32 * 1024;

}  // namespace

CLIPFORMAT DragItemInfo::GetClipFormat() {
  return static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(DRAG_ITEM_FORMAT_NAME));
}

HGLOBAL DragItemInfo::WriteGlobal() const {
  // The same limit as in ReadGlobal, so no block is written that the reader would refuse for its
  // length.
  if (strPath.size() > kMaxPathChars) return nullptr;
  const size_t chars = strPath.size() + 1;
  // The 16-byte header, the path and its zero: with 2-byte characters, "a.png" takes 16 + 6 * 2 =
  // 28 bytes.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                sizeof(PayloadHeader) + chars * sizeof(wchar_t));
  if (!block) return nullptr;
  auto* bytes = static_cast<unsigned char*>(::GlobalLock(block));
  if (!bytes) {
    ::GlobalFree(block);
    return nullptr;
  }
  PayloadHeader header{kPayloadTag, nKind, nSerial, static_cast<uint32_t>(strPath.size())};
  std::memcpy(bytes, &header, sizeof header);
  std::memcpy(bytes + sizeof header, strPath.c_str(), chars * sizeof(wchar_t));
  ::GlobalUnlock(block);
  return block;
}

BOOL DragItemInfo::ReadGlobal(HGLOBAL hData) {
  if (!hData) return FALSE;
  const SIZE_T size = ::GlobalSize(hData);
  if (size < sizeof(PayloadHeader)) return FALSE;
  const auto* bytes = static_cast<const unsigned char*>(::GlobalLock(hData));
  if (!bytes) return FALSE;
  PayloadHeader header;
  std::memcpy(&header, bytes, sizeof header);
  BOOL ok = FALSE;
  // GlobalSize may report more than was asked for, so a larger block passes. With 2-byte
  // characters a length of 5 needs 28 bytes; a block of 26 lacks room for the zero and is refused.
  if (header.nTag == kPayloadTag && header.nLength <= kMaxPathChars &&
      size >= sizeof header + (size_t{header.nLength} + 1) * sizeof(wchar_t)) {
    std::wstring path(header.nLength, L'\0');
    std::memcpy(path.data(), bytes + sizeof header, header.nLength * sizeof(wchar_t));
    wchar_t terminator = 0;
    std::memcpy(&terminator, bytes + sizeof header + header.nLength * sizeof(wchar_t),
                sizeof terminator);
    // The path holds no zero of its own and ends with one.
    if (terminator == 0 && path.find(L'\0') == std::wstring::npos) {
      strPath = std::move(path);
      nKind = header.nKind;
      nSerial = header.nSerial;
      ok = TRUE;
    }
  }
  ::GlobalUnlock(hData);
  return ok;
}

BOOL DragItemInfo::ReadData(COleDataObject* pData) {
  if (!pData) return FALSE;
  const CLIPFORMAT format = GetClipFormat();
  if (!pData->IsDataAvailable(format)) return FALSE;
  HGLOBAL block = pData->GetGlobalData(format);
  if (!block) return FALSE;
  // The block from GetGlobalData belongs to this method, so it is freed whether or not the payload
  // was good.
  const BOOL ok = ReadGlobal(block);
  ::GlobalFree(block);
  return ok;
}

DROPEFFECT DragItemInfo::DoDragDrop() const {
  HGLOBAL block = WriteGlobal();
  // Without a block no drag starts, and the caller gets the same answer as for a cancelled drag.
  if (!block) return DROPEFFECT_NONE;
  COleDataSource source;
  source.CacheGlobalData(GetClipFormat(), block);  // the source frees it
  return source.DoDragDrop(DROPEFFECT_MOVE);
}
