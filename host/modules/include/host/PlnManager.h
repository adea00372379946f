// CPlnManager: the module host. It makes the compiled-in content modules as
// child windows of the host page, hands out their module interfaces by id
// (initialising a module on first use), passes window moves to all of them,
// and closes and deletes them when the main window closes. The host page is
// a module too, but the main frame makes and owns it, so it is not held here.
#pragma once

#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "host/PlugInInterface.h"

// One line of a module table: the module id and what makes its window
// object (by the module's default constructor).
struct ModuleTableEntry {
  int nModuleId;
  CBaseModuleWnd* (*pfnCreate)();
};

// The modules LoadModules makes: lines in any order, looked up by id.
struct ModuleTable {
  const ModuleTableEntry* pEntries = nullptr;
  int nCount = 0;
};

// The program's own module table (one line per compiled-in module), defined
// with the main frame, which hands it to its module host.
const ModuleTable& ProgramModuleTable();

class CPlnManager {
 public:
  // An empty host over the given table (no modules until LoadModules).
  explicit CPlnManager(const ModuleTable& table = ModuleTable());
  // Frees the array only: the windows were closed by CloseAll before.
  virtual ~CPlnManager();
  CPlnManager(const CPlnManager&) = delete;
  CPlnManager& operator=(const CPlnManager&) = delete;

  // Makes one window per module id 10378..10387 that the table names, as a
  // visible child of the host page with the module id as control id, and
  // returns the number of module windows held.
  int LoadModules();
  // The module whose information says moduleId, or null. With initialise
  // set, a module not yet initialised is initialised and handed the main
  // window, UWM_MODULE_NOTIFY and the host callback.
  IPlugInInterface* GetModule(int moduleId, BOOL initialise);
  // Uninitialises, closes and deletes every module window; empties the array.
  void CloseAll();
  // Offers WM_MOVE (wParam, lParam) to every module: the OR of their results;
  // their answers are ORed into *out (which the caller initialises).
  HRESULT Broadcast(WPARAM wParam, LPARAM lParam, LRESULT* out);

  // The host function handed to every module as its callback: E_NOTIMPL.
  static HRESULT HostCallback();

  std::vector<CBaseModuleWnd*> m_arrModules;  // owned, in creation order
  CWnd* m_pMainWnd = nullptr;                 // the main frame; set by the frame
  // The host page's memory-DC getter, which the modules paint over; set by
  // the frame together with the main window.
  GetBkDCProc m_pfnHostBkDC = nullptr;

 private:
  ModuleTable m_table;
};
