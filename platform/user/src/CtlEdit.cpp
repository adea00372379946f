// The edit control (one line or many) and the rich edit control, which is the
// same engine with character formats, an event mask and its own messages.
// The control draws its own text, selection and caret with one font, and
// keeps the thread's caret where it draws its own, so an input method opens
// its candidates there. What an input method composes shows at the caret,
// and its commit goes in as one change. A many-line control with WS_VSCROLL
// scrolls its lines with its own bar.
#include <algorithm>
#include <cwctype>
#include <vector>

#include <QPainter>

#include "CtlCommon.h"
#include "gdi/ImageDC.h"
#include "user/Imm.h"

namespace platform::user::ctl {
namespace {

// The character limit of a new control, until EM_LIMITTEXT or EM_EXLIMITTEXT sets another.
// ReplaceSel enforces it; SetText and the text given at creation do not, so the text can be longer
// than the limit.
constexpr UINT kDefaultLimit = 32767;

// A range of EditState::text that is shown on one row. The offsets go stale with each change to
// the text, so Layout has to run before anything looks lines up again.
struct Line {
  int start = 0;
  int len = 0;  // without the line break
};

// The state of one window, made in WM_NCCREATE and dropped in WM_NCDESTROY. The lines are derived
// from the text, the style, the width and the font, so whoever changes one of these calls Layout
// before LineOf, PosOf or CharAt is used.
struct EditState {
  std::wstring text;
  // The anchor may lie after the caret: Shift+Left three times from 5 leaves anchor 5 and caret 2.
  // Code that needs the range in order goes through SelMin and SelMax, here 2 and 5.
  int anchor = 0;  // the fixed end of the selection
  int caret = 0;   // the moving end, where the caret shows
  // Borrowed from the sender of WM_SETFONT and not deleted here, unlike formatFont.
  HFONT font = nullptr;
  UINT limit = kDefaultLimit;
  // Zero shows the text as it is; any other value is drawn in place of each character.
  wchar_t password = 0;
  bool modified = false;
  bool focus = false;
  bool tracking = false;
  int scrollX = 0;    // one line: pixels scrolled to the left
  int firstLine = 0;  // many lines: first line shown
  int marginLeft = 2, marginRight = 2;
  std::vector<Line> lines;
  // Made by Measure on first use and deleted in WM_NCDESTROY.
  HDC measure = nullptr;  // a memory DC with the drawing font selected
  // One step of undo.
  bool canUndo = false;
  // A copy of the whole text before the last undoable change, together with its selection. Undo
  // swaps it with the present text, so a second undo brings the change back.
  std::wstring undoText;
  int undoAnchor = 0, undoCaret = 0;
  // The rich edit's additions.
  bool rich = false;
  // Tested by Notifies. It starts at zero, so a rich edit sends no change, update or scroll
  // notices until EM_SETEVENTMASK asks for them.
  DWORD eventMask = 0;
  CHARFORMATW format{};
  HFONT formatFont = nullptr;  // made from format, owned
  bool ownBk = false;
  COLORREF bk = 0;
  LPARAM wrapMode = 0;
  // What an input method is composing, shown at the caret.
  std::wstring preedit;
  // An index into preedit, kept within 0 and its length because it is passed on as a text length
  // when measuring.
  int preeditCursor = 0;
};

bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }
int SelMin(const EditState* s) { return std::min(s->anchor, s->caret); }
int SelMax(const EditState* s) { return std::max(s->anchor, s->caret); }
int Len(const EditState* s) { return static_cast<int>(s->text.size()); }
bool IsBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// A font made from a character format wins over the one set by WM_SETFONT. Drawing and measuring
// both ask here, which keeps them in agreement.
HFONT CurrentFont(EditState* s) { return s->formatFont ? s->formatFont : DrawFont(s->font); }

// The font is selected anew on each call, since WM_SETFONT or a new format may have replaced it
// since the last one.
HDC Measure(EditState* s) {
  if (!s->measure) s->measure = CreateCompatibleDC(nullptr);
  SelectObject(s->measure, CurrentFont(s));
  return s->measure;
}

// Gives the text as drawn. A password yields exactly len characters, so positions in the shown
// string and in the real text stay one to one, and widths and mouse hits match what is painted.
std::wstring Shown(const EditState* s, int start, int len) {
  if (s->password) return std::wstring(static_cast<size_t>(len), s->password);
  return s->text.substr(static_cast<size_t>(start), static_cast<size_t>(len));
}

int Width(EditState* s, int start, int len) {
  if (len <= 0) return 0;
  const std::wstring shown = Shown(s, start, len);
  SIZE size{};
  GetTextExtentPoint32W(Measure(s), shown.c_str(), len, &size);
  return size.cx;
}

int LineHeightOf(EditState* s) { return LineHeight(Measure(s)); }

// The client area less the side margins. When the margins are wider than the window the right edge
// is pulled to the left one, so the width is zero and not negative.
RECT FormatRect(HWND hwnd, EditState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  rc.left += s->marginLeft;
  rc.right -= s->marginRight;
  if (rc.right < rc.left) rc.right = rc.left;
  return rc;
}

// A many-line rich edit wraps whatever its scroll styles say; a plain one wraps only without
// ES_AUTOHSCROLL and WS_HSCROLL.
bool Wraps(HWND hwnd, EditState* s) {
  const DWORD style = StyleOf(hwnd);
  if (!(style & ES_MULTILINE)) return false;
  return s->rich || !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
}

// Splits the text into the lines shown: at line breaks and, when the control
// wraps, after the last space that fits (or anywhere, for text without any).
void Layout(HWND hwnd, EditState* s) {
  // At least one line comes out on every path: empty text gives the single line {0, 0}. LineOf,
  // CharAt and the callers that index lines without a check depend on this.
  s->lines.clear();
  const int n = Len(s);
  if (!Multi(hwnd)) {
    s->lines.push_back(Line{0, n});
    return;
  }
  const bool wrap = Wraps(hwnd, s);
  const RECT fr = FormatRect(hwnd, s);
  // A window narrower than its margins still counts as one pixel wide, so the measuring below has
  // a positive width to work with.
  const int width = std::max(1, static_cast<int>(fr.right - fr.left));
  HDC dc = Measure(s);
  int i = 0;
  while (true) {
    int end = i;
    while (end < n && !IsBreak(s->text[end])) ++end;
    int start = i;
    while (wrap && end - start > 0) {
      // A character is at least a pixel wide, so no more than the width in
      // characters can fit: measuring only those keeps a long paragraph from
      // being measured again whole for each of its lines.
      int chunk = std::min(end - start, width + 1);
      // fit receives the number of characters that fit in the width. With a width of 100 and 5000
      // characters left, only 101 are measured for this line.
      int fit = 0;
      SIZE size{};
      GetTextExtentExPointW(dc, s->text.c_str() + start, chunk, width, &fit, nullptr, &size);
      if (fit >= chunk && chunk < end - start) {  // characters without width: measure it all
        chunk = end - start;
        GetTextExtentExPointW(dc, s->text.c_str() + start, chunk, width, &fit, nullptr, &size);
      }
      if (fit >= end - start) break;
      // At least one character goes on each line even if none fits; without this, start would not
      // advance and the loop would not end.
      int cut = std::max(1, fit);
      // Looks back from the last character that fits for a space, and leaves that space on the
      // upper line. If 8 characters of "hello world" fit, the space at index 5 gives cut 6, and
      // the next line starts with "world".
      for (int k = start + fit; k > start; --k)
        if (s->text[k - 1] == L' ') {
          cut = k - start;
          break;
        }
      s->lines.push_back(Line{start, cut});
      start += cut;
    }
    // The rest of the paragraph, or the whole of it when nothing wraps. An empty paragraph gives a
    // line of length 0, so blank lines keep their height.
    s->lines.push_back(Line{start, end - start});
    if (end >= n) break;
    // "\r\n" is stepped over as one break, a lone '\r' or '\n' as one too.
    i = end + ((s->text[end] == L'\r' && end + 1 < n && s->text[end + 1] == L'\n') ? 2 : 1);
    // Text that ends in a break gets one more empty line, so that the caret can stand below it:
    // "ab\r\n" gives {0, 2} and {4, 0}.
    if (i >= n) {
      s->lines.push_back(Line{n, 0});
      break;
    }
  }
}

int LineOf(const EditState* s, int pos) {
  int line = 0;
  for (int i = 0; i < static_cast<int>(s->lines.size()); ++i)
    if (s->lines[i].start <= pos) line = i;
  return line;
}

// The x where the line starts, before scrollX is taken off. Centred and right-aligned lines are
// placed by their measured width, so x can lie left of the margin when the line is wider than the
// room.
int LineX(HWND hwnd, EditState* s, const Line& line) {
  const RECT fr = FormatRect(hwnd, s);
  const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  if (!align) return fr.left;
  const int room = fr.right - fr.left - Width(s, line.start, line.len);
  return fr.left + (align == ES_CENTER ? room / 2 : room);
}

// The client point of a character position (top of its line).
POINT PosOf(HWND hwnd, EditState* s, int pos) {
  const int li = LineOf(s, pos);
  const Line& line = s->lines[li];
  const int lh = LineHeightOf(s);
  // A position inside a line break is drawn at the end of its line, because the break itself has
  // no width. The y below is negative for lines scrolled off above.
  const int x = LineX(hwnd, s, line) - s->scrollX + Width(s, line.start, std::min(pos, line.start + line.len) - line.start);
  return POINT{x, (li - s->firstLine) * lh};
}

int CharAt(HWND hwnd, EditState* s, POINT pt) {
  const int lh = LineHeightOf(s);
  int li = s->firstLine + (pt.y >= 0 ? pt.y / lh : -1);
  li = std::clamp(li, 0, static_cast<int>(s->lines.size()) - 1);
  const Line& line = s->lines[li];
  const int x = pt.x - LineX(hwnd, s, line) + s->scrollX;
  if (line.len == 0 || x <= 0) return line.start;
  std::vector<int> dx(static_cast<size_t>(line.len));
  const std::wstring shown = Shown(s, line.start, line.len);
  SIZE size{};
  int fit = 0;
  // The huge width lets every character fit, so dx is filled for the whole line. Each entry is the
  // distance from the line's start to the end of that character.
  GetTextExtentExPointW(Measure(s), shown.c_str(), line.len, 1 << 30, &fit, dx.data(), &size);
  int prev = 0;
  for (int k = 0; k < line.len; ++k) {
    // The nearer side of the character wins. For one from 10 to 17 the middle is 13.5, rounded up
    // to 14: x = 13 gives the position before it, x = 14 the one after.
    if (x < (prev + dx[k]) / 2 + (prev + dx[k]) % 2) return line.start + k;
    prev = dx[k];
  }
  return line.start + line.len;
}

// Counts whole lines only, and at least one, so that paging moves even in a window lower than a
// line. A height of 100 with lines of 16 gives 6.
int VisibleLines(HWND hwnd, EditState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, static_cast<int>(rc.bottom - rc.top) / LineHeightOf(s));
}

// Moves the view as little as needed to show the caret. It reads the lines, so after a change to
// the text Layout comes first.
void ScrollToCaret(HWND hwnd, EditState* s) {
  if (Multi(hwnd)) {
    const int li = LineOf(s, s->caret);
    const int shown = VisibleLines(hwnd, s);
    if (li < s->firstLine) s->firstLine = li;
    if (li >= s->firstLine + shown) s->firstLine = li - shown + 1;
    return;
  }
  const RECT fr = FormatRect(hwnd, s);
  const int width = fr.right - fr.left;
  const int x = Width(s, 0, s->caret);
  // Past an edge, the view jumps a quarter of the width further, so that not every keystroke
  // scrolls. With a width of 100 and the caret at 250, scrollX becomes 175 and the caret shows at
  // 75; moved back to 150, it becomes 125 and the caret shows at 25.
  if (x - s->scrollX > width) s->scrollX = x - width + width / 4;
  if (x < s->scrollX) s->scrollX = std::max(0, x - width / 4);
  const int total = Width(s, 0, Len(s));
  // After a deletion the text is pulled back to fill the window: a total of 180 with scrollX 125
  // and width 100 gives 80. Text shorter than the window goes back to 0.
  if (total - s->scrollX < width) s->scrollX = std::max(0, total - width);
}

// The line bar's range is the lines, its page those shown, its position the
// first shown.
void SyncBar(HWND hwnd, EditState* s) {
  // With 20 lines and 5 shown, the bar gets the range 0 to 19 and a page of 5, so its thumb stops
  // at 15.
  if (!Multi(hwnd) || !(StyleOf(hwnd) & WS_VSCROLL)) return;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                std::max(0, static_cast<int>(s->lines.size()) - 1), static_cast<UINT>(VisibleLines(hwnd, s)),
                s->firstLine, 0};
  SCROLLINFO now{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  // RefreshEdit comes here for every caret move, so a bar that already shows these values is left
  // alone and not redrawn.
  if (GetScrollInfo(hwnd, SB_VERT, &now) && now.nMin == si.nMin && now.nMax == si.nMax && now.nPage == si.nPage &&
      now.nPos == si.nPos)
    return;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// The thread's caret follows the one the control draws (within the text
// being composed, at the input method's cursor).
void PlaceCaret(HWND hwnd, EditState* s) {
  // The caret belongs to the thread, not to the window. Setting it without the focus would move
  // the caret of whichever window has it.
  if (!s->focus || s->lines.empty()) return;
  POINT pt = PosOf(hwnd, s, s->caret);
  if (!s->preedit.empty()) {
    SIZE size{};
    GetTextExtentPoint32W(Measure(s), s->preedit.c_str(), s->preeditCursor, &size);
    pt.x += size.cx;
  }
  SetCaretPos(pt.x, pt.y);
}

// The common last step after a change to the text, selection, font or view. It expects the lines
// to be current, as both the bar and the caret are worked out from them.
void RefreshEdit(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  if (auto* s = StateOf<EditState>(hwnd)) {
    SyncBar(hwnd, s);
    PlaceCaret(hwnd, s);
  }
}

// A plain edit sends every notice. A rich edit asks its event mask about scrolling, changes and
// updates and lets other codes through, EN_MAXTEXT among them.
bool Notifies(EditState* s, UINT code) {
  if (!s->rich) return true;
  if (code == EN_VSCROLL || code == EN_HSCROLL) return (s->eventMask & ENM_SCROLL) != 0;
  if (code == EN_CHANGE) return (s->eventMask & ENM_CHANGE) != 0;
  if (code == EN_UPDATE) return (s->eventMask & ENM_UPDATE) != 0;
  return true;
}

void Notify(HWND hwnd, EditState* s, UINT code) {
  if (Notifies(s, code)) NotifyCommand(hwnd, code);
}

// Runs after the text and selection are set. Layout must precede the scrolling, which looks up the
// caret's line. EN_UPDATE goes out before the repaint is requested and EN_CHANGE after it; a
// parent that queries the control from either notice finds the text and the lines already
// matching.
void Changed(HWND hwnd, EditState* s) {
  Layout(hwnd, s);
  ScrollToCaret(hwnd, s);
  Notify(hwnd, s, EN_UPDATE);
  RefreshEdit(hwnd);
  Notify(hwnd, s, EN_CHANGE);
}

// Converts character by character, so the length does not change and the limits can be checked
// afterwards. Uppercase wins if both styles are set.
std::wstring CaseOf(HWND hwnd, std::wstring text) {
  const DWORD style = StyleOf(hwnd);
  if (style & ES_UPPERCASE)
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  else if (style & ES_LOWERCASE)
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Has to be called before the text or the selection is altered, since it copies both as they
// stand. It overwrites the one step kept.
void SaveUndo(EditState* s) {
  s->canUndo = true;
  s->undoText = s->text;
  s->undoAnchor = s->anchor;
  s->undoCaret = s->caret;
}

// Puts text in place of the selection. Limits hold for what the user types
// and pastes and for EM_REPLACESEL; a full control reports EN_MAXTEXT.
bool ReplaceSel(HWND hwnd, EditState* s, std::wstring text, bool canUndo) {
  text = CaseOf(hwnd, std::move(text));
  if (!Multi(hwnd)) {
    // A one-line control takes only what stands before the first break: "ab\r\ncd" goes in as
    // "ab".
    const size_t cut = text.find_first_of(L"\r\n");
    if (cut != std::wstring::npos) text.resize(cut);
  }
  const int lo = SelMin(s), hi = SelMax(s);
  // The selected text is counted as already gone: limit 10, length 8 and 3 selected leave room for
  // 5. The sum is signed and 64 bits wide because the limit can be 0xFFFFFFFF, and because text
  // already over the limit makes the room negative.
  const long long room = static_cast<long long>(s->limit) - (Len(s) - (hi - lo));
  bool full = false;
  if (static_cast<long long>(text.size()) > room) {
    text.resize(static_cast<size_t>(std::max(0LL, room)));
    full = true;
  }
  // One line without horizontal scrolling takes only what fits its width.
  if (!Multi(hwnd) && !(StyleOf(hwnd) & ES_AUTOHSCROLL) && !text.empty()) {
    const RECT fr = FormatRect(hwnd, s);
    std::wstring trial = s->text;
    // The trial is the whole text as it would become, since the width limit is on the line and not
    // on the inserted part.
    trial.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), text);
    while (!text.empty()) {
      SIZE size{};
      const std::wstring shown = s->password ? std::wstring(trial.size(), s->password) : trial;
      GetTextExtentPoint32W(Measure(s), shown.c_str(), static_cast<int>(shown.size()), &size);
      if (size.cx <= fr.right - fr.left) break;
      text.pop_back();
      // Takes the character just popped out of the trial too. With "XY" inserted at 2, popping 'Y'
      // leaves size 1, and index 3 is erased. The text after the insertion stays.
      trial.erase(static_cast<size_t>(lo) + text.size(), 1);
      full = true;
    }
  }
  // Nothing to insert and nothing selected: no undo step and no EN_CHANGE, though text cut down to
  // nothing still reports EN_MAXTEXT. With a selection, empty text goes on and deletes it.
  if (text.empty() && lo == hi) {
    if (full) Notify(hwnd, s, EN_MAXTEXT);
    return false;
  }
  // Before the replacement, so that undo restores the old text with its selection.
  if (canUndo) SaveUndo(s);
  s->text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), text);
  s->anchor = s->caret = lo + static_cast<int>(text.size());
  s->modified = true;
  Changed(hwnd, s);
  if (full) Notify(hwnd, s, EN_MAXTEXT);
  return true;
}

// Replaces everything and starts afresh: caret at 0, view at the top, no undo, not modified. Null
// counts as empty text. These fields are reset before Changed, which lays out, scrolls and
// notifies from them.
void SetText(HWND hwnd, EditState* s, const wchar_t* text, bool notify) {
  s->text = CaseOf(hwnd, text ? text : L"");
  s->anchor = s->caret = 0;
  s->scrollX = 0;
  s->firstLine = 0;
  s->modified = false;
  s->canUndo = false;
  if (notify) {
    Changed(hwnd, s);
  } else {
    Layout(hwnd, s);
    RefreshEdit(hwnd);
  }
}

// Moves over a line break as one step.
int PrevPos(const EditState* s, int pos) {
  if (pos <= 0) return 0;
  // In "a\r\nb" the step back from 3 goes to 1, so the caret does not stop between '\r' and '\n'
  // and Backspace removes both.
  if (pos >= 2 && s->text[pos - 1] == L'\n' && s->text[pos - 2] == L'\r') return pos - 2;
  return pos - 1;
}
// The counterpart of PrevPos: in "a\r\nb" the step from 1 goes to 3. At the end of the text it
// stays there.
int NextPos(const EditState* s, int pos) {
  const int n = Len(s);
  if (pos >= n) return n;
  if (pos + 1 < n && s->text[pos] == L'\r' && s->text[pos + 1] == L'\n') return pos + 2;
  return pos + 1;
}
// Punctuation ends a word as a space does, so an underscore splits a name in two. Word moves and
// the double click share this rule.
bool WordChar(wchar_t c) { return !std::iswspace(c) && !std::iswpunct(c); }
// First back over separators, then over the word, to land on its start. In "foo, bar" the steps
// from the end go to 5 and then to 0.
int PrevWord(const EditState* s, int pos) {
  while (pos > 0 && !WordChar(s->text[pos - 1])) --pos;
  while (pos > 0 && WordChar(s->text[pos - 1])) --pos;
  return pos;
}
// Leaves the present word, then the separators after it, to land on the start of the next one: in
// "foo, bar" from 0 to 5.
int NextWord(const EditState* s, int pos) {
  const int n = Len(s);
  while (pos < n && WordChar(s->text[pos])) ++pos;
  while (pos < n && !WordChar(s->text[pos])) ++pos;
  return pos;
}

// Clamps any position to the text. With extend the anchor stays and the selection grows or
// shrinks; without it the selection collapses at the caret.
void MoveCaret(HWND hwnd, EditState* s, int pos, bool extend) {
  s->caret = std::clamp(pos, 0, Len(s));
  if (!extend) s->anchor = s->caret;
  ScrollToCaret(hwnd, s);
  RefreshEdit(hwnd);
}

std::wstring Selected(const EditState* s) {
  return s->text.substr(static_cast<size_t>(SelMin(s)), static_cast<size_t>(SelMax(s) - SelMin(s)));
}

// An empty selection leaves the clipboard as it was.
void Copy(HWND hwnd, EditState* s) {
  // A password is never copied out.
  if (s->password || SelMin(s) == SelMax(s)) return;
  SetClipboardText(hwnd, Selected(s));
}

void Beep() { MessageBeep(0xFFFFFFFF); }

void Cut(HWND hwnd, EditState* s) {
  // The password test is needed here as well: Copy would do nothing, and the deletion after it
  // would lose the text.
  if (s->password || SelMin(s) == SelMax(s)) return;
  if (ReadOnly(hwnd)) return Beep();
  Copy(hwnd, s);
  ReplaceSel(hwnd, s, L"", true);
}

void Paste(HWND hwnd, EditState* s) {
  if (ReadOnly(hwnd)) return Beep();
  std::wstring text = ClipboardText(hwnd);
  if (Multi(hwnd)) {
    // Lines from elsewhere end in '\n' alone; the control keeps "\r\n".
    std::wstring crlf;
    // Adds '\r' only before a '\n' that lacks one: "a\nb" becomes "a\r\nb", and "a\r\nb" stays as
    // it is. One-line controls skip this, since ReplaceSel cuts at the first break.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) crlf += L'\r';
      crlf += text[i];
    }
    text.swap(crlf);
  }
  // An empty clipboard text must not reach ReplaceSel, which would delete the selection.
  if (!text.empty()) ReplaceSel(hwnd, s, text, true);
}

// Text, anchor and caret are swapped together, because a saved position is only sure to be valid
// within the text it was saved with. canUndo stays set, so undoing again redoes.
void Undo(HWND hwnd, EditState* s) {
  if (!s->canUndo) return;
  std::swap(s->text, s->undoText);
  std::swap(s->anchor, s->undoAnchor);
  std::swap(s->caret, s->undoCaret);
  s->modified = true;
  Changed(hwnd, s);
}

// Serves Delete and Backspace. Without a selection it moves the anchor over the neighbouring
// character or "\r\n" and lets ReplaceSel delete that range, so both cases share one undo and
// notice path. At either end of the text it does nothing.
void DeleteNext(HWND hwnd, EditState* s, bool back) {
  if (ReadOnly(hwnd)) return Beep();
  if (SelMin(s) == SelMax(s)) {
    if (back) {
      if (s->caret == 0) return;
      s->anchor = PrevPos(s, s->caret);
    } else {
      if (s->caret == Len(s)) return;
      s->anchor = NextPos(s, s->caret);
    }
  }
  ReplaceSel(hwnd, s, L"", true);
}

// Handles keys that move, edit or act as shortcuts. Backspace, Enter and typed characters are left
// to CharMsg, which gets them as WM_CHAR.
void KeyDownMsg(HWND hwnd, EditState* s, WPARAM vk) {
  const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
  const bool multi = Multi(hwnd);
  const bool hasSel = SelMin(s) != SelMax(s);
  // A reference into s->lines, valid only until the next Layout. Home and End read it before
  // anything changes.
  const Line& line = s->lines[LineOf(s, s->caret)];
  switch (vk) {
    case VK_LEFT:
      // An arrow without Shift collapses the selection to its edge and moves no further, with Ctrl
      // too.
      if (hasSel && !shift) return MoveCaret(hwnd, s, SelMin(s), false);
      return MoveCaret(hwnd, s, ctrl ? PrevWord(s, s->caret) : PrevPos(s, s->caret), shift);
    case VK_RIGHT:
      if (hasSel && !shift) return MoveCaret(hwnd, s, SelMax(s), false);
      return MoveCaret(hwnd, s, ctrl ? NextWord(s, s->caret) : NextPos(s, s->caret), shift);
    // The start of the line as shown, so in wrapped text it is the row's start and not the
    // paragraph's.
    case VK_HOME: return MoveCaret(hwnd, s, ctrl ? 0 : line.start, shift);
    case VK_END: return MoveCaret(hwnd, s, ctrl ? Len(s) : line.start + line.len, shift);
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multi) {
        // With one line there is nowhere to go up or down, so these keys act as Left and Right.
        if (vk == VK_UP || vk == VK_DOWN)
          return MoveCaret(hwnd, s, vk == VK_UP ? PrevPos(s, s->caret) : NextPos(s, s->caret), shift);
        return;
      }
      const int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : VisibleLines(hwnd, s);
      const int dir = (vk == VK_UP || vk == VK_PRIOR) ? -1 : 1;
      const int target = std::clamp(LineOf(s, s->caret) + dir * step, 0, static_cast<int>(s->lines.size()) - 1);
      POINT pt = PosOf(hwnd, s, s->caret);
      const int lh = LineHeightOf(s);
      pt.y = (target - s->firstLine) * lh + lh / 2;
      return MoveCaret(hwnd, s, CharAt(hwnd, s, pt), shift);
    }
    case VK_DELETE:
      if (shift) return Cut(hwnd, s);
      return DeleteNext(hwnd, s, false);
    // Insert does the clipboard work only with a modifier; alone it is ignored, as there is no
    // overwrite mode.
    case VK_INSERT:
      if (ctrl) return Copy(hwnd, s);
      if (shift) return Paste(hwnd, s);
      return;
    default: break;
  }
  if (!ctrl) return;
  switch (vk) {
    // Sets the range directly and not through MoveCaret, so that selecting everything does not
    // scroll to the end.
    case 'A':
      s->anchor = 0;
      s->caret = Len(s);
      RefreshEdit(hwnd);
      return;
    case 'C': return Copy(hwnd, s);
    case 'X': return Cut(hwnd, s);
    case 'V': return Paste(hwnd, s);
    case 'Z': return Undo(hwnd, s);
    default: return;
  }
}

// Order matters here: Backspace and Enter are control characters themselves and must be answered
// before the test that drops those.
void CharMsg(HWND hwnd, EditState* s, wchar_t ch) {
  const bool multi = Multi(hwnd);
  if (ch == L'\b') return DeleteNext(hwnd, s, true);
  if (ch == L'\r' || ch == L'\n') {
    if (!multi) return;
    if (ReadOnly(hwnd)) return Beep();
    ReplaceSel(hwnd, s, L"\r\n", true);
    return;
  }
  // A tab is text only in a many-line control.
  if (ch == L'\t' && !multi) return;
  // Control characters come from shortcut keys, which WM_KEYDOWN answered
  // (a character typed with Ctrl alone is such a shortcut; Ctrl+Alt types).
  if ((ch < 0x20 && ch != L'\t') || ch == 0x7F) return;
  if (KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) return;
  if (ReadOnly(hwnd)) return Beep();
  // ES_NUMBER holds for typed characters; pasted or committed text goes to ReplaceSel, which does
  // not test it.
  if ((StyleOf(hwnd) & ES_NUMBER) && !(ch >= L'0' && ch <= L'9')) return Beep();
  ReplaceSel(hwnd, s, std::wstring(1, ch), true);
}

// What an input method committed goes in as one change (one EN_CHANGE, one
// step of undo), as typed text does; what it composes shows at the caret.
void ImeComposition(HWND hwnd, EditState* s, LPARAM flags) {
  HIMC imc = ImmGetContext(hwnd);
  // Reads one string of the composition. The first call asks for the length, which is in bytes and
  // not characters; zero or an error code below zero gives empty text.
  auto read = [&](DWORD kind) {
    const LONG bytes = ImmGetCompositionStringW(imc, kind, nullptr, 0);
    std::wstring text(bytes > 0 ? static_cast<size_t>(bytes) / sizeof(WCHAR) : 0, L'\0');
    if (!text.empty()) ImmGetCompositionStringW(imc, kind, text.data(), static_cast<DWORD>(bytes));
    return text;
  };
  // One message may carry both a commit and the next composition. The commit is handled first, so
  // that clearing preedit here does not wipe the new text read below.
  if (flags & GCS_RESULTSTR) {
    std::wstring text = read(GCS_RESULTSTR);
    s->preedit.clear();
    // Line breaks and control characters are no part of a commit.
    text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; }), text.end());
    if (ReadOnly(hwnd)) {
      if (!text.empty()) Beep();
    } else if (!text.empty()) {
      ReplaceSel(hwnd, s, text, true);
    }
    // Needed even though ReplaceSel refreshes: when nothing was inserted, the composed text still
    // has to vanish from the screen.
    RefreshEdit(hwnd);
  }
  if (flags & GCS_COMPSTR) {
    s->preedit = read(GCS_COMPSTR);
    // An error code below zero becomes 0 and a cursor past the end is pulled back, as PlaceCaret
    // and Paint use this as a length.
    s->preeditCursor = std::clamp(static_cast<int>(ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0)), 0,
                                  static_cast<int>(s->preedit.size()));
    RefreshEdit(hwnd);
  }
  ImmReleaseContext(hwnd, imc);
}

// The control's own line bar was used: the lines follow it.
void BarScroll(HWND hwnd, EditState* s, WORD code) {
  const int page = VisibleLines(hwnd, s);
  // The first line that still fills the window: 20 lines with 6 shown give 14.
  const int last = std::max(0, static_cast<int>(s->lines.size()) - page);
  int first = s->firstLine;
  switch (code) {
    case SB_LINEUP: --first; break;
    case SB_LINEDOWN: ++first; break;
    case SB_PAGEUP: first -= page; break;
    case SB_PAGEDOWN: first += page; break;
    case SB_TOP: first = 0; break;
    case SB_BOTTOM: first = last; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      // The position is taken from the bar, because the message itself carries only 16 bits of it.
      if (GetScrollInfo(hwnd, SB_VERT, &si)) first = si.nTrackPos;
      break;
    }
    default: return;
  }
  first = std::clamp(first, 0, std::max(last, std::min(s->firstLine, static_cast<int>(s->lines.size()) - 1)));
  if (first == s->firstLine) return;
  s->firstLine = first;
  Notify(hwnd, s, EN_VSCROLL);
  RefreshEdit(hwnd);
}

// Merges the named parts into the stored format, then builds the font from all parts set so far.
// WM_SETFONT passes the stored format back in to rebuild the font over a new base.
void ApplyFormat(EditState* s, const CHARFORMATW* cf) {
  if (!cf) return;
  const DWORD mask = cf->dwMask;
  CHARFORMATW& f = s->format;
  // One character fewer than the array holds, which leaves the closing null of the zeroed format
  // in place.
  if (mask & CFM_FACE) wcsncpy(f.szFaceName, cf->szFaceName, LF_FACESIZE_RE - 1);
  if (mask & CFM_SIZE) f.yHeight = cf->yHeight;
  if (mask & CFM_COLOR) {
    f.crTextColor = cf->crTextColor;
    f.dwEffects = (f.dwEffects & ~CFE_AUTOCOLOR) | (cf->dwEffects & CFE_AUTOCOLOR);
  }
  if (mask & CFM_CHARSET) f.bCharSet = cf->bCharSet;
  const DWORD effects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  // Only effects named in the mask change. A mask of CFM_BOLD alone sets or clears bold and leaves
  // an italic set earlier.
  f.dwEffects = (f.dwEffects & ~(mask & effects)) | (cf->dwEffects & mask & effects);
  f.dwMask |= mask;
  // The font the format names, over the control's own font for what it leaves out.
  LOGFONTW lf{};
  GetObjectW(DrawFont(s->font), sizeof lf, &lf);
  if (f.dwMask & CFM_FACE) wcsncpy(lf.lfFaceName, f.szFaceName, LF_FACESIZE - 1);
  // yHeight is in twips, 1440 to the inch, turned into pixels at 96 to the inch; 720 rounds to the
  // nearest. A height of 200 gives 19920 / 1440 = 13. The minus sign asks for character height and
  // not cell height.
  if (f.dwMask & CFM_SIZE) lf.lfHeight = -static_cast<LONG>((f.yHeight * 96 + 720) / 1440);
  if (f.dwMask & CFM_CHARSET) lf.lfCharSet = f.bCharSet;
  if (f.dwMask & CFM_BOLD) lf.lfWeight = (f.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  if (f.dwMask & CFM_ITALIC) lf.lfItalic = (f.dwEffects & CFE_ITALIC) ? 1 : 0;
  if (f.dwMask & CFM_UNDERLINE) lf.lfUnderline = (f.dwEffects & CFE_UNDERLINE) ? 1 : 0;
  if (f.dwMask & CFM_STRIKEOUT) lf.lfStrikeOut = (f.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
  if (s->formatFont) DeleteObject(s->formatFont);
  s->formatFont = CreateFontIndirectW(&lf);
}

// Draws background, text, selection, composed text and caret in that order, each over the one
// before. WM_ERASEBKGND paints nothing, so the background has to come from here.
void Paint(HWND hwnd, EditState* s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool enabled = IsWindowEnabled(hwnd);
  COLORREF textColour;
  if (s->rich) {
    if (!(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
      FillSolid(dc, rc, s->ownBk ? s->bk : GetSysColor(COLOR_WINDOW));
    else
      ClearToTransparent(dc, rc);  // a transparent rich edit draws no background
    // The format's colour counts only if one was named and it is not marked automatic.
    const bool autoColour = !(s->format.dwMask & CFM_COLOR) || (s->format.dwEffects & CFE_AUTOCOLOR);
    textColour = autoColour ? GetSysColor(COLOR_WINDOWTEXT) : s->format.crTextColor;
    SetBkMode(dc, TRANSPARENT);
  } else {
    // Read-only and disabled edits take the colours of a static.
    const UINT msg = (ReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH brush = ControlColour(hwnd, dc, msg);
    if (brush) FillRect(dc, &rc, brush);
    // Read back from the DC, where a handler of the colour message sets it.
    textColour = GetTextColor(dc);
  }
  // Comes after both branches, so a disabled control is grey whatever colour was chosen above.
  if (!enabled) textColour = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, textColour);
  HGDIOBJ oldFont = SelectObject(dc, CurrentFont(s));
  const int lh = LineHeightOf(s);
  const int lo = SelMin(s), hi = SelMax(s);
  const bool showSel = lo != hi && (s->focus || (StyleOf(hwnd) & ES_NOHIDESEL));
  // One more than the whole lines, for the line cut off at the bottom edge.
  const int shownLines = VisibleLines(hwnd, s) + 1;
  for (int li = s->firstLine; li < static_cast<int>(s->lines.size()) && li < s->firstLine + shownLines; ++li) {
    const Line& line = s->lines[li];
    const int y = (li - s->firstLine) * lh;
    const int x0 = LineX(hwnd, s, line) - s->scrollX;
    const std::wstring shown = Shown(s, line.start, line.len);
    // The line is drawn whole first, and its selected part again on top in the highlight colours.
    TextOutW(dc, x0, y, shown.c_str(), line.len);
    if (!showSel) continue;
    // The part of the selection on this line: a selection of 3 to 9 on a line from 5 to 15 gives 5
    // to 9. Line breaks lie outside every line, so a selected empty line shows no highlight.
    const int a = std::max(lo, line.start), b = std::min(hi, line.start + line.len);
    if (a >= b) continue;
    // Both edges are measured from the start of the line, as PosOf does, so the highlight meets
    // the caret.
    const int xa = x0 + Width(s, line.start, a - line.start), xb = x0 + Width(s, line.start, b - line.start);
    FillSolid(dc, RECT{xa, y, xb, y + lh}, GetSysColor(COLOR_HIGHLIGHT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    const std::wstring part = Shown(s, a, b - a);
    TextOutW(dc, xa, y, part.c_str(), b - a);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
  }
  // Taken after the loop and while the font is still selected, since the composed text below is
  // measured on this DC.
  POINT caretAt = PosOf(hwnd, s, s->caret);
  if (!s->preedit.empty()) {
    // The text being composed covers what follows the caret, underlined.
    const int n = static_cast<int>(s->preedit.size());
    SIZE size{}, before{};
    GetTextExtentPoint32W(dc, s->preedit.c_str(), n, &size);
    GetTextExtentPoint32W(dc, s->preedit.c_str(), s->preeditCursor, &before);
    FillSolid(dc, RECT{caretAt.x, caretAt.y, caretAt.x + size.cx, caretAt.y + lh},
              s->rich && s->ownBk ? s->bk : GetSysColor(COLOR_WINDOW));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, caretAt.x, caretAt.y, s->preedit.c_str(), n);
    SetBkMode(dc, oldMode);
    FillSolid(dc, RECT{caretAt.x, caretAt.y + lh - 1, caretAt.x + size.cx, caretAt.y + lh}, textColour);
    // The caret shows inside the composed text, at the input method's cursor, the same place
    // PlaceCaret gives the thread's caret.
    caretAt.x += before.cx;
  }
  if (s->focus) FillSolid(dc, RECT{caretAt.x, caretAt.y, caretAt.x + 1, caretAt.y + lh}, textColour);
  SelectObject(dc, oldFont);
}

// A start of -1 deselects and an end below zero means the end of the text, so 0 and -1 select
// everything. Start may exceed end, which puts the caret at the front. The view does not follow;
// EM_SCROLLCARET is there for that.
void SetSel(HWND hwnd, EditState* s, long long start, long long end) {
  const int n = Len(s);
  if (start == -1) {
    s->anchor = s->caret;  // deselect, the caret stays
  } else {
    if (end < 0) end = n;
    s->anchor = static_cast<int>(std::clamp<long long>(start, 0, n));
    s->caret = static_cast<int>(std::clamp<long long>(end, 0, n));
  }
  RefreshEdit(hwnd);
}

// The room includes the closing null: a text of 10 with room 5 copies 4 characters and returns 4.
// Without a buffer or room nothing is written.
LRESULT CopyOut(const std::wstring& text, WPARAM room, LPARAM buffer) {
  auto out = reinterpret_cast<LPWSTR>(buffer);
  if (!out || room == 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(room) - 1);
  wmemcpy(out, text.c_str(), n);
  out[n] = L'\0';
  return static_cast<LRESULT>(n);
}

// The window procedure behind both classes; rich selects the message forms and enables the second
// switch at the end.
LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool rich) {
  auto* s = StateOf<EditState>(hwnd);
  // Messages can arrive before WM_NCCREATE and after WM_NCDESTROY, when there is no state to work
  // on.
  if (!s && msg != WM_NCCREATE) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCCREATE: {
      s = MakeState<EditState>(hwnd);
      s->rich = rich;
      const DWORD style = StyleOf(hwnd);
      // ES_PASSWORD is ignored on a many-line control, as EM_SETPASSWORDCHAR refuses one too.
      if ((style & ES_PASSWORD) && !(style & ES_MULTILINE)) s->password = 0x25CF;
      if (rich) s->limit = kDefaultLimit;
      auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The name may be a resource number in place of a pointer, and then must not be read as
      // text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = CaseOf(hwnd, cs->lpszName);
      // Gives the control its first line before any other message can ask for one.
      Layout(hwnd, s);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
      // The DC goes before the font, because a font should not be deleted while a DC still has it
      // selected. The state holding both handles is dropped last.
      if (s->measure) DeleteDC(s->measure);
      if (s->formatFont) DeleteObject(s->formatFont);
      DropState<EditState>(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_SETTEXT:
      SetText(hwnd, s, reinterpret_cast<LPCWSTR>(lParam), true);
      return TRUE;
    case WM_GETTEXT:
      return CopyOut(s->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return Len(s);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // The format's font takes from this one whatever the format does not name, so it has to be
      // rebuilt.
      if (s->format.dwMask) ApplyFormat(s, &s->format);
      Layout(hwnd, s);
      if (lParam) RefreshEdit(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
      // A new width can wrap the text differently, so the lines come first and the scrolling works
      // on the new ones.
      Layout(hwnd, s);
      ScrollToCaret(hwnd, s);
      RefreshEdit(hwnd);
      return 0;
    case WM_ENABLE:
      RefreshEdit(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFOCUS:
      // Set before the refresh, since PlaceCaret does nothing without it. The thread's caret must
      // exist by then too. It is not made visible here, as Paint draws the one the user sees.
      s->focus = true;
      CreateCaret(hwnd, nullptr, 1, LineHeightOf(s));
      RefreshEdit(hwnd);
      NotifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Cleared first, so that the refresh no longer places a caret that is gone. Text still being
      // composed is discarded, not inserted.
      s->focus = false;
      s->preedit.clear();
      DestroyCaret();
      RefreshEdit(hwnd);
      NotifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(hwnd)) {
        // A many-line control wants all keys, but in a dialog Escape, Tab and, without
        // ES_WANTRETURN, Enter are given back. lParam is null when the question is not about one
        // message.
        code |= DLGC_WANTALLKEYS;
        auto m = reinterpret_cast<const MSG*>(lParam);
        if (m && m->message == WM_KEYDOWN &&
            ((m->wParam == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN)) || m->wParam == VK_ESCAPE ||
             m->wParam == VK_TAB))
          code &= ~DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_KEYDOWN:
      KeyDownMsg(hwnd, s, wParam);
      return 0;
    case WM_CHAR:
      CharMsg(hwnd, s, static_cast<wchar_t>(wParam));
      return 0;
    // Not passed on, since the default handling would let the input method open its own
    // composition window.
    case WM_IME_STARTCOMPOSITION: return 0;
    case WM_IME_COMPOSITION:
      // Also kept from the default handling, which would send the committed text again as
      // characters.
      ImeComposition(hwnd, s, lParam);
      return 0;
    case WM_IME_ENDCOMPOSITION:
      // A cancelled composition brings no result, so what was shown is removed here.
      if (!s->preedit.empty()) {
        s->preedit.clear();
        RefreshEdit(hwnd);
      }
      return 0;
    case WM_VSCROLL:
      // A nonzero lParam means the message comes from a separate scroll bar control and not from
      // the window's own bar.
      if (lParam || !Multi(hwnd)) return DefWindowProcW(hwnd, msg, wParam, lParam);
      BarScroll(hwnd, s, LOWORD(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // With the capture, a drag goes on outside the window, where CharAt also accepts the points.
      SetCapture(hwnd);
      s->tracking = true;
      MoveCaret(hwnd, s, CharAt(hwnd, s, PointOf(lParam)), (wParam & MK_SHIFT) != 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) MoveCaret(hwnd, s, CharAt(hwnd, s, PointOf(lParam)), true);
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Something else took the capture, and a drag whose button release will not arrive must end
      // here.
      s->tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      const int pos = CharAt(hwnd, s, PointOf(lParam));
      // Spreads both ways from the clicked position over word characters. Between two separators,
      // as after the comma in "foo, bar", both ends stay put and the selection is empty.
      int a = pos, b = pos;
      while (a > 0 && WordChar(s->text[a - 1])) --a;
      while (b < Len(s) && WordChar(s->text[b])) ++b;
      s->anchor = a;
      s->caret = b;
      RefreshEdit(hwnd);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (!Multi(hwnd)) return DefWindowProcW(hwnd, msg, wParam, lParam);
      // Three lines for each notch, and turning away from the user scrolls up: a delta of 120
      // gives -3. Going through EM_LINESCROLL applies its limits.
      SendMessageW(hwnd, EM_LINESCROLL, 0, -3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      return 0;
    case WM_COPY: Copy(hwnd, s); return 0;
    case WM_CUT: Cut(hwnd, s); return 0;
    case WM_PASTE: Paste(hwnd, s); return 0;
    case WM_CLEAR:
      if (!ReadOnly(hwnd) && SelMin(s) != SelMax(s)) ReplaceSel(hwnd, s, L"", true);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (!s->canUndo) return FALSE;
      Undo(hwnd, s);
      return TRUE;
    case EM_CANUNDO: return s->canUndo;
    case EM_EMPTYUNDOBUFFER: s->canUndo = false; return 0;
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelMin(s));
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelMax(s));
      // Each half holds 16 bits, so larger positions are reported as 65535; the pointers receive
      // the full values.
      return MAKELONG(std::min(SelMin(s), 0xFFFF), std::min(SelMax(s), 0xFFFF));
    }
    case EM_SETSEL:
      // The casts to int restore the sign, so that -1 is recognised however wide the parameter is.
      SetSel(hwnd, s, static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case EM_REPLACESEL:
      // Null counts as empty text and deletes the selection. Read-only is not tested, as it binds
      // the user and not the program.
      ReplaceSel(hwnd, s, reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : L"", wParam != 0);
      return 0;
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer is not cut; it only leaves ReplaceSel
      // no room.
      s->limit = wParam ? static_cast<UINT>(wParam) : (Multi(hwnd) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      return 0;
    case EM_EXLIMITTEXT:
      s->limit = lParam ? static_cast<UINT>(lParam) : 64000;
      return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_SETPASSWORDCHAR: {
      if (Multi(hwnd)) return FALSE;
      s->password = static_cast<wchar_t>(wParam);
      const DWORD style = StyleOf(hwnd);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
      // The shown characters have other widths now, so the scroll position is worked out again.
      // The one line itself does not change.
      ScrollToCaret(hwnd, s);
      RefreshEdit(hwnd);
      return TRUE;
    }
    case EM_GETPASSWORDCHAR: return s->password;
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(hwnd);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      RefreshEdit(hwnd);
      return TRUE;
    }
    case EM_GETLINECOUNT: return static_cast<LRESULT>(s->lines.size());
    case EM_LINEFROMCHAR: {
      const long long pos = static_cast<long long>(static_cast<INT_PTR>(wParam));
      // A negative position means the line where the selection starts, and one past the end counts
      // as the end.
      return LineOf(s, pos < 0 ? SelMin(s) : static_cast<int>(std::min<long long>(pos, Len(s))));
    }
    case EM_LINEINDEX: {
      const long long line = static_cast<long long>(static_cast<INT_PTR>(wParam));
      // A negative number asks for the caret's line; a line past the last gives -1.
      const long long li = line < 0 ? LineOf(s, s->caret) : line;
      if (li >= static_cast<long long>(s->lines.size())) return -1;
      return s->lines[static_cast<size_t>(li)].start;
    }
    case EM_LINELENGTH: {
      const long long pos = static_cast<long long>(static_cast<INT_PTR>(wParam));
      if (pos > Len(s)) return 0;
      // The parameter is a character position and not a line number. A negative one means the
      // caret's line, and the result leaves out the line break.
      return s->lines[LineOf(s, pos < 0 ? s->caret : static_cast<int>(pos))].len;
    }
    case EM_GETLINE: {
      const size_t li = static_cast<size_t>(wParam);
      auto out = reinterpret_cast<LPWSTR>(lParam);
      if (!out || li >= s->lines.size()) return 0;
      // The caller puts the buffer's size into its first character, so it has to be read before
      // the copy overwrites it.
      const size_t room = static_cast<size_t>(static_cast<WORD>(out[0]));
      const Line& line = s->lines[li];
      const size_t n = std::min(room, static_cast<size_t>(line.len));
      wmemcpy(out, s->text.c_str() + line.start, n);
      // No closing null is written when the line fills the buffer, so the caller has to rely on
      // the returned count.
      if (n < room) out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE:
      if (Multi(hwnd)) return s->firstLine;
      // For one line the answer is the first visible character, found at the left margin with
      // scrollX included.
      return CharAt(hwnd, s, POINT{s->marginLeft, 0});
    case EM_LINESCROLL: {
      if (!Multi(hwnd)) return FALSE;
      // Allows scrolling until only the last line is left at the top, further than the bar goes.
      const int maxFirst = std::max(0, static_cast<int>(s->lines.size()) - 1);
      s->firstLine = std::clamp(s->firstLine + static_cast<int>(lParam), 0, maxFirst);
      RefreshEdit(hwnd);
      return TRUE;
    }
    case EM_SCROLL: {
      if (!Multi(hwnd)) return FALSE;
      const int page = VisibleLines(hwnd, s);
      int delta = 0;
      switch (wParam) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = -page; break;
        case SB_PAGEDOWN: delta = page; break;
        default: return FALSE;
      }
      const int before = s->firstLine;
      SendMessageW(hwnd, EM_LINESCROLL, 0, delta);
      return MAKELONG(static_cast<WORD>(s->firstLine - before), TRUE);
    }
    case EM_SCROLLCARET:
      ScrollToCaret(hwnd, s);
      RefreshEdit(hwnd);
      return TRUE;
    case EM_SETMARGINS:
      // Each half of lParam counts only if its flag is set, and 0xFFFF brings back the default of
      // 2.
      if (wParam & EC_LEFTMARGIN) s->marginLeft = LOWORD(lParam) == 0xFFFF ? 2 : LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) s->marginRight = HIWORD(lParam) == 0xFFFF ? 2 : HIWORD(lParam);
      Layout(hwnd, s);
      RefreshEdit(hwnd);
      return 0;
    case EM_GETMARGINS: return MAKELONG(s->marginLeft, s->marginRight);
    case EM_GETRECT:
    case EM_SETRECT:
      if (msg == EM_GETRECT && lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, s);
      return 0;
    case EM_POSFROMCHAR: {
      // The rich form takes a POINT to fill and clamps the position, so the end of the text can be
      // asked for. The plain form packs the point into the result and gives -1 from the end
      // onwards.
      if (rich) {
        auto out = reinterpret_cast<POINT*>(wParam);
        const int pos = static_cast<int>(std::clamp<LPARAM>(lParam, 0, Len(s)));
        if (out) *out = PosOf(hwnd, s, pos);
        return 0;
      }
      if (static_cast<long long>(wParam) >= Len(s)) return -1;
      const POINT pt = PosOf(hwnd, s, static_cast<int>(wParam));
      return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
    }
    case EM_GETCARETINDEX: return s->caret;
    case EM_CHARFROMPOS: {
      // The rich form returns the whole position; the plain one has 16 bits for it and 16 for the
      // line.
      if (rich) {
        auto pt = reinterpret_cast<const POINT*>(lParam);
        return pt ? CharAt(hwnd, s, *pt) : 0;
      }
      const int pos = CharAt(hwnd, s, PointOf(lParam));
      return MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(LineOf(s, pos)));
    }
    default: break;
  }
  // A plain edit must not answer these messages, so for it they go on to the default handling.
  if (rich) {
    switch (msg) {
      case EM_EXGETSEL:
        if (auto cr = reinterpret_cast<CHARRANGE*>(lParam)) *cr = CHARRANGE{SelMin(s), SelMax(s)};
        return 0;
      case EM_EXSETSEL: {
        auto cr = reinterpret_cast<const CHARRANGE*>(lParam);
        if (cr) SetSel(hwnd, s, cr->cpMin, cr->cpMax);
        return SelMax(s);
      }
      case EM_GETSELTEXT: {
        const std::wstring sel = Selected(s);
        // No size comes with the buffer, so it must have room for the selection and a null.
        // Without a buffer only the length is returned.
        if (auto out = reinterpret_cast<LPWSTR>(lParam)) {
          wmemcpy(out, sel.c_str(), sel.size());
          out[sel.size()] = L'\0';
        }
        return static_cast<LRESULT>(sel.size());
      }
      case EM_SETCHARFORMAT:
        // One format holds for the whole text, whatever range is named.
        ApplyFormat(s, reinterpret_cast<const CHARFORMATW*>(lParam));
        // The new font has other widths, so the lines have to be broken again before the repaint.
        Layout(hwnd, s);
        RefreshEdit(hwnd);
        return 1;
      case EM_GETCHARFORMAT: {
        auto cf = reinterpret_cast<CHARFORMATW*>(lParam);
        if (!cf) return 0;
        *cf = s->format;
        // The stored format does not carry a size, so it is filled in for the caller. The returned
        // mask tells which parts were ever set.
        cf->cbSize = sizeof(CHARFORMATW);
        return static_cast<LRESULT>(s->format.dwMask);
      }
      case EM_SETEVENTMASK: {
        const DWORD old = s->eventMask;
        s->eventMask = static_cast<DWORD>(lParam);
        return old;
      }
      case EM_GETEVENTMASK: return s->eventMask;
      case EM_SETBKGNDCOLOR: {
        const COLORREF old = s->ownBk ? s->bk : GetSysColor(COLOR_WINDOW);
        // A nonzero wParam goes back to the system's window colour and lParam is then not used for
        // drawing. The colour in use before is returned.
        s->ownBk = wParam == 0;
        s->bk = static_cast<COLORREF>(lParam);
        RefreshEdit(hwnd);
        return old;
      }
      case EM_SETWORDWRAPMODE: {
        const LPARAM old = s->wrapMode;
        s->wrapMode = static_cast<LPARAM>(wParam);
        return old;
      }
      case EM_GETWORDWRAPMODE: return s->wrapMode;
      default: break;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Proc(hwnd, msg, wParam, lParam, false);
}

LRESULT RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Proc(hwnd, msg, wParam, lParam, true);
}

}  // namespace platform::user::ctl
