/*
 * Lets a user type or paste a short decimal number, and adds the unit when the focus leaves.
 * FilterKey judges one character against the present text, selection and caret without changing
 * anything; OnChar and PasteText both act on its verdict. The base class takes the unit off when
 * the focus comes back, so the filter works on the bare number.
 */
#include "foundation/FocusFloatEdit.h"

IMPLEMENT_DYNAMIC(CFocusFloatEdit, CFocusNumberEdit)

BEGIN_MESSAGE_MAP(CFocusFloatEdit, CFocusNumberEdit)
  ON_WM_CHAR()
  ON_CONTROL_REFLECT(EN_KILLFOCUS, &CFocusFloatEdit::OnKillFocusReflect)
END_MESSAGE_MAP()

namespace {

// Replace also puts the character in, but through ReplaceSel and without undo.
enum class Key { Accept, Drop, Replace };

// What a digit or "." typed over a selection does. T has length L and its
// dot at d (-1 without one); the selection is [start, end) with s
// characters and the caret at k.
Key WithSelection(bool dot, int L, int d, int start, int end, int s, int k) {
  if (d < 0) return Key::Accept;
  if (d == 1) {
    // Caret just before the dot of "1.25": with the dot alone selected a 7 would give "1725" and
    // is refused, while with the "1" selected it gives "7.25".
    if (k == 1 && L > 2) {
      if (k == start) return s <= 1 ? Key::Drop : Key::Accept;
      return dot ? Key::Drop : Key::Accept;
    }
    if (dot) return end <= 1 ? Key::Drop : Key::Replace;
    return Key::Replace;
  }
  if (d == 2) {
    switch (k) {
      case 0: return dot ? Key::Drop : Key::Accept;
      case 1:
        if (s == 1) return dot ? Key::Drop : Key::Accept;
        // With "2." selected, a 7 turns "12." into "17" but would turn "12.5" into the three-digit
        // "175", so only the first is accepted.
        if (s == 2) {
          if (dot) return (L == 3 || L == 4) ? Key::Accept : Key::Drop;
          return L == 3 ? Key::Accept : Key::Drop;
        }
        return Key::Accept;
      case 2:
        if (k == start) return dot ? Key::Accept : Key::Drop;
        return dot ? Key::Drop : Key::Accept;
      case 3:
        if (k == start || s > 2) return Key::Accept;
        return dot ? Key::Accept : Key::Drop;
      case 4:
        // With ".5" of "12.5" selected, a digit would give "127" and is refused; a dot gives
        // "12.".
        if (start == 2) return dot ? Key::Accept : Key::Drop;
        return Key::Accept;
      default: return Key::Drop;
    }
  }
  return dot ? Key::Drop : Key::Accept;  // d == 0 or d >= 3
}

// The same without a selection.
Key WithoutSelection(bool dot, int L, int d, int k) {
  // Two digits without a dot take only a dot next: "12" refuses a 3.
  if (d < 0) return dot ? Key::Accept : (L == 2 ? Key::Drop : Key::Accept);
  if (dot) return Key::Drop;
  switch (d) {
    case 0: return (L < 2 || k == 0) ? Key::Accept : Key::Drop;
    case 1: return (L < 3 || k <= 1) ? Key::Accept : Key::Drop;
    case 2: return (L >= 4 || k <= 2) ? Key::Drop : Key::Accept;
    default: return Key::Drop;
  }
}

}  // namespace

CFocusFloatEdit::CFocusFloatEdit(GetBkDCProc proc) : CFocusNumberEdit(proc) {}

CFocusFloatEdit::~CFocusFloatEdit() = default;

int CFocusFloatEdit::FilterKey(UINT nChar) {
  const bool dot = nChar == L'.';
  const bool digit = nChar >= L'0' && nChar <= L'9';
  if (!dot && !digit && nChar != VK_BACK) return kDrop;

  CString text;
  GetWindowText(text);
  const int L = text.GetLength();
  const int d = text.Find(L'.');
  int start = 0, end = 0;
  GetSel(start, end);
  const int s = end - start;
  // GetSel gives the two ends in order, but not which of them the caret is at.
  const int k = static_cast<int>(SendMessage(EM_GETCARETINDEX));

  Key key = Key::Accept;
  if (nChar == VK_BACK) {
    // Keep the dot of a full value such as "1.25" or "12.5".
    if (s == 0 && k == d + 1 && L == 4 && k < 3) key = Key::Drop;
    if (s == 1 && (k == d || k == d + 1) && L == 4 && k < 3) key = Key::Drop;
  } else if (s == 0) {
    key = WithoutSelection(dot, L, d, k);
  } else {
    key = WithSelection(dot, L, d, start, end, s, k);
    // A value has one decimal point: a dot outside the selection stays, so
    // a second one is refused.
    if (dot && d >= 0 && (d < start || d >= end)) key = Key::Drop;
  }
  return key == Key::Accept ? kAccept : key == Key::Replace ? kReplace : kDrop;
}

void CFocusFloatEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const wchar_t typed[2] = {static_cast<wchar_t>(nChar), 0};
  switch (FilterKey(nChar)) {
    case kAccept:
      // The edit's own handling, past the digits-only filter of the base.
      CTransparentEdit::OnChar(nChar, nRepCnt, nFlags);
      break;
    case kReplace:
      ReplaceSel(typed, FALSE);
      break;
    default:
      break;
  }
}

// Each character is judged against the text the earlier ones left: "123.4" pasted into an empty
// field adds 1 and 2, refuses 3, then adds the dot and 4, giving "12.4". Other characters are
// skipped, and a line break ends the paste.
void CFocusFloatEdit::PasteText(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t ch = text[i];
    if (ch == L'\r' || ch == L'\n') break;
    if (ch != L'.' && (ch < L'0' || ch > L'9')) continue;
    const int key = FilterKey(ch);
    const wchar_t typed[2] = {ch, 0};
    if (key != kDrop) ReplaceSel(typed, key == kAccept);
  }
}

// With "cm" a "172.5" becomes "172cm", with "kg" a "65" becomes "65.0kg", and an empty field
// becomes "0.0" and the unit. With another unit a filled field keeps its text.
void CFocusFloatEdit::OnKillFocusReflect() {
  CString text;
  GetWindowText(text);
  text = WithoutUnit(text);
  CString shown = text;
  if (text.IsEmpty()) {
    shown.Format(L"0.0%s", m_strUnit.GetString());
    SetWindowText(shown);
  } else if (m_strUnit == L"cm") {
    shown.Format(L"%d%s", _wtoi(text), m_strUnit.GetString());
    SetWindowText(shown);
  } else if (m_strUnit == L"kg") {
    const float value = static_cast<float>(_wtof(text));
    shown.Format(L"%0.1f%s", value, m_strUnit.GetString());
    SetWindowText(shown);
  }
  m_nOffsetY = -2;
  // The length includes a unit added above: "60cm" gives 9, "65.0kg" gives 13.
  m_nOffsetX = shown.GetLength() == 4 ? 9 : 13;
  Invalidate(FALSE);
}
