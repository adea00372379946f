// The story list finds an entry's module through the main window's module
// host, without loading a module that is not loaded.
#include "shell/MainFrame.h"

IPlugInInterface* FindLoadedModuleOfMainWnd(int moduleId) {
  CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  return frame ? frame->m_plnManager.GetModule(moduleId, FALSE) : nullptr;
}
