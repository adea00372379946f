// The drag payload: what the writer puts in a block is what the reader takes
// out, and a block that is not a whole payload is refused.
#include <cstring>

#include "DragFixture.h"

namespace dragtest {
namespace {

// Sends DragItemInfo through WriteGlobal and back through ReadGlobal, first over a bare memory
// block. Later tests damage such a block byte by byte and expect a refusal, then carry one inside
// an OLE data object, where ReadData finds it by clipboard format.
TEST(DragItemInfo, ReadsBackWhatWasWritten) {
  // Longer than MAX_PATH, so a fixed path buffer would show up here.
  const std::wstring longPath = L"/home/小树苗/Ovelle/BKGround/" + std::wstring(300, L'x') + L".bkg";
  const struct {
    std::wstring path;
    int kind;
    int serial;
  } cases[] = {
      {L"C:\\a.png", 1, 0},          // fewer than 8 characters
      {L"/res/Ornament/star.orn", 4, 0},
      {longPath, 0, 0},
      {L"", 3, 0},                   // the strip's no-frame cell
      {L"楷体", 5, 0},               // a font travels as its face name
      {L"/res/Theme/海边.tmp", 6, 1700049600},
      {L"/x.png", -7, -1},
  };
  for (const auto& c : cases) {
    DragItemInfo written;
    written.strPath = c.path;
    written.nKind = c.kind;
    written.nSerial = c.serial;
    HGLOBAL block = written.WriteGlobal();
    ASSERT_NE(block, nullptr);
    DragItemInfo read;
    // The old text must be replaced even when the payload's path is empty.
    read.strPath = L"stale";
    ASSERT_TRUE(read.ReadGlobal(block));
    EXPECT_EQ(read.strPath, c.path);
    EXPECT_EQ(read.nKind, c.kind);
    EXPECT_EQ(read.nSerial, c.serial);
    ::GlobalFree(block);
  }
}

// A block damaged in the given way.
HGLOBAL Damaged(const std::string& how) {
  DragItemInfo info;
  info.strPath = L"/res/a.png";
  info.nKind = 2;
  HGLOBAL good = info.WriteGlobal();
  const SIZE_T size = ::GlobalSize(good);
  std::string bytes(static_cast<const char*>(::GlobalLock(good)), size);
  ::GlobalUnlock(good);
  ::GlobalFree(good);
  if (how == "empty") bytes.clear();
  // The text starts at byte 16, so nothing of it is left.
  if (how == "header only") bytes.resize(16);
  // Takes away the terminator and one byte more, which leaves the last character incomplete.
  if (how == "cut short") bytes.resize(bytes.size() - sizeof(wchar_t) - 1);
  if (how == "foreign tag") bytes[0] ^= 0x5A;
  // The length field at byte 12 becomes 0x7F7F7F7F, positive even as a signed int and far beyond
  // the block.
  if (how == "huge length") std::memset(&bytes[12], 0x7F, 4);
  if (how == "no terminator") std::memset(&bytes[bytes.size() - sizeof(wchar_t)], 'A', sizeof(wchar_t));
  // The first character becomes zero while the stored length stays unchanged.
  if (how == "zero inside") std::memset(&bytes[16], 0, sizeof(wchar_t));
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (!bytes.empty()) std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
  ::GlobalUnlock(block);
  // The copy above needed at least one byte to lock, so the zero-size block is made separately.
  if (how == "empty") {
    ::GlobalFree(block);
    block = ::GlobalAlloc(GMEM_MOVEABLE, 0);
  }
  return block;
}

TEST(DragItemInfo, RefusesBlocksThatAreNoWholePayload) {
  for (const char* how : {"empty", "header only", "cut short", "foreign tag", "huge length", "no terminator",
                          "zero inside"}) {
    SCOPED_TRACE(how);
    HGLOBAL block = Damaged(how);
    DragItemInfo read;
    // These values differ from the payload's, so a reader that fills fields before it has checked
    // the whole block is caught.
    read.strPath = L"kept";
    read.nKind = 9;
    read.nSerial = 9;
    EXPECT_FALSE(read.ReadGlobal(block));
    EXPECT_EQ(read.strPath, L"kept");
    EXPECT_EQ(read.nKind, 9);
    EXPECT_EQ(read.nSerial, 9);
    if (block) ::GlobalFree(block);
  }
  DragItemInfo read;
  EXPECT_FALSE(read.ReadGlobal(nullptr));
}

TEST(DragItemInfo, TravelsInADataObjectUnderItsOwnFormat) {
  kit::EnsureApplication();
  EXPECT_EQ(DragItemInfo::GetClipFormat(), DragItemInfo::GetClipFormat());
  // Registering one name again gives the same number, so this compares the format by its name.
  EXPECT_EQ(DragItemInfo::GetClipFormat(), static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"my_custom_format")));

  DragItemInfo written;
  written.strPath = L"/res/Region/heart.png";
  written.nKind = 2;
  written.nSerial = 0;
  COleDataSource source;
  // The data source takes over the block, so the test does not free it.
  source.CacheGlobalData(DragItemInfo::GetClipFormat(), written.WriteGlobal());
  COleDataObject data;
  // The reference added by the first TRUE is released by the data object because of the second.
  data.Attach(source.GetIDataObject(TRUE), TRUE);
  DragItemInfo read;
  ASSERT_TRUE(read.ReadData(&data));
  EXPECT_EQ(read.strPath, written.strPath);
  EXPECT_EQ(read.nKind, 2);
  // Read twice: the data object keeps its block.
  EXPECT_TRUE(read.ReadData(&data));

  // Other data: text only.
  COleDataSource other;
  // The bytes stay unset, since only the missing format matters here.
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 8);
  other.CacheGlobalData(CF_UNICODETEXT, text);
  COleDataObject otherData;
  otherData.Attach(other.GetIDataObject(TRUE), TRUE);
  EXPECT_FALSE(read.ReadData(&otherData));
  EXPECT_FALSE(read.ReadData(nullptr));
}

}  // namespace
}  // namespace dragtest
