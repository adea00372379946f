#include "ProgramResources.h"

#include <cstddef>
#include <mutex>

#include "kernel/ResourceTable.h"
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

namespace ovelle {

namespace {
constexpr UINT kMsgBoxChimeWave = 191;
constexpr UINT kAccountIcon = 142;
constexpr UINT kProgramIcon = 128;

// The program's own texts: the OLE failure, the main frame's resource title
// and the application title by which a second start and Monitor find the
// running program.
const ResourceString kProgramStrings[] = {
    {100, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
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
}  // namespace

void RegisterProgramResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::RegisterProgramSound(kMsgBoxChimeWave, g_MsgBoxChime, g_MsgBoxChimeSize);
    platform::RegisterProgramIcon(kAccountIcon, g_AccountIcon, g_AccountIconSize);
    platform::RegisterProgramIcon(kProgramIcon, g_ProgramIcon, g_ProgramIconSize);
    platform::RegisterProgramStrings(kProgramStrings, sizeof(kProgramStrings) / sizeof(kProgramStrings[0]));
    platform::RegisterDialogTemplate(100, kAbout);        // the About box
    platform::RegisterDialogTemplate(107, kToolWindow);   // the tray's notice window
    platform::RegisterDialogTemplate(131, kLogin);        // the login page
    platform::RegisterDialogTemplate(153, kRegister);     // the registration page
    platform::RegisterDialogTemplate(161, kLoader);       // the start-up host window
    platform::RegisterDialogTemplate(187, kImportUser);   // the import of an existing user
  });
}

}  // namespace ovelle
