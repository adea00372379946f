// IPlugInInterface: what every module of the main window is beside its
// window. The host page, the home page and the content modules (diary, track,
// photo, video) derive from a skinned window base and from this interface,
// through which the main frame, the module host, the host page, the tool bars
// and the story player create, initialise, activate, query and feed them
// without knowing their classes. All modules are compiled into the program.
#pragma once

#include "foundation/BaseModulePage.h"
#include "kernel/WinTypes.h"

class CXMLProfile;
class CWnd;
class CPreviewDataList;
class CPreviewData;

// The module identifiers: also the modules' control ids under the host page,
// the switch buttons' ids and the wParam of UWM_SWITCH_MODULE.
#define ID_MODULE_MAINPAGE 10378
#define ID_MODULE_DIARY 10380
#define ID_MODULE_TRACK 10381
#define ID_MODULE_SETTINGS 10382  // no module: the settings dialog
#define ID_MODULE_HOME 10385
#define ID_MODULE_PHOTO 10386
#define ID_MODULE_VIDEO 10387

// The module information record, copied out by GetModuleInfo. Its size word
// says 1052 (the record with 16-bit characters); callers prepare it with that
// and everything else zero.
struct ModuleInfo {
  DWORD cbSize;
  DWORD dwModuleId;
  DWORD dwReserved;
  WCHAR szDescription[260];
  WCHAR szName[260];
};

// The host callback handed to every module (no module calls it).
typedef HRESULT (*PlugInCallback)();

class IPlugInInterface {
 public:
  IPlugInInterface();
  virtual ~IPlugInInterface();
  IPlugInInterface(const IPlugInInterface&) = delete;
  IPlugInInterface& operator=(const IPlugInInterface&) = delete;

  virtual HRESULT Initialize();
  virtual HRESULT SetOwner(HWND owner, UINT notifyMessage);
  virtual HRESULT SetCallback(PlugInCallback callback);
  virtual void Uninitialize();
  virtual HRESULT Activate(CWnd* host, const RECT* area);
  virtual HRESULT Deactivate();
  virtual HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void GetModuleInfo(ModuleInfo* out);
  virtual HRESULT ReservedMethod(WPARAM a, LPARAM b, LPARAM c);
  virtual HRESULT QueryPage(int request, const UINT* commandId, int* state);
  virtual const wchar_t* GetLayoutFile();
  virtual int SetParentWnd(CWnd* parent);
  virtual HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to, int mode);
  virtual HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM a, LPARAM b, LPARAM c);
  virtual void Show(BOOL show) = 0;
  virtual int GetCurrentPageCode();
  virtual int GetModuleId();
  virtual int GetPageCode();
  virtual CBaseModulePage* GetCurrentPage();
  virtual BOOL WantsPreviewEndNotice();
  virtual HRESULT GetPlayItems(CPreviewDataList* list, LPARAM param, LPARAM reserved);

  // The page history: a stack of page codes.
  void PushPage(int pageCode);
  // Drops the top entry; then writes the code now on top, if any.
  void PopPage(int* outPageCode);

 protected:
  struct PageNode {
    int nPageCode = 0;
    PageNode* pNext = nullptr;
  };
  void ClearPageHistory();

 public:
  CXMLProfile* m_pProfile = nullptr;  // the module's layout (the profile cache owns it)
  ModuleInfo m_info;
  PlugInCallback m_pfnCallback = nullptr;
  HWND m_hOwner = nullptr;
  UINT m_uNotifyMsg = 0;
  int m_nActive = 0;
  int m_nInitialized = 0;
  LPARAM m_activateParam = 0;
  PageNode* m_pPageHead = nullptr;  // the head node; entries follow it
  int m_nPageCount = 0;
  CBaseModulePage* m_pCurrentPage = nullptr;
};

// The play-mode flag: 1 while the host page shows its play area with the
// story strip (a story of a module's own page, or a library video); set and
// cleared by the host page and the main frame, read by the modules' story
// builders and by the story player.
extern int g_bPreviewMode;
