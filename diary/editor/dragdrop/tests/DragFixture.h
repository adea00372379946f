// Shared pieces of the drag-and-drop tests: generated pictures, a parent
// window that records what its cells post it, and a resource cell that
// records the drag events its drop target hands it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diary/BKImgCtrlEx.h"
#include "diary/DragDropTarget.h"
#include "diary/DragItemInfo.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "mfc/OleDataObject.h"
#include "mfc/OleDataSource.h"
#include "PagePictures.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace dragtest {

namespace kit = platform::user::test;

using diarytest::Encoder;

// A w × h PNG: the left half `left`, the right half `right`.
inline std::wstring WritePicture(const std::wstring& path, int w, int h, Gdiplus::ARGB left = 0xFFE8603C,
                                 Gdiplus::ARGB right = 0xFF3C8CE8) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&bitmap);
    Gdiplus::SolidBrush l{Gdiplus::Color(left)}, r{Gdiplus::Color(right)};
    g.FillRectangle(&l, 0, 0, w / 2, h);
    g.FillRectangle(&r, w / 2, 0, w - w / 2, h);
  }
  const CLSID clsid = Encoder(L"image/png");
  EXPECT_EQ(bitmap.Save(path.c_str(), &clsid), Gdiplus::Ok);
  return path;
}

// What a cell posted or sent its parent.
class CCellParent : public CWnd {
 public:
  struct Notice {
    WPARAM kind;
    std::wstring path;  // read while the notice is handled
  };
  std::vector<Notice> notices;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_POPUP_RESULT) {
      notices.push_back({wParam, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"(null)"});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A resource cell that records every drag event its drop target hands it,
// then handles it as a cell does.
class CRecordingCell : public CBKImgCtrlEx {
 public:
  using CBKImgCtrlEx::CBKImgCtrlEx;
  std::vector<std::string> events;
  std::vector<DragItemInfo> payloads;  // read on entering and on the drop

  DROPEFFECT DragEnterItem(CWnd* w, COleDataObject* d, DWORD k, CPoint p) override {
    events.push_back("enter");
    Keep(d);
    return CBKImgCtrlEx::DragEnterItem(w, d, k, p);
  }
  DROPEFFECT DragOverItem(CWnd* w, COleDataObject* d, DWORD k, CPoint p) override {
    events.push_back("over");
    return CBKImgCtrlEx::DragOverItem(w, d, k, p);
  }
  BOOL DropItem(CWnd* w, COleDataObject* d, DROPEFFECT e, CPoint p) override {
    events.push_back("drop");
    Keep(d);
    dropImageBefore = m_pDragImage != nullptr;
    return CBKImgCtrlEx::DropItem(w, d, e, p);
  }
  void DragLeaveItem(CWnd* w) override {
    events.push_back("leave");
    CBKImgCtrlEx::DragLeaveItem(w);
  }
  bool dropImageBefore = false;

 private:
  void Keep(COleDataObject* d) {
    DragItemInfo info;
    if (info.ReadData(d)) payloads.push_back(info);
  }
};

}  // namespace dragtest
