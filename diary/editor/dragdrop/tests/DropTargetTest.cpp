// The drop target hands each drag event to its owner's own operation, chosen
// by the owner's class; other windows get the framework's answers.
#include "DragFixture.h"

#ifdef DRAGDROP_TEST_CANVAS
#include "diary/BaseEditPanel.h"
#endif
#ifdef DRAGDROP_TEST_STRIP
#include "diary/ObjListWndEx.h"
#endif

namespace dragtest {
namespace {

#ifdef DRAGDROP_TEST_CANVAS
class CRecordingCanvas : public CBaseEditPanel {
 public:
  std::vector<std::string> events;
  DROPEFFECT OnDataDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override {
    events.push_back("enter");
    return DROPEFFECT_MOVE;
  }
  DROPEFFECT OnDataDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override {
    events.push_back("over");
    return DROPEFFECT_MOVE;
  }
  BOOL TakeDroppedData(CWnd*, COleDataObject*, DROPEFFECT, CPoint) override {
    events.push_back("drop");
    return TRUE;
  }
  void OnDataDragLeave(CWnd* w) override {
    events.push_back("leave");
    CBaseEditPanel::OnDataDragLeave(w);
  }
  DROPEFFECT OnDataDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override {
    events.push_back("dropex");
    return DROPEFFECT_MOVE;
  }
};
#endif

// A cell or a strip that only records the item operations the target hands
// it (so no drag picture is made).
template <class Base>
class CRecordingItems : public Base {
 public:
  using Base::Base;
  std::vector<std::string> events;
  DROPEFFECT DragEnterItem(CWnd*, COleDataObject*, DWORD, CPoint) override {
    events.push_back("enter");
    return DROPEFFECT_MOVE;
  }
  DROPEFFECT DragOverItem(CWnd*, COleDataObject*, DWORD, CPoint) override {
    events.push_back("over");
    return DROPEFFECT_MOVE;
  }
  BOOL DropItem(CWnd*, COleDataObject*, DROPEFFECT, CPoint) override {
    events.push_back("drop");
    return TRUE;
  }
  void DragLeaveItem(CWnd*) override { events.push_back("leave"); }
  DROPEFFECT DropExItem(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override {
    events.push_back("dropex");
    return DROPEFFECT_MOVE;
  }
};

#ifdef DRAGDROP_TEST_STRIP
class CRecordingStrip : public CRecordingItems<CObjListWndEx> {
 public:
  CRecordingStrip() : CRecordingItems(L"", UWM_APPLY_TEMPLATE_FILE, nullptr, FALSE) {}
};
#endif

class CQuietCell : public CRecordingItems<CBKImgCtrlEx> {
 public:
  CQuietCell() : CRecordingItems(L"", nullptr) {}
};

// One drag as the framework runs it over a window: enter, two moves, the
// drop asked of OnDropEx first, then the drop; and a second drag that leaves.
struct Answers {
  DROPEFFECT enter, over, dropEx;
  BOOL drop;
};
Answers RunDrags(CDragDropTarget& target, CWnd* owner) {
  DragItemInfo item;
  item.strPath = L"/res/a.png";
  item.nKind = 0;
  COleDataSource source;
  source.CacheGlobalData(DragItemInfo::GetClipFormat(), item.WriteGlobal());
  COleDataObject data;
  data.Attach(source.GetIDataObject(TRUE), TRUE);
  Answers a{};
  a.enter = target.OnDragEnter(owner, &data, 0, CPoint(5, 5));
  a.over = target.OnDragOver(owner, &data, 0, CPoint(6, 6));
  target.OnDragOver(owner, &data, 0, CPoint(7, 7));
  a.dropEx = target.OnDropEx(owner, &data, DROPEFFECT_MOVE, DROPEFFECT_MOVE, CPoint(7, 7));
  a.drop = target.OnDrop(owner, &data, DROPEFFECT_MOVE, CPoint(7, 7));
  target.OnDragEnter(owner, &data, 0, CPoint(5, 5));
  target.OnDragLeave(owner);
  return a;
}

const std::vector<std::string> kCellEvents = {"enter", "over", "over", "drop", "enter", "leave"};

TEST(DropTarget, HandsEachEventToItsOwnersOperation) {
  kit::EnsureApplication();
  CDragDropTarget target;
  EXPECT_TRUE(target.IsKindOf(RUNTIME_CLASS(COleDropTarget)));
  EXPECT_STREQ(target.GetRuntimeClass()->m_lpszClassName, "CDragDropTarget");

  CQuietCell cell;
  Answers a = RunDrags(target, &cell);
  EXPECT_EQ(cell.events, kCellEvents);
  EXPECT_EQ(a.enter, DROPEFFECT_MOVE);
  EXPECT_EQ(a.over, DROPEFFECT_MOVE);
  EXPECT_EQ(a.dropEx, static_cast<DROPEFFECT>(-1));  // declined: the drop goes to OnDrop
  EXPECT_TRUE(a.drop);

#ifdef DRAGDROP_TEST_CANVAS
  CRecordingCanvas canvas;
  a = RunDrags(target, &canvas);
  EXPECT_EQ(canvas.events, kCellEvents);
  EXPECT_EQ(a.enter, DROPEFFECT_MOVE);
  EXPECT_EQ(a.dropEx, static_cast<DROPEFFECT>(-1));
  EXPECT_TRUE(a.drop);
#endif
#ifdef DRAGDROP_TEST_STRIP
  // The strip answers every move with its drag-enter operation.
  CRecordingStrip strip;
  a = RunDrags(target, &strip);
  EXPECT_EQ(strip.events, (std::vector<std::string>{"enter", "enter", "enter", "drop", "enter", "leave"}));
  EXPECT_EQ(a.over, DROPEFFECT_MOVE);
  EXPECT_TRUE(a.drop);
#endif
}

TEST(DropTarget, OtherWindowsGetTheFrameworksAnswers) {
  kit::EnsureApplication();
  CDragDropTarget target;
  CWnd plain;
  CImgCtrl picture(nullptr, nullptr);  // an image cell without drag operations
  for (CWnd* owner : {static_cast<CWnd*>(&plain), static_cast<CWnd*>(&picture), static_cast<CWnd*>(nullptr)}) {
    const Answers a = RunDrags(target, owner);
    EXPECT_EQ(a.enter, DROPEFFECT_NONE);
    EXPECT_EQ(a.over, DROPEFFECT_NONE);
    EXPECT_EQ(a.dropEx, static_cast<DROPEFFECT>(-1));
    EXPECT_FALSE(a.drop);
  }
}

}  // namespace
}  // namespace dragtest
