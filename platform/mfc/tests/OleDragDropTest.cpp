// The framework's OLE drag and drop over the window layer: a data source
// dragged with the button already up, a drop target registered on another
// window, the data object the target reads, and files dropped from the
// desktop's file manager.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "MfcFixture.h"
#include "mfc/ImageList.h"
#include "mfc/OleDataObject.h"
#include "mfc/OleDataSource.h"
#include "mfc/OleDropTarget.h"
#include "user/ShellApi.h"
#include "user/WindowBridge.h"

namespace test = platform::user::test;

namespace {

// Drags blocks of global memory from a COleDataSource to a drop target on the canvas window, and
// replays a file manager's drop with Qt events. CRecordingTarget keeps the callbacks, points and
// data it gets and answers with values the test has set. DoDragDrop runs the whole drag before it
// returns, so a test places the cursor first, then starts the drag, then reads the records. Blocks
// given to CacheGlobalData belong to the data source from then on, while blocks got from
// GetGlobalData belong to the reader, who frees them.
constexpr DROPEFFECT kNotDone = static_cast<DROPEFFECT>(-1);

// Copies the bytes and leaves the block with its owner. An empty block gives an empty vector and
// is never locked. The tests compare whole vectors, so the size reported has to be exactly the
// size asked for.
std::vector<unsigned char> BytesOf(HGLOBAL block) {
  std::vector<unsigned char> out(GlobalSize(block));
  if (!out.empty()) {
    std::memcpy(out.data(), GlobalLock(block), out.size());
    GlobalUnlock(block);
  }
  return out;
}

// A 36-byte payload with a recognisable pattern, as the strip's record.
HGLOBAL PayloadBlock() {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 36);
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  // Gives 1, 8, 15 and so on up to 35 * 7 + 1 = 246. The values fit a byte without wrapping,
  // differ from each other and are never 0, so a shifted, cut or zeroed copy shows.
  for (int i = 0; i < 36; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
  GlobalUnlock(block);
  return block;
}

// Records every callback; answers as told, or as the framework does.
class CRecordingTarget : public COleDropTarget {
 public:
  // When set, the callbacks are still recorded but the base class's answers are returned, and
  // answer, dropEx and dropResult are not used.
  bool frameworkAnswers = false;
  DROPEFFECT answer = DROPEFFECT_MOVE;  // OnDragEnter and OnDragOver
  // kNotDone (-1) says that OnDropEx did not take the drop, so OnDrop is called next. Another
  // value is the final result and OnDrop stays out.
  DROPEFFECT dropEx = kNotDone;
  BOOL dropResult = TRUE;
  UINT format = 0;

  std::vector<std::string> calls;
  std::vector<CPoint> points;
  std::vector<HWND> windows;
  // Stays DROPEFFECT_NONE unless OnDrop runs, so it also tells a drag that never got that far.
  DROPEFFECT droppedWith = DROPEFFECT_NONE;
  std::vector<unsigned char> payload;
  std::vector<std::wstring> files;

  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* data, DWORD keys, CPoint point) override {
    Note("enter", pWnd, point);
    return frameworkAnswers ? COleDropTarget::OnDragEnter(pWnd, data, keys, point) : answer;
  }
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* data, DWORD keys, CPoint point) override {
    Note("over", pWnd, point);
    return frameworkAnswers ? COleDropTarget::OnDragOver(pWnd, data, keys, point) : answer;
  }
  DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* data, DROPEFFECT def, DROPEFFECT list, CPoint point) override {
    Note("dropex", pWnd, point);
    return frameworkAnswers ? COleDropTarget::OnDropEx(pWnd, data, def, list, point) : dropEx;
  }
  // Reads the data whatever it will answer, so a refused drop is recorded as fully as an accepted
  // one. The source may hold the custom format, a file list or neither, and a null block skips
  // that part.
  BOOL OnDrop(CWnd* pWnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
    Note("drop", pWnd, point);
    droppedWith = effect;
    if (HGLOBAL block = data->GetGlobalData(static_cast<CLIPFORMAT>(format))) {
      payload = BytesOf(block);
      GlobalFree(block);
    }
    if (HGLOBAL block = data->GetGlobalData(CF_HDROP)) {
      // The index 0xFFFFFFFF asks for the number of files instead of a name.
      const UINT n = DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < n; ++i) {
        WCHAR name[MAX_PATH];
        DragQueryFileW(static_cast<HDROP>(block), i, name, MAX_PATH);
        files.emplace_back(name);
      }
      GlobalFree(block);
    }
    return frameworkAnswers ? COleDropTarget::OnDrop(pWnd, data, effect, point) : dropResult;
  }
  void OnDragLeave(CWnd* pWnd) override {
    // Leaving has no position. Note takes an x of -1 as none and leaves it out of points, so the
    // loops that expect the same point throughout don't trip over it.
    Note("leave", pWnd, CPoint(-1, -1));
    COleDropTarget::OnDragLeave(pWnd);
  }

  using COleDropTarget::m_hWnd;

 private:
  void Note(const char* call, CWnd* pWnd, CPoint point) {
    calls.emplace_back(call);
    windows.push_back(pWnd ? pWnd->m_hWnd : nullptr);
    if (point.x != -1) points.push_back(point);
  }
};

using Calls = std::vector<std::string>;

class OleDragDropTest : public mfctest::MfcTest {
 protected:
  void SetUp() override {
    MfcTest::SetUp();
    // Registering the same name again gives the same id, so each test can do it anew.
    format_ = RegisterClipboardFormatW(L"MY_CUSTOM_FORMAT");
    ASSERT_TRUE(CreateTop(source_));
    // The canvas stands at 300, 300 with a child over part of it.
    ASSERT_TRUE(canvas_.CreateEx(0, AfxRegisterWndClass(0), L"canvas", WS_POPUP | WS_VISIBLE, 300, 300, 200,
                                 100, nullptr, nullptr));
    // Covers x 40 to 120 and y 20 to 60 of the canvas. The tests choose their cursor points by
    // this: 60, 30 lies on the child and 150, 80 on the bare canvas.
    ASSERT_TRUE(CreateChild(child_, canvas_, 7, RECT{40, 20, 120, 60}));
    thread_.m_pMainWnd = &source_;
    test::RunUntilIdle(300);
  }
  void TearDown() override {
    // Cleared before source_ is destroyed, so the thread never points at a main window that is
    // gone. The windows go before the base TearDown, which still pumps messages.
    thread_.m_pMainWnd = nullptr;
    child_.DestroyWindow();
    canvas_.DestroyWindow();
    source_.DestroyWindow();
    MfcTest::TearDown();
  }

  UINT format_ = 0;
  CWnd source_;
  CWnd canvas_;
  CWnd child_;
};

TEST_F(OleDragDropTest, DragWithButtonUpWaitsTheDelayThenDropsUnderTheCursorWithItsPayload) {
  CRecordingTarget target;
  target.format = format_;
  ASSERT_TRUE(target.Register(&canvas_));

  // The strip's drag image, held by its centre, lies right under the cursor.
  CImageList image;
  ASSERT_TRUE(image.Create(32, 32, ILC_COLOR24 | ILC_MASK, 1, 1));
  // Add returns the index of the new image. It has to be 0, because BeginDrag below uses that
  // index.
  ASSERT_EQ(image.Add(::LoadIconW(nullptr, IDI_APPLICATION)), 0);
  ASSERT_TRUE(image.BeginDrag(0, CPoint(16, 16)));
  // Screen point 360, 330 is 60, 30 on the canvas. The child there has no drop target of its own,
  // so the drag has to look further up to the canvas's target.
  const POINT cursor{300 + 60, 300 + 30};  // over the canvas's child
  ASSERT_TRUE(CImageList::DragEnter(CWnd::GetDesktopWindow(), CPoint(cursor)));
  test::RunUntilIdle(300);
  ::SetCursorPos(cursor.x, cursor.y);

  auto* source = new COleDataSource;
  HGLOBAL block = PayloadBlock();
  // Taken before the block is handed over, so it can be compared with what the target reads and
  // with the block itself after the drag.
  const std::vector<unsigned char> sent = BytesOf(block);
  source->CacheGlobalData(static_cast<CLIPFORMAT>(format_), block);
  const auto started = std::chrono::steady_clock::now();
  // Called without a start rectangle, so with the button up and the cursor still it is the delay
  // that starts the drag. The check below allows 10 ms less than DD_DEFDRAGDELAY for timer
  // rounding.
  const DROPEFFECT effect = source->DoDragDrop(DROPEFFECT_MOVE);
  const auto waited = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(effect, static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
  // The drag started only once the drag delay had passed.
  EXPECT_GE(waited, std::chrono::milliseconds(DD_DEFDRAGDELAY - 10));
  // The target answers OnDropEx with kNotDone, which is why "drop" follows "dropex".
  EXPECT_EQ(target.calls, (Calls{"enter", "over", "dropex", "drop"}));
  // Were the point given in the child's coordinates, it would be 20, 10.
  for (const CPoint& p : target.points) EXPECT_EQ(p, CPoint(60, 30));  // the canvas's client point
  for (HWND h : target.windows) EXPECT_EQ(h, canvas_.m_hWnd);
  EXPECT_EQ(target.droppedWith, static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
  EXPECT_EQ(target.payload, sent);
  // The block stays the data source's until it goes: the strip unlocks it,
  // then deletes the source.
  EXPECT_EQ(BytesOf(block), sent);
  GlobalUnlock(block);
  delete source;
  CImageList::DragLeave(CWnd::GetDesktopWindow());
  CImageList::EndDrag();
}

TEST_F(OleDragDropTest, TheTargetsAnswersDecideTheDrop) {
  struct Case {
    const char* name;
    bool framework;
    DROPEFFECT answer;
    DROPEFFECT dropEx;
    BOOL dropResult;
    DROPEFFECT result;
    DROPEFFECT droppedWith;
    Calls calls;
  };
  // The source allows a move alone. A target that asks for a copy still gets a move, while one
  // that asks for a link ends with enter and leave. In "drop refused" OnDrop is told of a move but
  // returns FALSE, so droppedWith is a move and the result is none.
  const Case cases[] = {
      {"move taken", false, DROPEFFECT_MOVE, kNotDone, TRUE, DROPEFFECT_MOVE, DROPEFFECT_MOVE,
       {"enter", "over", "dropex", "drop"}},
      {"copy asked, move the one allowed", false, DROPEFFECT_COPY, kNotDone, TRUE, DROPEFFECT_MOVE,
       DROPEFFECT_MOVE, {"enter", "over", "dropex", "drop"}},
      {"link refused", false, DROPEFFECT_LINK, kNotDone, TRUE, DROPEFFECT_NONE, DROPEFFECT_NONE,
       {"enter", "leave"}},
      {"none", false, DROPEFFECT_NONE, kNotDone, TRUE, DROPEFFECT_NONE, DROPEFFECT_NONE, {"enter", "leave"}},
      {"drop refused", false, DROPEFFECT_MOVE, kNotDone, FALSE, DROPEFFECT_NONE, DROPEFFECT_MOVE,
       {"enter", "over", "dropex", "drop"}},
      {"OnDropEx answers alone", false, DROPEFFECT_MOVE, DROPEFFECT_MOVE, TRUE, DROPEFFECT_MOVE, DROPEFFECT_NONE,
       {"enter", "over", "dropex"}},
      {"the framework's own answers", true, 0, 0, 0, DROPEFFECT_NONE, DROPEFFECT_NONE, {"enter", "leave"}},
  };
  ::SetCursorPos(300 + 150, 300 + 80);  // over the canvas itself
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case so the records start empty. Its destructor revokes it, without which
    // the next case's Register would find the canvas taken.
    CRecordingTarget target;
    target.format = format_;
    target.frameworkAnswers = c.framework;
    target.answer = c.answer;
    target.dropEx = c.dropEx;
    target.dropResult = c.dropResult;
    ASSERT_TRUE(target.Register(&canvas_));
    COleDataSource source;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(format_), PayloadBlock());
    // A drag starts at once when the cursor lies outside the start rectangle, and an empty
    // rectangle holds no point.
    const RECT now{0, 0, 0, 0};  // starts without waiting
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_MOVE, &now), c.result);
    EXPECT_EQ(target.calls, c.calls);
    EXPECT_EQ(target.droppedWith, c.droppedWith);
    for (const CPoint& p : target.points) EXPECT_EQ(p, CPoint(150, 80));
  }
}

TEST_F(OleDragDropTest, PressOrEscapeBeforeTheDragStartsCancelsIt) {
  CRecordingTarget target;
  target.format = format_;
  ASSERT_TRUE(target.Register(&canvas_));
  ::SetCursorPos(300 + 150, 300 + 80);
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {
      {"left press", WM_LBUTTONDOWN, MK_LBUTTON},
      {"right release", WM_RBUTTONUP, 0},
      {"Escape", WM_KEYDOWN, VK_ESCAPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One target serves all the cases here, so its calls are emptied between them.
    target.calls.clear();
    COleDataSource source;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(format_), PayloadBlock());
    ::PostMessageW(source_.m_hWnd, c.message, c.wParam, 0);
    // The message was posted beforehand and is waiting in the queue when the delay begins. The
    // empty start rectangle used in other tests would skip that wait, so it is not passed here.
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_MOVE), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_TRUE(target.calls.empty());
  }
  // Nothing pending: the same drag drops.
  COleDataSource source;
  source.CacheGlobalData(static_cast<CLIPFORMAT>(format_), PayloadBlock());
  EXPECT_EQ(source.DoDragDrop(DROPEFFECT_MOVE), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
  EXPECT_EQ(target.calls, (Calls{"enter", "over", "dropex", "drop"}));
}

TEST_F(OleDragDropTest, RegistrationLastsUntilRevokedOrEitherSideGoes) {
  CRecordingTarget first;
  EXPECT_FALSE(first.Register(nullptr));
  ASSERT_TRUE(first.Register(&canvas_));
  // Fails because first already has the canvas, not because of the child, which has no target.
  EXPECT_FALSE(first.Register(&child_));  // one window at a time
  {
    CRecordingTarget second;
    // The refusal leaves second unregistered but usable: it can register as soon as first lets the
    // canvas go.
    EXPECT_FALSE(second.Register(&canvas_));  // the canvas has a target
    first.Revoke();
    first.Revoke();  // nothing more to do
    ASSERT_TRUE(second.Register(&canvas_));
  }  // a target that goes is revoked
  // Succeeds only because second gave up the canvas in its destructor; nothing revoked it by name.
  ASSERT_TRUE(first.Register(&canvas_));

  // A drag over a window whose target went away finds nothing there.
  ::SetCursorPos(300 + 150, 300 + 80);
  const RECT now{0, 0, 0, 0};
  {
    CRecordingTarget gone;
    // The canvas takes one target at a time, so first has to step aside before gone can register.
    // When gone ends with the block, the canvas is left with no target.
    first.Revoke();
    ASSERT_TRUE(gone.Register(&canvas_));
  }
  COleDataSource source;
  source.CacheGlobalData(static_cast<CLIPFORMAT>(format_), PayloadBlock());
  EXPECT_EQ(source.DoDragDrop(DROPEFFECT_MOVE, &now), static_cast<DROPEFFECT>(DROPEFFECT_NONE));

  // A window that goes first sets its target free for another window.
  CWnd other;
  ASSERT_TRUE(CreateTop(other));
  ASSERT_TRUE(first.Register(&other));
  other.DestroyWindow();
  test::RunUntilIdle(300);
  // The target has noticed that its window went. Had it kept the old handle, it would count as
  // registered and the next Register would be refused.
  EXPECT_EQ(first.m_hWnd, nullptr);
  EXPECT_TRUE(first.Register(&canvas_));
}

TEST_F(OleDragDropTest, DataObjectReadsCopiesThatOutliveTheSource) {
  auto* source = new COleDataSource;
  source->CacheGlobalData(static_cast<CLIPFORMAT>(format_), PayloadBlock());
  const std::vector<unsigned char> sent = BytesOf(PayloadBlock());

  COleDataObject data;
  EXPECT_FALSE(data.IsDataAvailable(static_cast<CLIPFORMAT>(format_)));  // attached to nothing
  EXPECT_EQ(data.GetGlobalData(static_cast<CLIPFORMAT>(format_)), nullptr);
  // TRUE asks for a reference that Attach takes over. It keeps the data alive when the source is
  // deleted further down.
  data.Attach(source->GetIDataObject(TRUE));
  EXPECT_TRUE(data.IsDataAvailable(static_cast<CLIPFORMAT>(format_)));
  EXPECT_FALSE(data.IsDataAvailable(CF_HDROP));
  EXPECT_EQ(data.GetGlobalData(CF_HDROP), nullptr);

  // Each reader owns its copy: spoiling one leaves the next intact.
  HGLOBAL copy = data.GetGlobalData(static_cast<CLIPFORMAT>(format_));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(BytesOf(copy), sent);
  std::memset(GlobalLock(copy), 0, 36);
  GlobalUnlock(copy);
  GlobalFree(copy);
  // The data source gone, a reader still holding the data reads it whole.
  delete source;
  // Only the reference held by data still keeps the cached block, and the copy must nonetheless be
  // complete.
  copy = data.GetGlobalData(static_cast<CLIPFORMAT>(format_));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(BytesOf(copy), sent);
  GlobalFree(copy);

  // A second block under the same format replaces the first; emptied, none.
  COleDataSource again;
  again.CacheGlobalData(static_cast<CLIPFORMAT>(format_), PayloadBlock());
  // Shorter than the 36-byte payload, so a read that mixed the two blocks or kept the old length
  // would show in the comparison.
  HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(small), "abc", 3);
  GlobalUnlock(small);
  again.CacheGlobalData(static_cast<CLIPFORMAT>(format_), small);
  COleDataObject view;
  // No reference is taken with the first FALSE and none is given back with the second, so the two
  // must go together. view merely borrows the data, and again has to outlive its use.
  view.Attach(again.GetIDataObject(FALSE), FALSE);
  copy = view.GetGlobalData(static_cast<CLIPFORMAT>(format_));
  EXPECT_EQ(BytesOf(copy), (std::vector<unsigned char>{'a', 'b', 'c'}));
  GlobalFree(copy);
  again.Empty();
  EXPECT_FALSE(view.IsDataAvailable(static_cast<CLIPFORMAT>(format_)));
  // Detach hands back the very interface that was attached and leaves view empty, so view's
  // destructor has nothing to let go.
  EXPECT_EQ(view.Detach(), again.GetIDataObject(FALSE));
}

TEST_F(OleDragDropTest, FilesFromTheFileManagerReachTheTargetAsDropFiles) {
  CRecordingTarget target;
  target.format = format_;
  ASSERT_TRUE(target.Register(&canvas_));
  QMimeData mime;
  // Only paths travel in the drop, so the files need not exist. The space in the second name
  // checks that the target gets a plain path and not the URL's encoded form.
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")), QUrl::fromLocalFile(QStringLiteral("/tmp/b c.png"))});
  QWidget* widget = platform::user::WidgetOf(canvas_.m_hWnd);
  ASSERT_NE(widget, nullptr);
  // The event keeps a pointer to mime, which therefore has to live until the drop has been
  // handled. The position is the widget's own, so it should reach the target unchanged as 150, 80.
  QDragEnterEvent enter(QPoint(150, 80), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(150, 80), Qt::CopyAction | Qt::MoveAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  EXPECT_TRUE(drop.isAccepted());
  // No move event is sent, yet "over" is expected before "dropex": the bridge has to make that
  // call itself, so the target sees the same sequence as in a drag from a data source.
  EXPECT_EQ(target.calls, (Calls{"enter", "over", "dropex", "drop"}));
  for (const CPoint& p : target.points) EXPECT_EQ(p, CPoint(150, 80));
  EXPECT_EQ(target.files, (std::vector<std::wstring>{L"/tmp/a.jpg", L"/tmp/b c.png"}));
}

}  // namespace
