// The message box: button sets and their results, keys, mouse, icons, the
// text rectangle, and CTools::ShowMsgBox with its matte and modal flag.
#include <QFile>
#include <QTimer>

#include <csignal>
#include <functional>
#include <vector>

#include "BoxFixture.h"
#include "foundation/CusMessageBox.h"
#include "foundation/DlgMatteWnd.h"
#include "foundation/Tools.h"
#include "kernel/CodePage.h"
#include "user/MMSystem.h"
#include "user/MessageLoop.h"

namespace boxtest {
namespace {

// A box that tells the test what it showed just before it ended.
class CProbeBox : public CCusMessageBox {
 public:
  using CCusMessageBox::CCusMessageBox;
  std::vector<int> results;
  std::vector<int> states;
  std::function<void(CProbeBox&)> onInit;
  std::vector<LPARAM> captionPresses;  // WM_NCLBUTTONDOWN with HTCAPTION
  int firstStateAtRelease = -1;        // the first button's state as the button comes up

  BOOL OnInitDialog() override {
    BOOL r = CCusMessageBox::OnInitDialog();
    for (int i = 0; i < GetButtonCount(); ++i) results.push_back(GetButtonResult(i));
    if (onInit) onInit(*this);
    return r;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION) captionPresses.push_back(lParam);
    if (message == WM_LBUTTONUP && GetButtonCount() > 0) firstStateAtRelease = GetButtonState(0);
    return CCusMessageBox::WindowProc(message, wParam, lParam);
  }
  void Snapshot() {
    states.clear();
    for (int i = 0; i < GetButtonCount(); ++i) states.push_back(GetButtonState(i));
  }
  POINT Centre(int index) const {
    const RECT& rc = GetButtonRect(index);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
};

struct ButtonSet {
  UINT type;
  std::vector<int> results;  // left to right, Close last
};

const ButtonSet kSets[] = {
    {MB_OK, {IDOK, IDCLOSE}},
    {MB_OKCANCEL, {IDOK, IDCANCEL, IDCLOSE}},
    {MB_ABORTRETRYIGNORE, {IDYES, IDNO, IDCANCEL, IDCLOSE}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL, IDCLOSE}},
    {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO, IDCLOSE}},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL, IDCLOSE}},
    {MB_CANCELTRYCONTINUE, {IDYES, IDNO, IDCANCEL, IDCLOSE}},
    {MB_PLAYOPENLATER, {IDPLAY, IDOPENFOLDER, IDCANCEL, IDCLOSE}},
    {MB_YESLATER, {IDYES, IDCANCEL, IDCLOSE}},
    {MB_ICONWARNING, {IDOK, IDCLOSE}},
    {0x7, {IDOK, IDCLOSE}},  // an unknown set is a single Ok
};

TEST_F(BoxTest, EveryButtonSetEndsWithTheResultOfTheClickedButton) {
  for (const ButtonSet& set : kSets) {
    for (size_t clicked = 0; clicked < set.results.size(); ++clicked) {
      CProbeBox box(set.type, L"确定吗？");
      box.onInit = [clicked](CProbeBox& b) {
        Later(20, [&b, clicked] { kit::Click(b.m_hWnd, b.Centre(static_cast<int>(clicked))); });
      };
      EXPECT_EQ(box.DoModal(), set.results[clicked]) << "type " << set.type << " button " << clicked;
      EXPECT_EQ(box.results, set.results) << "type " << set.type;
    }
  }
}

TEST_F(BoxTest, ButtonRowIsCentredAboveTheBottomAndCloseSitsTopRight) {
  CProbeBox box(MB_YESNO, L"");
  RECT yes{}, no{}, close{}, client{};
  box.onInit = [&](CProbeBox& b) {
    yes = b.GetButtonRect(0);
    no = b.GetButtonRect(1);
    close = b.GetButtonRect(2);
    b.GetClientRect(&client);
    b.EndDialog(0);
  };
  box.DoModal();
  const int w = client.right, h = client.bottom;
  ASSERT_GT(w, 0);
  EXPECT_EQ(yes.left, (w - 2 * 86 - 43) / 2);
  EXPECT_EQ(no.left, yes.left + 129);
  EXPECT_EQ(yes.top, h - 80);
  EXPECT_EQ(close.left, w - 40);
  EXPECT_EQ(close.top, 5);
  EXPECT_GT(yes.right, yes.left);  // sized by the picture
}

TEST_F(BoxTest, KeysMoveTheFocusAroundTheRowAndEndTheBox) {
  struct Case {
    std::vector<int> keys;
    int result;
  };
  // Yes, No, Close: Tab from No wraps to Yes, Left from Yes wraps to No, and
  // the Close button never takes the focus.
  const Case cases[] = {
      {{Qt::Key_Return}, IDYES},
      {{Qt::Key_Tab, Qt::Key_Return}, IDNO},
      {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, IDYES},
      {{Qt::Key_Left, Qt::Key_Space}, IDNO},
      {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}, IDNO},
      {{Qt::Key_Tab, Qt::Key_Escape}, IDCANCEL},
      {{Qt::Key_A, Qt::Key_Return}, IDYES},
  };
  for (const Case& c : cases) {
    CProbeBox box(MB_YESNO, L"");
    box.onInit = [&c](CProbeBox& b) {
      for (size_t i = 0; i < c.keys.size(); ++i) {
        Later(20 * static_cast<int>(i + 1), [&b, key = c.keys[i]] { kit::Key(b.m_hWnd, key); });
      }
    };
    EXPECT_EQ(box.DoModal(), c.result) << c.keys.size() << " keys";
  }
}

TEST_F(BoxTest, FocusAndHoverStatesFollowKeysAndMouse) {
  CProbeBox box(MB_YESNO, L"");
  std::vector<std::vector<int>> seen;
  box.onInit = [&](CProbeBox& b) {
    b.Snapshot();
    seen.push_back(b.states);  // Yes highlighted at start
    // Each step runs once the box has taken the one before it.
    Later(50, [&] {
      kit::Key(b.m_hWnd, Qt::Key_Tab);
      LaterWhenTaken(50, [&] {
        b.Snapshot();
        seen.push_back(b.states);
        // (The pointer may rest over Close from an earlier box: it leaves first.)
        kit::MoveMouse(b.m_hWnd, POINT{6, 61});
        kit::MoveMouse(b.m_hWnd, b.Centre(2));  // over Close
        LaterWhenTaken(100, [&] {
          b.Snapshot();
          seen.push_back(b.states);
          kit::MoveMouse(b.m_hWnd, POINT{5, 60});  // over nothing
          LaterWhenTaken(100, [&] {
            b.Snapshot();
            seen.push_back(b.states);
            b.EndDialog(0);
          });
        });
      });
    });
  };
  box.DoModal();
  const std::vector<std::vector<int>> expected = {
      {1, 0, 0},  // the focused Yes
      {0, 1, 0},  // Tab: No
      {0, 1, 1},  // Close under the mouse; the focus stays on No
      {0, 1, 0},  // away from every button: the focused one stays lit
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(BoxTest, ReleasingOutsideEveryButtonKeepsTheBoxOpen) {
  CProbeBox box(MB_OKCANCEL, L"");
  bool openAfterRelease = false;
  box.onInit = [&](CProbeBox& b) {
    Later(20, [&] { kit::Press(b.m_hWnd, b.Centre(1)); });
    Later(40, [&] { kit::Release(b.m_hWnd, POINT{5, 60}); });
    Later(80, [&] {
      openAfterRelease = ::IsWindow(b.m_hWnd) && ::IsWindowVisible(b.m_hWnd);
      kit::Click(b.m_hWnd, b.Centre(1));
    });
  };
  EXPECT_EQ(box.DoModal(), IDCANCEL);
  EXPECT_TRUE(openAfterRelease);
}

TEST_F(BoxTest, PressOnTheBackgroundDragsTheBoxUnlessTheFlagIsCleared) {
  for (BOOL flag : {TRUE, FALSE}) {
    CProbeBox box(MB_OKCANCEL, L"");
    box.m_bDragAndPress = flag;
    box.onInit = [&](CProbeBox& b) {
      Later(20, [&] {
        kit::Press(b.m_hWnd, POINT{20, 100});
        LaterWhenTaken(20, [&] {
          kit::Release(b.m_hWnd, POINT{20, 100});
          LaterWhenTaken(20, [&] {
            kit::Press(b.m_hWnd, b.Centre(0));
            LaterWhenTaken(20, [&] { kit::Release(b.m_hWnd, b.Centre(0)); });
          });
        });
      });
    };
    // Releasing over a button ends the box either way.
    EXPECT_EQ(box.DoModal(), IDOK) << flag;
    if (flag) {
      ASSERT_EQ(box.captionPresses.size(), 1u);
      EXPECT_EQ(box.captionPresses[0], MAKELPARAM(20, 100));
      // Read as the release arrives: the two steps may fire in one pass of a
      // busy machine's loop, before the box has taken the press.
      EXPECT_EQ(box.firstStateAtRelease, CCusMessageBox::kStatePressed);
    } else {
      EXPECT_TRUE(box.captionPresses.empty());
      EXPECT_NE(box.firstStateAtRelease, CCusMessageBox::kStatePressed);
    }
  }
}

// The box as it shows, captured from inside its modal loop.
QImage CaptureBox(UINT type, const std::wstring& text, const QString& savePath = QString()) {
  CProbeBox box(type, text.c_str());
  QImage image;
  box.onInit = [&](CProbeBox& b) {
    Later(20, [&] {
      image = kit::Capture(b.m_hWnd);
      if (!savePath.isEmpty()) image.save(savePath, "PNG");
      b.EndDialog(0);
    });
  };
  box.DoModal();
  return image;
}

TEST_F(BoxTest, IconFollowsTheIconBits) {
  std::wstring skin;
  config_.GetSkinFolder(skin);
  struct Case {
    UINT type;
    const char* file;
  };
  const Case cases[] = {{MB_YESNO | MB_ICONQUESTION, "Icon_Question.png"},
                        {MB_ICONERROR, "Icon_Wrong.png"},
                        {MB_ICONWARNING, "Icon_Information.png"},
                        {MB_OK, "Icon_Information.png"},
                        {MB_ICONINFORMATION, "Icon_Information.png"}};
  for (const Case& c : cases) {
    QImage icon(QString::fromStdWString(skin) + "ToolBarWnd/" + c.file);
    ASSERT_FALSE(icon.isNull()) << c.file;
    const QImage shown = CaptureBox(c.type, L"");
    ASSERT_FALSE(shown.isNull());
    // The icon's opaque pixels show unchanged at (50, 50).
    int compared = 0, equal = 0;
    for (int y = 0; y < icon.height(); y += 3) {
      for (int x = 0; x < icon.width(); x += 3) {
        QRgb p = icon.pixel(x, y);
        if (qAlpha(p) != 255) continue;
        ++compared;
        QRgb s = shown.pixel(50 + x, 50 + y);
        if (qAbs(qRed(s) - qRed(p)) <= 2 && qAbs(qGreen(s) - qGreen(p)) <= 2 && qAbs(qBlue(s) - qBlue(p)) <= 2)
          ++equal;
      }
    }
    ASSERT_GT(compared, 20) << c.file;
    EXPECT_GT(equal, compared * 95 / 100) << "type " << c.type << " " << c.file;
  }
}

// The pixels where a box with text differs from the same box without.
QRect TextBounds(const QImage& with, const QImage& without) {
  QRect bounds;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

TEST_F(BoxTest, TextWrapsWithinItsRectangleAndLongTextStaysInIt) {
  const QImage empty = CaptureBox(MB_OK, L"");
  ASSERT_FALSE(empty.isNull());
  const int w = empty.width(), h = empty.height();
  // The icon is 64 × 64 at (50, 50): the text starts at x 139, y 71, keeps
  // 25 pixels from the right edge and ends above the row of buttons (80
  // pixels from the bottom).
  const QRect layout(139, 50 + 64 / 3, w - 139 - 25, h - 80 - 64 / 3 - 50);

  const QRect shortText = TextBounds(CaptureBox(MB_OK, L"保存好了"), empty);
  ASSERT_FALSE(shortText.isEmpty());
  EXPECT_GE(shortText.left(), layout.left() - 1);
  EXPECT_LT(shortText.height(), 40);  // one line

  std::wstring sentence;
  for (int i = 0; i < 6; ++i) sentence += L"这是一段需要换行显示的很长的提示文字。";
  const QRect wrapped = TextBounds(CaptureBox(MB_OK, sentence), empty);
  EXPECT_GT(wrapped.height(), 60);  // several lines
  EXPECT_LE(wrapped.right(), layout.right() + 1);

  std::wstring huge;
  for (int i = 0; i < 400; ++i) huge += L"文字很多很多 words and more words ";
  const QImage flooded = CaptureBox(MB_OK, huge);
  const QRect cut = TextBounds(flooded, empty);
  EXPECT_TRUE(layout.adjusted(-1, -1, 1, 1).contains(cut)) << cut.x() << "," << cut.y() << " "
                                                           << cut.width() << "x" << cut.height();

  // A notice naming a file by its whole path: set smaller where it must be,
  // it ends above the buttons, its last line (the path's end) included.
  const std::wstring notice =
      L"这个数据文件已损坏，无法读取，程序没有改动它，它保持原样：\n/home/someone/.local/share/Ovelle/Users/"
      L"一个名字相当长的家庭成员/PersonalPhoto/y_2026/m_12/UserData.db";
  const QRect told = TextBounds(CaptureBox(MB_OK | MB_ICONWARNING, notice), CaptureBox(MB_OK | MB_ICONWARNING, L""));
  ASSERT_FALSE(told.isEmpty());
  EXPECT_TRUE(layout.adjusted(-1, -1, 1, 1).contains(told)) << told.x() << "," << told.y() << " "
                                                            << told.width() << "x" << told.height();
}

// A notice longer than its rectangle even at the smallest size (a list of
// sixty files) scrolls: the wheel, the keys and the bar bring every line
// into view, and the text never leaves its rectangle.
TEST_F(BoxTest, ALongTextScrollsByWheelKeysAndBar) {
  std::wstring text = L"有 60 个文件无法作为图片读取，没有放进相册：";
  for (int i = 0; i < 60; ++i) text += L"\n照片 " + std::to_wstring(i) + L".jpg";
  CProbeBox box(MB_OK | MB_ICONWARNING, text.c_str());
  int overflow = -1;
  RECT track{};
  std::vector<int> scrolls;  // after each step
  QImage first, last;
  std::vector<std::function<void(CProbeBox&)>> steps = {
      [&](CProbeBox& b) { kit::Wheel(b.m_hWnd, POINT{300, 120}, -WHEEL_DELTA); },
      [&](CProbeBox& b) { kit::Key(b.m_hWnd, Qt::Key_End); },
      [&](CProbeBox& b) {
        last = kit::Capture(b.m_hWnd);
        kit::Key(b.m_hWnd, Qt::Key_Home);
      },
      [&](CProbeBox& b) { kit::Key(b.m_hWnd, Qt::Key_PageDown); },
      [&](CProbeBox& b) { kit::Key(b.m_hWnd, Qt::Key_Up); },
      [&](CProbeBox& b) { kit::Key(b.m_hWnd, Qt::Key_Home); },
      // The thumb, at the top, dragged to the bottom of the track.
      [&](CProbeBox& b) {
        const int x = (track.left + track.right) / 2;
        kit::Drag(b.m_hWnd, POINT{x, track.top + 4}, POINT{x, track.bottom + 40});
      },
      // A press on the track above the thumb pages back.
      [&](CProbeBox& b) { kit::Click(b.m_hWnd, POINT{(track.left + track.right) / 2, track.top + 2}); },
  };
  std::function<void(CProbeBox&, size_t)> run = [&](CProbeBox& b, size_t i) {
    if (i > 0) scrolls.push_back(b.GetTextScroll());
    if (i == steps.size()) {
      b.EndDialog(0);
      return;
    }
    steps[i](b);
    LaterWhenTaken(20, [&b, i, &run] { run(b, i + 1); });
  };
  box.onInit = [&](CProbeBox& b) {
    overflow = b.GetTextOverflow();
    track = b.GetScrollTrack();
    Later(20, [&] {
      first = kit::Capture(b.m_hWnd);
      run(b, 0);
    });
  };
  box.DoModal();
  ASSERT_GT(overflow, 100);
  EXPECT_GT(track.bottom - track.top, 50);
  ASSERT_EQ(scrolls.size(), steps.size());
  EXPECT_GT(scrolls[0], 0) << "the wheel scrolls down";
  EXPECT_EQ(scrolls[1], overflow) << "End shows the last line";
  EXPECT_EQ(scrolls[2], 0) << "Home shows the first";
  EXPECT_GT(scrolls[3], scrolls[0]) << "a page is more than a notch";
  EXPECT_LT(scrolls[4], scrolls[3]) << "Up goes back a line";
  EXPECT_GT(scrolls[4], 0);
  EXPECT_EQ(scrolls[6], overflow) << "the thumb dragged to the end";
  EXPECT_LT(scrolls[7], overflow) << "the track pages back";
  EXPECT_GT(scrolls[7], 0);
  // The last lines show at the end, within the text's rectangle, and differ
  // from the first view.
  const QImage empty = CaptureBox(MB_OK | MB_ICONWARNING, L"");
  const QRect layout(139, 50 + 64 / 3, empty.width() - 139 - 25, empty.height() - 80 - 64 / 3 - 50);
  for (const QImage* shown : {&first, &last}) {
    const QRect drawn = TextBounds(*shown, empty);
    EXPECT_TRUE(layout.adjusted(-1, -1, 1, 1).contains(drawn))
        << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
  }
  EXPECT_NE(first.copy(layout), last.copy(layout));
  const QString folder = QString::fromStdString(testkit::CaptureFolder());
  if (!folder.isEmpty()) {
    first.save(folder + "/message_box_scroll_top.png", "PNG");
    last.save(folder + "/message_box_scroll_end.png", "PNG");
  }
}

TEST_F(BoxTest, CapturesOfEveryButtonSet) {
  const QString folder = QString::fromStdString(testkit::CaptureFolder());
  int saved = 0;
  for (const ButtonSet& set : kSets) {
    const QString path = folder + QString("/msgbox-%1.png").arg(set.type, 4, 16, QChar('0'));
    const QImage image = CaptureBox(set.type, L"要保存对这一页日记的修改吗？", path);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(QFile::exists(path));
    ++saved;
  }
  EXPECT_EQ(saved, static_cast<int>(std::size(kSets)));
}

TEST_F(BoxTest, BoxWithoutItsPicturesStillEndsFromTheKeyboard) {
  // An installed skin folder that holds none of the box's pictures.
  testkit::TempDir program;
  program.Write("Res/Bare/readme.txt", "");
  config_.m_strExeFolder = platform::FromUtf8(program.path() + "/");
  config_.m_strUIStyle = L"Bare";
  CProbeBox box(MB_YESNO, L"没有图片");
  RECT yes{1, 1, 1, 1};
  box.onInit = [&](CProbeBox& b) {
    yes = b.GetButtonRect(0);
    Later(20, [&b] { kit::Key(b.m_hWnd, Qt::Key_Tab); });
    Later(40, [&b] { kit::Key(b.m_hWnd, Qt::Key_Return); });
  };
  EXPECT_EQ(box.DoModal(), IDNO);
  EXPECT_EQ(yes.right, yes.left);  // no picture: an empty, unclickable button
}

TEST_F(BoxTest, ChimeIsAResourceOfTheProgram) {
  EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(191), nullptr, SND_RESOURCE | SND_ASYNC));
  PlaySoundW(nullptr, nullptr, SND_PURGE);
}

// The matte ShowMsgBox lays over the main window, found while the box is up.
HWND FindMatteOver(HWND main) {
  struct Search {
    RECT target;
    HWND found;
  } search{{}, nullptr};
  ::GetWindowRect(main, &search.target);
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        RECT rc;
        ::GetWindowRect(hwnd, &rc);
        // The newest window over the main one with a constant opacity.
        if (::IsWindowVisible(hwnd) && ::EqualRect(&rc, &s->target) &&
            ::GetLayeredWindowAttributes(hwnd, nullptr, nullptr, nullptr)) {
          s->found = hwnd;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The message box opened last: a visible layered window that pushes its own
// pixels (a matte has a constant opacity instead).
HWND NewestBox() {
  HWND newest = nullptr;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        if (::IsWindowVisible(hwnd) && (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) &&
            !::GetLayeredWindowAttributes(hwnd, nullptr, nullptr, nullptr)) {
          *reinterpret_cast<HWND*>(lParam) = hwnd;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&newest));
  return newest;
}

TEST_F(BoxTest, ShowMsgBoxDimsTheMainWindowAndKeepsTheModalFlagWhileNested) {
  CWnd main;
  ASSERT_TRUE(CreateMain(main));
  thread_.m_pMainWnd = &main;

  int outerDepth = -1, innerDepth = -1, afterInner = -1;
  BYTE matteAlpha = 0;
  int inner = 0;
  Later(50, [&] {
    outerDepth = CModalState::Depth();
    if (HWND matte = FindMatteOver(main.m_hWnd)) ::GetLayeredWindowAttributes(matte, nullptr, &matteAlpha, nullptr);
    Later(50, [&] {
      innerDepth = CModalState::Depth();
      kit::Key(NewestBox(), Qt::Key_Escape);
    });
    inner = CTools::ShowMsgBox(L"里面的提示", MB_OKCANCEL);
    afterInner = CModalState::Depth();
    Later(30, [] { kit::Key(NewestBox(), Qt::Key_Return); });
  });
  const int outer = CTools::ShowMsgBox(L"外面的提示", MB_YESNO);

  EXPECT_EQ(outer, IDYES);
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_EQ(outerDepth, 1);
  EXPECT_EQ(innerDepth, 2);
  EXPECT_EQ(afterInner, 1);  // the outer box is still up
  EXPECT_EQ(CModalState::Depth(), 0);
  EXPECT_EQ(matteAlpha, 102);  // 40 % of 255
  EXPECT_EQ(FindMatteOver(main.m_hWnd), nullptr);  // gone with the box
  main.DestroyWindow();
}

TEST_F(BoxTest, ShowMsgBoxWithoutMainWindowStillRuns) {
  Later(50, [] { kit::Key(NewestBox(), Qt::Key_Escape); });
  EXPECT_EQ(CTools::ShowMsgBox(L"没有主窗口", MB_OK), IDCANCEL);
  EXPECT_EQ(CModalState::Depth(), 0);
}

// A question on screen when the session ends (logout, a closed terminal,
// Ctrl+C) and one asked while it ends give the answer that keeps: no
// delete, no switch, no install, no program started; Yes where the question
// names it (a save keeps what was typed). The desktop's box reads the same
// answer (platform::KeepingAnswer).
TEST_F(BoxTest, TheSessionsEndGivesTheAnswerThatKeeps) {
  struct Case {
    const char* what;
    UINT type;
    int keeps;
  };
  const Case cases[] = {
      {"a notice", MB_OK | MB_ICONWARNING, IDOK},
      {"a delete", MB_YESNO | MB_ICONQUESTION, IDNO},
      {"a switch or an install", MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL},
      {"a save", MB_YESNOCANCEL | MB_ICONQUESTION | MB_KEEPS(IDYES), IDYES},
      {"a job's stop", MB_OKCANCEL | MB_KEEPS(IDOK), IDOK},
      {"three answers", MB_YESNOCANCEL, IDCANCEL},
      {"a retry", MB_RETRYCANCEL, IDCANCEL},
      {"a kept answer it does not have", MB_YESNO | MB_KEEPS(IDOK), IDNO},
      {"play, open or later", MB_PLAYOPENLATER, IDCANCEL},
      {"yes or later", MB_YESLATER, IDCANCEL},
  };
  const int ends[] = {SIGTERM, SIGHUP, SIGINT};
  int row = 0;
  for (const Case& c : cases) {
    const int end = ends[row++ % 3];
    SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(end));
    EXPECT_EQ(CCusMessageBox::KeepingAnswer(c.type), c.keeps);
    // The session ends once the box is up; then one more is asked.
    platform::user::WatchEndRequests([] { platform::user::EndModalWindows(); });
    QTimer poll;
    bool shown = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!NewestBox()) return;
      shown = true;
      poll.stop();
      raise(end);
    });
    poll.start(20);
    EXPECT_EQ(CTools::ShowMsgBox(L"问题", c.type), c.keeps);
    poll.stop();
    EXPECT_TRUE(shown) << "answered before it was shown";
    EXPECT_EQ(CTools::ShowMsgBox(L"以后的问题", c.type), c.keeps);
    platform::user::WatchEndRequests(nullptr);
  }
  EXPECT_EQ(CModalState::Depth(), 0);
}

}  // namespace
}  // namespace boxtest
