// Messages of the program's own windows (WM_USER + n). Their numbers are
// fixed: tool bars, modules and pop-ups of every subsystem post them to
// one another by number.
#pragma once

#include "user/WinUser.h"

// A tool-bar command for the current module's page: wParam the command,
// lParam its argument (low and high halves).
#ifndef UWM_MODULE_COMMAND
#define UWM_MODULE_COMMAND (WM_USER + 136)
#endif

// To the main window: re-read the state of the tool button whose id is
// lParam (10728 undo, 10729 redo, 10314 the selection tools); wParam unused.
#ifndef UWM_ENABLE_TOOLBUTTON
#define UWM_ENABLE_TOOLBUTTON (WM_USER + 140)
#endif

// Sent to the main window, which offers it to each module in turn:
// wParam and lParam are the asker's (a template's serial number and the
// record to fill, for the diary module).
#ifndef UWM_BROADCAST
#define UWM_BROADCAST (WM_USER + 195)
#endif

// The choice of a pop-up panel to its owner: wParam the panel's control id,
// lParam a pointer to the chosen item's path.
#ifndef UWM_POPUP_RESULT
#define UWM_POPUP_RESULT (WM_USER + 193)
#endif

// A worker's job has ended: posted to its progress dialog; lParam 0 ends
// the dialog with IDOK, non-zero as a cancel.
#ifndef UWM_THREAD_DONE
#define UWM_THREAD_DONE (WM_USER + 188)
#endif

// Cuts a hole into a matte window: wParam left (low word) and top (high
// word), lParam width (low word) and height (high word).
#ifndef UWM_MATTE_HOLE
#define UWM_MATTE_HOLE (WM_USER + 222)
#endif

// To a skinned scroll frame from the window it wraps, after each frame
// recalculation: wParam non-zero with a vertical bar, lParam non-zero when
// the bars are on the left.
#ifndef UWM_SKINSCROLL_LAYOUT
#define UWM_SKINSCROLL_LAYOUT (WM_USER + 100)
#endif

// A drop-down list shown or hidden: wParam 0, lParam the shown flag.
#ifndef UWM_LISTBOX_SHOWN
#define UWM_LISTBOX_SHOWN (WM_USER + 162)
#endif

// A pick in a drop-down list: from the list to its pop-up (wParam -1,
// lParam the index), relayed to the pop-up's owner, and from a combo box to
// its parent (wParam its control id, lParam the index, -1 for none).
#ifndef UWM_LISTBOX_SELCHANGE
#define UWM_LISTBOX_SELCHANGE (WM_USER + 163)
#endif

// A selection or check change of a list control: wParam the item (check
// list) or the number of selected items (grid), lParam the check state.
#ifndef UWM_LIST_CHECKED
#define UWM_LIST_CHECKED (WM_USER + 239)
#endif

// A slider drew its thumb: to its parent, wParam 0, lParam the position.
#ifndef UWM_SLIDER_POS
#define UWM_SLIDER_POS (WM_USER + 224)
#endif

// A numeric edit box's text changed: sent to its parent, wParam its control
// id, lParam 0.
#ifndef UWM_NUMBER_CHANGED
#define UWM_NUMBER_CHANGED (WM_USER + 230)
#endif

// The main window, its host page, tool bars and modules. The frame routes
// WM_USER+198 to WM_USER+216 and UWM_OBJLIST_NOTIFY to every module before
// dispatch; the rest go to the window they are posted to.
#ifndef UWM_SWITCH_MODULE
#define UWM_SWITCH_MODULE (WM_USER + 132)
#endif
#ifndef UWM_MODULE_NOTIFY
#define UWM_MODULE_NOTIFY (WM_USER + 134)
#endif
#ifndef UWM_MODULE_SHOW
#define UWM_MODULE_SHOW (WM_USER + 138)
#endif
#ifndef UWM_PAGE_ACTIVATED
#define UWM_PAGE_ACTIVATED (WM_USER + 139)
#endif
#ifndef UWM_SHOW_MODULE_PAGE
#define UWM_SHOW_MODULE_PAGE (WM_USER + 141)
#endif
#ifndef UWM_TEXTVIEW_COMMIT
#define UWM_TEXTVIEW_COMMIT (WM_USER + 143)
#endif
#ifndef UWM_CALENDAR_NOTIFY
#define UWM_CALENDAR_NOTIFY (WM_USER + 144)
#endif
#ifndef UWM_APPLY_TEMPLATE_FILE
#define UWM_APPLY_TEMPLATE_FILE (WM_USER + 145)
#endif
#ifndef UWM_APPLY_RESOURCE_FILE
#define UWM_APPLY_RESOURCE_FILE (WM_USER + 146)
#endif
#ifndef UWM_EDITPANEL_TEXT
#define UWM_EDITPANEL_TEXT (WM_USER + 147)
#endif
#ifndef UWM_TEXT_CHANGED
#define UWM_TEXT_CHANGED (WM_USER + 148)
#endif
#ifndef UWM_TRAYICON
#define UWM_TRAYICON (WM_USER + 149)
#endif
#ifndef UWM_TRAY_NOTICE
#define UWM_TRAY_NOTICE (WM_USER + 150)
#endif
#ifndef UWM_SHOW_LIST_PAGE
#define UWM_SHOW_LIST_PAGE (WM_USER + 151)
#endif
#ifndef UWM_EDITPANEL_NOTIFY
#define UWM_EDITPANEL_NOTIFY (WM_USER + 152)
#endif
#ifndef UWM_QUERY_MODULE_VALUE
#define UWM_QUERY_MODULE_VALUE (WM_USER + 155)
#endif
#ifndef UWM_REGISTER_DONE
#define UWM_REGISTER_DONE (WM_USER + 156)
#endif
#ifndef UWM_REGISTER_CANCEL
#define UWM_REGISTER_CANCEL (WM_USER + 157)
#endif
#ifndef UWM_PLAY_CONTROL
#define UWM_PLAY_CONTROL (WM_USER + 158)
#endif
#ifndef UWM_SELMONTH_REFRESH
#define UWM_SELMONTH_REFRESH (WM_USER + 164)
#endif
#ifndef UWM_TIMESHIFT_SET
#define UWM_TIMESHIFT_SET (WM_USER + 167)
#endif
#ifndef UWM_SWITCH_USER
#define UWM_SWITCH_USER (WM_USER + 168)
#endif
#ifndef UWM_CHECK_DISK_SPACE
#define UWM_CHECK_DISK_SPACE (WM_USER + 169)
#endif
#ifndef UWM_STORY_STATE
#define UWM_STORY_STATE (WM_USER + 171)
#endif
#ifndef UWM_STORY_NEXT
#define UWM_STORY_NEXT (WM_USER + 173)
#endif
#ifndef UWM_START_PREVIEW
#define UWM_START_PREVIEW (WM_USER + 174)
#endif
#ifndef UWM_SET_DATE_RANGE
#define UWM_SET_DATE_RANGE (WM_USER + 175)
#endif
#ifndef UWM_PREVIEW_STOPPED
#define UWM_PREVIEW_STOPPED (WM_USER + 176)
#endif
#ifndef UWM_PREVIEW_STATE
#define UWM_PREVIEW_STATE (WM_USER + 177)
#endif
#ifndef UWM_PREVIEW_SELECT
#define UWM_PREVIEW_SELECT (WM_USER + 178)
#endif
#ifndef UWM_BOTTOMBAR_MODE
#define UWM_BOTTOMBAR_MODE (WM_USER + 180)
#endif
#ifndef UWM_DATE_PICKED
#define UWM_DATE_PICKED (WM_USER + 182)
#endif
#ifndef UWM_REMOVE_MOUSE_HOOK
#define UWM_REMOVE_MOUSE_HOOK (WM_USER + 183)
#endif
#ifndef UWM_MONTH_SELECTED
#define UWM_MONTH_SELECTED (WM_USER + 186)
#endif
#ifndef UWM_PREVIEW_PAGE
#define UWM_PREVIEW_PAGE (WM_USER + 187)
#endif
#ifndef UWM_DIARYINFO_TEXT
#define UWM_DIARYINFO_TEXT (WM_USER + 189)
#endif
#ifndef UWM_CLOSE_POPUP
#define UWM_CLOSE_POPUP (WM_USER + 191)
#endif
#ifndef UWM_USERINFO_CHANGED
#define UWM_USERINFO_CHANGED (WM_USER + 192)
#endif
#ifndef UWM_SET_CAPTION
#define UWM_SET_CAPTION (WM_USER + 194)
#endif
#ifndef UWM_CLIPBOARD_TEXT
#define UWM_CLIPBOARD_TEXT (WM_USER + 196)
#endif
#ifndef UWM_SHOW_GUIDE
#define UWM_SHOW_GUIDE (WM_USER + 197)
#endif
#ifndef UWM_DIARY_GETSTATE
#define UWM_DIARY_GETSTATE (WM_USER + 199)
#endif
#ifndef UWM_DIARY_SETSTATE
#define UWM_DIARY_SETSTATE (WM_USER + 200)
#endif
#ifndef UWM_START_PREVIEW_ALL
#define UWM_START_PREVIEW_ALL (WM_USER + 201)
#endif
#ifndef UWM_SAVE_PAGE_IMAGE
#define UWM_SAVE_PAGE_IMAGE (WM_USER + 202)
#endif
#ifndef UWM_DIARY_RELOAD
#define UWM_DIARY_RELOAD (WM_USER + 203)
#endif
#ifndef UWM_DIARY_LOADLIST
#define UWM_DIARY_LOADLIST (WM_USER + 204)
#endif
#ifndef UWM_EDIT_POPUP
#define UWM_EDIT_POPUP (WM_USER + 205)
#endif
#ifndef UWM_TIMESHIFT_NOTIFY
#define UWM_TIMESHIFT_NOTIFY (WM_USER + 206)
#endif
#ifndef UWM_TIMESHIFT_VACCINE
#define UWM_TIMESHIFT_VACCINE (WM_USER + 207)
#endif
#ifndef UWM_VACCINE_REFRESH
#define UWM_VACCINE_REFRESH (WM_USER + 208)
#endif
#ifndef UWM_CHART_REFRESH
#define UWM_CHART_REFRESH (WM_USER + 209)
#endif
#ifndef UWM_SHARE_PAGE
#define UWM_SHARE_PAGE (WM_USER + 210)
#endif
#ifndef UWM_BOTTOMBAR_EXTRA
#define UWM_BOTTOMBAR_EXTRA (WM_USER + 211)
#endif
#ifndef UWM_APPLY_THEME
#define UWM_APPLY_THEME (WM_USER + 212)
#endif
#ifndef UWM_DELETE_OBJECT
#define UWM_DELETE_OBJECT (WM_USER + 212)
#endif
#ifndef UWM_DIARYLIST_ACTION
#define UWM_DIARYLIST_ACTION (WM_USER + 213)
#endif
#ifndef UWM_UPDATE_AVAILABLE
#define UWM_UPDATE_AVAILABLE (WM_USER + 214)
#endif
#ifndef UWM_SHEET_PAGE
#define UWM_SHEET_PAGE (WM_USER + 217)
#endif
#ifndef UWM_SHEET_ADD
#define UWM_SHEET_ADD (WM_USER + 218)
#endif
#ifndef UWM_SHEET_REMOVED
#define UWM_SHEET_REMOVED (WM_USER + 219)
#endif
#ifndef UWM_SHEET_RESET
#define UWM_SHEET_RESET (WM_USER + 220)
#endif
#ifndef UWM_TABPAGE_SHEET
#define UWM_TABPAGE_SHEET (WM_USER + 221)
#endif
#ifndef UWM_IMAGE_EDITED
#define UWM_IMAGE_EDITED (WM_USER + 223)
#endif
#ifndef UWM_PLAYER_EVENT
#define UWM_PLAYER_EVENT (WM_USER + 225)
#endif
#ifndef UWM_SET_VOLUME
#define UWM_SET_VOLUME (WM_USER + 226)
#endif
#ifndef UWM_HOME_PREVIEW
#define UWM_HOME_PREVIEW (WM_USER + 227)
#endif
#ifndef UWM_DIARY_SAVED
#define UWM_DIARY_SAVED (WM_USER + 228)
#endif
#ifndef UWM_SETTING_CHANGED
#define UWM_SETTING_CHANGED (WM_USER + 229)
#endif
#ifndef UWM_REFRESH_HOME
#define UWM_REFRESH_HOME (WM_USER + 231)
#endif
#ifndef UWM_PACK_STORY
#define UWM_PACK_STORY (WM_USER + 232)
#endif
#ifndef UWM_OBJLIST_NOTIFY
#define UWM_OBJLIST_NOTIFY (WM_USER + 233)
#endif
#ifndef UWM_UPDATE_DOWNLOADED
#define UWM_UPDATE_DOWNLOADED (WM_USER + 234)
#endif
#ifndef UWM_CLOSE_FRAME_POPUP
#define UWM_CLOSE_FRAME_POPUP (WM_USER + 235)
#endif
#ifndef UWM_SET_DIARYTAB_FLAG
#define UWM_SET_DIARYTAB_FLAG (WM_USER + 236)
#endif
#ifndef UWM_IMPORT_ACCOUNT
#define UWM_IMPORT_ACCOUNT (WM_USER + 237)
#endif
#ifndef UWM_PACKING_BUSY
#define UWM_PACKING_BUSY (WM_USER + 238)
#endif
// The cloud sync tells the host page: FINISHED (0, 0) after a whole run,
// (1, 0) after a run that failed somewhere; the three counters carry the
// position from 1 and the count of the page fetched, sent or removed.
#ifndef UWM_SYNC_FINISHED
#define UWM_SYNC_FINISHED (WM_USER + 240)
#endif
#ifndef UWM_SYNC_PROGRESS
#define UWM_SYNC_PROGRESS (WM_USER + 241)
#endif
#ifndef UWM_SYNC_UPLOAD_STEP
#define UWM_SYNC_UPLOAD_STEP (WM_USER + 242)
#endif
#ifndef UWM_SYNC_DELETE_STEP
#define UWM_SYNC_DELETE_STEP (WM_USER + 243)
#endif
// The former names of the send and removal counters.
#ifndef UWM_SYNC_DOWNLOAD_PROGRESS
#define UWM_SYNC_DOWNLOAD_PROGRESS UWM_SYNC_UPLOAD_STEP
#endif
#ifndef UWM_SYNC_UPLOAD_PROGRESS
#define UWM_SYNC_UPLOAD_PROGRESS UWM_SYNC_DELETE_STEP
#endif
#ifndef UWM_ANOTHER_INSTANCE
#define UWM_ANOTHER_INSTANCE (WM_USER + 244)
#endif
#ifndef UWM_PREVIEW_POSITION
#define UWM_PREVIEW_POSITION (WM_USER + 245)
#endif
#ifndef UWM_MEDIA_COMMAND
#define UWM_MEDIA_COMMAND (WM_USER + 246)
#endif
#ifndef UWM_PHOTOVIEW_SELECT
#define UWM_PHOTOVIEW_SELECT (WM_USER + 249)
#endif
#ifndef UWM_PLAYBAR_MODE
#define UWM_PLAYBAR_MODE (WM_USER + 250)
#endif
#ifndef UWM_THUMBVIEW_NOTIFY
#define UWM_THUMBVIEW_NOTIFY (WM_USER + 251)
#endif
#ifndef UWM_VIDEOVIEW_NOTIFY
#define UWM_VIDEOVIEW_NOTIFY (WM_USER + 252)
#endif
#ifndef UWM_SHOW_PLAY_AREA
#define UWM_SHOW_PLAY_AREA (WM_USER + 253)
#endif
#ifndef UWM_VIDEO_STATE
#define UWM_VIDEO_STATE (WM_USER + 254)
#endif
#ifndef UWM_VIDEOPAGE_REFRESH
#define UWM_VIDEOPAGE_REFRESH (WM_USER + 255)
#endif
#ifndef UWM_QUERY_POPUP_OPEN
#define UWM_QUERY_POPUP_OPEN (WM_USER + 256)
#endif
#ifndef UWM_VIDEO_TIME
#define UWM_VIDEO_TIME (WM_USER + 257)
#endif
// Sent to the main window by a page with something to tell the person: the
// main window shows lParam (a const wchar_t*) as a message box of type
// wParam and returns the answer.
#ifndef UWM_SHOW_NOTICE
#define UWM_SHOW_NOTICE (WM_USER + 258)
#endif
