// CMainHomePage: the start page the main window shows first (module 10385,
// page code 11). A skinned page with one picture button per content module,
// two transparent panels (the story's preview area and its caption box) and a
// picture of the person's period of life chosen by age. Its buttons only ask
// the main frame to switch modules; when it is shown it asks the frame for the
// story preview over all modules and, the first time, for its first-use guide.
#pragma once

#include <vector>

#include "foundation/BaseModulePage.h"
#include "host/PlugInInterface.h"

class CImageButton;
class CTransparentContainer;
namespace Gdiplus {
class Image;
}

// The home page's page code, also the guide page it asks for.
#define HOME_PAGE_CODE 11
// The buttons of the content modules.
#define ID_HOME_BTN_DIARY 10700
#define ID_HOME_BTN_TRACK 10701
#define ID_HOME_BTN_PHOTO 10704
#define ID_HOME_BTN_VIDEO 10705
// The two panels: the story's preview area and its caption box.
#define ID_HOME_PREVIEW_AREA 10980
#define ID_HOME_CAPTION_BOX 10981

class CMainHomePage : public CBaseModulePage, public IPlugInInterface {
  DECLARE_DYNAMIC(CMainHomePage)

 public:
  // Module information 10385 "Main Home Page" / "MainHomePage", page code 11.
  CMainHomePage();
  ~CMainHomePage() override;

  // ---- the window side ----
  // Its interface part, S_OK (null for a null page).
  HRESULT GetPlugInInterface(IPlugInInterface** out) override;
  // Frees the period picture and the buttons, then the base's items.
  void DestroyCtrls() override;
  // Takes the prefix "MainHomePage_" and keeps the profile; reads the layout
  // only while no picture item has been read.
  int LoadLayout(CXMLProfile* profile) override;

  // ---- the module interface ----
  HRESULT Initialize() override;
  // Frees the background DC, closes and deletes both panels, then resets.
  void Uninitialize() override;
  HRESULT Activate(CWnd* host, const RECT* area) override;
  HRESULT Deactivate() override;
  // Answers 0 and S_OK for every message; UWM_CHART_REFRESH re-checks the age.
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  const wchar_t* GetLayoutFile() override;
  // The home page gives the story player nothing: E_FAIL.
  HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to,
                          int mode) override;
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM a, LPARAM b, LPARAM c) override;
  void Show(BOOL show) override;

  // The background callback of the page's children: the page's memory DC
  // (null for a window that is not the home page).
  static CDC* GetBkDC(CWnd* owner);
  // Whole years from the birthday's calendar date to today's; -1 for a
  // birthday in the future.
  static int AgeInYears(const SYSTEMTIME& birthday, const SYSTEMTIME& today);
  // The period picture's file name for an age among a folder's file names:
  // the first name longer than 5 characters whose first two and next two
  // characters, F and T, give F <= age < T; empty when none does.
  static std::wstring FindPeriodFile(const std::vector<std::wstring>& names, int age);

  // Makes the panels and the buttons (once), and the background DC when the
  // page has none.
  void CreateControls();
  // The current person's age (AgeInYears of its birthday and the local date).
  int GetPersonAge();
  // Loads the period picture for the person's age when the age changed.
  void CheckPeriodImage();

  CDC m_memDC;  // the page's skin while it shows; every transparent child copies from it
  CTransparentContainer* m_pPreviewArea = nullptr;  // panel 10980
  CTransparentContainer* m_pCaptionBox = nullptr;   // panel 10981
  std::vector<CImageButton*> m_arrButtons;
  Gdiplus::Image* m_pPeriodImage = nullptr;
  int m_nAgeShown = 255;

 protected:
  CBitmap m_memBitmap;
  CBitmap* m_pOldBitmap = nullptr;

  // Redraws the skin and the period picture into the memory DC.
  void DrawBackground();
  // Makes the memory DC at the client size and draws it, when there is none.
  void MakeBackground();
  void FreeBackground();
  BOOL m_bControlsMade = FALSE;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnModuleButton(UINT id);
  DECLARE_MESSAGE_MAP()
};
