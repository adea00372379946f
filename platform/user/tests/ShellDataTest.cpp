// The clipboard and drag and drop: what one window puts in is what another
// reads out, in the standard formats and the program's private one, and
// drops reach the window under the cursor.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <thread>

#include "../src/ShellInternal.h"
#include "UserFixture.h"
#include "user/Ole.h"
#include "user/ShellApi.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace ut = platform::user::test;

namespace {

// Copies the bytes into a new movable block. Such a block is a handle, not a pointer, so it has to
// be locked for the copy and unlocked again. The caller owns the result until a successful
// SetClipboardData, or SetData with its release flag, takes it over.
HGLOBAL BlockOf(const void* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  return block;
}

// Copies the whole block out and leaves it allocated, so it also works on handles the clipboard
// still owns. The length comes from GlobalSize, so comparing with the source also checks that the
// block did not grow or shrink.
std::vector<unsigned char> BytesOf(HGLOBAL block) {
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  std::vector<unsigned char> out(p, p + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

// A drag item as the resource strip carries it: a path and a kind.
std::vector<unsigned char> Payload() {
  // The zero fill matters: the path is copied without a terminator, zeros follow it, and more
  // zeros follow byte 32. A transfer that stopped at the first zero, as one for text would, could
  // not give back all 36 bytes.
  std::vector<unsigned char> bytes(36, 0);
  const wchar_t path[] = L"C:\\a.png";
  std::memcpy(bytes.data(), path, 4 * sizeof(wchar_t));
  bytes[32] = 3;
  return bytes;
}

class ShellDataTest : public UserTest {};

TEST_F(ShellDataTest, TextRoundTripsInBothTextFormats) {
  const std::wstring text = L"宝宝的日记 page 1";
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  // One character more than the text, so the terminator travels too; the reads below build their
  // strings up to the first zero.
  HGLOBAL block = BlockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  // Success is the same handle coming back. From here the block belongs to the clipboard, so the
  // test does not free it.
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
  ASSERT_TRUE(CloseClipboard());

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // Only the wide text was put in; the narrow format has to be derived from it.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The handle stays the clipboard's property: it is locked, read and unlocked while the clipboard
  // is open, and not freed.
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), text);
  GlobalUnlock(wide);
  HANDLE narrow = GetClipboardData(CF_TEXT);
  ASSERT_NE(narrow, nullptr);
  // The narrow text is read as UTF-8, so the Chinese characters survive it. A conversion to a
  // single-byte code page would lose them.
  EXPECT_EQ(QString::fromUtf8(static_cast<const char*>(GlobalLock(narrow))).toStdWString(), text);
  GlobalUnlock(narrow);
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(ShellDataTest, PrivateFormatKeepsEveryByte) {
  const UINT format = RegisterClipboardFormatW(L"MY_CUSTOM_FORMAT");
  // Registered formats get numbers from 0xC000 up, which keeps them apart from the standard ones
  // such as CF_TEXT.
  EXPECT_GE(format, 0xC000u);
  // Names match without regard to case, so two spellings share one number, while a different name
  // gets another.
  EXPECT_EQ(RegisterClipboardFormatW(L"my_custom_format"), format);
  EXPECT_NE(RegisterClipboardFormatW(L"ANOTHER_FORMAT"), format);
  WCHAR name[64];
  // The count leaves out the terminator: MY_CUSTOM_FORMAT has 16 characters. The spelling first
  // registered is the one given back.
  EXPECT_EQ(GetClipboardFormatNameW(format, name, 64), 16);
  EXPECT_STREQ(name, L"MY_CUSTOM_FORMAT");

  const std::vector<unsigned char> payload = Payload();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(format, BlockOf(payload.data(), payload.size()));
  CloseClipboard();
  ASSERT_TRUE(IsClipboardFormatAvailable(format));
  // Private bytes are not offered as text; the derived formats are for text only.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(format);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(BytesOf(got), payload);
  CloseClipboard();

  // Emptying and putting text in drops the private data.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const wchar_t text[] = L"x";
  // The array's sizeof counts the terminator as well, so the block holds two characters for the
  // one-letter text.
  SetClipboardData(CF_UNICODETEXT, BlockOf(text, sizeof text));
  CloseClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(format));
}

TEST_F(ShellDataTest, ClipboardCallsNeedItOpenAndOneOpenerAtATime) {
  const wchar_t text[] = L"y";
  HGLOBAL block = BlockOf(text, sizeof text);
  // Nobody has the clipboard open yet, so emptying, setting, getting and closing each have to
  // fail.
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_FALSE(CloseClipboard());
  // A refused SetClipboardData does not take the block, so freeing it remains the caller's job.
  GlobalFree(block);

  ASSERT_TRUE(OpenClipboard(nullptr));
  // Starts as TRUE so that the check below passes only if the other thread really wrote a refusal.
  BOOL otherOpened = TRUE;
  // The clipboard is held per thread here: a second thread is refused while this one has it open,
  // even though both pass a null window. The join comes before the result is read, so there is no
  // race on it.
  std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(otherOpened);
  // A format nobody registered is refused, not stored.
  HGLOBAL unknown = BlockOf(text, sizeof text);
  // 0xBFFF lies one below the first registered number, 0xC000, so no registration can have handed
  // it out.
  EXPECT_EQ(SetClipboardData(0xBFFF, unknown), nullptr);
  GlobalFree(unknown);
  ASSERT_TRUE(CloseClipboard());
  // Once this thread has closed it, another can open it. That thread also closes it itself, so
  // nothing stays open for the tests that follow.
  std::thread([&] {
    otherOpened = OpenClipboard(nullptr);
    if (otherOpened) CloseClipboard();
  }).join();
  EXPECT_TRUE(otherOpened);
}

TEST_F(ShellDataTest, DropBlockAnswersCountsNamesAndPoint) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/照片.jpg")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))});
  // Builds the drop block straight from the mime data, without a window or a drag, so the query
  // functions are tested on their own.
  HGLOBAL drop = platform::user::BlockFromMime(mime, CF_HDROP, POINT{12, 34});
  ASSERT_NE(drop, nullptr);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  // With no buffer the answer is the length needed, without the terminator: 5 for "/tmp/", 2 for
  // the Chinese name and 4 for ".jpg" make 11.
  EXPECT_EQ(DragQueryFileW(drop, 0, nullptr, 0), 11u);
  WCHAR name[MAX_PATH];
  EXPECT_EQ(DragQueryFileW(drop, 0, name, MAX_PATH), 11u);
  EXPECT_STREQ(name, L"/tmp/照片.jpg");
  // A buffer of 5 leaves room for 4 characters and the terminator, and the return value counts
  // what was copied, not the full length.
  EXPECT_EQ(DragQueryFileW(drop, 1, name, 5), 4u);  // cut to the buffer, terminated
  EXPECT_STREQ(name, L"/tmp");
  // Two files have the indexes 0 and 1, so 2 is the first one past the end and gives length 0.
  EXPECT_EQ(DragQueryFileW(drop, 2, name, MAX_PATH), 0u);
  POINT pt{};
  EXPECT_TRUE(DragQueryPoint(drop, &pt));
  EXPECT_EQ(pt.x, 12);
  EXPECT_EQ(pt.y, 34);
  DragFinish(drop);
  // A block that is no drop gives no names.
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST_F(ShellDataTest, FilesDroppedOnAcceptingWindowArriveAsDropFiles) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{50, 50, 250, 150});
  // Accepting files is kept as an extended window style, which the next line reads back.
  DragAcceptFiles(hwnd, TRUE);
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
  // The desktop's drag enters the window, then drops on it.
  QDragEnterEvent enter(QPoint(20, 30), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers before it returns, so the accepted state can be checked at once. The events
  // only point to the mime data, which therefore has to outlive them.
  QApplication::sendEvent(platform::user::WidgetOf(hwnd), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 30), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(platform::user::WidgetOf(hwnd), &drop);
  EXPECT_TRUE(drop.isAccepted());
  MSG msg{};
  // The drop is turned into a posted message, so it has to be waited for; up to two seconds are
  // allowed.
  ASSERT_TRUE(ut::WaitForPostedMessage(hwnd, WM_DROPFILES, 2000, &msg));
  auto drop1 = reinterpret_cast<HDROP>(msg.wParam);
  WCHAR name[MAX_PATH];
  EXPECT_EQ(DragQueryFileW(drop1, 0xFFFFFFFF, nullptr, 0), 1u);
  DragQueryFileW(drop1, 0, name, MAX_PATH);
  EXPECT_STREQ(name, L"/tmp/a.png");
  POINT pt{};
  DragQueryPoint(drop1, &pt);
  // The point is relative to the window, not the screen: the window stands at 50,50, yet the drop
  // at 20,30 is reported as 20,30 and not 70,80.
  EXPECT_EQ(pt.x, 20);
  EXPECT_EQ(pt.y, 30);
  // Whoever receives WM_DROPFILES owns the block in wParam and ends it with DragFinish.
  DragFinish(drop1);

  // Refused again: the next drop posts nothing.
  DragAcceptFiles(hwnd, FALSE);
  QDragEnterEvent refused(QPoint(20, 30), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(platform::user::WidgetOf(hwnd), &refused);
  EXPECT_FALSE(refused.isAccepted());
  QDropEvent again(QPointF(20, 30), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(platform::user::WidgetOf(hwnd), &again);
  // Proving that nothing arrives means waiting the full time, so this wait is kept much shorter
  // than the one above.
  EXPECT_FALSE(ut::WaitForPostedMessage(hwnd, WM_DROPFILES, 200, nullptr));
}

// A drop target that records what reaches it.
struct Target : IDropTarget {
  std::vector<std::string> calls;
  std::vector<unsigned char> dropped;
  // The format looked for in the dragged data; it has to be set before a drag starts, since both
  // DragEnter and Drop ask for it.
  UINT format = 0;
  // Starts at the one reference the test itself holds. Release only counts and deletes nothing,
  // because the object lives on the test's stack; the final count shows whether references were
  // balanced.
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // Offers a move only if the data can supply the format as a global memory block, and refuses the
  // drag otherwise.
  HRESULT DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    calls.push_back("enter");
    FORMATETC fe{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    *effect = data->QueryGetData(&fe) == S_OK ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    calls.push_back("over");
    *effect = DROPEFFECT_MOVE;
    return S_OK;
  }
  HRESULT DragLeave() override {
    calls.push_back("leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    calls.push_back("drop");
    FORMATETC fe{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&fe, &medium) == S_OK) {
      // The bytes are copied out first, because releasing the medium may free the block they lie
      // in.
      dropped = BytesOf(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
    *effect = DROPEFFECT_MOVE;
    return S_OK;
  }
};

// Drops as soon as the button is up, as the resource strip's drag does.
struct Source : IDropSource {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The source is a local of the test, so references are not counted and nothing is ever deleted
  // through them.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Escape is looked at first and wins over the button. While the left button is down the drag
  // goes on; once it is up the answer is a drop. With no button held in the test, the first
  // question already ends the drag.
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

TEST_F(ShellDataTest, DragWithButtonUpDropsOnTargetUnderCursor) {
  // The canvas starts at 300,300 and its child at 10,10 inside it, so the child covers the screen
  // from 310 to 360 both ways and the point 320,320 falls on it.
  HWND canvas = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{300, 300, 500, 400});
  HWND child = Make(WS_CHILD | WS_VISIBLE, canvas, RECT{10, 10, 60, 60});
  ut::RunUntilIdle(300);
  Target target;
  target.format = RegisterClipboardFormatW(L"MY_CUSTOM_FORMAT");
  ASSERT_EQ(RegisterDragDrop(canvas, &target), S_OK);
  // A window holds one target at a time; registering again is an error, not a replacement.
  EXPECT_EQ(RegisterDragDrop(canvas, &target), DRAGDROP_E_ALREADYREGISTERED);

  IDataObject* data = nullptr;
  ASSERT_EQ(platform::CreateDataObject(&data), S_OK);
  const std::vector<unsigned char> payload = Payload();
  FORMATETC fe{static_cast<CLIPFORMAT>(target.format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{TYMED_HGLOBAL, BlockOf(payload.data(), payload.size()), nullptr};
  // TRUE passes ownership of the block to the data object, so the test does not free it.
  ASSERT_EQ(data->SetData(&fe, &medium, TRUE), S_OK);
  Source source;

  // Over the canvas's child: the canvas (its nearest registered ancestor) takes it.
  SetCursorPos(300 + 20, 300 + 20);
  ASSERT_EQ(WindowFromPoint(POINT{320, 320}), child);
  DWORD effect = 0;
  EXPECT_EQ(DoDragDrop(data, &source, DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));
  // The drag ends at the first question to the source, so there is no "over" between entering and
  // dropping, and a drop is not followed by a "leave".
  EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "drop"}));
  EXPECT_EQ(target.dropped, payload);

  // Away from any target: nothing is dropped.
  target.calls.clear();
  SetCursorPos(5, 5);
  // The source still answers with a drop, but with no target under the cursor the result is a
  // cancel. The effect held a move from the drag before, so this also shows that it is reset.
  EXPECT_EQ(DoDragDrop(data, &source, DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_TRUE(target.calls.empty());

  // Revoked: the canvas no longer receives drags.
  EXPECT_EQ(RevokeDragDrop(canvas), S_OK);
  EXPECT_EQ(RevokeDragDrop(canvas), DRAGDROP_E_NOTREGISTERED);
  SetCursorPos(320, 320);
  EXPECT_EQ(DoDragDrop(data, &source, DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
  EXPECT_TRUE(target.calls.empty());
  EXPECT_EQ(target.refs, 1u);  // every reference taken was given back
  data->Release();
}

}  // namespace
