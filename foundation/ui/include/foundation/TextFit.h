// Fitting a caption into a window: how much of a text, drawn as "宋体" bold
// 18 from the window's top-left corner, ends before the window's right edge.
#pragma once

#include "mfc/Afx.h"

// The text's length when the whole text ends at or before the window's right
// edge. Otherwise n - 2, n being the largest length below the text's whose
// prefix ends strictly before that edge (0 when none does): the caller shows
// that many characters followed by "..." (none for a result below 1).
int GetFittingTextLength(CWnd* wnd, const CString& text);
