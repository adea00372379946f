#include "foundation/ProgramResources.h"

#include <cstddef>
#include <mutex>

#include "kernel/ResourceTable.h"
#include "user/CommCtrl.h"
#include "user/Controls.h"
#include "user/MMSystem.h"
#include "user/WinUser.h"

// The message box's chime, made by the skin generator at build time.
extern const unsigned char g_MsgBoxChime[];
extern const std::size_t g_MsgBoxChimeSize;
// The account icon of the name lists, drawn by the skin generator.
extern const unsigned char g_AccountIcon[];
extern const std::size_t g_AccountIconSize;
// The program's icon (windows, tray, start-up pages), drawn there too.
extern const unsigned char g_ProgramIcon[];
extern const std::size_t g_ProgramIconSize;
// The edit canvas's cursors over an object's handles and body.
extern const unsigned char g_EditResizeCursor[];
extern const std::size_t g_EditResizeCursorSize;
extern const unsigned char g_EditMoveCursor[];
extern const std::size_t g_EditMoveCursorSize;
extern const unsigned char g_EditRotateCursor[];
extern const std::size_t g_EditRotateCursorSize;
extern const unsigned char g_ThumbNextCursor[];
extern const std::size_t g_ThumbNextCursorSize;
extern const unsigned char g_ThumbPrevCursor[];
extern const std::size_t g_ThumbPrevCursorSize;
extern const unsigned char g_ThumbFirstCursor[];
extern const std::size_t g_ThumbFirstCursorSize;
extern const unsigned char g_ThumbLastCursor[];
extern const std::size_t g_ThumbLastCursorSize;

namespace ovelle {

namespace {
constexpr UINT kMsgBoxChimeWave = 191;
constexpr UINT kAccountIcon = 142;
constexpr UINT kProgramIcon = 128;
constexpr UINT kResizeCursor = 126;
constexpr UINT kMoveCursor = 127;
constexpr UINT kRotateCursor = 162;
constexpr UINT kNextPageCursor = 163;
constexpr UINT kPrevPageCursor = 164;
constexpr UINT kFirstPageCursor = 178;
constexpr UINT kLastPageCursor = 179;
// The cursors are 32 x 32; each points with its centre.
constexpr POINT kCursorHotSpot{16, 16};
struct ProgramCursor {
  UINT id;
  const unsigned char* png;
  const std::size_t& size;
};
const ProgramCursor kCursors[] = {
    // The edit canvas: over an object's handles, its body and its turn handle.
    {kResizeCursor, g_EditResizeCursor, g_EditResizeCursorSize},
    {kMoveCursor, g_EditMoveCursor, g_EditMoveCursorSize},
    {kRotateCursor, g_EditRotateCursor, g_EditRotateCursorSize},
    // The diary list's one-page view.
    {kNextPageCursor, g_ThumbNextCursor, g_ThumbNextCursorSize},
    {kPrevPageCursor, g_ThumbPrevCursor, g_ThumbPrevCursorSize},
    {kFirstPageCursor, g_ThumbFirstCursor, g_ThumbFirstCursorSize},
    {kLastPageCursor, g_ThumbLastCursor, g_ThumbLastCursorSize},
};

// The program's own texts: the OLE failure, a start while an update
// installs, the main frame's resource title and the application title by
// which a second start and Monitor find the running program.
const ResourceString kProgramStrings[] = {
    {100, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {101, L"ovelle 正在安装更新，请在更新完成后再启动 ovelle。"},
    {128, L"Ovelle"},
    {57344, L"MyOvelle"},
};

// Hidden OK and Cancel buttons of a page whose visible controls are all made
// from its layout at run time.
const DialogItemTemplate kHiddenOkCancel[] = {
    {L"Button", L"OK", IDOK, WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 50, 14},
    {L"Button", L"Cancel", IDCANCEL, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 50, 14},
};

// Every window of these templates sizes itself: to its skin picture, to its
// host, or to its layout. The sizes below only stand until then.
const DialogTemplate kAbout{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                            0, 0, 0, 235, 55, L"About Ovelle", nullptr, 8, nullptr, 0};
const DialogTemplate kToolWindow{WS_POPUP | WS_SYSMENU | DS_SETFONT, WS_EX_TOOLWINDOW,
                                 0, 0, 160, 100, L"", nullptr, 8, nullptr, 0};
const DialogTemplate kLogin{WS_POPUP | DS_SETFONT, 0, 0, 0, 320, 200, L"", nullptr, 8, nullptr, 0};
const DialogTemplate kRegister{WS_POPUP | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 320, 200, L"", nullptr, 8,
                               kHiddenOkCancel, sizeof(kHiddenOkCancel) / sizeof(kHiddenOkCancel[0])};
const DialogTemplate kLoader{WS_POPUP | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 320, 200, L"", nullptr, 8,
                             nullptr, 0};
const DialogTemplate kImportUser{WS_POPUP | DS_SETFONT, 0, 0, 0, 240, 160, L"", nullptr, 8, nullptr, 0};

// The diary editor's dialogs. The transparency pop-up of the photo tool bar
// (175): a slider with its label and a hidden percentage; the theme-name
// dialog (165); the photo tool bar (174), which sizes itself to its picture.
const DialogItemTemplate kChangeTransItems[] = {
    {L"msctls_trackbar32", L"", 1034, WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_NOTICKS, 0, 40, 7, 54, 13},
    {L"Static", L"透明度：", static_cast<UINT>(-1), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 7, 32, 8},
    {L"Static", L"100%", 1035, WS_CHILD | SS_LEFT, 0, 94, 7, 20, 8},
};
const DialogTemplate kChangeTrans{WS_POPUP | DS_SETFONT, 0, 0, 0, 123, 28, L"", nullptr, 8,
                                  kChangeTransItems, sizeof(kChangeTransItems) / sizeof(kChangeTransItems[0])};
const DialogItemTemplate kSaveTmpItems[] = {
    {L"Button", L"确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 205, 159, 50, 14},
    {L"Button", L"取消", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 259, 159, 50, 14},
    {L"Static", L"模板名称：", static_cast<UINT>(-1), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 52, 22, 45, 8},
    {L"Static", L"模板使用范围：", static_cast<UINT>(-1), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 37, 52, 59, 8},
    {L"Static", L"模板简介：", static_cast<UINT>(-1), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 51, 77, 45, 8},
    {L"Edit", L"", 1033, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 103, 21, 176, 12},
    {L"Edit", L"", 1004, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 103, 50, 58, 12},
    {L"Edit", L"", 1005, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0,
     103, 76, 180, 46},
    {L"Edit", L"", 1006, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 190, 50, 61, 12},
    {L"Static", L"岁----", static_cast<UINT>(-1), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 164, 52, 20, 8},
    {L"Static", L"岁", static_cast<UINT>(-1), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 258, 53, 9, 8},
    {L"Static", L"模板缩略图名称：", static_cast<UINT>(-1), WS_CHILD | SS_LEFT, 0, 28, 136, 65, 8},
    {L"Edit", L"", 1034, WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 104, 136, 129, 12},
    {L"Static", L".tmp", static_cast<UINT>(-1), WS_CHILD | SS_LEFT, 0, 236, 136, 29, 8},
};
const DialogTemplate kSaveTmp{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 316, 180,
                              L"Dialog", nullptr, 8, kSaveTmpItems, sizeof(kSaveTmpItems) / sizeof(kSaveTmpItems[0])};
// The empty pop-up of the floating calendar (and the head bar's weather and
// mood pop-ups): its opener gives it its place and size.
const DialogTemplate kFloatPopup{WS_POPUP | DS_SETFONT, 0, 0, 0, 92, 225, L"", nullptr, 8, nullptr, 0};
// The diary info dialog (105): a pop-up without caption that its head bar
// fills; the edit page places and sizes it.
const DialogTemplate kEditInfo{WS_POPUP | DS_SETFONT, 0, 0, 0, 320, 200, L"", nullptr, 9, nullptr, 0};
const DialogTemplate kImgEdit{WS_POPUP | DS_SETFONT, WS_EX_TOOLWINDOW, 0, 0, 200, 30, L"", nullptr, 8, nullptr, 0};
// The photo crop dialog (159), which sizes and lays itself out.
const DialogTemplate kImgClip{WS_POPUP | DS_SETFONT, 0, 0, 0, 428, 367, L"", nullptr, 8, nullptr, 0};
// The background-music chooser (190): the folder tree, the folder's MP3
// files with check boxes and the chosen files; it sizes and places them from
// its skin.
const DialogItemTemplate kSelBackMusicItems[] = {
    {L"SysTreeView32", L"", 1030,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
         TVS_SHOWSELALWAYS,
     0, 2, 25, 118, 200},
    {L"SysListView32", L"", 1045,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOLABELWRAP, 0, 122,
     25, 130, 200},
    {L"SysListView32", L"", 1046, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT, 0, 254, 25, 130, 200},
};
const DialogTemplate kSelBackMusic{WS_POPUP | DS_SETFONT, 0, 0, 0, 390, 260, L"", nullptr, 8, kSelBackMusicItems,
                                   sizeof(kSelBackMusicItems) / sizeof(kSelBackMusicItems[0])};
// The import pictures dialog (189): the folder tree and the thumbnail list
// in icon mode; it sizes and places them from its skin.
const DialogItemTemplate kImportImgItems[] = {
    {L"SysListView32", L"", 1027,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_ICON | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE, 0, 122, 25,
     262, 200},
    {L"SysTreeView32", L"", 1030,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
         TVS_SHOWSELALWAYS,
     0, 2, 25, 118, 200},
};
const DialogTemplate kImportImg{WS_POPUP | DS_SETFONT, 0, 0, 0, 390, 260, L"", nullptr, 8, kImportImgItems,
                                sizeof(kImportImgItems) / sizeof(kImportImgItems[0])};
}  // namespace

void RegisterProgramResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::RegisterProgramSound(kMsgBoxChimeWave, g_MsgBoxChime, g_MsgBoxChimeSize);
    platform::RegisterProgramIcon(kAccountIcon, g_AccountIcon, g_AccountIconSize);
    platform::RegisterProgramIcon(kProgramIcon, g_ProgramIcon, g_ProgramIconSize);
    for (const ProgramCursor& c : kCursors) platform::RegisterProgramCursor(c.id, c.png, c.size, kCursorHotSpot);
    platform::RegisterProgramStrings(kProgramStrings, sizeof(kProgramStrings) / sizeof(kProgramStrings[0]));
    platform::RegisterDialogTemplate(100, kAbout);        // the About box
    platform::RegisterDialogTemplate(107, kToolWindow);   // the tray's notice window
    platform::RegisterDialogTemplate(131, kLogin);        // the login page
    platform::RegisterDialogTemplate(153, kRegister);     // the registration page
    platform::RegisterDialogTemplate(161, kLoader);       // the start-up host window
    platform::RegisterDialogTemplate(187, kImportUser);   // the import of an existing user
    platform::RegisterDialogTemplate(165, kSaveTmp);      // the theme-name dialog
    platform::RegisterDialogTemplate(174, kImgEdit);      // the photo tool bar
    platform::RegisterDialogTemplate(175, kChangeTrans);  // its transparency pop-up
    platform::RegisterDialogTemplate(159, kImgClip);      // the photo crop dialog
    platform::RegisterDialogTemplate(157, kFloatPopup);   // the floating calendar
    platform::RegisterDialogTemplate(105, kEditInfo);     // the diary info dialog
    platform::RegisterDialogTemplate(189, kImportImg);    // the import pictures dialog
    platform::RegisterDialogTemplate(190, kSelBackMusic);  // the background-music chooser
  });
}

}  // namespace ovelle
