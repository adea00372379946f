// Layout records: what the layout sections of the XML profiles say about a
// window's controls, child windows and skin pictures, the steps of the
// first-use guide, and the readers that fill them. How the windows place,
// scale and draw them is the windows' business.
#pragma once

#include <string>
#include <vector>

#include "foundation/XMLProfile.h"
#include "kernel/Kernel.h"

class CAppConfig;
class CWnd;
namespace Gdiplus {
class Image;
}

// One control of a layout section ("Btn", "Edit", "Combox", "Static",
// "CkBtn", "Slider", "ListCtrl"). Image names are as written, relative to the
// skin folder.
struct LayoutCtrlItem {
  std::wstring BtnName;     // caption
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Heigh = 0;            // the layout files spell the height key so
  std::wstring SecondText;  // not read; left to the owning window
  std::wstring Type;
  std::wstring Normal;      // normal state
  std::wstring Focus;       // under the mouse
  std::wstring Click;       // pressed
  std::wstring Disable;     // disabled
  std::wstring InitState;   // as written ("Disable": starts disabled)
  int WndID = 0;            // child-window id
};

// One child window of a layout section ("Wnd").
struct LayoutWndItem {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Heigh = 0;
  int ChangeType = 0;
  int WndRowFixed = 0;
  int WndColFixed = 0;
  int LeftRowFixed = 0;
  int TopColFixed = 0;
  int WndID = 0;
  CWnd* pWnd = nullptr;  // filled and owned by the window base
};

// One skin picture of a layout section ("Photo", "Photo_bk").
struct LayoutPhotoItem {
  std::wstring Url;                   // skin folder followed by the Url value
  Gdiplus::Image* pImage = nullptr;   // loaded and owned by the window base
  DWORD Color = 0;                    // ARGB, alpha in the top byte
  RECT rc = {0, 0, 0, 0};             // Left, Top, Left + Width, Top + Heigh
  BOOL bVisible = TRUE;
};

// One step of the first-use guide.
struct GuideStepInfo {
  int cbSize = sizeof(GuideStepInfo);
  int nGuideBtnID = 0;
  int nWndPosX = 0;
  int nWndPosY = 0;
  RECT rcHighLight = {0, 0, 0, 0};
  CString strImagePath;  // as written; the guide box decides its folder
};

// The lists hold records that their owner deletes.
typedef std::vector<LayoutCtrlItem*> LayoutCtrlList;
typedef std::vector<LayoutWndItem*> LayoutWndList;
typedef std::vector<LayoutPhotoItem*> LayoutPhotoList;
typedef std::vector<GuideStepInfo*> GuideStepList;

// Appends a record for every section under the document's root whose name
// begins with prefix (case ignored) to the list of its kind. config gives
// the skin folder of picture paths. A section with no first element ends
// the walk.
void LoadLayoutSections(TiXmlDocument* document, LayoutCtrlList& controls, CAppConfig* config,
                        std::wstring prefix, LayoutPhotoList& pictures, LayoutWndList& windows);

// The numbered sections prefix + "ObjBtn" + 0, 1, 2 … until one has no Type;
// -1 for a null profile, else 0.
int LoadButtonLayouts(CXMLProfile* profile, LayoutCtrlList& list, std::wstring prefix);
// The same for prefix + "ObjPhoto" + n, picture paths under the skin folder.
int LoadPhotoLayouts(CXMLProfile* profile, LayoutPhotoList& list, std::wstring prefix,
                     CAppConfig* config);

// The main window's rectangle from "uiconfig.xml": 0 when all four sides are
// non-zero, else -1.
int ReadUIConfigRect(RECT* out);

// Appends the steps of a guide page and returns how many entries the list
// then holds.
int LoadGuideSteps(CXMLProfile* guide, GuideStepList& list, int page);
