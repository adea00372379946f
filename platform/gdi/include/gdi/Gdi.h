// GDI of the platform layer: device contexts, bitmaps, pens, brushes, fonts,
// text and regions, drawn into 32-bit premultiplied images. Declared here
// from what the system calls; only that subset exists.
#pragma once

#include "kernel/WinTypes.h"

// ---- object kinds and stock objects ----------------------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A memory DC has a kind of its own, so a test for "is this a DC" has to accept both OBJ_DC and
// OBJ_MEMDC.
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// The same number as NULL_BRUSH: a switch that lists both names as cases does not compile.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// A COLORREF keeps its colour in the low 24 bits, so a value with all 32 bits set cannot be
// mistaken for a real colour.
#define CLR_INVALID 0xFFFFFFFFu
// The cast through intptr_t widens -1 to pointer size with all bits set. It is not null, so a null
// check alone does not catch it.
#define HGDI_ERROR ((HGDIOBJ)(intptr_t)-1)
// Compare this with an unsigned 32-bit result. Where long has 64 bits it is 4294967295, and an int
// holding -1 is not equal to it.
#define GDI_ERROR 0xFFFFFFFFL

// ---- pens and brushes --------------------------------------------------------
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// A pen style packs several fields into one word: line style in the low four bits, then end cap,
// join and type. For example PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is
// 0x00012201, and masking it with this value leaves 1, PS_DASH.
#define PS_STYLE_MASK 0x0000000F
// Round caps, round joins and PS_COSMETIC are all zero, so they are what a style means when no
// other bit of that field is set; testing for them with & never succeeds.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

typedef struct tagLOGPEN { UINT lopnStyle; POINT lopnWidth; COLORREF lopnColor; } LOGPEN;
// lbHatch is pointer-sized because lbStyle decides its meaning: an HS_ number for BS_HATCHED, a
// bitmap handle for BS_PATTERN.
typedef struct tagLOGBRUSH { UINT lbStyle; COLORREF lbColor; ULONG_PTR lbHatch; } LOGBRUSH;

// ---- bitmaps -------------------------------------------------------------------
typedef struct tagBITMAP {
  LONG bmType; LONG bmWidth; LONG bmHeight; LONG bmWidthBytes;
  WORD bmPlanes; WORD bmBitsPixel; LPVOID bmBits;
} BITMAP, *LPBITMAP;

#pragma pack(push, 2)
// Mirrors the header at the start of a .bmp file. Packing to 2 bytes puts bfSize at offset 2 and
// makes the struct 14 bytes; natural alignment would pad it to 16 and shift every field after
// bfType.
typedef struct tagBITMAPFILEHEADER {
  WORD bfType; DWORD bfSize; WORD bfReserved1; WORD bfReserved2; DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

// The sign of biHeight carries the row order: positive means the first row in memory is the bottom
// one, negative means top-down. Code that needs the height has to take the absolute value, as
// CreateDIBSection does.
typedef struct tagBITMAPINFOHEADER {
  DWORD biSize; LONG biWidth; LONG biHeight; WORD biPlanes; WORD biBitCount;
  DWORD biCompression; DWORD biSizeImage; LONG biXPelsPerMeter; LONG biYPelsPerMeter;
  DWORD biClrUsed; DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;
// Blue comes first, the reverse of COLORREF, which has red in its low byte. Copying one into the
// other without swapping exchanges red and blue.
typedef struct tagRGBQUAD { BYTE rgbBlue; BYTE rgbGreen; BYTE rgbRed; BYTE rgbReserved; } RGBQUAD;
// bmiColors is the start of a table whose real length depends on the bit depth, so sizeof covers
// one entry only. An 8-bit DIB with a full table needs 40 + 256 * 4 = 1064 bytes before its
// pixels.
typedef struct tagBITMAPINFO { BITMAPINFOHEADER bmiHeader; RGBQUAD bmiColors[1]; } BITMAPINFO, *LPBITMAPINFO;

// The BITMAP comes first, so the leading bytes read the same whether a caller treats the result as
// a BITMAP or as a whole DIBSECTION.
typedef struct tagDIBSECTION {
  BITMAP dsBm; BITMAPINFOHEADER dsBmih; DWORD dsBitfields[3]; HANDLE dshSection; DWORD dsOffset;
} DIBSECTION;

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
// CreateDIBSection, GetDIBits and SetDIBits refuse this usage with ERROR_INVALID_PARAMETER; colour
// tables have to hold RGBQUAD entries.
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

// ---- raster operations ---------------------------------------------------------
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
// 0xF0 in the table byte is set where P is 1. An operation that needs no source has the same table
// bits for S = 0 and S = 1, as here and in PATINVERT; PATPAINT, with 0xFB, does depend on the
// source.
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
// CAPTUREBLT and NOMIRRORBITMAP are flags to be ORed onto an operation. SRCCOPY | CAPTUREBLT is
// 0x40CC0020, so the flags must be masked off before comparing with SRCCOPY.
#define CAPTUREBLT 0x40000000u
#define NOMIRRORBITMAP 0x80000000u

// A mode minus one is a truth table of pen P and destination D, read at bit P*2 + D. R2_COPYPEN
// gives 12, binary 1100, which is the pen; R2_XORPEN gives 6, binary 0110. Starting at 1 leaves 0
// free as a failure result.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
// The STRETCH_ names are second spellings of the same four numbers, so a stored mode compares
// equal under either name.
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01
// The fields are bytes in this order, so brace initialisation is positional: {AC_SRC_OVER, 0, 255,
// AC_SRC_ALPHA} blends by the source's own alpha at full strength. With AC_SRC_ALPHA the source
// colours must be premultiplied; half-transparent white is 0x80808080, not 0x80FFFFFF.
typedef struct _BLENDFUNCTION { BYTE BlendOp; BYTE BlendFlags; BYTE SourceConstantAlpha; BYTE AlphaFormat; } BLENDFUNCTION;

// ---- modes -----------------------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2
// The two fill modes differ where outlines overlap. Inside two nested squares drawn in the same
// direction, ALTERNATE counts two crossings and leaves a hole, while WINDING sums to 2, not zero,
// and fills.
#define ALTERNATE 1
#define WINDING 2
#define MM_TEXT 1

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// The value 6 includes the bit of TA_RIGHT, and TA_BASELINE likewise includes TA_BOTTOM. To tell
// them apart, mask first and then compare: (align & TA_CENTER) == TA_RIGHT is true for right
// alignment alone.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---- DrawText ---------------------------------------------------------------------
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Vertical centring and DT_BOTTOM take effect together with DT_SINGLELINE; wrapped text stays at
// the top of the rectangle.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
// With this flag DrawText reads the tab width from bits 8 to 15 of the format, the same bits as
// DT_NOCLIP through DT_END_ELLIPSIS, so those flags cannot be combined with it there.
// DRAWTEXTPARAMS has iTabLength for this instead.
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing and writes the size back into the rectangle, which is why the draw
// functions take it as a non-const pointer.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Lets the shortened text be written back into the caller's buffer, the reason DrawTextExW takes a
// writable string. The buffer must have room for the added ellipsis and must not be a literal.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// The caller sets cbSize to the size of the struct; uiLengthDrawn is an output.
typedef struct tagDRAWTEXTPARAMS {
  UINT cbSize; int iTabLength; int iLeftMargin; int iRightMargin; UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;

// ---- fonts -------------------------------------------------------------------------
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
// Not zero: a LOGFONTW cleared to zeros asks for ANSI_CHARSET, so the default charset has to be
// set explicitly.
#define DEFAULT_CHARSET 1
#define GB2312_CHARSET 134
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
// Pitch and family share one byte, pitch in the low two bits and family in the high four:
// FF_MODERN | FIXED_PITCH is 0x31.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmHeight is tmAscent plus tmDescent and already contains tmInternalLeading. tmExternalLeading
// lies outside it: with ascent 13, descent 3 and external leading 1, the height is 16 and lines
// are 17 apart.
typedef struct tagTEXTMETRICW {
  LONG tmHeight; LONG tmAscent; LONG tmDescent; LONG tmInternalLeading; LONG tmExternalLeading;
  LONG tmAveCharWidth; LONG tmMaxCharWidth; LONG tmWeight; LONG tmOverhang;
  LONG tmDigitizedAspectX; LONG tmDigitizedAspectY;
  WCHAR tmFirstChar; WCHAR tmLastChar; WCHAR tmDefaultChar; WCHAR tmBreakChar;
  BYTE tmItalic; BYTE tmUnderlined; BYTE tmStruckOut; BYTE tmPitchAndFamily; BYTE tmCharSet;
} TEXTMETRICW, *LPTEXTMETRICW, TEXTMETRIC, *LPTEXTMETRIC;

// ---- regions ------------------------------------------------------------------------
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// Takes the second source away from the first, so unlike AND, OR and XOR the order of the sources
// matters.
#define RGN_DIFF 4
#define RGN_COPY 5

#define RDH_RECTANGLES 1
typedef struct _RGNDATAHEADER { DWORD dwSize; DWORD iType; DWORD nCount; DWORD nRgnSize; RECT rcBound; } RGNDATAHEADER;
// Buffer is the start of rdh.nCount rectangles. Compute the size from the 32-byte header, not from
// sizeof(RGNDATA), which includes the placeholder and padding: three rectangles take 32 + 3 * 16 =
// 80 bytes.
typedef struct _RGNDATA { RGNDATAHEADER rdh; char Buffer[1]; } RGNDATA, *LPRGNDATA;
// Maps x to x*eM11 + y*eM21 + eDx and y to x*eM12 + y*eM22 + eDy. With eM11 and eM22 at 2, eDx at
// 5 and the rest 0, (3, 4) becomes (11, 8).
typedef struct tagXFORM { float eM11; float eM12; float eM21; float eM22; float eDx; float eDy; } XFORM;

// ---- device capabilities and system colours -----------------------------------------
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
// Pixels per inch, used to turn point sizes into font heights: 9 points at 96 is 9 * 96 / 72 = 12
// pixels.
#define LOGPIXELSY 90
#define SIZEPALETTE 104
// A bit within the RASTERCAPS answer, not an index to pass to GetDeviceCaps.
#define RC_PALETTE 0x0100

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

// ---- functions -----------------------------------------------------------------------
// Device contexts
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Returns the object it replaces. Callers keep that and select it back before deleting their own
// object or the DC.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
// Being a macro, this renames every later use of the identifier, including a class's own GetObject
// method.
#define GetObject GetObjectW
DWORD GetObjectType(HGDIOBJ object);
int SaveDC(HDC dc);
// A positive `saved` is a number SaveDC returned; a negative one counts back from the latest, so
// -1 undoes the last SaveDC.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// Bitmaps
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage);
int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
LONG GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bmp, LPSIZE size);
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// Palettes: there are none at 32 bits; these keep the calls harmless.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);

// Blits
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend);
// keyColour has COLORREF order, 0x00BBGGRR, while image pixels are 0xAARRGGBB; pure red is
// 0x000000FF here but 0xFFFF0000 in a pixel.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT keyColour);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Pens and brushes
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
HBRUSH CreatePatternBrush(HBITMAP bmp);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
COLORREF SetDCBrushColor(HDC dc, COLORREF colour);
COLORREF SetDCPenColor(HDC dc, COLORREF colour);

// Attributes
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
// The viewport origin is in device units, the window origin in logical ones. Under MM_TEXT device
// = logical - window origin + viewport origin: with origins 10 and 100, logical x 15 lands on 105.
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT org);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);

// Shapes
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT pos);
BOOL LineTo(HDC dc, int x, int y);
// The right and bottom edges are excluded, so Rectangle(dc, 0, 0, 10, 10) covers pixels 0 to 9.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
// Leaves the figure open and unfilled, whereas Polygon joins the last point to the first.
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// Draws by XOR, so a second call with the same rectangle removes the first; calls must be paired.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// Fonts and text
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
#define CreateFontIndirect CreateFontIndirectW
#define CreateFont CreateFontW
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx);
int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format);
int DrawTextExW(HDC dc, LPWSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size);
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int length, int maxExtent, INT* fit, INT* dx, LPSIZE size);
BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
int GetTextFaceW(HDC dc, int count, LPWSTR face);
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW
#define DrawText DrawTextW
#define DrawTextEx DrawTextExW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextMetrics GetTextMetricsW

// Regions and clipping
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
DWORD GetRegionData(HRGN rgn, DWORD size, LPRGNDATA data);
// `dest` must already be a valid region, since its contents are replaced and no handle is created;
// it may be one of the sources.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN rgn, LPRECT box);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC dc, HRGN rgn);
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
// Takes logical coordinates, while a region given to SelectClipRgn is in device coordinates; the
// two differ once an origin has been moved.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, LPRECT rect);
int GetClipRgn(HDC dc, HRGN rgn);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

BOOL GdiFlush();
