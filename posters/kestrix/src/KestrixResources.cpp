/*
 * Holds the program's strings, icon and dialog templates as tables in the code and registers them
 * with the platform layer, which stands in for a compiled resource section. Everything goes
 * through RegisterKestrixResources, which the application and both dialog constructors call before
 * they need a resource. The tables have static storage, so they stay valid after registration.
 */
#include "kestrix/KestrixResources.h"

#include <cstddef>
#include <mutex>

#include "kernel/ResourceTable.h"
#include "kestrix/KestrixDlg.h"
#include "posters/PosterBuild.h"
#include "user/Controls.h"
#include "user/WinUser.h"

// Kestrix's icon, compiled in at build time.
extern const unsigned char g_KestrixIcon[];
extern const std::size_t g_KestrixIconSize;

#ifndef OVELLE_KESTRIX_VERSION
#define OVELLE_KESTRIX_VERSION "1.0.0.0"
#endif

namespace {

// Two steps are needed: the outer macro expands its argument first, and the inner one then puts
// the L in front. A single step would join L to the macro's name instead of to its text.
#define KESTRIX_WIDEN2(x) L##x
#define KESTRIX_WIDEN(x) KESTRIX_WIDEN2(x)

const ResourceString kKestrixStrings[] = {
    {kAboutMenuString, L"&About Kestrix..."},
    {57344, L"Kestrix"},  // the application's name
};

// The login dialog: a caption-less pop-up that sizes itself on opening; the
// account box and the password field come from the template.
const DialogItemTemplate kLoginItems[] = {
    {L"ComboBox", L"", IDC_KESTRIX_ACCOUNT,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 41, 68, 110, 80},
    {L"Edit", L"", IDC_KESTRIX_PASSWORD, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL,
     0, 41, 90, 110, 14},
};
// Position and size are in dialog units and hold only until OnInitDialog sets the size in pixels
// and centres the window. The item count is taken from the array, so a new item needs no change
// here.
const DialogTemplate kLogin{WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
                            0,
                            0,
                            0,
                            220,
                            186,
                            L"新浪微博",
                            nullptr,
                            9,
                            kLoginItems,
                            sizeof(kLoginItems) / sizeof(kLoginItems[0])};

const DialogItemTemplate kAboutItems[] = {
    {L"Static", L"Kestrix", static_cast<UINT>(-1), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 42, 14, 114, 8},
    {L"Static", L"Kestrix " KESTRIX_WIDEN(OVELLE_KESTRIX_VERSION), kAboutVersionItem,
     WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 42, 26, 114, 8},
    {L"Button", L"确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 113, 41, 50, 14},
};
const DialogTemplate kAbout{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                            0,
                            0,
                            0,
                            170,
                            62,
                            L"关于 Kestrix",
                            nullptr,
                            9,
                            kAboutItems,
                            sizeof(kAboutItems) / sizeof(kAboutItems[0])};

}  // namespace

void RegisterKestrixResources() {
  // The flag is shared by all callers: the first call registers, later ones return at once, and a
  // call from another thread waits until the registration is complete.
  static std::once_flag once;
  std::call_once(once, [] {
    platform::RegisterProgramStrings(kKestrixStrings, sizeof(kKestrixStrings) / sizeof(kKestrixStrings[0]));
    platform::RegisterProgramIcon(kKestrixIcon, g_KestrixIcon, g_KestrixIconSize);
    platform::RegisterDialogTemplate(CKestrixDlg::IDD, kLogin);
    platform::RegisterDialogTemplate(CKestrixAboutDlg::IDD, kAbout);
    // The posting and success dialogs (103, 104).
    RegisterPosterDialogTemplates(KestrixBuild());
  });
}

#undef KESTRIX_WIDEN
#undef KESTRIX_WIDEN2
