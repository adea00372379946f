// Shared pieces of the standard controls and their registration.
#include "CtlCommon.h"

#include <QPainter>

#include "gdi/ImageDC.h"
#include "user/Ole.h"

#include <mutex>

namespace platform::user::ctl {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

UINT IdOf(HWND hwnd) { return static_cast<UINT>(GetDlgCtrlID(hwnd)); }

// Does nothing for a control without a parent. The send is synchronous, so the parent's handler
// has finished by the time this returns.
void NotifyCommand(HWND ctl, UINT code) {
  HWND parent = GetParent(ctl);
  if (!parent) return;
  // The id fills the low word and the code the high word, so only the low 16 bits of each get
  // through.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(IdOf(ctl), code), reinterpret_cast<LPARAM>(ctl));
}

// The header may be the first member of a larger notification structure. The caller keeps
// ownership and can read back what the parent wrote once this returns.
LRESULT NotifyParent(HWND ctl, UINT code, NMHDR* hdr) {
  hdr->hwndFrom = ctl;
  hdr->idFrom = IdOf(ctl);
  hdr->code = code;
  HWND parent = GetParent(ctl);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// The brush is borrowed, so the caller must not delete it.
HBRUSH ControlColour(HWND ctl, HDC dc, UINT msg) {
  HWND parent = GetParent(ctl);
  LRESULT brush = 0;
  if (parent) brush = SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
  // A parent that leaves the message alone gets the system's colours.
  if (!brush) brush = DefWindowProcW(ctl, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
  return reinterpret_cast<HBRUSH>(brush);
}

HFONT DrawFont(HFONT font) {
  return font ? font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int LineHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The record starts zeroed, so a failed metrics call ends in the fallback of 16 and the height
  // is positive either way.
  return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 16;
}

std::wstring WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  // One extra character leaves room for the terminator, and the resize below cuts the string to
  // what was really copied.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return text;
}

void FillSolid(HDC dc, const RECT& rc, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

void ClearToTransparent(HDC dc, const RECT& rc) {
  QPainter painter;
  if (!platform::gdi::BeginDCPainter(dc, painter)) return;
  // Clear mode overwrites the pixels with zero alpha. Under the default source-over mode, a
  // transparent fill would change nothing.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.fillRect(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top), Qt::transparent);
  platform::gdi::EndDCPainter(dc, painter);
}

void Frame3d(HDC dc, RECT rc, COLORREF topLeft, COLORREF bottomRight) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  // The light edges stop one pixel short, leaving the top-right and bottom-left corners to the
  // other colour. For a rect 0,0,10,6 the top edge covers x 0 to 8, and the right edge covers x 9
  // from y 0 to 5.
  FillSolid(dc, RECT{rc.left, rc.top, rc.right - 1, rc.top + 1}, topLeft);
  FillSolid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom - 1}, topLeft);
  FillSolid(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, bottomRight);
  FillSolid(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, bottomRight);
}

// Right and bottom edges are outside, so adjoining rectangles never both claim a point.
bool PointIn(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// The words are read as signed: a low word of 0xFFFF gives x = -1, as happens when the mouse is
// left of the client area.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool SetClipboardText(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (block) {
    if (auto* p = static_cast<wchar_t*>(GlobalLock(block))) {
      wmemcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    // A successful SetClipboardData hands the block to the system, so it is freed here only on
    // failure.
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(block))) {
      // The block's size bounds the search for the terminator, so unterminated data is not read
      // past its end.
      const size_t room = GlobalSize(block) / sizeof(wchar_t);
      text.assign(p, wcsnlen(p, room));
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

WNDCLASSEXW ClassRecord(const BuiltinClass& c) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = c.style | CS_GLOBALCLASS;
  wc.lpfnWndProc = c.proc;
  // Reserves the bytes where StateOf finds the control's state pointer.
  wc.cbWndExtra = kExtraBytes;
  wc.hCursor = LoadCursorW(nullptr, c.cursor);
  wc.lpszClassName = c.name;
  return wc;
}

namespace {
constexpr UINT kRedraw = CS_HREDRAW | CS_VREDRAW;
}  // namespace

// The rich edits are among them: there is no library to load for them here.
const std::vector<BuiltinClass>& SystemClasses() {
  static const std::vector<BuiltinClass> classes{
      {WC_BUTTONW, ButtonProc, CS_DBLCLKS | kRedraw, IDC_ARROW},
      {WC_STATICW, StaticProc, CS_DBLCLKS, IDC_ARROW},
      {WC_EDITW, EditProc, CS_DBLCLKS, IDC_IBEAM},
      {MSFTEDIT_CLASS, RichEditProc, CS_DBLCLKS, IDC_IBEAM},
      {RICHEDIT_CLASSW, RichEditProc, CS_DBLCLKS, IDC_IBEAM},
      {WC_LISTBOXW, ListBoxProc, CS_DBLCLKS, IDC_ARROW},
      {WC_COMBOBOXW, ComboBoxProc, CS_DBLCLKS | kRedraw, IDC_ARROW},
      {L"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
      {WC_SCROLLBARW, ScrollBarProc, CS_DBLCLKS | kRedraw, IDC_ARROW},
  };
  return classes;
}

}  // namespace platform::user::ctl

namespace platform::user {

void RegisterStandardControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace ctl;
    const BuiltinClass common[] = {
        {TRACKBAR_CLASSW, TrackBarProc, kRedraw, IDC_ARROW},
        {WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, IDC_ARROW},
        {WC_TREEVIEWW, TreeViewProc, CS_DBLCLKS, IDC_ARROW},
        {TOOLTIPS_CLASSW, ToolTipProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
    };
    for (const BuiltinClass& c : common) {
      WNDCLASSEXW known{};
      known.cbSize = sizeof known;
      // A name that is already registered keeps its existing class.
      if (GetClassInfoExW(nullptr, c.name, &known)) continue;
      const WNDCLASSEXW wc = ClassRecord(c);
      RegisterClassExW(&wc);
    }
  });
}

}  // namespace platform::user

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  // Only the size is checked; whatever classes the caller asks for, the whole set is registered.
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  platform::user::RegisterStandardControls();
  return TRUE;
}

void InitCommonControls() { platform::user::RegisterStandardControls(); }
