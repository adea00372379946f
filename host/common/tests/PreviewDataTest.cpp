// Story entries: the list owns what is appended and deletes it on Clear and
// with itself, from the last entry to the first; an entry frees its pictures
// unless its creator took them back first.
#include <gtest/gtest.h>

#include <vector>

#include "gdiplus/GdiPlus.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"

namespace {

// An entry that writes its item id to a log when it is deleted.
class LoggedEntry : public CPreviewData {
 public:
  LoggedEntry(int id, std::vector<int>* log) : m_log(log) { m_nItemId = id; }
  ~LoggedEntry() override { m_log->push_back(m_nItemId); }

 private:
  std::vector<int>* m_log;
};

TEST(PreviewDataList, OwnsEntriesAndAnswersOnlyValidIndices) {
  std::vector<int> deleted;
  {
    CPreviewDataList list;
    for (int id : {7, 8, 9}) list.m_arrEntries.push_back(new LoggedEntry(id, &deleted));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0)->m_nItemId, 7);
    EXPECT_EQ(list.GetAt(2)->m_nItemId, 9);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(3), nullptr);

    EXPECT_EQ(list.Clear(), 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(deleted, (std::vector<int>{9, 8, 7}));

    list.m_arrEntries.push_back(new LoggedEntry(1, &deleted));
  }
  // The list's own end deletes what it still holds.
  EXPECT_EQ(deleted, (std::vector<int>{9, 8, 7, 1}));
}

TEST(PreviewData, StartsEmptyAndBorrowedPicturesSurvive) {
  CPreviewData fresh;
  EXPECT_TRUE(fresh.m_strLabel.IsEmpty());
  EXPECT_TRUE(fresh.m_strText.IsEmpty());
  EXPECT_TRUE(fresh.m_strTitle.IsEmpty());
  EXPECT_EQ(fresh.m_pPageImage, nullptr);
  EXPECT_EQ(fresh.m_pThumbnail, nullptr);
  EXPECT_EQ(fresh.m_nModuleId + fresh.m_nKind + fresh.m_nItemId, 0);

  // A play-strip entry lends the library's thumbnail and takes it back.
  Gdiplus::Bitmap library(16, 12, PixelFormat32bppARGB);
  auto* entry = new CPreviewData;
  entry->m_pPageImage = &library;
  entry->m_pThumbnail = &library;
  entry->m_pPageImage = nullptr;
  entry->m_pThumbnail = nullptr;
  delete entry;
  EXPECT_EQ(library.GetWidth(), 16u);

  // Owned pictures go with the entry (a leak checker would see them stay).
  auto* owner = new CPreviewData;
  owner->m_pPageImage = new Gdiplus::Bitmap(8, 8, PixelFormat32bppARGB);
  owner->m_pThumbnail = new Gdiplus::Bitmap(4, 3, PixelFormat32bppARGB);
  delete owner;
}

}  // namespace
