// What differs between the two posters' builds of the shared windows (the
// posting dialog, the link label and the success dialog): templates, sizes,
// titles, skin pictures, the edit's styles, the Enter key, the user-name and
// switch-user places, message-box captions, the home page, the parents, and
// where publish and switch user are handed over to the program.
#pragma once

#include <functional>

#include "mfc/Afx.h"

// The posting dialog posts this to the main frame's active view when the
// text is handed over asynchronously (Plovan).
#ifndef UWM_POST_WEIBO
#define UWM_POST_WEIBO (WM_USER + 101)
#endif

// Control ids of the posting dialog.
#define IDC_CHART_TEXT 7500
#define IDC_CHART_FACE 7501
#define IDC_CHART_CLOSE 7502
#define IDC_CHART_PROMPT 7503
#define IDC_CHART_COUNT 7504
#define IDC_CHART_UNIT 7505
#define IDC_CHART_USER 7506
#define IDC_CHART_SWITCH 7507
#define IDC_CHART_PUBLISH 7508
// Control ids of the success dialog.
#define IDC_ISSUEOK_OK 7600
#define IDC_ISSUEOK_HOME 7601
#define IDC_ISSUEOK_CLOSE 7602

// How the posting dialog treats the Enter key.
enum class PosterEnter {
  ToFocusedControl,  // withheld from the dialog manager: the edit gets a line break
  Ignored,           // nothing happens; the dialog stays
};

struct PosterBuild {
  UINT chartTemplate = 0;    // posting dialog
  UINT issueOkTemplate = 0;  // success dialog
  SIZE chartSize = {0, 0};
  SIZE issueOkSize = {0, 0};
  BOOL toolWindow = FALSE;  // the dialogs show no taskbar button
  CString title;            // window titles
  // The skin folder, relative to the program folder, with a trailing
  // backslash; picture names below are in it unless they start with ".".
  CString skinFolder;
  CString chartBackground;    // in the skin folder
  CString issueOkBackground;  // relative to the program folder (".\...")
  CString caption;            // painted on both dialogs
  CString closeHover, closePressed, closeNormal;  // normal is also disabled
  DWORD editStyle = 0;  // extra styles of the edit 7500
  PosterEnter enter = PosterEnter::ToFocusedControl;
  RECT userNameRect = {0, 0, 0, 0};    // label 7506
  RECT switchUserRect = {0, 0, 0, 0};  // link 7507
  BOOL switchUserVisible = TRUE;
  CString messageCaption;  // caption of the dialogs' message boxes
  CString homePage;        // opened by 7601
  BOOL desktopParent = FALSE;  // the dialogs' parent is the desktop window
  // Ending the posting dialog by close also closes the program's main frame.
  BOOL closeEndsProgram = FALSE;

  // Publish: the checked text goes to the program. TRUE ends the posting
  // dialog as accepted; FALSE shows publishFailed (when not empty) and the
  // dialog stays. Unset: the dialog ends as accepted.
  std::function<BOOL(const CString& text)> publish;
  CString publishFailed;
  // Switch user: TRUE ends the posting dialog as cancelled; FALSE shows
  // switchUserFailed and the dialog stays. Unset: nothing happens.
  std::function<BOOL()> switchUser;
  CString switchUserFailed;
};

// Kestrix's build: Sina's skin, Enter gives the edit a line break, publish
// and switch user are synchronous hooks the program sets.
PosterBuild KestrixBuild();
// Plovan's build: Tencent's skin, tool windows with the desktop as parent,
// Enter does nothing, the link is hidden; publish stores the text and posts
// UWM_POST_WEIBO to the main frame's active view; close ends the program.
PosterBuild PlovanBuild();

// The main frame's active view, else its first pane (the view the
// single-document frame creates), else the frame itself.
HWND PosterMainView();

// The two dialogs' templates: captionless pop-ups that size themselves (tool
// windows when the build says so). The programs put them into their resource
// tables; the dialogs register them on first use when the table did not.
DialogTemplate PosterDialogTemplate(const PosterBuild& build);
void RegisterPosterDialogTemplates(const PosterBuild& build);

// The program folder with a trailing separator, and a skin path made
// absolute: a name starting with "." is taken relative to the program folder
// (".\Res\..."), any other inside the build's skin folder.
CString PosterProgramFolder();
CString PosterSkinPath(const PosterBuild& build, const CString& name);

// Opens a web page in the desktop's browser; where none takes it the user
// is told in a message box with the caption given. FALSE then.
BOOL OpenPosterPage(HWND owner, const CString& page, const CString& caption);

// The number of UTF-16 units of a text (characters beyond the basic plane
// count twice).
int Utf16Length(const CString& text);
