// The theme-name dialog refuses names that cannot become a theme file or
// that exist, and age ranges that match no age, keeping what the user typed,
// and accepts the rest.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "diary/SaveTmpDlg.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "testkit/OwnProgramFolder.h"
#include "testkit/TestFolders.h"
#include "user/CommCtrl.h"
#include "user/Controls.h"

namespace {

namespace kit = platform::user::test;

// The theme-name dialog looks into the program's Theme folder, which other
// test programs read while they run: this program works in a private program
// folder of links to the installation's files, with a Theme folder of its own.
class PrivateProgramFolder : public testkit::OwnProgramFolderEnvironment {
 public:
  PrivateProgramFolder() : OwnProgramFolderEnvironment({"Theme"}) {}
  void SetUp() override {
    OwnProgramFolderEnvironment::SetUp();
    std::filesystem::create_directories(std::filesystem::path(Folder()->path()) / "Theme");
  }
};
const auto* const g_privateProgramFolder = ::testing::AddGlobalTestEnvironment(new PrivateProgramFolder);

class DialogsTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    platform::user::RegisterStandardControls();
  }
};

// Runs action; every message box that opens meanwhile (the program's own or
// the framework's) is answered, and its text kept.
std::vector<std::wstring> AnswerBoxes(const std::function<void()>& action) {
  struct State {
    bool running = true;
    HWND answered = nullptr;  // a program box answered and maybe not gone yet
    std::vector<std::wstring> texts;
  };
  auto state = std::make_shared<State>();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [state, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (!state->running) return;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      state->texts.push_back(box->text().toStdWString());
      box->reject();
    }
    if (state->answered && !::IsWindow(state->answered)) state->answered = nullptr;
    if (CCusMessageBox* box = state->answered ? nullptr : uitest::OpenBox()) {
      state->texts.push_back(uitest::BoxText::Of(*box));
      state->answered = box->m_hWnd;
      kit::Key(box->m_hWnd, Qt::Key_Escape);
    }
    if (auto again = weak.lock()) QTimer::singleShot(15, *again);
  };
  QTimer::singleShot(15, *poll);
  action();
  state->running = false;
  return state->texts;
}

std::wstring Res(UINT id) { return CTools::LoadResString(id); }

// A theme file of the program's Theme folder for the length of a test.
class ThemeFile {
 public:
  explicit ThemeFile(const std::wstring& name) {
    path_ = CTools::WideToAnsi(CTools::GetThemeFolder(L"") + name + L".tmp");
    if (FILE* f = std::fopen(path_.c_str(), "wb")) {
      std::fputs("theme", f);
      std::fclose(f);
    }
  }
  ~ThemeFile() { std::remove(path_.c_str()); }

 private:
  std::string path_;
};

struct SaveCase {
  const wchar_t* name;
  const wchar_t* youngest;
  const wchar_t* oldest;
  UINT refusal;      // the program's message, 0 for none
  bool frameworkBox; // the framework's range message instead
};

TEST_F(DialogsTest, ThemeNameDialogRefusesWhatCannotBeSavedAndKeepsTheTyping) {
  const std::wstring existing = L"已有主题";
  ThemeFile theme(existing);
  const std::wstring fresh = L"新主题";
  ASSERT_EQ(CTools::GetThemeFolder(L"").rfind(Utf8ToWide(testkit::RunRoot()), 0), 0u);  // a private folder
  ASSERT_FALSE(Res(454).empty());
  const SaveCase cases[] = {
      {existing.c_str(), L"1", L"6", 454, false},
      {L"", L"1", L"6", 1180, false},
      {L"a/b", L"1", L"6", 1181, false},
      {L"a\\b", L"1", L"6", 1181, false},
      {L"..", L"1", L"6", 1181, false},
      {L"a..b", L"1", L"6", 1181, false},
      {L"春:天", L"1", L"6", 1181, false},
      {L"春 天", L"1", L"6", 1181, false},
      {fresh.c_str(), L"7", L"3", 1182, false},
      {fresh.c_str(), L"201", L"3", 0, true},
      {fresh.c_str(), L"0", L"-1", 0, true},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << CTools::WideToAnsi(c.name) << " " << CTools::WideToAnsi(c.youngest) << "-"
                                    << CTools::WideToAnsi(c.oldest));
    CSaveTmpDlg dlg;
    std::vector<std::wstring> boxes;
    bool stayedOpen = false;
    CString keptName, keptDesc;
    QTimer::singleShot(0, [&] {
      dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_NAME, c.name);
      dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_MINAGE, c.youngest);
      dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_MAXAGE, c.oldest);
      dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_DESC, L"春天的花");
      boxes = AnswerBoxes([&] { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
      stayedOpen = dlg.m_hWnd && dlg.IsWindowVisible();
      if (dlg.m_hWnd) {
        dlg.GetDlgItemText(CSaveTmpDlg::IDC_TMP_NAME, keptName);
        dlg.GetDlgItemText(CSaveTmpDlg::IDC_TMP_DESC, keptDesc);
        dlg.EndDialog(IDCANCEL);
      }
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(keptName, CString(c.name));
    EXPECT_EQ(keptDesc, CString(L"春天的花"));
    ASSERT_EQ(boxes.size(), 1u);
    if (c.refusal) {
      EXPECT_EQ(boxes[0], Res(c.refusal));
    } else {
      EXPECT_NE(boxes[0].find(L"200"), std::wstring::npos);  // the framework's range message
    }
  }
}

TEST_F(DialogsTest, ThemeNameDialogAcceptsANewNameAndAgesAtTheEdgesOfTheRange) {
  const std::wstring existing = L"已有主题";
  ThemeFile theme(existing);
  const struct {
    const wchar_t* youngest;
    const wchar_t* oldest;
  } ages[] = {{L"0", L"200"}, {L"3", L"3"}, {L"0", L"0"}, {L"200", L"200"}};
  for (const auto& a : ages) {
    CSaveTmpDlg dlg;
    std::vector<std::wstring> boxes;
    QTimer::singleShot(0, [&] {
      dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_NAME, L"我的新主题");
      dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_MINAGE, a.youngest);
      dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_MAXAGE, a.oldest);
      dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_DESC, L"简介");
      boxes = AnswerBoxes([&] { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dlg.m_strTmpName, CString(L"我的新主题"));
    EXPECT_EQ(dlg.m_strTmpDesc, CString(L"简介"));
    EXPECT_EQ(dlg.m_nMinAge, std::stoi(a.youngest));
    EXPECT_EQ(dlg.m_nMaxAge, std::stoi(a.oldest));
  }

  // Cancel looks at nothing, not even a name that exists.
  CSaveTmpDlg dlg;
  std::vector<std::wstring> boxes;
  QTimer::singleShot(0, [&] {
    dlg.SetDlgItemText(CSaveTmpDlg::IDC_TMP_NAME, existing.c_str());
    boxes = AnswerBoxes([&] { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(dlg.m_strTmpName.IsEmpty());
}

}  // namespace
