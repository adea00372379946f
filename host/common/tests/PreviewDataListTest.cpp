// The story's entry list: collecting the modules' entries in their order,
// finding a module page by id, getting an entry's picture through its loaded
// module or as a text card, and where a card's text stands.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "ProgramWindowTest.h"
#include "gdiplus/GdiPlus.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "host/PlugInInterface.h"

namespace {

// A module that appends entries of its own (kind, item id) and records what
// the list asked of it.
class CStoryModule : public IPlugInInterface {
 public:
  CStoryModule(int id, std::vector<std::pair<int, int>> entries) : m_entries(std::move(entries)) {
    m_info.dwModuleId = static_cast<DWORD>(id);
  }
  void Show(BOOL) override {}
  // Pushes straight into the list's vector, which owns the entries from then on.
  HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to, int mode) override {
    asked.push_back({from ? *from : FILETIME{}, to ? *to : FILETIME{}, mode});
    for (auto [kind, item] : m_entries) {
      auto* entry = new CPreviewData;
      entry->m_nModuleId = static_cast<int>(m_info.dwModuleId);
      entry->m_nKind = kind;
      entry->m_nItemId = item;
      list->m_arrEntries.push_back(entry);
    }
    // The failure code of an empty module lets the tests show that Collect goes on to the next
    // one.
    return m_entries.empty() ? E_FAIL : S_OK;
  }
  // Draws only when the entry has no picture yet, so the first size asked stays. The call is
  // recorded either way: drawn counts calls, not pictures made.
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM dc, LPARAM width, LPARAM height) override {
    drawn.push_back({entry->m_nItemId, dc, width, height});
    if (!entry->m_pPageImage)
      entry->m_pPageImage = new Gdiplus::Bitmap(static_cast<INT>(width), static_cast<INT>(height));
    return S_OK;
  }

  struct Ask {
    FILETIME from, to;
    int mode;
  };
  struct Draw {
    int item;
    WPARAM dc;
    LPARAM width, height;
  };
  std::vector<Ask> asked;
  std::vector<Draw> drawn;

 private:
  std::vector<std::pair<int, int>> m_entries;
};

// The modules the list finds, by id; the ones not here are not loaded.
std::map<int, IPlugInInterface*>& Loaded() {
  // Static, because FindModuleProc is a plain function pointer and can carry no state of its own.
  static std::map<int, IPlugInInterface*> modules;
  return modules;
}
IPlugInInterface* FindLoaded(int id) {
  auto found = Loaded().find(id);
  return found == Loaded().end() ? nullptr : found->second;
}

class PreviewDataListTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The finder is shared by all lists, so the earlier one is kept and put back in TearDown.
    previousFind_ = CPreviewDataList::s_pfnFindModule;
    CPreviewDataList::s_pfnFindModule = &FindLoaded;
  }
  void TearDown() override {
    CPreviewDataList::s_pfnFindModule = previousFind_;
    // The map points to modules on the finished test's stack; left in place, they would dangle in
    // the next test.
    Loaded().clear();
    ProgramTest::TearDown();
  }

  // The entries as (module id, item id) pairs, in list order.
  static std::vector<std::pair<int, int>> Order(const CPreviewDataList& list) {
    std::vector<std::pair<int, int>> out;
    for (CPreviewData* entry : list.m_arrEntries) out.push_back({entry->m_nModuleId, entry->m_nItemId});
    return out;
  }

  CPreviewDataList::FindModuleProc previousFind_ = nullptr;
};

// The cast holds only for images that are bitmaps, as the backgrounds and cards are here.
QImage ToQImage(Gdiplus::Image* image) {
  auto* bitmap = static_cast<Gdiplus::Bitmap*>(image);
  const int width = static_cast<int>(image->GetWidth());
  const int height = static_cast<int>(image->GetHeight());
  QImage out(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Gdiplus::Color c;
      bitmap->GetPixel(x, y, &c);
      out.setPixel(x, y, qRgba(c.GetR(), c.GetG(), c.GetB(), c.GetA()));
    }
  return out;
}

// The bounding box of the pixels that differ between two pictures.
QRect Changed(const QImage& a, const QImage& b) {
  // Starts null, and equal pictures leave it so, which callers test with isEmpty. Both pictures
  // must have the same size, as only the first one's is looped over.
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(PreviewDataListTest, CollectKeepsTheModulesOrderAndPassesRangeAndModeOn) {
  CStoryModule diary(10380, {{2, 11}, {1, 11}, {1, 12}});
  CStoryModule empty(10381, {});
  CStoryModule photo(10386, {{1, 5}, {1, 6}});
  CPreviewDataList list;
  const FILETIME from = {100, 1};
  const FILETIME to = {200, 2};
  // Neither in id order nor in order of declaration, so the expected list can only come from the
  // order of this argument.
  list.Collect(3, {&photo, &empty, &diary}, from, to);
  EXPECT_EQ(Order(list), (std::vector<std::pair<int, int>>{
                             {10386, 5}, {10386, 6}, {10380, 11}, {10380, 11}, {10380, 12}}));
  for (CStoryModule* module : {&diary, &empty, &photo}) {
    ASSERT_EQ(module->asked.size(), 1u);
    EXPECT_EQ(module->asked[0].mode, 3);
    EXPECT_EQ(module->asked[0].from.dwLowDateTime, 100u);
    EXPECT_EQ(module->asked[0].to.dwHighDateTime, 2u);
  }
  // A new story replaces the whole content, also by nothing.
  list.Collect(0, {&diary}, FILETIME{}, FILETIME{});
  // 3, not 5 + 3 = 8: the first story's entries are gone.
  EXPECT_EQ(list.GetCount(), 3);
  list.Collect(0, {&empty}, FILETIME{}, FILETIME{});
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(PreviewDataListTest, FindByIdFindsOnlyTheFirstModulePage) {
  // Id 11 occurs as a card at index 0 and as a page at 1 and 4, so 1 is expected. Id 30 belongs to
  // a video and is not found.
  CStoryModule diary(10380, {{2, 11}, {1, 11}, {4, 30}, {1, 12}, {1, 11}});
  CPreviewDataList list;
  list.Collect(0, {&diary}, FILETIME{}, FILETIME{});
  struct Row {
    int id;
    int index;  // −1: none
  };
  for (const Row& row : {Row{11, 1}, Row{12, 3}, Row{30, -1}, Row{99, -1}}) {
    // A value no search can give, so an index written on failure would show.
    int index = -7;
    CPreviewData* found = list.FindById(row.id, &index);
    if (row.index < 0) {
      EXPECT_EQ(found, nullptr) << row.id;
      EXPECT_EQ(index, -7) << row.id;
    } else {
      EXPECT_EQ(found, list.GetAt(row.index)) << row.id;
      EXPECT_EQ(index, row.index) << row.id;
    }
  }
}

TEST_F(PreviewDataListTest, PageImagesComeFromLoadedModulesAndCardsOnlyWhenAsked) {
  CStoryModule diary(10380, {{1, 11}, {2, 11}});
  CStoryModule video(10387, {{4, 40}});
  CStoryModule photo(10386, {{1, 5}});  // collected, then not loaded
  CPreviewDataList list;
  // Indexes from here on: 0 the diary page, 1 the diary's card, 2 the video, 3 the photo. Collect
  // uses the modules it is given and not the finder, so the photo gets in without being loaded.
  list.Collect(0, {&diary, &video, &photo}, FILETIME{}, FILETIME{});
  Loaded() = {{10380, &diary}, {10387, &video}};

  EXPECT_EQ(list.GetPageImage(-1, nullptr, 800, 600, TRUE), nullptr);
  // 4 is the count, the first index outside the list.
  EXPECT_EQ(list.GetPageImage(4, nullptr, 800, 600, TRUE), nullptr);
  EXPECT_EQ(list.GetPageImage(3, nullptr, 800, 600, TRUE), nullptr);  // its module is not loaded
  EXPECT_EQ(list.GetAt(3)->m_pPageImage, nullptr);

  // Module pages and videos: their module draws them, at the first size asked.
  EXPECT_EQ(list.GetPageImage(0, nullptr, 640, 480, FALSE), list.GetAt(0));
  // The module is called again for 800 x 600 but keeps its picture: two calls recorded below, and
  // a width still 640.
  EXPECT_EQ(list.GetPageImage(0, nullptr, 800, 600, TRUE), list.GetAt(0));
  EXPECT_EQ(list.GetPageImage(2, nullptr, 800, 600, FALSE), list.GetAt(2));
  ASSERT_EQ(diary.drawn.size(), 2u);
  EXPECT_EQ(diary.drawn[0].width, 640);
  EXPECT_EQ(diary.drawn[1].height, 600);
  EXPECT_EQ(list.GetAt(0)->m_pPageImage->GetWidth(), 640u);
  EXPECT_EQ(video.drawn.size(), 1u);

  // A text card: nothing for the player, a new card for the export each time.
  CPreviewData* card = list.GetAt(1);
  card->m_strText = L"宝宝第一次叫妈妈";
  // The entry comes back although it has no picture.
  EXPECT_EQ(list.GetPageImage(1, nullptr, 800, 600, FALSE), card);
  EXPECT_EQ(card->m_pPageImage, nullptr);
  EXPECT_EQ(list.GetPageImage(1, nullptr, 800, 600, TRUE), card);
  ASSERT_NE(card->m_pPageImage, nullptr);
  EXPECT_EQ(card->m_pPageImage->GetWidth(), 800u);
  EXPECT_EQ(card->m_pPageImage->GetHeight(), 600u);
  EXPECT_EQ(card->m_pThumbnail, nullptr);
  Gdiplus::Image* first = card->m_pPageImage;
  list.GetPageImage(1, nullptr, 800, 600, TRUE);
  // Only the addresses are compared, as the first card is deleted by now. They must differ because
  // GetPageImage makes the new card before it deletes the old one.
  EXPECT_NE(card->m_pPageImage, first);
  // Cards made for an entry do not pass through m_pLastCard.
  EXPECT_NE(card->m_pPageImage, list.m_pLastCard);
  EXPECT_EQ(diary.drawn.size(), 2u);  // the module never draws a card
}

TEST_F(PreviewDataListTest, CardTextStandsInItsBoxOnTheBackground) {
  CPreviewDataList list;
  Gdiplus::Image* background = list.LoadCardSkin(800, 600);
  ASSERT_NE(background, nullptr);
  ASSERT_EQ(background->GetWidth(), 800u);
  // Taken once for all rows: cards are drawn on clones, so the background stays plain.
  const QImage plain = ToQImage(background);

  CPreviewData entry;
  entry.m_nKind = 2;
  struct Row {
    const wchar_t* text;
    bool fills;  // the text is longer than the box
  };
  const Row rows[] = {
      {L"第一次走路", false},
      {L"今天是宝宝的生日。\n我们去了公园，他笑了一整天。", false},
      {L"很长很长的一段话，写满了这一天发生的每一件小事，一遍又一遍，很长很长的一段话，写满了这一天发生的每一件小事，"
       L"一遍又一遍，很长很长的一段话，写满了这一天发生的每一件小事，一遍又一遍，很长很长的一段话，写满了这一天发生的"
       L"每一件小事，一遍又一遍，很长很长的一段话，写满了这一天发生的每一件小事，一遍又一遍，很长很长的一段话，写满了"
       L"这一天发生的每一件小事，一遍又一遍，很长很长的一段话，写满了这一天发生的每一件小事，一遍又一遍，很长很长的一段话。",
       true},
  };
  // The box worked out by hand for 800 x 600: 800 - 2 * 176 wide and 600 - 120 - 110 high.
  const QRect box(176, 120, 448, 370);
  for (const Row& row : rows) {
    SCOPED_TRACE(QString::fromWCharArray(row.text).left(8).toStdString());
    entry.m_strText = row.text;
    // With FALSE the list owns the card and deletes it in the next round, so the test must not.
    Gdiplus::Image* card = list.RenderTextCard(&entry, FALSE, 800, 600);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card, list.m_pLastCard);
    const QRect drawn = Changed(plain, ToQImage(card));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(box.contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
                                     << drawn.height();
    // Near alignment: the text starts at the box's left edge and top.
    EXPECT_LT(drawn.left(), box.left() + 6);
    // A few pixels of slack, since glyphs do not fill their cells up to the edge.
    EXPECT_LT(drawn.top(), box.top() + 12);
    if (row.fills) {
      // The box's last row is 120 + 370 - 1 = 489, so the long text has to reach below row 429.
      EXPECT_GT(drawn.bottom(), box.bottom() - 60);
    }
    // White text.
    const QImage shot = ToQImage(card);
    // Pictures are saved only when the variable names a folder. Short texts are told apart by
    // length: the first row gives card-5.png.
    if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES"))
      shot.save(QString(dir) + QString("/card-%1.png").arg(row.fills ? "long" : QString::number(entry.m_strText.GetLength())));
    // One nearly white pixel is enough, because smoothed glyph edges mix with the background.
    bool white = false;
    for (int y = drawn.top(); y <= drawn.bottom() && !white; ++y)
      for (int x = drawn.left(); x <= drawn.right() && !white; ++x)
        white = qRed(shot.pixel(x, y)) > 240 && qGreen(shot.pixel(x, y)) > 240 && qBlue(shot.pixel(x, y)) > 240;
    EXPECT_TRUE(white);
  }
  // A card the caller keeps is not the list's.
  Gdiplus::Image* kept = list.RenderTextCard(&entry, TRUE, 800, 600);
  EXPECT_NE(kept, list.m_pLastCard);
  delete kept;
}

TEST_F(PreviewDataListTest, CardBackgroundKeepsItsFirstSizeUntilRelease) {
  CPreviewDataList list;
  Gdiplus::Image* first = list.LoadCardSkin(400, 300);
  ASSERT_NE(first, nullptr);
  // The larger size is ignored and the same picture returned.
  EXPECT_EQ(list.LoadCardSkin(800, 600), first);
  EXPECT_EQ(first->GetWidth(), 400u);
  // A card for a smaller page keeps the box in proportion: (88, 60).
  CPreviewData entry;
  entry.m_strText = L"一";
  Gdiplus::Image* card = list.RenderTextCard(&entry, FALSE, 400, 300);
  const QRect drawn = Changed(ToQImage(first), ToQImage(card));
  ASSERT_FALSE(drawn.isEmpty());
  // Left and top are halved, the room below is not: 400 - 2 * 88 = 224 wide and 300 - 60 - 110 =
  // 130 high.
  EXPECT_TRUE(QRect(88, 60, 224, 130).contains(drawn));

  list.SetSavePath(L"/home/me/故事.mpg");
  // Owned by the list once pushed; Release deletes it.
  list.m_arrEntries.push_back(new CPreviewData);
  list.Release();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.m_pCardBackground, nullptr);
  EXPECT_EQ(list.m_pLastCard, nullptr);
  // The save path outlives Release.
  EXPECT_EQ(list.GetSavePath(), CString(L"/home/me/故事.mpg"));
  Gdiplus::Image* again = list.LoadCardSkin(800, 600);
  ASSERT_NE(again, nullptr);
  // 800 instead of the earlier 400: after Release the size is chosen anew.
  EXPECT_EQ(again->GetWidth(), 800u);
}

}  // namespace
