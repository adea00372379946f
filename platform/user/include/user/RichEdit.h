// The rich edit control: the edit control's messages plus character formats,
// event masks and extended selections. One format holds for the whole text.
#pragma once

#include "user/Controls.h"

// Gives a program the window class names, message numbers, flag bits and records it needs to drive
// a rich edit control through window messages. A CHARFORMATW travels with the character format
// messages and a CHARRANGE with the extended selection ones.
#define MSFTEDIT_CLASS L"RICHEDIT50W"
#define RICHEDIT_CLASSW L"RichEdit20W"
#define RICHEDIT_CLASS RICHEDIT_CLASSW

#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETSELTEXT (WM_USER + 62)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_SETWORDWRAPMODE (WM_USER + 102)
#define EM_GETWORDWRAPMODE (WM_USER + 103)

#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_KEYEVENTS 0x00010000
#define ENM_MOUSEEVENTS 0x00020000
#define ENM_SELCHANGE 0x00080000

#define SCF_DEFAULT 0x0000
#define SCF_SELECTION 0x0001
#define SCF_WORD 0x0002
#define SCF_ALL 0x0004

#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_STRIKEOUT 0x00000008
#define CFM_PROTECTED 0x00000010
#define CFM_SIZE 0x80000000
#define CFM_COLOR 0x40000000
#define CFM_FACE 0x20000000
#define CFM_OFFSET 0x10000000
#define CFM_CHARSET 0x08000000
// An effect bit counts only with its mask bit: CFM_BOLD with CFE_BOLD turns bold on, CFM_BOLD with
// dwEffects 0 turns it off.
#define CFE_BOLD 0x0001
#define CFE_ITALIC 0x0002
#define CFE_UNDERLINE 0x0004
#define CFE_STRIKEOUT 0x0008
// Same bit as CFM_COLOR, which is its mask.
#define CFE_AUTOCOLOR 0x40000000
#define LF_FACESIZE_RE 32

#define WBF_WORDWRAP 0x0010
#define WBF_WORDBREAK 0x0020

typedef struct _charformatw {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  // A twip is 1/20 point, so 12 points is 240.
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  WCHAR szFaceName[LF_FACESIZE_RE];
} CHARFORMATW, CHARFORMAT;

// Half-open: cpMin 2 and cpMax 5 cover three characters.
typedef struct _charrange {
  LONG cpMin;
  LONG cpMax;
} CHARRANGE;
