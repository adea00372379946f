// Automation strings (BSTR): what the cloud-disk library hands out as texts.
//
// A BSTR points at zero-terminated wide characters; the 32-bit byte length
// of the text (without the terminator) sits just before them, so a text may
// hold zeros of its own. WCHAR is 32 bits here: SysStringLen counts
// characters (the byte length / 4), never UTF-16 units. A null BSTR is the
// empty text. The caller that receives a BSTR frees it with SysFreeString.
#pragma once

#include "kernel/WinTypes.h"

typedef WCHAR OLECHAR;
typedef WCHAR* BSTR;

// A copy of the zero-terminated text; null for a null text or when memory
// runs out.
BSTR SysAllocString(const OLECHAR* text);
// A text of `length` characters: copied from `text` (zeros included), or all
// zeros when `text` is null. Null when the length does not fit.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Characters in the text (0 for null).
UINT SysStringLen(BSTR text);
// Frees a text of SysAllocString[Len]; null is ignored.
void SysFreeString(BSTR text);
