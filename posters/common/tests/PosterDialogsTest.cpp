// The posters' shared windows, headless: the preview placement, the counter
// against 140 UTF-16 units and its red labels, the publish checks and
// hand-overs of both builds, Enter and close in each build, the link label's
// click, the window shapes, and the success dialog's buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/Process.h"
#include "kernel/ProgramFolder.h"
#include "mfc/Afx.h"
#include "posters/ChartDlg.h"
#include "posters/ClickStatic.h"
#include "posters/IssueOkDlg.h"
#include "posters/PosterBuild.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;

// A posting dialog that keeps its messages instead of showing boxes.
class CProbeChartDlg : public CChartDlg {
 public:
  using CChartDlg::CChartDlg;
  std::vector<std::wstring> messages;

 protected:
  // Returning at once lets the publish handler run on as if the user had dismissed the message. A
  // real box would open a loop of its own and hold up the steps that RunModal feeds in.
  void ShowMessage(const CString& text) override { messages.push_back(text.GetString()); }
};

// Runs step ms later, once the queue holds no input, posted message or
// pending paint, so that the modal loop has taken what the step before put
// in and the windows show it.
void LaterWhenTaken(int ms, std::function<void()> step) {
  // The lambda is mutable so that step can be moved on into the next timer instead of being copied
  // on each retry.
  QTimer::singleShot(ms, [step = std::move(step)]() mutable {
    // GetQueueStatus reports in its high word what is waiting now and in its low word what has
    // arrived since the last call. Only the high word answers whether the loop is done with the
    // earlier input.
    if (HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_PAINT)) != 0) {
      // There is no limit on the retries: a queue that never runs empty keeps step from running at
      // all.
      LaterWhenTaken(5, std::move(step));
      return;
    }
    step();
  });
}

using Steps = std::vector<std::function<void()>>;

// Runs dlg modally and its steps one after the other from inside its loop,
// each once the loop has taken the input of the one before; the dialog is
// then ended with -2 when the steps left it open. Returns DoModal's result.
INT_PTR RunModal(CDialog& dlg, Steps steps) {
  // The steps and the flag are shared with the timers, because a timer can still be pending when
  // this function has returned.
  auto queue = std::make_shared<Steps>(std::move(steps));
  auto running = std::make_shared<bool>(true);
  // The function refers to itself through a weak pointer. A strong one would form a cycle and
  // never be freed; this local pointer keeps it alive for as long as DoModal runs.
  auto next = std::make_shared<std::function<void(size_t)>>();
  *next = [&dlg, queue, running, weak = std::weak_ptr<std::function<void(size_t)>>(next)](size_t i) {
    // The first timer is started before DoModal and fires inside the modal loop, which is how the
    // steps get to run while DoModal blocks.
    LaterWhenTaken(40, [&dlg, queue, running, weak, i] {
      // A step may have ended the dialog, and the steps after it are then dropped. The flag is
      // tested first because dlg is a reference and may be gone once RunModal has returned.
      if (!*running || !dlg.GetSafeHwnd()) return;
      // One round more than there are steps: with a single step, round 0 runs it and round 1 ends
      // the dialog. That extra round also waits for the queue, so a close that the last step
      // posted takes effect before -2 would. The value differs from IDOK, IDCANCEL and the -1 of a
      // dialog that failed to open.
      if (i == queue->size()) {
        dlg.EndDialog(-2);
        return;
      }
      (*queue)[i]();
      // The next round is scheduled after the step returns, so a step that blocks in a message box
      // delays its successors until the box is closed.
      if (auto again = weak.lock()) (*again)(i + 1);
    });
  };
  (*next)(0);
  const INT_PTR result = dlg.DoModal();
  *running = false;
  return result;
}
INT_PTR RunModal(CDialog& dlg, std::function<void()> step) { return RunModal(dlg, Steps{std::move(step)}); }

// The unit is a string and not a single character, so a character that takes two UTF-16 units can
// be repeated whole.
CString Repeat(const wchar_t* unit, int times) {
  CString text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

std::wstring TextOf(CWnd& wnd) {
  CString text;
  wnd.GetWindowText(text);
  return text.GetString();
}

// Pure red (255, 0, 0) passes, while a smoothed edge such as (255, 128, 128) does not. The number
// of hits therefore depends on how the text is drawn, and the tests only ask whether there are
// any.
bool Reddish(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; }

// Pixels of the captured window that are plainly red, inside a child's
// rectangle.
int RedPixelsUnder(HWND dialog, CWnd& child) {
  const QImage shot = kit::Capture(dialog);
  // GetWindowRect gives screen coordinates. The two conversions that follow treat left/top and
  // right/bottom as one point each and turn them into client coordinates, which match the
  // picture's pixels as long as the capture starts at the client area's origin.
  CRect rc;
  child.GetWindowRect(&rc);
  ::ScreenToClient(dialog, reinterpret_cast<POINT*>(&rc.left));
  ::ScreenToClient(dialog, reinterpret_cast<POINT*>(&rc.right));
  int red = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const QRgb p = shot.pixel(x, y);
      if (Reddish(RGB(qRed(p), qGreen(p), qBlue(p)))) ++red;
    }
  return red;
}

// A stand-in for the program's main frame with a first-pane view; both
// keep the messages they get. It is the thread's main window while it lives.
class CRecordingWnd : public CWnd {
 public:
  std::vector<UINT> messages;
  bool Got(UINT message) const {
    for (UINT m : messages)
      if (m == message) return true;
    return false;
  }

 protected:
  // WM_CLOSE stops here because the default handling would destroy the window, which has to last
  // until the destructor of CMainStandIn. Private messages from WM_USER upwards are noted and
  // answered with 0; the rest is handled normally.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE || message >= WM_USER) {
      messages.push_back(message);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Declare it before the dialog under test, so that the dialog is destroyed first and the thread's
// main window stays valid for the dialog's whole life.
class CMainStandIn {
 public:
  CRecordingWnd frame;
  CRecordingWnd view;

  CMainStandIn() {
    // The frame is created without WS_VISIBLE, so it receives messages without appearing on the
    // screen.
    frame.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr);
    // The child carries the id that MFC gives to a frame's first pane, so code that looks the pane
    // up by id under the main window finds this view.
    view.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), &frame,
                AFX_IDW_PANE_FIRST);
    thread_ = AfxGetThread();
    // own_ stays null when the thread already has an object, so the destructor deletes nothing but
    // what was made here.
    if (!thread_) thread_ = own_ = new CWinThread;
    previous_ = thread_->m_pMainWnd;
    thread_->m_pMainWnd = &frame;
  }
  ~CMainStandIn() {
    // The old main window goes back first: thread_ may be the very object deleted next, and it
    // must not point to a frame that is being destroyed. The view goes before the frame, because
    // destroying a parent window takes its children with it.
    thread_->m_pMainWnd = previous_;
    delete own_;
    view.DestroyWindow();
    frame.DestroyWindow();
  }

 private:
  CWinThread* thread_ = nullptr;
  CWinThread* own_ = nullptr;
  CWnd* previous_ = nullptr;
};

class PosterDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::EnsureApplication(); }
  // Messages still posted at the end of a test are delivered here, so they cannot turn up in the
  // next one.
  void TearDown() override { kit::RunUntilIdle(); }

  // Answers the message box once it is up, looking again until it is, and
  // notes its title and text.
  static std::function<void()> BoxAnswer(std::wstring* title, std::wstring* text) {
    // The returned function holds the strong reference and a pending retry holds a weak one. The
    // caller must keep the returned function, and both strings, until the box has been answered;
    // otherwise the retries stop.
    auto answer = std::make_shared<std::function<void()>>();
    *answer = [answer = std::weak_ptr<std::function<void()>>(answer), title, text] {
      // The dialog under test may itself be the active modal widget. The cast then gives null, and
      // the search goes on 10 ms later.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        if (auto again = answer.lock()) QTimer::singleShot(10, *again);
        return;
      }
      *title = box->windowTitle().toStdWString();
      *text = box->text().toStdWString();
      // Closing the box ends its loop, so the handler that opened it can return.
      box->close();
    };
    return [answer] { (*answer)(); };
  }

  // An opaque picture of one colour.
  std::wstring Picture(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    // The name comes from the size alone, so a second picture of the same size replaces the first
    // within a test.
    const std::string path = temp_.path() + "/" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    image.save(QString::fromStdString(path), "PNG");
    // The path is widened byte by byte, which is right for ASCII paths.
    return std::wstring(path.begin(), path.end());
  }

  testkit::TempDir temp_;
};

TEST_F(PosterDialogsTest, PreviewPlacesThePictureInTheBox) {
  struct Case {
    int w, h;
    RECT expected;
  };
  // The box is 330 wide and 135 high, starting at y 97, and fractions are cut off. 800x600 becomes
  // 800 * 135 / 600 = 180 wide, with (330 - 180) / 2 = 75 to its left. 1000x20 becomes 330 * 20 /
  // 1000 = 6 high, with its top at 97 + (135 - 6) / 2 = 161.
  const Case cases[] = {
      {800, 600, {75, 97, 75 + 180, 97 + 135}},   // taller than the box: scaled to its height
      {100, 40, {115, 144, 115 + 100, 144 + 40}},  // fits: its own size, centred
      {100, 100, {97, 97, 97 + 135, 97 + 135}},    // small but square: enlarged to the height
      {1000, 20, {0, 161, 330, 161 + 6}},          // wide and flat: scaled to the width
      {330, 100, {0, 114, 330, 114 + 100}},        // as wide as the box and wider than tall
      {330, 600, {128, 97, 128 + 74, 97 + 135}},   // as wide as the box but taller
  };
  for (const Case& c : cases) {
    const RECT r = PreviewPlacement(0, 330, c.w, c.h);
    EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.expected.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.w << "x" << c.h;
  }
}

TEST_F(PosterDialogsTest, APageShotIsPaintedScaledIntoThePreviewBox) {
  CProbeChartDlg dlg(KestrixBuild());
  dlg.m_strPicturePath = Picture(800, 600, qRgb(0, 0, 255)).c_str();
  std::vector<std::pair<POINT, bool>> seen;
  RunModal(dlg, [&] {
    const QImage shot = kit::Capture(dlg.GetSafeHwnd());
    shot.save(QString::fromStdString(testkit::CaptureFolder() + "/posting-kestrix.png"), "PNG");
    // A failed ASSERT leaves just this lambda, not the test. seen then stays empty, and the size
    // check after the run stops the test before the loop.
    ASSERT_EQ(shot.width(), 330);
    // The picture covers x 75 to 254 and y 97 to 231, as right and bottom are exclusive. The first
    // three points are two opposite corners and the middle; the other four lie one pixel outside
    // each edge.
    for (POINT p : {POINT{75, 97}, POINT{254, 231}, POINT{165, 160}, POINT{74, 160}, POINT{255, 160},
                    POINT{165, 96}, POINT{165, 232}})
      seen.push_back({p, shot.pixel(p.x, p.y) == qRgb(0, 0, 255)});
  });
  const bool inside[] = {true, true, true, false, false, false, false};
  ASSERT_EQ(seen.size(), 7u);
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i].second, inside[i]) << seen[i].first.x << "," << seen[i].first.y;
}

TEST_F(PosterDialogsTest, TheCounterCountsUtf16UnitsAndTurnsRedPastTheLimit) {
  const CString smile = L"\U0001F600";  // two UTF-16 units
  struct Case {
    CString text;
    const wchar_t* prompt;
    const wchar_t* count;
    bool red;
  };
  // The label shows the distance from 140 in either direction, and exactly 140 still counts as
  // within the limit. 70 smiles make 140 units and leave 0, while 71 make 142 and are 2 over.
  const Case cases[] = {
      {Repeat(L"a", 140), L"你还可以输入", L"0", false},
      {Repeat(L"字", 141), L"你已经超过了", L"1", true},
      {Repeat(smile, 70), L"你还可以输入", L"0", false},
      {Repeat(smile, 71), L"你已经超过了", L"2", true},
      {CString(), L"你还可以输入", L"140", false},
  };
  for (const Case& c : cases) {
    CProbeChartDlg dlg(KestrixBuild());
    dlg.m_strText = c.text;
    std::wstring prompt, count;
    // If the step never ran, -1 would pass for "not red", but the empty prompt and count would
    // still fail their comparisons.
    int redPrompt = -1, redUnit = -1;
    RunModal(dlg, [&] {
      prompt = TextOf(dlg.m_stcPrompt);
      count = TextOf(dlg.m_stcCount);
      redPrompt = RedPixelsUnder(dlg.GetSafeHwnd(), dlg.m_stcPrompt);
      redUnit = RedPixelsUnder(dlg.GetSafeHwnd(), dlg.m_stcUnit);
    });
    EXPECT_EQ(prompt, c.prompt) << c.count;
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(redPrompt > 0, c.red) << c.count << " red pixels " << redPrompt;
    EXPECT_EQ(redUnit > 0, c.red) << c.count << " red pixels " << redUnit;
  }
}

TEST_F(PosterDialogsTest, TypingPastTheLimitAndBackTurnsTheLabelsRedAndBlackAgain) {
  CProbeChartDlg dlg(KestrixBuild());
  dlg.m_strText = Repeat(L"a", 140);
  struct Seen {
    std::wstring prompt, count;
    int red;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    // The red pixels of both labels are added up, so a sum of 0 proves that neither is still red.
    seen.push_back({TextOf(dlg.m_stcPrompt), TextOf(dlg.m_stcCount),
                    RedPixelsUnder(dlg.GetSafeHwnd(), dlg.m_stcPrompt) +
                        RedPixelsUnder(dlg.GetSafeHwnd(), dlg.m_stcUnit)});
  };
  HWND edit = nullptr;
  RunModal(dlg, Steps{[&] {
                        // The edit control has no window before the dialog opens, so its handle is
                        // fetched in the first step and shared with the later ones by reference.
                        edit = dlg.m_editText.GetSafeHwnd();
                        dlg.m_editText.SetFocus();
                        // The caret goes behind the last of the 140 letters, so that "bc" is
                        // appended and the backspaces remove just those two: 142 units, 2 over,
                        // then 140 again with 0 left.
                        dlg.m_editText.SetSel(140, 140);
                      },
                      [&] { kit::Type(edit, QStringLiteral("bc")); }, look,
                      [&] {
                        kit::Key(edit, Qt::Key_Backspace);
                        kit::Key(edit, Qt::Key_Backspace);
                      },
                      look});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].prompt, L"你已经超过了");
  EXPECT_EQ(seen[0].count, L"2");
  EXPECT_GT(seen[0].red, 0);
  EXPECT_EQ(seen[1].prompt, L"你还可以输入");
  EXPECT_EQ(seen[1].count, L"0");
  EXPECT_EQ(seen[1].red, 0);
}

TEST_F(PosterDialogsTest, PublishChecksTheTextBeforeHandingItOver) {
  struct Case {
    CString text;
    BOOL posted;  // the program's answer
    std::vector<std::wstring> messages;
    INT_PTR result;
    bool handedOver;
  };
  // The first two texts are refused before the callback is reached. A -2 means that the dialog
  // stayed open, so after a refusal or a failed post the user can still correct the text. The
  // quotation marks must reach the callback unchanged.
  const Case cases[] = {
      {CString(), TRUE, {L"请输入发布信息!"}, -2, false},
      {Repeat(L"长", 141), TRUE, {L"发布的内容太长!"}, -2, false},
      {L"say \"hi\"", TRUE, {}, IDOK, true},
      {Repeat(L"长", 140), FALSE, {L"发布失败!"}, -2, true},
  };
  for (const Case& c : cases) {
    PosterBuild build = KestrixBuild();
    std::vector<CString> handed;
    // The callback takes the place of the build's own request: it notes the text and gives the
    // answer that the case asks for.
    build.publish = [&](const CString& text) {
      handed.push_back(text);
      return c.posted;
    };
    CProbeChartDlg dlg(build);
    dlg.m_strText = c.text;
    // SendMessage returns after the click handler has finished, so the messages and the
    // handed-over text are complete when the step ends.
    const INT_PTR result = RunModal(dlg, [&] { dlg.m_btnPublish.SendMessage(BM_CLICK); });
    EXPECT_EQ(result, c.result) << c.text.GetLength();
    EXPECT_EQ(dlg.messages, c.messages) << c.text.GetLength();
    // This has to be an ASSERT, because handed[0] is read next.
    ASSERT_EQ(handed.size(), c.handedOver ? 1u : 0u);
    if (c.handedOver) {
      EXPECT_EQ(std::wstring(handed[0].GetString()), std::wstring(c.text.GetString()));
    }
  }
}

TEST_F(PosterDialogsTest, PlovanStoresTheTextPostsItToTheActiveViewAndEnds) {
  CMainStandIn main;
  CProbeChartDlg dlg(PlovanBuild());
  dlg.SetText(L"旧的");
  const INT_PTR result = RunModal(dlg, [&] {
    // The text is changed while the dialog is open, so the final check shows that publishing takes
    // the edited text and not the one set before opening.
    dlg.SetText(L"你好，微博");
    dlg.m_btnPublish.SendMessage(BM_CLICK);
  });
  // The message to the view may still be queued when the dialog ends; this delivers it before the
  // checks.
  kit::RunUntilIdle();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(std::wstring(dlg.GetText().GetString()), L"你好，微博");
  EXPECT_TRUE(main.view.Got(UWM_POST_WEIBO));
  // Publishing ends the dialog alone, whereas closing it in this build also asks the frame to
  // close.
  EXPECT_FALSE(main.frame.Got(WM_CLOSE));
}

TEST_F(PosterDialogsTest, EnterBreaksTheLineInKestrixAndDoesNothingInPlovan) {
  struct Case {
    PosterBuild build;
    std::wstring text;
  };
  const Case cases[] = {{KestrixBuild(), L"ab\r\n"}, {PlovanBuild(), L"ab"}};
  for (const Case& c : cases) {
    CMainStandIn main;
    CProbeChartDlg dlg(c.build);
    dlg.m_strText = L"ab";
    bool openAfterEnter = false;
    std::wstring text;
    const INT_PTR result = RunModal(dlg, Steps{[&] {
                                                 dlg.m_editText.SetFocus();
                                                 dlg.m_editText.SetSel(2, 2);
                                               },
                                               [&] { kit::Key(dlg.m_editText.GetSafeHwnd(), Qt::Key_Return); },
                                               [&] {
                                                 // This is read in a step of its own, after the loop
                                                 // has taken the key, so a dialog that Enter had
                                                 // closed would be noticed.
                                                 openAfterEnter = ::IsWindowVisible(dlg.GetSafeHwnd()) != FALSE;
                                                 text = TextOf(dlg.m_editText);
                                               }});
    EXPECT_TRUE(openAfterEnter) << c.build.chartTemplate;
    EXPECT_EQ(result, -2) << c.build.chartTemplate;
    EXPECT_EQ(text, c.text) << c.build.chartTemplate;
    EXPECT_TRUE(dlg.messages.empty());
    EXPECT_FALSE(main.view.Got(UWM_POST_WEIBO));
  }
}

TEST_F(PosterDialogsTest, ClosingEndsTheDialogAndInPlovanTheProgram) {
  struct Case {
    PosterBuild build;
    std::function<void(CChartDlg&)> close;
    bool framesClosed;
  };
  auto button = [](CChartDlg& d) { d.m_btnClose.SendMessage(BM_CLICK); };
  // The message is posted, so it arrives through the dialog's own loop after the step has
  // returned, as a request from outside would.
  auto request = [](CChartDlg& d) { d.PostMessage(WM_CLOSE); };
  auto escape = [](CChartDlg& d) { kit::Key(d.m_editText.GetSafeHwnd(), Qt::Key_Escape); };
  const Case cases[] = {
      {KestrixBuild(), button, false}, {KestrixBuild(), request, false}, {PlovanBuild(), button, true},
      {PlovanBuild(), request, true},  {PlovanBuild(), escape, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    CMainStandIn main;
    CProbeChartDlg dlg(c.build);
    const INT_PTR result = RunModal(dlg, [&] { c.close(dlg); });
    // The close message for the frame may still be waiting. Draining the queue also gives an
    // unwanted one in the Kestrix cases the chance to arrive and fail the test.
    kit::RunUntilIdle();
    EXPECT_EQ(result, IDCANCEL) << "case " << i;
    EXPECT_EQ(main.frame.Got(WM_CLOSE), c.framesClosed) << "case " << i;
    ++i;
  }
}

TEST_F(PosterDialogsTest, TheSwitchUserLinkReachesTheDialogAsACommand) {
  struct Case {
    BOOL loggedOut;
    INT_PTR result;
    std::vector<std::wstring> messages;
  };
  // A refused log-out must leave the dialog open, hence -2 together with the message; a successful
  // one ends it with IDCANCEL.
  const Case cases[] = {{TRUE, IDCANCEL, {}}, {FALSE, -2, {L"用户退出失败!"}}};
  for (const Case& c : cases) {
    PosterBuild build = KestrixBuild();
    int asked = 0;
    build.switchUser = [&] {
      ++asked;
      return c.loggedOut;
    };
    CProbeChartDlg dlg(build);
    dlg.m_strUserName = L"someone";
    BOOL hovered = FALSE;
    QImage before, over, after;
    // Cuts the link's rectangle out of a capture of the whole dialog, so that the three pictures
    // have the same size and can be compared pixel by pixel.
    auto link = [&] {
      CRect rc;
      dlg.m_stcSwitch.GetWindowRect(&rc);
      dlg.ScreenToClient(&rc);
      return kit::Capture(dlg.GetSafeHwnd()).copy(rc.left, rc.top, rc.Width(), rc.Height());
    };
    const INT_PTR result =
        RunModal(dlg, Steps{[&] {
                              before = link();
                              kit::MoveMouse(dlg.m_stcSwitch.GetSafeHwnd(), POINT{2, 2});
                            },
                            [&] { kit::MoveMouse(dlg.m_stcSwitch.GetSafeHwnd(), POINT{10, 8}); },
                            [&] {
                              hovered = dlg.m_stcSwitch.IsHovered();
                              over = link();
                              // The pointer moves to a place on the dialog away from the link, and
                              // the next step captures the link once that move has been taken.
                              kit::MoveMouse(dlg.GetSafeHwnd(), POINT{200, 60});
                            },
                            [&] { after = link(); },
                            [&] { kit::Click(dlg.m_stcSwitch.GetSafeHwnd(), POINT{10, 8}); }});
    EXPECT_NE(over, before);   // underlined while hovered
    EXPECT_EQ(after, before);  // and nothing of it left once the mouse went
    EXPECT_TRUE(hovered);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dlg.messages, c.messages);
  }
}

TEST_F(PosterDialogsTest, EachBuildLaysOutItsLabelsAndLinkAndItsShapeHoldsEveryControl) {
  struct Case {
    PosterBuild build;
    RECT user;
    bool linkVisible;
    bool toolWindow;
  };
  const Case cases[] = {{KestrixBuild(), {12, 50, 165, 65}, true, false},
                        {PlovanBuild(), {12, 45, 170, 65}, false, true}};
  for (const Case& c : cases) {
    CMainStandIn main;
    CProbeChartDlg dlg(c.build);
    dlg.SetUserName(L"名字");
    CRect user, client;
    bool linkVisible = false, toolWindow = false;
    std::vector<std::wstring> outside;
    std::wstring title;
    RunModal(dlg, [&] {
      dlg.GetClientRect(&client);
      dlg.m_stcUser.GetWindowRect(&user);
      dlg.ScreenToClient(&user);
      linkVisible = dlg.m_stcSwitch.IsWindowVisible() != FALSE;
      toolWindow = (dlg.GetExStyle() & WS_EX_TOOLWINDOW) != 0;
      title = TextOf(dlg);
      kit::SavePng(dlg.GetSafeHwnd(), QString::fromStdString(testkit::CaptureFolder() + "/posting-" +
                                                             std::to_string(c.build.chartTemplate) + ".png"));
      CRgn region;
      // GetWindowRgn copies into a region that must already exist, so an empty one is created
      // first. It returns ERROR for a window without a region, which would make the corner test
      // meaningless.
      region.CreateRectRgn(0, 0, 0, 0);
      ASSERT_NE(dlg.GetWindowRgn(static_cast<HRGN>(region.GetSafeHandle())), ERROR);
      for (HWND child = ::GetWindow(dlg.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child)) continue;
        CRect rc;
        ::GetWindowRect(child, &rc);
        dlg.ScreenToClient(&rc);
        // Right and bottom are exclusive, so the last pixel lies one less. The region is measured
        // from the window's corner and the points from the client area's, so the test relies on
        // the two being the same.
        for (POINT p : {POINT{rc.left, rc.top}, POINT{rc.right - 1, rc.top}, POINT{rc.left, rc.bottom - 1},
                        POINT{rc.right - 1, rc.bottom - 1}})
          if (!region.PtInRegion(p)) outside.push_back(std::to_wstring(::GetDlgCtrlID(child)));
      }
    });
    EXPECT_EQ(client.Width(), c.build.chartSize.cx);
    EXPECT_EQ(client.Height(), c.build.chartSize.cy);
    EXPECT_EQ(user, CRect(c.user));
    EXPECT_EQ(linkVisible, c.linkVisible);
    EXPECT_EQ(toolWindow, c.toolWindow);
    EXPECT_EQ(title, std::wstring(c.build.title.GetString()));
    EXPECT_TRUE(outside.empty()) << "controls outside the shape: " << outside.size();
  }
}

TEST_F(PosterDialogsTest, MessageBoxesCarryTheBuildsCaption) {
  struct Case {
    PosterBuild build;
    const wchar_t* caption;
  };
  const Case cases[] = {{KestrixBuild(), L"新浪微博"}, {PlovanBuild(), L"Plovan"}};
  for (const Case& c : cases) {
    // The plain class is used here and not the probe, because the real message box has to appear.
    CChartDlg dlg(c.build);
    std::wstring boxTitle, boxText;
    // It is kept in a local variable for the whole run, since its retries hold just a weak
    // reference to it.
    std::function<void()> answer = BoxAnswer(&boxTitle, &boxText);
    RunModal(dlg, [&] {
      // The timer must be started before the click: SendMessage does not return until the box is
      // closed, and the answer fires inside the box's own loop.
      QTimer::singleShot(10, answer);
      dlg.m_btnPublish.SendMessage(BM_CLICK);  // empty text
    });
    EXPECT_EQ(boxTitle, c.caption);
    EXPECT_EQ(boxText, L"请输入发布信息!");
  }
}

// The success dialog: OK, Enter and close end it; "open my microblog" opens
// the build's home page with the desktop's opener first.
TEST_F(PosterDialogsTest, TheSuccessDialogClosesAndOpensTheHomePage) {
  const std::string record = temp_.path() + "/opened.txt";
  // The script appends its argument as one line, so a page opened twice would leave two lines and
  // fail the exact comparison.
  const std::string opener = temp_.Write("opener.sh", "#!/bin/sh\necho \"$1\" >> '" + record + "'\n");
  ::chmod(opener.c_str(), 0755);
  // The opener is a setting of the whole process, so the test puts the usual one back at its end.
  platform::SetDocumentOpener(opener);

  struct Case {
    PosterBuild build;
    std::function<void(CIssueOkDlg&)> act;
    bool opens;
  };
  // Returns an action bound to one control id, which lets a single lambda serve the three button
  // cases.
  auto click = [](UINT id) { return [id](CIssueOkDlg& d) { d.GetDlgItem(id)->SendMessage(BM_CLICK); }; };
  auto enter = [](CIssueOkDlg& d) { kit::Key(d.GetSafeHwnd(), Qt::Key_Return); };
  PosterBuild plovan = PlovanBuild();
  plovan.homePage = L"http://127.0.0.1:9/home";
  const Case cases[] = {
      {KestrixBuild(), click(IDC_ISSUEOK_OK), false},
      {KestrixBuild(), click(IDC_ISSUEOK_CLOSE), false},
      {KestrixBuild(), enter, false},
      {plovan, click(IDC_ISSUEOK_HOME), true},
  };
  int i = 0;
  for (const Case& c : cases) {
    CIssueOkDlg dlg(c.build);
    std::wstring okCaption, closeCaption, closeText;
    CRect client;
    const INT_PTR result = RunModal(dlg, [&] {
      okCaption = dlg.m_btnOk.m_strCaption.GetString();
      closeCaption = dlg.m_btnClose.m_strCaption.GetString();
      closeText = TextOf(dlg.m_btnClose);
      kit::SavePng(dlg.GetSafeHwnd(),
                   QString::fromStdString(testkit::CaptureFolder() + "/success-" + std::to_string(i) + ".png"));
      dlg.GetClientRect(&client);
      // The action comes last because it ends the dialog; captions, picture and size have to be
      // read before that.
      c.act(dlg);
    });
    // The result is IDCANCEL for the OK button and Enter too, so it does not tell how the dialog
    // was left.
    EXPECT_EQ(result, IDCANCEL) << "case " << i;
    EXPECT_EQ(okCaption, L"确定");
    // The close button's picture is the ×: its name is not drawn over it.
    EXPECT_EQ(closeCaption, L"");
    EXPECT_EQ(closeText, L"关闭");
    EXPECT_EQ(client.Width(), c.build.issueOkSize.cx);
    if (c.opens) {
      // The opener runs as a process of its own and may write after the dialog has closed, so the
      // record is awaited for up to five seconds.
      EXPECT_TRUE(kit::RunUntil([&] { return !testkit::ReadFileBytes(record).empty(); }, 5000));
      EXPECT_EQ(testkit::ReadFileBytes(record), "http://127.0.0.1:9/home\n");
    }
    ++i;
  }
  EXPECT_EQ(testkit::ReadFileBytes(record).find("weibo"), std::string::npos);  // only the one asked for
  platform::SetDocumentOpener("xdg-open");
}

// Without a browser "open my microblog" says so, then closes the dialog.
TEST_F(PosterDialogsTest, TheHomePageThatNoBrowserTakesIsReported) {
  // The script starts but ends with a non-zero status, which the dialog has to treat as a browser
  // that did not open the page.
  const std::string opener = temp_.Write("failing.sh", "#!/bin/sh\nexit 3\n");
  ::chmod(opener.c_str(), 0755);
  platform::SetDocumentOpener(opener);
  PosterBuild plovan = PlovanBuild();
  plovan.homePage = L"http://127.0.0.1:9/home";
  CIssueOkDlg dlg(plovan);
  std::wstring boxTitle, boxText;
  std::function<void()> answer = BoxAnswer(&boxTitle, &boxText);
  const INT_PTR result = RunModal(dlg, [&] {
    // As the report blocks the click handler, the answer is scheduled first; the dialog can end
    // once the box is closed.
    QTimer::singleShot(10, answer);
    dlg.GetDlgItem(IDC_ISSUEOK_HOME)->SendMessage(BM_CLICK);
  });
  // The usual opener is restored ahead of the checks, so their outcome has no effect on later
  // tests.
  platform::SetDocumentOpener("xdg-open");
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(boxTitle, L"Plovan");
  EXPECT_EQ(boxText, L"无法打开网页：没有找到可用的浏览器，或浏览器没能启动。");
}

TEST_F(PosterDialogsTest, Utf16LengthCountsCharactersBeyondTheBasicPlaneTwice) {
  EXPECT_EQ(Utf16Length(L""), 0);
  EXPECT_EQ(Utf16Length(L"abc"), 3);
  EXPECT_EQ(Utf16Length(L"微博"), 2);
  // The smile lies beyond U+FFFF and needs a surrogate pair: 1 + 2 + 1 = 4.
  EXPECT_EQ(Utf16Length(L"a\U0001F600b"), 4);
}

}  // namespace
