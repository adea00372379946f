// The age-group strip: captions of due ages, where items go, and how the
// pointer and presses move their states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "growth/AntivirusPanel.h"

namespace {

// The name and dose are fixed so that the tests can predict the caption; for id 1 it is 疫苗1(第1剂).
VaccinationRecord Vaccine(int id, int age, int done = 0) {
  VaccinationRecord r;
  r.nAntivirusID = id;
  r.InoculateTm = age;
  r.RecordInfo = done;
  r.AntivirusName = L"疫苗" + std::to_wstring(id);
  r.ReMark = L"第1剂";
  return r;
}

// Covers birth, plain months below a year, whole years, and years with months left over: 18 is one
// year and six months.
TEST(AntivirusPanel, DueAgeCaptions) {
  const std::pair<int, const wchar_t*> cases[] = {
      {0, L"出生时"}, {6, L"6月龄"}, {11, L"11月龄"}, {12, L"1岁龄"}, {18, L"1岁6月龄"}, {24, L"2岁龄"}, {60, L"5岁龄"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, CAntivirusPanel::AgeCaption(c.first)) << c.first;
}

TEST(AntivirusPanel, FillTakesSixRecordsAndEmptiesTheRest) {
  CAntivirusPanel panel;  // no window: nothing is painted
  std::vector<VaccinationRecord> eight;
  // Odd ids are marked done, so the states should alternate between 3 for done and 0 for not done.
  // Records 7 and 8 find no slot.
  for (int i = 1; i <= 8; ++i) eight.push_back(Vaccine(i, i, i % 2));
  panel.SetRecords(eight, TRUE);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i + 1, panel.m_items[i].nVaccineId);
    EXPECT_EQ((i + 1) % 2 ? 3 : 0, panel.m_items[i].nState);
    EXPECT_EQ(L"疫苗" + std::to_wstring(i + 1) + L"(第1剂)", panel.m_items[i].strCaption);
    EXPECT_EQ(i + 1, panel.m_items[i].nDueAge);
  }
  // A shorter second fill must leave nothing of the first: the other five slots go back to state
  // 6, id 0 and the default size.
  panel.SetRecords({Vaccine(9, 0)}, FALSE);
  EXPECT_EQ(9, panel.m_items[0].nVaccineId);
  for (int i = 1; i < 6; ++i) {
    const VaccineTabItem& item = panel.m_items[i];
    // State and id are turned into floats so that one comparison covers the whole slot.
    EXPECT_EQ((std::vector<float>{6, 0, 0, 0, 180, 71}),
              (std::vector<float>{float(item.nState), float(item.nVaccineId), item.x, item.y, item.width, item.height}));
    EXPECT_TRUE(item.strCaption.empty());
  }
}

TEST(AntivirusPanel, ItemsOfOneAgeShareAColumn) {
  // In whole numbers 718 / 3 is 239, which puts the columns at 20, 259 and 498. Likewise 237 / 3
  // is 79 and 237 / 2 is 118.
  const int W = 718, H = 237;  // steps of 239; rows at 79 and 118
  struct Case {
    const char* what;
    std::vector<int> ages;
    std::vector<std::pair<float, float>> places;
  };
  const Case cases[] = {
      {"three ages", {0, 1, 2}, {{20, 79}, {259, 79}, {498, 79}}},
      {"two of one age", {0, 0, 3}, {{20, 0}, {20, 118}, {259, 79}}},
      {"three of one age", {2, 2, 2}, {{20, 0}, {20, 0}, {20, 118}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VaccineTabItem items[6];
    // Slots that the case does not fill must be in the empty state, since the layout is given all
    // six.
    for (VaccineTabItem& item : items) CAntivirusPanel::ResetItem(item);
    for (size_t i = 0; i < c.ages.size(); ++i) {
      items[i].nVaccineId = static_cast<int>(i) + 1;
      items[i].nDueAge = c.ages[i];
      items[i].nState = 0;
    }
    CAntivirusPanel::LayoutItems(items, W, H);
    for (size_t i = 0; i < c.places.size(); ++i) {
      EXPECT_EQ(c.places[i].first, items[i].x) << i;
      EXPECT_EQ(c.places[i].second, items[i].y) << i;
    }
  }
}

TEST(AntivirusPanel, PointerAndPressesMoveTheStates) {
  // Slot 0 not done at (20, 79), slot 1 done at (259, 79), both 180 × 71.
  CAntivirusPanel panel;
  panel.SetRecords({}, FALSE);  // as at creation: every item 180 × 71
  panel.SetRecords({Vaccine(1, 0, 0), Vaccine(2, 1, 1)}, FALSE);
  VaccineTabItem* items = panel.m_items;
  // The pointer tests need real positions, so the layout runs after the fill and before the first
  // pointer call.
  CAntivirusPanel::LayoutItems(items, 718, 237);
  auto states = [&] { return std::vector<int>{items[0].nState, items[1].nState}; };

  // The point lies in slot 0, which spans 20 to 200 across and 79 to 150 down. Hovering turns 0
  // into 1 and 3 into 4.
  CAntivirusPanel::PointerAt(items, POINT{30, 90});
  EXPECT_EQ((std::vector<int>{1, 3}), states());
  CAntivirusPanel::PointerAt(items, POINT{300, 100});
  EXPECT_EQ((std::vector<int>{0, 4}), states());
  // Pressing returns the id of the vaccine selected and turns a done item to 5; one not done goes
  // to 2.
  EXPECT_EQ(std::vector<int>{2}, CAntivirusPanel::Press(items, POINT{300, 100}, false, 0));
  EXPECT_EQ((std::vector<int>{0, 5}), states());
  CAntivirusPanel::PointerAt(items, POINT{0, 0});  // a selected item keeps its state
  EXPECT_EQ((std::vector<int>{0, 5}), states());
  // With the flag set the item is chosen by id and the point is ignored. Selecting slot 0 also
  // takes slot 1 from 5 back to 3.
  EXPECT_EQ(std::vector<int>{1}, CAntivirusPanel::Press(items, POINT{0, 0}, true, 1));
  EXPECT_EQ((std::vector<int>{2, 3}), states());
  // The right and bottom edges are outside; an id nobody has only unselects.
  EXPECT_TRUE(CAntivirusPanel::Press(items, POINT{200, 150}, false, 0).empty());
  EXPECT_EQ((std::vector<int>{0, 3}), states());
  // Selects slot 0 first, so that the unknown id in the next call has a selection to clear.
  CAntivirusPanel::Press(items, POINT{30, 90}, false, 0);
  EXPECT_TRUE(CAntivirusPanel::Press(items, POINT{0, 0}, true, 99).empty());
  EXPECT_EQ((std::vector<int>{0, 3}), states());
  // Every fill clears a selection.
  CAntivirusPanel::Press(items, POINT{30, 90}, false, 0);
  panel.SetRecords({Vaccine(1, 0, 0)}, FALSE);
  EXPECT_EQ(0, items[0].nState);
}

// A done flag changed in the window: the card of that vaccine changes form,
// keeping pointer and selection; other cards stay.
TEST(AntivirusPanel, TheDoneFlagFollowsTheWindow) {
  struct Case {
    int state;
    BOOL done;
    int after;
  };
  // Done states lie 3 above their counterparts, so setting the flag turns 1 into 4 and clearing it
  // turns 5 into 2. The last two cases set a flag that already holds and expect no change.
  const Case cases[] = {{0, TRUE, 3}, {1, TRUE, 4}, {2, TRUE, 5}, {3, FALSE, 0}, {4, FALSE, 1},
                        {5, FALSE, 2}, {3, TRUE, 3}, {0, FALSE, 0}};
  for (const Case& c : cases) {
    CAntivirusPanel panel;
    panel.SetRecords({Vaccine(1, 0), Vaccine(2, 1)}, FALSE);
    // Written directly, so each case starts in its state without any pointer or press calls.
    panel.m_items[0].nState = c.state;
    panel.SetDone(1, c.done);
    // The second card must stay at 0 and the empty third slot at 6.
    EXPECT_EQ((std::vector<int>{c.after, 0, 6}),
              (std::vector<int>{panel.m_items[0].nState, panel.m_items[1].nState, panel.m_items[2].nState}))
        << c.state << " " << c.done;
  }
}

}  // namespace
