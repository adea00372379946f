/*
 * Stores the button's caption in m_strCaption without asking for a repaint.
 */
#include "foundation/ImageButton.h"

void CImageButton::SetCaptionText(CString text) { m_strCaption = text; }
