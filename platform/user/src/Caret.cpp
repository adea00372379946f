// The caret and the input-method context. The caret is one per program (the
// windows live on the GUI thread): the window owning it places it, and the
// input method opens its candidates there. A shown caret is drawn over the
// window's picture (not into its image), steadily, so captures of a window
// come out the same however long it waits.
// An input method's text reaches the focus window as the composition
// messages, each queued as input so it passes the pre-translate filter; each
// WM_IME_COMPOSITION reads, through the context, the text it was queued with.
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "HostWidget.h"
#include "UserInternal.h"
#include "user/Imm.h"

namespace platform::user {
namespace {

struct Caret {
  HWND hwnd = nullptr;
  QSize size;
  QPoint pos;
  int hidden = 1;  // made hidden: ShowCaret once to show it
};
Caret g_caret;  // GUI thread

QRect CaretRect() { return QRect(g_caret.pos, g_caret.size); }

void RepaintCaret() {
  if (!g_caret.hwnd) return;
  auto w = FindWin(g_caret.hwnd);
  if (w && w->widget) w->widget->update(CaretRect());
}

// Tells the input method that the caret moved (its candidates follow).
void TellInputMethod() {
  if (QGuiApplication::instance()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

struct Composition {
  HWND hwnd = nullptr;
  DWORD flags = 0;
  std::wstring result;
  std::wstring comp;
  int cursor = 0;
};

std::mutex g_imeMu;
std::deque<Composition> g_pending;      // queued with their WM_IME_COMPOSITION, in order
std::map<HWND, Composition> g_current;  // what each window's last WM_IME_COMPOSITION carries
HWND g_composing = nullptr;             // sent WM_IME_STARTCOMPOSITION, no end yet (GUI thread)

void PostIme(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt{0, 0};
  GetCursorPos(&pt);
  PostInput(MSG{hwnd, msg, wParam, lParam, GetTickCount(), pt});
}

void QueueComposition(const Composition& c) {
  {
    std::lock_guard<std::mutex> lock(g_imeMu);
    g_pending.push_back(c);
  }
  const std::wstring& text = (c.flags & GCS_RESULTSTR) ? c.result : c.comp;
  PostIme(c.hwnd, WM_IME_COMPOSITION, text.empty() ? 0 : static_cast<WPARAM>(text[0]), static_cast<LPARAM>(c.flags));
}

HWND ContextWindow(HIMC imc) {
  HWND hwnd = reinterpret_cast<HWND>(imc);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

}  // namespace

bool CaretRectIn(HWND topLevel, QRect* rect) {
  if (!g_caret.hwnd || !IsWindow(g_caret.hwnd) || GetAncestor(g_caret.hwnd, GA_ROOT) != topLevel) return false;
  POINT pt{g_caret.pos.x(), g_caret.pos.y()};
  MapWindowPoints(g_caret.hwnd, topLevel, &pt, 1);
  *rect = QRect(QPoint(pt.x, pt.y), g_caret.size.expandedTo(QSize(1, 1)));
  return true;
}

void CaretWindowGone(HWND hwnd) {
  if (g_caret.hwnd == hwnd) g_caret = Caret{};
  if (g_composing == hwnd) g_composing = nullptr;
  std::lock_guard<std::mutex> lock(g_imeMu);
  g_current.erase(hwnd);
}

void PaintCaret(HWND hwnd, QPainter& p) {
  if (g_caret.hwnd != hwnd || g_caret.hidden > 0 || g_caret.size.isEmpty()) return;
  p.save();
  p.setCompositionMode(QPainter::RasterOp_NotDestination);
  p.fillRect(CaretRect(), Qt::black);
  p.restore();
}

void InputMethodText(HWND focus, const std::wstring& commit, const std::wstring& preedit, int preeditCursor) {
  if (!focus) return;
  if (commit.empty() && preedit.empty() && g_composing != focus) return;
  if (g_composing && g_composing != focus) {
    if (IsWindow(g_composing)) PostIme(g_composing, WM_IME_ENDCOMPOSITION, 0, 0);
    g_composing = nullptr;
  }
  if (!g_composing) {
    PostIme(focus, WM_IME_STARTCOMPOSITION, 0, 0);
    g_composing = focus;
  }
  if (!commit.empty()) QueueComposition(Composition{focus, GCS_RESULTSTR, commit, L"", 0});
  if (!preedit.empty() || commit.empty()) {
    // The text being composed changed (or was given up: empty).
    const int cursor = std::clamp(preeditCursor, 0, static_cast<int>(preedit.size()));
    QueueComposition(Composition{focus, GCS_COMPSTR | GCS_CURSORPOS, L"", preedit, cursor});
  }
  if (preedit.empty()) {
    PostIme(focus, WM_IME_ENDCOMPOSITION, 0, 0);
    g_composing = nullptr;
  }
}

void CompositionTaken(const MSG& m) {
  std::lock_guard<std::mutex> lock(g_imeMu);
  for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
    if (it->hwnd != m.hwnd) continue;
    g_current[m.hwnd] = *it;
    g_pending.erase(it);
    return;
  }
}

bool ImeDefault(HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION: *result = 0; return true;
    case WM_IME_COMPOSITION: {
      *result = 0;
      if (!(lParam & GCS_RESULTSTR)) return true;
      std::wstring text;
      {
        std::lock_guard<std::mutex> lock(g_imeMu);
        auto it = g_current.find(hwnd);
        if (it != g_current.end() && (it->second.flags & GCS_RESULTSTR)) text = it->second.result;
      }
      // A window that takes no composition gets the text as characters.
      for (wchar_t c : text) PostMessageW(hwnd, WM_CHAR, static_cast<WPARAM>(c), 1);
      return true;
    }
    default: return false;
  }
}

}  // namespace platform::user

using namespace platform::user;

// ---- the caret ----------------------------------------------------------------------------

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w || !IsOwnerThread(*w)) return FALSE;
  DestroyCaret();
  QSize size(width, height);
  if (bitmap && bitmap != reinterpret_cast<HBITMAP>(1)) {
    BITMAP bm{};
    if (GetObjectW(bitmap, sizeof bm, &bm)) size = QSize(bm.bmWidth, bm.bmHeight);
  }
  if (size.width() <= 0) size.setWidth(GetSystemMetrics(SM_CXBORDER));
  if (size.height() <= 0) size.setHeight(GetSystemMetrics(SM_CYBORDER));
  g_caret = Caret{hwnd, size, QPoint(0, 0), 1};
  TellInputMethod();
  return TRUE;
}

BOOL DestroyCaret() {
  if (!g_caret.hwnd) return FALSE;
  RepaintCaret();
  g_caret = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return FALSE;
  if (g_caret.hidden > 0 && --g_caret.hidden == 0) RepaintCaret();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return FALSE;
  if (g_caret.hidden++ == 0) RepaintCaret();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!g_caret.hwnd) return FALSE;
  if (g_caret.pos == QPoint(x, y)) return TRUE;
  RepaintCaret();
  g_caret.pos = QPoint(x, y);
  RepaintCaret();
  TellInputMethod();
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  if (!point || !g_caret.hwnd) return FALSE;
  *point = POINT{g_caret.pos.x(), g_caret.pos.y()};
  return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }

// ---- the input-method context ---------------------------------------------------------------

HIMC ImmGetContext(HWND hwnd) { return IsWindow(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr; }

BOOL ImmReleaseContext(HWND hwnd, HIMC imc) {
  return IsWindow(hwnd) && ContextWindow(imc) == hwnd ? TRUE : FALSE;
}

LONG ImmGetCompositionStringW(HIMC imc, DWORD index, LPVOID buf, DWORD bufBytes) {
  constexpr LONG kBadContext = -2;
  HWND hwnd = ContextWindow(imc);
  if (!hwnd) return kBadContext;
  Composition c;
  {
    std::lock_guard<std::mutex> lock(g_imeMu);
    auto it = g_current.find(hwnd);
    if (it != g_current.end()) c = it->second;
  }
  if (index == GCS_CURSORPOS) return (c.flags & GCS_CURSORPOS) ? c.cursor : 0;
  std::wstring text;
  if (index == GCS_RESULTSTR && (c.flags & GCS_RESULTSTR)) text = c.result;
  if (index == GCS_COMPSTR && (c.flags & GCS_COMPSTR)) text = c.comp;
  const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(WCHAR));
  if (bufBytes == 0 || !buf) return static_cast<LONG>(bytes);
  const DWORD copied = std::min(bytes, bufBytes - bufBytes % static_cast<DWORD>(sizeof(WCHAR)));
  std::memcpy(buf, text.data(), copied);
  return static_cast<LONG>(copied);
}
