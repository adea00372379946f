// A module for the shell's tests: a skinned page that implements the module
// interface, writes what the shell asks of it into one shared journal, and
// answers messages as the test sets it up (eat a message, veto a close).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/BaseModulePage.h"
#include "host/GuideVariant.h"
#include "host/PlnManager.h"
#include "host/PlugInInterface.h"

namespace shelltest {

// "<id>:<what>" lines in the order the shell called the modules.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
inline int& DeletedModules() {
  static int count = 0;
  return count;
}

// The one page of a test module; it may ask for its page's other guide.
class CFakePage : public CBaseModulePage, public IGuideVariant {
 public:
  BOOL UseGuideVariant() override { return m_bVariant; }
  BOOL m_bVariant = FALSE;
};

class CFakeModule : public CBaseModulePage, public IPlugInInterface {
 public:
  explicit CFakeModule(int id, int pageCode = 0) : m_nId(id) {
    m_info.dwModuleId = id;
    wcscpy(m_info.szName, L"Fake");
    wcscpy(m_info.szDescription, L"A module of the tests");
    m_page.m_nPageCode = pageCode;
  }
  ~CFakeModule() override {
    Note("Deleted");
    ++DeletedModules();
  }

  // The answer (written to *result, S_OK) for a message, whether active or not.
  void Answer(UINT msg, LRESULT answer) { m_answers[msg] = answer; }
  // The module's one page (its code is the page code given), current while
  // the module is active.
  CFakePage m_page;

  HRESULT GetPlugInInterface(IPlugInInterface** out) override {
    *out = this;
    return S_OK;
  }
  HRESULT Initialize() override {
    Note("Initialize");
    return IPlugInInterface::Initialize();
  }
  HRESULT SetOwner(HWND owner, UINT notifyMessage) override {
    Note("SetOwner");
    return IPlugInInterface::SetOwner(owner, notifyMessage);
  }
  void Uninitialize() override {
    Note("Uninitialize");
    m_pCurrentPage = nullptr;
    IPlugInInterface::Uninitialize();
  }
  HRESULT Activate(CWnd* host, const RECT* area) override {
    Note("Activate");
    IPlugInInterface::Activate(host, area);
    if (m_page.m_nPageCode) m_pCurrentPage = &m_page;
    if (area) MoveWindow(area);
    ShowWindow(SW_SHOW);
    return S_OK;
  }
  HRESULT Deactivate() override {
    Note("Deactivate");
    ShowWindow(SW_HIDE);
    return IPlugInInterface::Deactivate();
  }
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    m_messages.push_back({msg, wParam, lParam});
    auto it = m_answers.find(msg);
    if (it != m_answers.end()) {
      *result = it->second;
      return S_OK;
    }
    return IPlugInInterface::HandleMessage(msg, wParam, lParam, result);
  }
  int SetParentWnd(CWnd* parent) override {
    if (GetParent() && GetParent()->GetSafeHwnd() == parent->GetSafeHwnd()) return 1;
    return SetParent(parent) != nullptr || ::GetParent(m_hWnd) == parent->GetSafeHwnd();
  }
  void Show(BOOL show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }

  // The messages the shell handed the module, in order.
  struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Message> m_messages;
  int CountOf(UINT msg) const {
    int n = 0;
    for (const Message& m : m_messages) n += m.msg == msg;
    return n;
  }

 private:
  void Note(const char* what) { Journal().push_back(std::to_string(m_nId) + ":" + what); }

  int m_nId;
  std::map<UINT, LRESULT> m_answers;
};

template <int Id, int PageCode = 0>
CBaseModuleWnd* MakeFake() {
  return new CFakeModule(Id, PageCode);
}

}  // namespace shelltest
