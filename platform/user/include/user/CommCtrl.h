// The common controls: list view, track bar, tool tips, image lists, the
// notification records they send (NMHDR family, custom draw).
#pragma once

#include "user/Controls.h"

// These are wide strings handed to the window creation calls as class names, so their spelling is
// what selects the control. The names without the W suffix are plain aliases for the wide ones;
// there is no narrow form here.
#define WC_LISTVIEWW L"SysListView32"
#define TRACKBAR_CLASSW L"msctls_trackbar32"
#define TOOLTIPS_CLASSW L"tooltips_class32"
#define WC_LISTVIEW WC_LISTVIEWW
#define TRACKBAR_CLASS TRACKBAR_CLASSW
#define TOOLTIPS_CLASS TOOLTIPS_CLASSW

// The caller sets dwSize to the size of this record before passing it on, and ORs the ICC_* bits
// of the control families it wants into dwICC.
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
// A union of the low eight bits, so it already contains the list view, tree view, bar and tab bits
// above: 0xFF & 0x01 is nonzero. ICC_STANDARD_CLASSES (0x4000) lies outside it and has to be asked
// for separately.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);
void InitCommonControls();

// ---- notifications ---------------------------------------------------------------
#define NM_FIRST 0U
// Codes count down from zero in unsigned arithmetic, so NM_CLICK is 0xFFFFFFFE. They have to be
// compared as UINT, the type of NMHDR::code; a comparison with a wider signed -2 would not match.
// Each family starts lower (NM at 0, LVN at -100, TVN at -400, TTN at -520), which keeps the codes
// of different controls apart in one WM_NOTIFY handler.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)

// Custom draw: stages, answers and item states.
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
// The low stage values are numbers, not independent bits: 3 is also CDDS_PREPAINT |
// CDDS_POSTPAINT. Compare the stage as a whole, since a test such as stage & CDDS_PREPAINT would
// also match the pre-erase stage.
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
// Item stages add this bit to a basic stage, so CDDS_ITEMPREPAINT is 0x00010001. A sub-item stage
// adds CDDS_SUBITEM on top, which gives 0x00030001 for the painting of one cell; a switch needs
// its own case for that value.
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000
// The answers to a custom draw notification. Zero means the control paints as usual; the other
// values are bits that can be combined, for example CDRF_NEWFONT | CDRF_NOTIFYSUBITEMDRAW. Item
// notifications follow only if the answer to the CDDS_PREPAINT stage asked for them.
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// The same bit as CDRF_NOTIFYITEMDRAW. The stage being answered decides the meaning: at
// CDDS_PREPAINT it asks for item notifications, at CDDS_ITEMPREPAINT for those of the sub-items.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040
#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CDIS_DEFAULT 0x0020
#define CDIS_HOT 0x0040

// The part of a custom draw record that the controls share. hdr has to stay the first member,
// because the receiver gets an NMHDR pointer and casts it to this type once the code is known to
// be NM_CUSTOMDRAW. What dwItemSpec identifies depends on the sender: the item index in a list
// view, the HTREEITEM in a tree view, a TBCD_* part in a track bar.
typedef struct tagNMCUSTOMDRAWINFO {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

// ---- image lists ------------------------------------------------------------------
struct _IMAGELIST;
// An opaque handle: the structure is only declared here, so callers can pass the pointer around
// but not look inside or copy the list.
typedef struct _IMAGELIST* HIMAGELIST;
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
// Covers the whole colour field of the creation flags, the bits between ILC_MASK and bit 8. The
// depth constants in that field equal their bit count, so 24 bits is 0x18, which is also 0x08 |
// 0x10. Extract the field with a mask and compare it as a number instead of testing single depth
// bits.
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
// Focus and selection are only other names for the two blend strengths, so a drawing routine
// cannot tell ILD_FOCUS from ILD_BLEND25.
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x00000004
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_MASK 0x00000010
// Both special values have a nonzero top byte, while an ordinary RGB COLORREF has the form
// 0x00BBGGRR. They therefore cannot collide with a real colour, not even white (0x00FFFFFF).
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// cx and cy are the size of one image, not of the whole strip; initial and grow are counts of
// images. The caller owns the returned handle and ends it with ImageList_Destroy, unless a control
// has taken over that duty (see LVS_SHAREIMAGELISTS).
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the images of a bitmap as wide as n images; returns the first index or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// An index of -1 makes ImageList_ReplaceIcon append instead of overwrite, so adding an icon needs
// no function of its own. The result is the index of the new image, or -1 on failure.
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// Later images move down by one when an image is removed, so indices held elsewhere have to be
// adjusted. To remove several, go from the highest index to the lowest.
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1: all
#define ImageList_RemoveAll(list) ImageList_Remove(list, -1)
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// dx and dy limit the part that is drawn; zero for both means the full image size. bk and fg also
// take CLR_NONE and CLR_DEFAULT in place of a colour.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk,
                      COLORREF fg, UINT style);

// The drag image: one at a time, on the UI thread. It shows a copy of one
// image (its masked parts see-through) in a top-level window above every
// other, which the cursor's window search passes through, placed so that the
// hot spot (image coordinates) lies at the point given.
BOOL ImageList_BeginDrag(HIMAGELIST list, int track, int dxHotspot, int dyHotspot);
// Shows the drag image at (x, y) relative to the window rectangle of `lock`
// (the desktop or null: screen coordinates); later moves use that origin.
BOOL ImageList_DragEnter(HWND lock, int x, int y);
// The point is relative to the window given to the last ImageList_DragEnter, not necessarily to
// the screen. A caller that changes the lock window has to convert its coordinates to match.
BOOL ImageList_DragMove(int x, int y);
// Hides the drag image; the drag itself goes on.
BOOL ImageList_DragLeave(HWND lock);
BOOL ImageList_DragShowNolock(BOOL show);
// Ends the drag and destroys its image; destroying the dragged list ends it too.
void ImageList_EndDrag();

// ---- list view -------------------------------------------------------------------
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view type is a two-bit number, not two flags: LVS_LIST (3) contains the bits of both
// LVS_REPORT and LVS_SMALLICON, and LVS_ICON is zero. Test it as (style & LVS_TYPEMASK) ==
// LVS_REPORT, and clear the mask before setting another type.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
// Without this style the list view destroys its assigned image lists along with itself. Set it
// when a list is used by several controls or is freed by its creator, otherwise the list would be
// destroyed twice.
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNLEFT 0x0800
// The control keeps no item data of its own: the owner sets a count with LVM_SETITEMCOUNT and
// supplies the contents on LVN_GETDISPINFO.
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
// Extended list view styles travel through LVM_SETEXTENDEDLISTVIEWSTYLE, not through the extended
// style argument of window creation, where the same bit values mean other things.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_DOUBLEBUFFER 0x00010000

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVIF_TEXT 0x00000001
#define LVIF_IMAGE 0x00000002
#define LVIF_PARAM 0x00000004
#define LVIF_STATE 0x00000008
#define LVIF_INDENT 0x00000010
#define LVIF_NORECOMPUTE 0x00000800
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold a state image number rather than flags, just as bits 8 to 11 hold an overlay
// number.
#define LVIS_STATEIMAGEMASK 0xF000
// Shifts a state image number into the field of LVIS_STATEIMAGEMASK: 1 gives 0x1000, 2 gives
// 0x2000. The number counts from one, with zero meaning no state image. The field holds at most
// 15; 16 would give 0x10000, outside the mask.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)
// A marker in place of a text pointer, never to be dereferenced. It tells the control to ask its
// parent through LVN_GETDISPINFO each time it needs the text. I_IMAGECALLBACK does the same for an
// image index.
#define LPSTR_TEXTCALLBACKW ((LPWSTR)(intptr_t)-1)
#define I_IMAGECALLBACK (-1)
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
// The wanted part goes in through the left member of the RECT that LVM_GETITEMRECT then fills, so
// it has to be set again before each call.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
// Combines to 0x0E, so flags & LVHT_ONITEM answers whether any part of an item was hit.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)

// mask says which members take part, by LVIF_* bits; the others are ignored on setting and not
// filled on reading. stateMask does the same for single bits of state: to select without touching
// the focus, set both to LVIS_SELECTED. When text is read, pszText is the caller's buffer and
// cchTextMax its size in characters, including the terminator.
typedef struct tagLVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
} LVITEMW, LVITEM, *LPLVITEMW, *LPLVITEM;

// Works like LVITEMW, but its mask takes the LVCF_* bits. These number the members differently:
// 0x0001 is text for an item and the format for a column.
typedef struct tagLVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
} LVCOLUMNW, LVCOLUMN, *LPLVCOLUMNW, *LPLVCOLUMN;

typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
} LVHITTESTINFO, *LPLVHITTESTINFO;

typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

// Begins with the same members in the same order as NMLISTVIEW and adds only uKeyFlags at the end,
// so code that reads the shared members can treat both alike. Keep the two in step.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

typedef struct tagLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;

typedef struct tagLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
} NMLVDISPINFOW, NMLVDISPINFO;

// Starts with the general record, so one pointer serves as NMHDR, NMCUSTOMDRAW and this type. The
// handler changes clrText and clrTextBk in place, and the control reads them back after the
// notification returns. iSubItem has meaning only at the sub-item stages.
typedef struct tagNMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
// Works out to -177, or 0xFFFFFF4F as a UINT. The handler fills the members of NMLVDISPINFOW::item
// that its mask names.
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_GETDISPINFO LVN_GETDISPINFOW
#define LVN_KEYDOWN (LVN_FIRST - 55)

// List view messages have a range of their own, from 0x1000 to 0x1074 here, and tree view messages
// start at 0x1100, so the two do not overlap.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETICONSPACING (LVM_FIRST + 53)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_SETCOLUMN LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW

// ---- track bar -------------------------------------------------------------------
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
// Left reuses the value of top, as right reuses that of bottom; TBS_VERT decides which is meant.
// The zero styles (TBS_HORZ, TBS_BOTTOM, TBS_RIGHT) cannot be tested with &; check that the
// opposite bit is absent.
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080
#define TBS_TOOLTIPS 0x0100

// Track bar messages start at WM_USER, as the tool tip ones do, so numbers repeat: WM_USER + 1 is
// TBM_GETRANGEMIN here and TTM_ACTIVATE there. Such a message has to go to a window of the right
// class.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETTICPOS (WM_USER + 15)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TBM_SETTHUMBLENGTH (WM_USER + 27)
#define TBM_GETTHUMBLENGTH (WM_USER + 28)
#define TBM_SETTOOLTIPS (WM_USER + 29)
#define TBM_GETTOOLTIPS (WM_USER + 30)

// Not messages but request codes: the track bar reports them to its parent in the low word of
// wParam of WM_HSCROLL or WM_VSCROLL.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8
// Custom-draw parts of a track bar (NMCUSTOMDRAW::dwItemSpec).
#define TBCD_TICS 0x0001
#define TBCD_THUMB 0x0002
#define TBCD_CHANNEL 0x0003

// ---- tool tips -------------------------------------------------------------------
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40

// Makes uId of the tool record a window handle instead of a number chosen by the caller. The flag
// is part of how a tool is identified, so later messages about the tool need the same hwnd and
// uId.
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

// cbSize is set by the caller before use. hwnd and uId together identify the tool. rect is in
// client coordinates of hwnd and is not used when TTF_IDISHWND is set.
typedef struct tagTOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
} TTTOOLINFOW, TOOLINFOW, TOOLINFO, *LPTOOLINFOW, *LPTTTOOLINFOW;

typedef struct tagNMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  // Room for 79 characters and the terminator. For longer text the handler points lpszText at a
  // buffer of its own, which has to outlive the notification.
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
} NMTTDISPINFOW, NMTTDISPINFO, *LPNMTTDISPINFOW;

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_SETMARGIN (WM_USER + 26)
#define TTM_GETMARGIN (WM_USER + 27)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_SETTOOLINFOW (WM_USER + 54)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_ADDTOOL TTM_ADDTOOLW
#define TTM_DELTOOL TTM_DELTOOLW
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTW
#define TTM_GETTOOLINFO TTM_GETTOOLINFOW
#define TTM_SETTOOLINFO TTM_SETTOOLINFOW
#define TTM_GETTEXT TTM_GETTEXTW
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTW

#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_GETDISPINFO TTN_GETDISPINFOW
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_NEEDTEXT TTN_NEEDTEXTW
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

// ---- tree view -------------------------------------------------------------------
#define WC_TREEVIEWW L"SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWW

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NOHSCROLL 0x8000

// An item of the tree; TVI_* stand for places when inserting.
struct _TREEITEM;
typedef struct _TREEITEM* HTREEITEM;
// The special places are small negative numbers cast to handles, not pointers to items, so code
// has to compare against them before it dereferences a handle. Going through intptr_t extends the
// sign to pointer width: TVI_ROOT ends in 0000, TVI_FIRST in 0001, TVI_LAST in 0002 and TVI_SORT
// in 0003.
#define TVI_ROOT ((HTREEITEM)(intptr_t)-0x10000)
#define TVI_FIRST ((HTREEITEM)(intptr_t)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(intptr_t)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(intptr_t)-0x0FFFD)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIF_INTEGRAL 0x0080

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
#define TVIS_OVERLAYMASK 0x0F00
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

// cChildren: the owner answers TVN_GETDISPINFO for it.
#define I_CHILDRENCALLBACK (-1)

typedef struct tagTVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
} TVITEMW, TVITEM, *LPTVITEMW, *LPTVITEM;

// Repeats the members of TVITEMW in the same order before its own additions. The union in
// TVINSERTSTRUCTW relies on this: whichever of the two the caller filled, the shared members lie
// at the same offsets. A new member belongs at the end.
typedef struct tagTVITEMEXW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  int iIntegral;
  UINT uStateEx;
  HWND hwnd;
  int iExpandedImage;
  int iReserved;
} TVITEMEXW, TVITEMEX, *LPTVITEMEXW, *LPTVITEMEX;

typedef struct tagTVINSERTSTRUCTW {
  HTREEITEM hParent;       // TVI_ROOT or null: a root item
  HTREEITEM hInsertAfter;  // an item of the same parent, TVI_FIRST, TVI_LAST or TVI_SORT
  union {
    TVITEMEXW itemex;
    TVITEMW item;
  };
} TVINSERTSTRUCTW, TVINSERTSTRUCT, *LPTVINSERTSTRUCTW, *LPTVINSERTSTRUCT;

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equals TVE_COLLAPSE | TVE_EXPAND, so the action is a number in the low two bits. Mask those out
// and compare, because a test for TVE_EXPAND alone would also match a toggle. The two high values
// are modifiers added to an action: a collapse with reset is 0x8001.
#define TVE_TOGGLE 0x0003
#define TVE_EXPANDPARTIAL 0x4000
#define TVE_COLLAPSERESET 0x8000  // with TVE_COLLAPSE: the children go, TVIS_EXPANDEDONCE too

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
// Combines to 0x46: icon, label and state icon. The indent, the button and the space right of the
// label are left out, so a hit there can still return an item in hItem without counting as on it.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

typedef struct tagTVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;

// The sort callback: the item values of two children and the caller's value;
// negative when the first comes before the second.
typedef int(CALLBACK* PFNTVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
// lParam is handed unchanged to each call of lpfnCompare as its third argument. The first two are
// the lParam values of the items, not their handles, so the items need values that can be ordered.
typedef struct tagTVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
} TVSORTCB, *LPTVSORTCB;

// What caused a selection change or an expansion (NMTREEVIEW::action).
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

typedef struct tagNMTREEVIEWW {
  NMHDR hdr;
  UINT action;  // TVC_* for selection, TVE_* for expansion
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
} NMTREEVIEWW, NMTREEVIEW, *LPNMTREEVIEWW, *LPNMTREEVIEW;

typedef struct tagTVDISPINFOW {
  NMHDR hdr;
  TVITEMW item;
} NMTVDISPINFOW, NMTVDISPINFO, *LPNMTVDISPINFOW, *LPNMTVDISPINFO;

typedef struct tagTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;

typedef struct tagNMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iLevel;
} NMTVCUSTOMDRAW, *LPNMTVCUSTOMDRAW;

#define TVN_FIRST (0U - 400U)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_GETDISPINFOW (TVN_FIRST - 52)
#define TVN_SETDISPINFOW (TVN_FIRST - 53)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_BEGINDRAGW (TVN_FIRST - 56)
#define TVN_BEGINRDRAGW (TVN_FIRST - 57)
// Sent for an item that is going away, with its lParam in itemOld. This is the place for an owner
// to release data it attached to the item.
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_SELCHANGING TVN_SELCHANGINGW
#define TVN_SELCHANGED TVN_SELCHANGEDW
#define TVN_GETDISPINFO TVN_GETDISPINFOW
#define TVN_SETDISPINFO TVN_SETDISPINFOW
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGW
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDW
#define TVN_BEGINDRAG TVN_BEGINDRAGW
#define TVN_BEGINRDRAG TVN_BEGINRDRAGW
#define TVN_DELETEITEM TVN_DELETEITEMW

#define TVM_FIRST 0x1100
#define TVM_DELETEITEM (TVM_FIRST + 1)   // lParam: the item, TVI_ROOT or null: every item
#define TVM_EXPAND (TVM_FIRST + 2)       // wParam: TVE_*, lParam: the item
#define TVM_GETITEMRECT (TVM_FIRST + 4)  // wParam: TRUE the label only; *(HTREEITEM*)lParam in, RECT out
#define TVM_GETCOUNT (TVM_FIRST + 5)
#define TVM_GETINDENT (TVM_FIRST + 6)
#define TVM_SETINDENT (TVM_FIRST + 7)
#define TVM_GETIMAGELIST (TVM_FIRST + 8)
#define TVM_SETIMAGELIST (TVM_FIRST + 9)  // wParam: TVSIL_*, lParam: the list; returns the old one
#define TVM_GETNEXTITEM (TVM_FIRST + 10)  // wParam: TVGN_*, lParam: the item
#define TVM_SELECTITEM (TVM_FIRST + 11)   // wParam: TVGN_CARET, TVGN_DROPHILITE or TVGN_FIRSTVISIBLE
#define TVM_GETVISIBLECOUNT (TVM_FIRST + 16)
#define TVM_HITTEST (TVM_FIRST + 17)
#define TVM_SORTCHILDREN (TVM_FIRST + 19)
#define TVM_ENSUREVISIBLE (TVM_FIRST + 20)
#define TVM_GETTOOLTIPS (TVM_FIRST + 25)
#define TVM_SORTCHILDRENCB (TVM_FIRST + 21)
#define TVM_SETITEMHEIGHT (TVM_FIRST + 27)
#define TVM_GETITEMHEIGHT (TVM_FIRST + 28)
#define TVM_SETBKCOLOR (TVM_FIRST + 29)
#define TVM_SETTEXTCOLOR (TVM_FIRST + 30)
#define TVM_GETBKCOLOR (TVM_FIRST + 31)
#define TVM_GETTEXTCOLOR (TVM_FIRST + 32)
#define TVM_GETITEMSTATE (TVM_FIRST + 39)  // wParam: the item, lParam: the state mask
#define TVM_SETLINECOLOR (TVM_FIRST + 40)
#define TVM_GETLINECOLOR (TVM_FIRST + 41)
#define TVM_INSERTITEMW (TVM_FIRST + 50)
#define TVM_GETITEMW (TVM_FIRST + 62)
#define TVM_SETITEMW (TVM_FIRST + 63)
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW
