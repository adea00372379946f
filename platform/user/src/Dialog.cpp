// The dialog manager: dialogs made from the program's own templates (class
// "#32770"), their default procedure, modal dialog boxes on the layer's
// modal loop, and the dialog keyboard (Tab, Enter, Escape).
#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <map>

#include "UserInternal.h"

namespace platform::user {
namespace {

// Each dialog made here is a window of this one class, so DefDlgProcW is its window procedure; the
// program's own procedure sits in the DWLP_DLGPROC slot and is called from there.
constexpr const wchar_t* kDialogClass = L"#32770";

// What the manager remembers for one dialog. CreateDialogParamW adds the record once the window
// exists and DefDlgProcW erases it on WM_NCDESTROY. The ended flag lets EndDialog be called before
// the modal loop has begun.
struct DialogState {
  INT_PTR result = 0;
  bool ended = false;
  UINT defId = IDOK;
  int baseX = 6;   // dialog base units of the template's font
  int baseY = 13;
};

// Guards g_dialogs and the records in it. It is not recursive, so it must not be held while a
// message is sent: the receiver may call EndDialog or MapDialogRect, which lock it again.
std::mutex g_dialogMu;
std::map<HWND, DialogState> g_dialogs;

// The caller must hold g_dialogMu and use the pointer only while holding it. Null means the window
// has no record, which is also the case while CreateWindowExW is still making the dialog.
DialogState* StateOf(HWND hwnd) {
  auto it = g_dialogs.find(hwnd);
  return it == g_dialogs.end() ? nullptr : &it->second;
}

// The class has no background brush, since WM_ERASEBKGND gets one through WM_CTLCOLORDLG. The
// extra bytes hold the DWLP_ slots that DefDlgProcW reads and writes.
void EnsureDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = kDialogClass;
    RegisterClassExW(&wc);
  });
}

// Base units of a template font. The classic dialog font of 8 points is 6 by
// 13 pixels; other sizes scale with it, so layouts keep their proportions
// whatever face the system substitutes.
void BaseUnits(const DialogTemplate& t, int* x, int* y) {
  // Adding 4 before dividing by 8 rounds to the nearest pixel. A 9-point font gives 58 / 8 = 7 by
  // 121 / 8 = 15. A template without a size counts as 8 points.
  const int points = t.fontPoints ? t.fontPoints : 8;
  *x = std::max(1, (points * 6 + 4) / 8);
  *y = std::max(1, (points * 13 + 4) / 8);
}

// True when the control wants the key itself, so the dialog must leave it alone. A flag of 0 asks
// only whether it takes all keys or this very message.
bool WantsKey(HWND control, MSG* msg, UINT flag) {
  LRESULT code = SendMessageW(control, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  return (code & (flag | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
}

// Acts as a click on the button with this id. The message goes out even if the dialog has no such
// control; the handle in lParam is then null.
void Command(HWND dialog, UINT id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The control's own styles count: a dialog is still hidden while its
// first focus is chosen.
bool IsTabStop(HWND h) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The control of the dialog that had the focus last, while it can still take
// it (a descendant that is shown and enabled), or null.
HWND SavedFocus(HWND dialog) {
  auto w = FindWin(dialog);
  const HWND saved = w ? w->lastFocus : nullptr;
  if (!saved || !IsChild(dialog, saved) || !IsEnabledChain(saved)) return nullptr;
  // The walk stops short of the dialog itself, which may still be hidden; only the control and the
  // containers between them must be shown.
  for (HWND h = saved; h && h != dialog; h = GetParent(h))
    if (!(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & WS_VISIBLE)) return nullptr;
  return saved;
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

// Builds the dialog hidden, records its state, installs the procedure, makes the controls, sends
// WM_INITDIALOG and only then shows it. The procedure is set after CreateWindowExW returns, so it
// sees none of the messages sent during that call. Templates are found by integer id only; a
// string name fails with ERROR_RESOURCE_NAME_NOT_FOUND.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM init) {
  const DialogTemplate* t =
      IS_INTRESOURCE(templateName)
          ? platform::FindDialogTemplate(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName)))
          : nullptr;
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  EnsureDialogClass();
  int bx, by;
  BaseUnits(*t, &bx, &by);
  // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
  // height. With 6 by 13, 50 units across are 75 pixels and 14 down are 182 / 8 = 22.
  auto px = [&](int dlu) { return dlu * bx / 4; };
  auto py = [&](int dlu) { return dlu * by / 8; };
  const int width = px(t->cx), height = py(t->cy);
  int x = px(t->x), y = py(t->y);
  const bool child = (t->style & WS_CHILD) != 0;
  if (!child) {
    // A pop-up dialog is placed from its owner's client area, or centred.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    POINT origin{0, 0};
    if (parent) {
      ClientToScreen(parent, &origin);
      GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
    }
    x += origin.x;
    y += origin.y;
    // Centring replaces the template's position altogether. In an area from 100 to 900, a dialog
    // 300 wide starts at 100 + (800 - 300) / 2 = 350.
    if (t->style & DS_CENTER) {
      x = area.left + (area.right - area.left - width) / 2;
      y = area.top + (area.bottom - area.top - height) / 2;
    }
  }
  // WS_VISIBLE is held back so that the dialog does not appear before its controls are made and
  // WM_INITDIALOG has run; the template's own flag is honoured at the end.
  HWND dlg = CreateWindowExW(t->exStyle, kDialogClass, t->caption ? t->caption : L"",
                             t->style & ~static_cast<DWORD>(WS_VISIBLE), x, y, width, height, parent, nullptr,
                             instance, nullptr);
  if (!dlg) return nullptr;
  {
    // The record must be in place before WM_INITDIALOG, whose handler may already call
    // MapDialogRect or EndDialog.
    std::lock_guard<std::mutex> lock(g_dialogMu);
    DialogState& s = g_dialogs[dlg];
    s.baseX = bx;
    s.baseY = by;
  }
  SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  for (size_t i = 0; i < t->itemCount; ++i) {
    const DialogItemTemplate& item = t->items[i];
    HWND control = CreateWindowExW(item.exStyle, item.className, item.text, item.style | WS_CHILD, px(item.x),
                                   py(item.y), px(item.cx), py(item.cy), dlg,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, nullptr);
    if (!control) {
      // A control that cannot be made fails the whole dialog.
      DestroyWindow(dlg);
      return nullptr;
    }
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A non-zero answer lets the manager focus the first tab stop; zero means the procedure has
  // placed the focus itself.
  if (SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init) && first) SetFocus(first);
  // The procedure may have destroyed the dialog while handling WM_INITDIALOG.
  if (!IsWindow(dlg)) return nullptr;
  if (t->style & WS_VISIBLE) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return dlg;
}

// Returns the value given to EndDialog, or -1 if the dialog cannot be made. The owner is the
// top-level window above parent, so the whole of it is blocked, not just one child.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM init) {
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND dlg = CreateDialogParamW(instance, templateName, owner, proc, init);
  if (!dlg) return -1;
  // Only an owner that was enabled is disabled and later enabled again. When a modal dialog opens
  // over an owner that another one has already disabled, the owner stays disabled for the outer
  // one.
  const bool disableOwner = owner && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  INT_PTR result = -1;
  bool ended = false;
  {
    std::lock_guard<std::mutex> lock(g_dialogMu);
    // EndDialog may have been called from WM_INITDIALOG, before there was a loop to end. The
    // stored result is then taken and the loop is skipped.
    if (DialogState* s = StateOf(dlg)) {
      ended = s->ended;
      result = s->result;
    }
  }
  if (!ended) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    result = RunModalLoopEx(dlg, true);
  }
  // The owner is enabled and activated before the dialog is destroyed: a disabled window cannot
  // take the activation, which could otherwise pass to some unrelated window.
  if (disableOwner) EnableWindow(owner, TRUE);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

// Ends the dialog without destroying it: the result is stored, the loop is told to stop and the
// window is hidden. DialogBoxParamW destroys it after its loop returns. A window without a record
// is refused.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  {
    std::lock_guard<std::mutex> lock(g_dialogMu);
    DialogState* s = StateOf(dialog);
    if (!s) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    s->ended = true;
    s->result = result;
  }
  EndModalLoop(dialog, result);
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC))) {
    // Cleared first so that a procedure which handles the message without setting a result answers
    // 0, not the result left by an earlier message.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(hwnd, msg, wParam, lParam);
    // FALSE to WM_INITDIALOG stands too: the procedure has set the focus.
    if (msg == WM_INITDIALOG) return handled;
    if (handled) {
      // These answer with the procedure's own return value.
      switch (msg) {
        case WM_INITDIALOG:
        case WM_COMPAREITEM:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return handled;
        default: return GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
      }
    }
    // The procedure may have destroyed the window, and then no default handling applies.
    if (!IsWindow(hwnd)) return 0;
  }
  switch (msg) {
    // Reached only by a dialog without a procedure; TRUE makes CreateDialogParamW focus the first
    // tab stop.
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE:
    case WM_SESSIONENDMODAL:
      // The close box acts as Cancel, and so does the session's end.
      PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The brush is asked for by message so that the program's procedure can choose the
      // background. If it declines, DefWindowProcW supplies the button-face brush.
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT rc;
      GetClientRect(hwnd, &rc);
      if (dc) FillRect(dc, &rc, brush);
      return 1;
    }
    case DM_GETDEFID: {
      std::lock_guard<std::mutex> lock(g_dialogMu);
      DialogState* s = StateOf(hwnd);
      // The id is in the low word and DC_HASDEFID in the high word; 0 tells the asker there is no
      // default, and IsDialogMessageW then uses IDOK.
      return s ? MAKELRESULT(s->defId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      std::lock_guard<std::mutex> lock(g_dialogMu);
      if (DialogState* s = StateOf(hwnd)) s->defId = static_cast<UINT>(wParam);
      return TRUE;
    }
    case WM_ACTIVATE:
      // An activated dialog gives the keyboard back to the control that had
      // it last, unless one of its controls has it already.
      if (LOWORD(wParam) != WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (!focus || !IsChild(hwnd, focus)) {
          if (HWND saved = SavedFocus(hwnd)) {
            SetFocus(saved);
            return 0;
          }
        }
      }
      // With no control to restore, DefWindowProcW gives the keyboard to a top-level dialog
      // itself, unless one of its descendants has it.
      break;
    case WM_NEXTDLGCTL: {
      // With lParam non-zero, wParam is the control to focus; otherwise wParam is a direction,
      // non-zero meaning backwards.
      HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
      if (next) SetFocus(next);
      return 0;
    }
    case WM_NCDESTROY: {
      std::lock_guard<std::mutex> lock(g_dialogMu);
      g_dialogs.erase(hwnd);
      break;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// TRUE means the message is used up, whether handled here or dispatched to its window, so the
// caller must not dispatch it again. FALSE leaves messages for windows outside the dialog to the
// caller.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND from = msg->hwnd;
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_TAB:
        if (!WantsKey(from, msg, DLGC_WANTTAB)) {
          const bool back = GetKeyState(VK_SHIFT) < 0;
          // When the dialog itself has the key, null makes the search start at the first stop, or
          // at the last with Shift.
          if (HWND next = GetNextDlgTabItem(dialog, from == dialog ? nullptr : from, back)) SetFocus(next);
          return TRUE;
        }
        break;
      case VK_RETURN:
        if (!WantsKey(from, msg, 0)) {
          LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
          Command(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          return TRUE;
        }
        break;
      case VK_ESCAPE:
        if (!WantsKey(from, msg, 0)) {
          Command(dialog, IDCANCEL);
          return TRUE;
        }
        break;
      default: break;
    }
  }
  // The flag differs by character: Tab is left to a control that wants tabs, Enter and Escape to
  // one that wants characters.
  if (msg->message == WM_CHAR && (msg->wParam == L'\t' || msg->wParam == L'\r' || msg->wParam == 27) &&
      !WantsKey(from, msg, msg->wParam == L'\t' ? DLGC_WANTTAB : DLGC_WANTCHARS)) {
    return TRUE;  // the character of a key the dialog has handled
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

// Only direct children count, in their window order, and the search wraps at both ends. Without
// any stop the given control comes back, which may be null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsTabStop(h)) stops.push_back(h);
  if (stops.empty()) return control;
  auto it = std::find(stops.begin(), stops.end(), control);
  // A control that is not a stop, null included, leads to the first stop, or to the last when
  // going backwards.
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  const size_t i = static_cast<size_t>(it - stops.begin());
  // Adding the size before subtracting keeps the unsigned index from falling below zero: with
  // three stops, back from 0 is (0 + 3 - 1) % 3 = 2.
  return previous ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}

// Converts in place by the same rule as the template's layout, so only dialogs with a record can
// be used. At 6 by 13, a right edge of 8 becomes 12 and a bottom edge of 16 becomes 26.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(g_dialogMu);
  DialogState* s = StateOf(dialog);
  if (!s) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  rect->left = rect->left * s->baseX / 4;
  rect->right = rect->right * s->baseX / 4;
  rect->top = rect->top * s->baseY / 8;
  rect->bottom = rect->bottom * s->baseY / 8;
  return TRUE;
}

// The system font's base units.
LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount) {
  // Emptied first, so a missing control leaves an empty string and not old contents.
  if (buffer && maxCount > 0) buffer[0] = L'\0';
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(GetWindowTextW(item, buffer, maxCount)) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

// Failure returns 0, as does the number 0 itself; only ok tells them apart, and it turns TRUE just
// before the successful return.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned) {
  if (ok) *ok = FALSE;
  wchar_t text[64];
  if (!GetDlgItemTextW(dialog, id, text, 64)) return 0;
  wchar_t* end = nullptr;
  const wchar_t* start = text;
  while (*start == L' ') ++start;
  // The conversion sets errno only on failure, so an old ERANGE would otherwise reject a good
  // number.
  errno = 0;
  long long value = isSigned ? std::wcstoll(start, &end, 10) : static_cast<long long>(std::wcstoull(start, &end, 10));
  while (end && *end == L' ') ++end;
  // There must be digits, with nothing but spaces after them: "42 " is accepted, "42x" and an
  // empty field are not.
  if (end == start || (end && *end) || errno == ERANGE) return 0;
  // wcstoull accepts a minus sign and negates the value, so the sign is looked for in the text.
  if (!isSigned && (*start == L'-' || value > 0xFFFFFFFFLL)) return 0;
  if (isSigned && (value < INT32_MIN || value > INT32_MAX)) return 0;
  if (ok) *ok = TRUE;
  // A negative number comes back as its 32-bit pattern: -1 is 0xFFFFFFFF, which the caller casts
  // to int.
  return static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and "4294967295" when
  // not.
  std::wstring text = isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
  return SetDlgItemTextW(dialog, id, text.c_str());
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  // A missing control gives 0, which the caller cannot tell from a control that answers 0.
  return item ? SendMessageW(item, msg, wParam, lParam) : 0;
}
