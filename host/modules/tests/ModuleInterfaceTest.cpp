// The module interface's data part and defaults, and the module host over a
// table of test modules.
#include <gtest/gtest.h>

#include "FakeModule.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;
using shelltest::CFakeModule;
using shelltest::Journal;

// The interface with nothing overridden but what the pure slot needs.
class CBareModule : public IPlugInInterface {
 public:
  void Show(BOOL) override {}
  const wchar_t* GetLayoutFile() override { return m_pszLayout; }
  const wchar_t* m_pszLayout = nullptr;
};

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    Journal().clear();
    shelltest::DeletedModules() = 0;
  }
  void TearDown() override { kit::RunUntilIdle(); }
};

TEST_F(ModuleTest, ConstructionAndInformationRecord) {
  CBareModule module;
  EXPECT_EQ(module.m_info.cbSize, 1052u);
  EXPECT_EQ(module.GetModuleId(), 0);
  EXPECT_EQ(module.m_pProfile, nullptr);
  EXPECT_EQ(module.m_nPageCount, 0);
  EXPECT_EQ(module.m_nActive, 0);
  EXPECT_EQ(module.m_nInitialized, 0);

  module.m_info.dwModuleId = ID_MODULE_PHOTO;
  wcscpy(module.m_info.szName, L"Photo");
  wcscpy(module.m_info.szDescription, L"Manage Photo");
  ModuleInfo info{};
  info.cbSize = 1052;
  std::fill(std::begin(info.szName) + 6, std::end(info.szName), L'x');
  module.GetModuleInfo(&info);
  EXPECT_EQ(info.cbSize, 1052u);
  EXPECT_EQ(info.dwModuleId, static_cast<DWORD>(ID_MODULE_PHOTO));
  EXPECT_STREQ(info.szName, L"Photo");
  EXPECT_STREQ(info.szDescription, L"Manage Photo");
  EXPECT_EQ(info.szName[6], L'x');  // copied up to and with the terminator only

  // The slots a plain module does not implement.
  UINT command = 10728;
  int state = 7;
  EXPECT_EQ(module.QueryPage(1, &command, &state), E_NOTIMPL);
  EXPECT_EQ(state, 7);
  EXPECT_EQ(module.ReservedMethod(0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(module.GetPreviewItems(nullptr, nullptr, nullptr, 0), E_FAIL);
  EXPECT_EQ(module.LoadPreviewThumbnail(nullptr, 0, 0, 0), E_FAIL);
  EXPECT_EQ(module.GetPlayItems(nullptr, 0, 0), E_FAIL);
  EXPECT_EQ(module.SetParentWnd(nullptr), 0);
  EXPECT_FALSE(module.WantsPreviewEndNotice());
}

TEST_F(ModuleTest, PageCodesWithAndWithoutACurrentPage) {
  CBareModule module;
  // No page shown: both codes answer 0 (the unguarded one no longer crashes).
  EXPECT_EQ(module.GetCurrentPageCode(), 0);
  EXPECT_EQ(module.GetPageCode(), 0);
  EXPECT_EQ(module.GetCurrentPage(), nullptr);
  CBaseModulePage page;
  page.m_nPageCode = 13;
  module.m_pCurrentPage = &page;
  EXPECT_EQ(module.GetCurrentPageCode(), 13);
  EXPECT_EQ(module.GetPageCode(), 13);
  EXPECT_EQ(module.GetCurrentPage(), &page);
}

TEST_F(ModuleTest, PageHistoryPushesAndPops) {
  CBareModule module;
  module.PushPage(2);
  module.PushPage(4);
  EXPECT_EQ(module.m_nPageCount, 2);

  int code = -1;
  module.PopPage(&code);  // 4 goes, 2 is on top
  EXPECT_EQ(code, 2);
  EXPECT_EQ(module.m_nPageCount, 1);
  code = -1;
  module.PopPage(&code);  // empty now: the out value stays
  EXPECT_EQ(code, -1);
  EXPECT_EQ(module.m_nPageCount, 0);
  module.PopPage(&code);  // popping an empty history changes nothing
  EXPECT_EQ(code, -1);
  EXPECT_EQ(module.m_nPageCount, 0);

  // Activation and deactivation both empty it.
  module.PushPage(2);
  module.PushPage(4);
  EXPECT_EQ(module.Activate(nullptr, nullptr), S_OK);
  EXPECT_EQ(module.m_nPageCount, 0);
  module.PushPage(7);
  EXPECT_EQ(module.Deactivate(), S_OK);
  EXPECT_EQ(module.m_nPageCount, 0);
}

TEST_F(ModuleTest, OwnerAndCallbackRefuseBadArgumentsAndKeepTheOldOnes) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CWnd gone;
  ASSERT_TRUE(gone.CreateEx(0, AfxRegisterWndClass(0), L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  const HWND goneHwnd = gone.GetSafeHwnd();
  gone.DestroyWindow();

  CBareModule module;
  EXPECT_EQ(module.SetOwner(owner.GetSafeHwnd(), UWM_MODULE_NOTIFY), S_OK);
  EXPECT_EQ(module.SetOwner(goneHwnd, UWM_MODULE_NOTIFY), static_cast<HRESULT>(0x80070006));
  EXPECT_EQ(module.SetOwner(owner.GetSafeHwnd(), 0), static_cast<HRESULT>(0x80070057));
  EXPECT_EQ(module.SetOwner(nullptr, 0), E_HANDLE);  // the owner is checked first
  EXPECT_EQ(module.m_hOwner, owner.GetSafeHwnd());
  EXPECT_EQ(module.m_uNotifyMsg, static_cast<UINT>(UWM_MODULE_NOTIFY));

  EXPECT_EQ(module.SetCallback(&CPlnManager::HostCallback), S_OK);
  EXPECT_EQ(module.SetCallback(nullptr), static_cast<HRESULT>(0x80004003));
  ASSERT_EQ(module.m_pfnCallback, &CPlnManager::HostCallback);
  EXPECT_EQ(module.m_pfnCallback(), E_NOTIMPL);
  owner.DestroyWindow();
}

TEST_F(ModuleTest, LifeFromInitialiseToUninitialise) {
  CBareModule plain;
  EXPECT_EQ(plain.Initialize(), S_OK);  // no layout named: still initialised
  EXPECT_EQ(plain.m_nInitialized, 1);
  EXPECT_EQ(plain.m_pProfile, nullptr);

  CBareModule laidOut;
  laidOut.m_pszLayout = L"NoSuchLayout.xml";  // a missing file is an empty profile
  EXPECT_EQ(laidOut.Initialize(), S_OK);
  EXPECT_NE(laidOut.m_pProfile, nullptr);

  // Activation needs no initialisation; inactive modules refuse messages.
  CBareModule module;
  module.m_info.dwModuleId = ID_MODULE_DIARY;
  LRESULT answer = 5;
  EXPECT_EQ(module.HandleMessage(WM_USER + 200, 0, 0, &answer), E_ABORT);
  CWnd* host = reinterpret_cast<CWnd*>(0x1234);
  EXPECT_EQ(module.Activate(host, nullptr), S_OK);
  EXPECT_EQ(module.m_activateParam, reinterpret_cast<LPARAM>(host));
  EXPECT_EQ(module.HandleMessage(WM_USER + 200, 0, 0, &answer), S_OK);
  EXPECT_EQ(answer, 5);  // the default leaves the answer alone
  module.Deactivate();
  EXPECT_EQ(module.HandleMessage(WM_USER + 200, 0, 0, &answer), E_ABORT);

  module.Initialize();
  module.Activate(host, nullptr);
  module.SetCallback(&CPlnManager::HostCallback);
  module.PushPage(2);
  module.Uninitialize();
  EXPECT_EQ(module.GetModuleId(), 0);
  EXPECT_EQ(module.m_nInitialized, 0);
  EXPECT_EQ(module.m_nActive, 0);
  EXPECT_EQ(module.m_nPageCount, 0);
  EXPECT_EQ(module.m_pfnCallback, nullptr);
  EXPECT_EQ(module.m_hOwner, nullptr);
  EXPECT_EQ(module.m_uNotifyMsg, 0u);
}

// ---- the module host ----------------------------------------------------------

CDC g_hostDC;
CDC* HostBkDC(CWnd*) { return &g_hostDC; }

class ModuleHostTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr));
    ASSERT_TRUE(host_.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &main_, 10604));
  }
  void TearDown() override {
    host_.DestroyWindow();
    main_.DestroyWindow();
    ModuleTest::TearDown();
  }
  // Loads the modules of the table into a host over this main window.
  void Load(CPlnManager& host) {
    host.m_pMainWnd = &main_;
    host.m_pfnHostBkDC = &HostBkDC;
    host.LoadModules();
  }
  static CFakeModule* Fake(CPlnManager& host, int id) {
    return dynamic_cast<CFakeModule*>(host.GetModule(id, FALSE));
  }

  CWnd main_;
  CWnd host_;
};

// Lines out of order, one outside the walked ids, one for the settings id
// (which the program never has) and one for a window that cannot be made.
CBaseModuleWnd* MakeNothing() { return nullptr; }
const ModuleTableEntry kTable[] = {
    {10386, &shelltest::MakeFake<10386, 13>}, {10380, &shelltest::MakeFake<10380, 2>},
    {10390, &shelltest::MakeFake<10390>},     {10385, &shelltest::MakeFake<10385, 11>},
    {10381, &MakeNothing},
};
const ModuleTable kFakeModules{kTable, 5};

TEST_F(ModuleHostTest, LoadModulesMakesTheTablesModulesInIdOrderUnderTheHostPage) {
  CPlnManager host(kFakeModules);
  Load(host);
  ASSERT_EQ(host.m_arrModules.size(), 3u);
  const int order[] = {10380, 10385, 10386};
  for (size_t i = 0; i < 3; ++i) {
    CBaseModuleWnd* wnd = host.m_arrModules[i];
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(::GetDlgCtrlID(wnd->GetSafeHwnd()), order[i]);
    EXPECT_EQ(::GetParent(wnd->GetSafeHwnd()), host_.GetSafeHwnd());
    EXPECT_TRUE(::GetWindowLongPtrW(wnd->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(wnd->m_pfnGetBkDC, &HostBkDC);
    EXPECT_EQ(wnd->m_pOwner, nullptr);
  }
  // Loading did not initialise anything.
  EXPECT_TRUE(Journal().empty());
  host.CloseAll();
}

TEST_F(ModuleHostTest, GetModuleFindsModulesAndInitialisesOnce) {
  CPlnManager host(kFakeModules);
  Load(host);
  for (int id : {ID_MODULE_SETTINGS, ID_MODULE_MAINPAGE, 10383, 10390, ID_MODULE_TRACK}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(host.GetModule(id, TRUE), nullptr);
  }
  EXPECT_TRUE(Journal().empty());

  // Without initialising: found, inactive, refusing messages.
  IPlugInInterface* photo = host.GetModule(ID_MODULE_PHOTO, FALSE);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->m_nInitialized, 0);
  LRESULT answer = 0;
  EXPECT_EQ(photo->HandleMessage(WM_KEYDOWN, 0, 0, &answer), E_ABORT);

  IPlugInInterface* diary = host.GetModule(ID_MODULE_DIARY, TRUE);
  ASSERT_NE(diary, nullptr);
  EXPECT_EQ(diary->m_nInitialized, 1);
  EXPECT_EQ(diary->m_hOwner, main_.GetSafeHwnd());
  EXPECT_EQ(diary->m_uNotifyMsg, static_cast<UINT>(UWM_MODULE_NOTIFY));
  ASSERT_NE(diary->m_pfnCallback, nullptr);
  EXPECT_EQ(diary->m_pfnCallback(), E_NOTIMPL);
  EXPECT_EQ(host.GetModule(ID_MODULE_DIARY, TRUE), diary);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"10380:Initialize", "10380:SetOwner"}));

  // An uninitialised module says id 0 and is no longer found by its id.
  diary->Uninitialize();
  EXPECT_EQ(host.GetModule(ID_MODULE_DIARY, TRUE), nullptr);
  host.CloseAll();
}

TEST_F(ModuleHostTest, BroadcastOrsTheModulesResultsAndAnswers) {
  CPlnManager host(kFakeModules);
  Load(host);
  // Nobody active: the OR of the refusals, the caller's value untouched.
  LRESULT out = 0x40;
  HRESULT hr = host.Broadcast(12, 34, &out);
  EXPECT_EQ(hr, E_ABORT);
  EXPECT_LT(hr, 0);
  EXPECT_EQ(out, 0x40);
  for (int id : {10380, 10385, 10386}) {
    CFakeModule* module = Fake(host, id);
    ASSERT_EQ(module->m_messages.size(), 1u);
    EXPECT_EQ(module->m_messages[0].msg, static_cast<UINT>(WM_MOVE));
    EXPECT_EQ(module->m_messages[0].wParam, 12u);
    EXPECT_EQ(module->m_messages[0].lParam, 34);
  }

  // Every module handles it: S_OK, and the answers ORed in.
  Fake(host, 10380)->Answer(WM_MOVE, 1);
  Fake(host, 10385)->Answer(WM_MOVE, 0);
  Fake(host, 10386)->Answer(WM_MOVE, 4);
  out = 0x40;
  EXPECT_EQ(host.Broadcast(0, 0, &out), S_OK);
  EXPECT_EQ(out, 0x45);
  host.CloseAll();
}

TEST_F(ModuleHostTest, CloseAllUninitialisesClosesAndDeletesEveryModule) {
  CPlnManager host(kFakeModules);
  Load(host);
  host.GetModule(ID_MODULE_HOME, TRUE);
  const HWND photoWnd = host.m_arrModules[2]->GetSafeHwnd();
  // A module whose window was never made is deleted all the same.
  host.m_arrModules.push_back(new CFakeModule(10387));
  Journal().clear();

  host.CloseAll();
  EXPECT_TRUE(host.m_arrModules.empty());
  EXPECT_EQ(shelltest::DeletedModules(), 4);
  EXPECT_FALSE(::IsWindow(photoWnd));
  EXPECT_EQ(Journal(), (std::vector<std::string>{"10380:Uninitialize", "10380:Deleted",
                                                 "10385:Uninitialize", "10385:Deleted",
                                                 "10386:Uninitialize", "10386:Deleted",
                                                 "10387:Uninitialize", "10387:Deleted"}));
  for (int id : {10380, 10385, 10386, 10387}) EXPECT_EQ(host.GetModule(id, TRUE), nullptr);
}

}  // namespace
