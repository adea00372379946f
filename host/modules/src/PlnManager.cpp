#include "host/PlnManager.h"

#include "foundation/UserMessages.h"
#include "mfc/WinApp.h"

namespace {

// The ids the host walks; those the table does not name make nothing.
constexpr int kFirstModuleId = 10378;
constexpr int kLastModuleId = 10387;
// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN and the bits 0x2800.
constexpr DWORD kModuleStyle = 0x52002800;
// The host page's control id under the main frame.
constexpr int kHostPageId = 10604;

}  // namespace

CPlnManager::CPlnManager(const ModuleTable& table) : m_table(table) {}

CPlnManager::~CPlnManager() = default;

HRESULT CPlnManager::HostCallback() { return E_NOTIMPL; }

int CPlnManager::LoadModules() {
  CWnd* main = m_pMainWnd ? m_pMainWnd : AfxGetMainWnd();
  CWnd* host = main ? main->GetDlgItem(kHostPageId) : nullptr;
  for (int id = kFirstModuleId; id <= kLastModuleId; ++id) {
    for (int i = 0; i < m_table.nCount; ++i) {
      const ModuleTableEntry& entry = m_table.pEntries[i];
      if (entry.nModuleId != id || !entry.pfnCreate) continue;
      CBaseModuleWnd* module = entry.pfnCreate();
      if (!module) break;
      // Kept even when its window cannot be made: CloseAll still deletes it.
      module->Create(nullptr, L"", kModuleStyle, CRect(0, 0, 0, 0), host, id);
      module->m_pfnGetBkDC = m_pfnHostBkDC;
      module->m_pOwner = nullptr;  // the parent, the host page
      m_arrModules.push_back(module);
      break;
    }
  }
  return static_cast<int>(m_arrModules.size());
}

IPlugInInterface* CPlnManager::GetModule(int moduleId, BOOL initialise) {
  for (CBaseModuleWnd* wnd : m_arrModules) {
    IPlugInInterface* module = nullptr;
    if (FAILED(wnd->GetPlugInInterface(&module)) || !module) continue;
    ModuleInfo info{};
    info.cbSize = 1052;
    module->GetModuleInfo(&info);
    if (static_cast<int>(info.dwModuleId) != moduleId) continue;
    if (module->m_nInitialized || !initialise) return module;
    module->Initialize();
    CWnd* main = m_pMainWnd ? m_pMainWnd : AfxGetMainWnd();
    module->SetOwner(main ? main->GetSafeHwnd() : nullptr, UWM_MODULE_NOTIFY);
    module->SetCallback(&CPlnManager::HostCallback);
    return module;
  }
  return nullptr;
}

void CPlnManager::CloseAll() {
  // Taken out first: a module's close may pump messages (a worker stopped),
  // and whatever runs meanwhile finds the list empty, never half deleted.
  std::vector<CBaseModuleWnd*> modules;
  modules.swap(m_arrModules);
  for (CBaseModuleWnd* wnd : modules) {
    IPlugInInterface* module = nullptr;
    if (SUCCEEDED(wnd->GetPlugInInterface(&module)) && module) module->Uninitialize();
    if (::IsWindow(wnd->GetSafeHwnd())) wnd->SendMessage(WM_CLOSE);
    delete wnd;
  }
}

HRESULT CPlnManager::Broadcast(WPARAM wParam, LPARAM lParam, LRESULT* out) {
  HRESULT result = 0;
  for (CBaseModuleWnd* wnd : m_arrModules) {
    IPlugInInterface* module = nullptr;
    if (FAILED(wnd->GetPlugInInterface(&module)) || !module) continue;
    LRESULT answer = 0;
    result |= module->HandleMessage(WM_MOVE, wParam, lParam, &answer);
    if (out) *out |= answer;
  }
  return result;
}
