// Dialogs from the program's template table: modal loops that nest and end
// in order with their own results, and modeless dialogs.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "MfcFixture.h"
#include "user/MessageLoop.h"

namespace {

constexpr UINT IDD_OUTER = 9101;
constexpr UINT IDD_INNER = 9102;
constexpr UINT IDC_NAME = 1001;
constexpr UINT UWM_STEP = WM_USER + 60;

// A plain field class for the templates: the test needs a focusable child
// with a text, not any particular control.
constexpr const wchar_t* kFieldClass = L"MfcTestField";

void RegisterTemplates() {
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = kFieldClass;
  AfxRegisterClass(&wc);
  static const DialogItemTemplate items[] = {
      {kFieldClass, L"", IDC_NAME, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 80, 12},
  };
  static const DialogTemplate outer{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 160, 80,
                                    L"outer", nullptr, 0, items, 1};
  static const DialogTemplate inner{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 120, 60,
                                    L"inner", nullptr, 0, nullptr, 0};
  platform::RegisterDialogTemplate(IDD_OUTER, outer);
  platform::RegisterDialogTemplate(IDD_INNER, inner);
}

// What a dialog does once its loop runs: a step posted from OnInitDialog.
enum class Plan {
  EndSelf,          // EndDialog(result)
  EndInInit,        // EndDialog(result) inside OnInitDialog, before the loop
  RunInnerThenEnd,  // DoModal of an inner dialog, then EndDialog(result)
  EndOuterThenSelf  // (inner) ends the outer dialog first, then itself
};

class CStepDialog : public CDialog {
 public:
  CStepDialog(UINT id, Plan plan, int result, std::vector<std::wstring>* log, CWnd* parent = nullptr)
      : CDialog(id, parent), plan_(plan), result_(result), log_(log) {}
  CStepDialog* outer = nullptr;
  INT_PTR innerResult = 0;
  CString nameSeen;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    log_->push_back(Name() + L"-init");
    GetDlgItemText(IDC_NAME, nameSeen);
    if (plan_ == Plan::EndInInit) {
      EndDialog(result_);
    } else {
      PostMessage(UWM_STEP);
    }
    return TRUE;
  }
  afx_msg LRESULT OnStep(WPARAM, LPARAM) {
    if (plan_ == Plan::RunInnerThenEnd) {
      CStepDialog inner(IDD_INNER, innerPlan, 42, log_, this);
      inner.outer = this;
      innerResult = inner.DoModal();
      log_->push_back(L"inner-returned");
    }
    if (plan_ == Plan::EndOuterThenSelf) {
      outer->EndDialog(outer->result_);
      log_->push_back(L"outer-ended");
    }
    EndDialog(result_);
    return 0;
  }
  std::wstring Name() const { return m_nIDTemplate == IDD_OUTER ? L"outer" : L"inner"; }

 public:
  Plan innerPlan = Plan::EndSelf;

 private:
  Plan plan_;
  int result_;
  std::vector<std::wstring>* log_;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStepDialog, CDialog)
  ON_MESSAGE(UWM_STEP, &CStepDialog::OnStep)
END_MESSAGE_MAP()

// Types a key into itself once its loop runs: the dialog's keyboard handling
// turns Enter and Escape into IDOK and IDCANCEL, and so OnOK and OnCancel.
class CKeyDialog : public CDialog {
 public:
  explicit CKeyDialog(int qtKey) : CDialog(IDD_OUTER), key_(qtKey) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(1, 20, nullptr);
    return TRUE;
  }
  afx_msg void OnTimer(UINT_PTR) {
    KillTimer(1);
    GetDlgItem(IDC_NAME)->SetFocus();
    platform::user::test::Key(m_hWnd, key_);
  }

 private:
  int key_;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeyDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class DialogTest : public mfctest::MfcTest {
 protected:
  void SetUp() override {
    MfcTest::SetUp();
    RegisterTemplates();
  }
};

TEST_F(DialogTest, NestedModalLoopsEndInOrderWithTheirResults) {
  struct Case {
    Plan innerPlan;
    std::vector<std::wstring> log;
  } cases[] = {
      // The inner dialog ends first; then the outer one.
      {Plan::EndSelf, {L"outer-init", L"inner-init", L"inner-returned"}},
      // The inner dialog ends the outer one while it still runs: the outer
      // loop returns only after the inner one has.
      {Plan::EndOuterThenSelf, {L"outer-init", L"inner-init", L"outer-ended", L"inner-returned"}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> log;
    CStepDialog outer(IDD_OUTER, Plan::RunInnerThenEnd, 7, &log);
    outer.innerPlan = c.innerPlan;
    EXPECT_EQ(outer.DoModal(), 7);
    EXPECT_EQ(outer.innerResult, 42);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(outer.m_hWnd, nullptr);  // the window is gone once DoModal returns
    EXPECT_EQ(platform::user::ModalLoopDepth(), 0);
  }
}

TEST_F(DialogTest, DoModalResults) {
  std::vector<std::wstring> log;
  // Ended inside OnInitDialog, before the loop began: that result still counts.
  CStepDialog early(IDD_INNER, Plan::EndInInit, 3, &log);
  EXPECT_EQ(early.DoModal(), 3);
  // No such template: -1 and no window.
  CStepDialog missing(4711, Plan::EndSelf, 1, &log);
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST_F(DialogTest, EnterAndEscapeReachOnOkAndOnCancel) {
  struct Case {
    int qtKey;
    INT_PTR result;
  } cases[] = {{Qt::Key_Escape, IDCANCEL}, {Qt::Key_Return, IDOK}};
  for (const Case& c : cases) {
    CKeyDialog dialog(c.qtKey);
    EXPECT_EQ(dialog.DoModal(), c.result) << c.qtKey;
  }
}

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyed) {
  std::vector<std::wstring> log;
  CStepDialog dialog(0, Plan::EndSelf, 5, &log);
  ASSERT_TRUE(dialog.Create(IDD_OUTER, nullptr));
  EXPECT_EQ(log, std::vector<std::wstring>{L"outer-init"});
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
  // Its controls come from the template.
  ASSERT_NE(dialog.GetDlgItem(IDC_NAME), nullptr);
  dialog.SetDlgItemText(IDC_NAME, L"小明");
  CString name;
  dialog.GetDlgItemText(IDC_NAME, name);
  EXPECT_EQ(name, CString(L"小明"));
  platform::user::test::RunUntilIdle();  // the posted step ends it: hidden, not destroyed
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
  EXPECT_TRUE(dialog.DestroyWindow());
}

// ---- data exchange -------------------------------------------------------------------

class CAgeDialog : public CDialog {
 public:
  int age = 5;
  CAgeDialog() : CDialog(IDD_OUTER) {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, age);
    DDV_MinMaxInt(pDX, age, 0, 100);
  }
};

TEST_F(DialogTest, UpdateDataMovesAndChecksValues) {
  CAgeDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_OUTER, nullptr));
  CString shown;
  dialog.GetDlgItemText(IDC_NAME, shown);
  EXPECT_EQ(shown, CString(L"5"));  // OnInitDialog filled the controls

  // Each refused value tells the user once; the box is dismissed here.
  int boxes = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++boxes;
      box->reject();
    }
  });
  closer.start(10);
  struct Case {
    const wchar_t* text;
    BOOL ok;
    int age;
  } cases[] = {
      {L" 42 ", TRUE, 42}, {L"abc", FALSE, 42}, {L"", FALSE, 42},
      {L"99999999999", FALSE, 42}, {L"101", FALSE, 101}, {L"0", TRUE, 0},
  };
  for (const Case& c : cases) {
    boxes = 0;
    dialog.SetDlgItemText(IDC_NAME, c.text);
    EXPECT_EQ(dialog.UpdateData(TRUE), c.ok) << c.text;
    EXPECT_EQ(dialog.age, c.age) << c.text;
    EXPECT_EQ(boxes, c.ok ? 0 : 1) << c.text;
  }
  dialog.DestroyWindow();
}

}  // namespace
