// Shared pieces of the canvas's drop tests: the canvas of CanvasFixture.h
// taking drops (its drop target registered as during a strip drag), a source
// window beside it whose resource cells start real OLE drags, a drag of any
// payload run by the test itself with a drag image under the cursor, and
// dropped-file blocks as the file manager hands them over.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "CanvasFixture.h"
#include "diary/BKImgCtrlEx.h"
#include "diary/DragDropTarget.h"
#include "diary/DragItemInfo.h"
#include "diary/model/GetDiaryEditRes.h"
#include "foundation/Tools.h"
#include "mfc/OleDataObject.h"
#include "mfc/OleDataSource.h"
#include "user/ShellApi.h"

namespace canvastest {

// A block of dropped files with the drop point (client coordinates).
inline HGLOBAL MakeDropFiles(const std::vector<std::wstring>& names, POINT point) {
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  list += L'\0';
  const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(::GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->pt = point;
  header->fNC = FALSE;
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
  ::GlobalUnlock(block);
  return block;
}

class DropsTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // The source of the drags lies beside the edit page, clear of it.
    ASSERT_TRUE(source_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"strip", WS_POPUP | WS_VISIBLE, 0, 0, 90, 90,
                                 nullptr, nullptr));
    canvas_.SetDropMode(TRUE);
    failedText_ = CTools::LoadResString(IDS_PICTURE_LOAD_FAILED);
  }
  void TearDown() override {
    if (source_.GetSafeHwnd()) source_.DestroyWindow();
    CanvasTest::TearDown();
  }

  // The cursor over a client point of the canvas.
  void CursorOver(POINT client) { kit::MoveMouse(canvas_.GetSafeHwnd(), client); }

  // A resource cell of the source window dragged onto a client point of the
  // canvas: pressed, then moved while the cursor lies over the canvas, so its
  // drag drops there with its picture under the cursor.
  void DragCell(const std::wstring& path, int kind, POINT client) {
    CBKImgCtrlEx cell(path.c_str(), nullptr);
    cell.m_nKind = kind;
    ASSERT_TRUE(cell.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 70),
                              &source_, 1));
    cell.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    CursorOver(client);
    cell.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(35, 35));
    kit::RunUntilIdle(100);
    cell.DestroyWindow();
  }

  // A payload no cell carries (a theme's serial, a font, an empty path)
  // dragged by the test onto a client point, a picture held under the cursor
  // as the strip holds its drag image. The drop's effect.
  DROPEFFECT DragItem(const std::wstring& path, int kind, int serial, POINT client) {
    CursorOver(client);
    CPoint hot;
    CImageList* image = CreateDragImage(&hot, Picture(L"drag.png", 60, 40).c_str());
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (image) {
      image->BeginDrag(0, hot);
      CImageList::DragEnter(CWnd::GetDesktopWindow(), CPoint(cursor.x, cursor.y));
    }
    canvas_.SetDragImage(image);
    DragItemInfo item;
    item.strPath = path;
    item.nKind = kind;
    item.nSerial = serial;
    const DROPEFFECT effect = item.DoDragDrop();
    canvas_.SetDragImage(nullptr);  // a refused drop leaves the reference
    if (image) {
      CImageList::DragLeave(CWnd::GetDesktopWindow());
      CImageList::EndDrag();
      delete image;
    }
    kit::RunUntilIdle(100);
    return effect;
  }

  // Picture files dragged from the file manager onto a client point
  // (CF_HDROP data through the OLE path).
  DROPEFFECT DragFiles(const std::vector<std::wstring>& names, POINT client) {
    CursorOver(client);
    COleDataSource data;
    data.CacheGlobalData(CF_HDROP, MakeDropFiles(names, POINT{0, 0}));
    const DROPEFFECT effect = data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    kit::RunUntilIdle(100);
    return effect;
  }

  // Runs the action and gives the texts of the message boxes it showed.
  std::vector<std::wstring> Boxes(const std::function<void()>& action) { return uitest::CollectBoxes(action); }

  // The page's objects, the history's sizes: what a refused drop must keep.
  struct PageState {
    std::vector<CBaseObj*> objects;
    size_t undos = 0, redos = 0;
    std::wstring background;
  };
  PageState State() {
    return PageState{Doc()->GetObjects(), History()->GetUndoStack().size(), History()->GetRedoStack().size(),
                     Doc()->GetBackgroundPath()};
  }
  void ExpectUnchanged(const PageState& before) {
    EXPECT_EQ(Doc()->GetObjects(), before.objects);
    EXPECT_EQ(History()->GetUndoStack().size(), before.undos);
    EXPECT_EQ(History()->GetRedoStack().size(), before.redos);
    EXPECT_EQ(Doc()->GetBackgroundPath(), before.background);
  }

  CWnd source_;
  std::wstring failedText_;
};

}  // namespace canvastest
