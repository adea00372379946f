// Shared pieces of the tests of the program's windows, here and in the
// shell: a fixture with the program's resources and the Classic skin of the
// program folder, a top-level host that keeps a memory DC for its children
// to copy their background from (as the program's skinned owners do), and a
// catcher that answers the program's message boxes and keeps their texts.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/CusMessageBox.h"
#include "foundation/ProgramResources.h"
#include "mfc/Afx.h"
#include "user/TestKit.h"

namespace uitest {

namespace kit = platform::user::test;

// The application, the program's strings and resources, and a settings
// record that names the Classic skin; the record before comes back at the
// end. A fixture that builds on it calls its SetUp first and its TearDown
// last.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    ovelle::RegisterProgramResources();
    previousConfig_ = CAppConfig::GetCurrent();
    config_.m_strUIStyle = L"Classic";
    CAppConfig::SetCurrent(&config_);
  }
  void TearDown() override { CAppConfig::SetCurrent(previousConfig_); }

  CAppConfig config_;
  CAppConfig* previousConfig_ = nullptr;
};

// A visible top-level window at the screen's origin whose memory DC its
// children take their background from; it paints itself from that DC.
// What the DC holds is the maker's to draw.
class CBackdropHost : public CWnd {
 public:
  CDC memDC;
  CBitmap memBitmap;

  BOOL CreateBackdrop(const wchar_t* title, int width, int height) {
    if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                  nullptr))
      return FALSE;
    CClientDC dc(this);
    memDC.CreateCompatibleDC(&dc);
    memBitmap.CreateCompatibleBitmap(&dc, width, height);
    memDC.SelectObject(&memBitmap);
    return TRUE;
  }

  // A stand-in for the program's main window: its title, and a warm plain
  // background.
  BOOL CreateMainBackdrop(int width, int height) {
    if (!CreateBackdrop(L"MyOvelle", width, height)) return FALSE;
    memDC.FillSolidRect(0, 0, width, height, RGB(0xE9, 0xD8, 0xC4));
    return TRUE;
  }

  // The background callback the host's children are given.
  static CDC* BkDC(CWnd* owner) {
    auto* host = dynamic_cast<CBackdropHost*>(owner);
    return host ? &host->memDC : nullptr;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) return TRUE;
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT rc;
      GetClientRect(&rc);
      ::BitBlt(dc, 0, 0, rc.right, rc.bottom, memDC.GetSafeHdc(), 0, 0, SRCCOPY);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A message that reached a stand-in window.
struct Request {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Request& o) const {
    return message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Request& r) {
  return out << "{WM_USER+" << (r.message - WM_USER) << ", " << r.wParam << ", " << r.lParam << "}";
}

// A backdrop host that keeps the messages its WindowProc records, in order
// (Entry: a Request, or a host's own record with a `message` member).
template <class Entry>
class CRecordingHost : public CBackdropHost {
 public:
  std::vector<Entry> requests;

  std::vector<Entry> Only(UINT message) const {
    std::vector<Entry> out;
    for (const Entry& r : requests)
      if (r.message == message) out.push_back(r);
    return out;
  }
};
using CRequestHost = CRecordingHost<Request>;

// A stand-in for a module's host or the main window: keeps every program
// message it gets (WM_USER and above) and every request to drag it
// (WM_NCLBUTTONDOWN), and answers them with 0.
class CProgramMessageHost : public CRequestHost {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER || message == WM_NCLBUTTONDOWN) {
      requests.push_back(Request{message, wParam, lParam});
      return 0;
    }
    return CRequestHost::WindowProc(message, wParam, lParam);
  }
};

// Makes wnd the main window (AfxGetMainWnd) while it lives, with a thread
// object of its own when the test thread has none, and leaves things as they
// were.
class ScopedMainWnd {
 public:
  explicit ScopedMainWnd(CWnd* wnd) {
    thread_ = AfxGetThread();
    if (!thread_) thread_ = own_ = new CWinThread;
    previous_ = thread_->m_pMainWnd;
    thread_->m_pMainWnd = wnd;
  }
  ~ScopedMainWnd() {
    thread_->m_pMainWnd = previous_;
    delete own_;
  }
  ScopedMainWnd(const ScopedMainWnd&) = delete;
  ScopedMainWnd& operator=(const ScopedMainWnd&) = delete;

 private:
  CWinThread* thread_ = nullptr;
  CWinThread* own_ = nullptr;
  CWnd* previous_ = nullptr;
};

// The text a message box shows.
struct BoxText : CCusMessageBox {
  static std::wstring Of(const CCusMessageBox& box) {
    return std::wstring((box.*(&BoxText::m_strText)).GetString());
  }
};

// The icon bits (MB_ICON*) of a message box's type word.
struct BoxIcon : CCusMessageBox {
  static UINT Of(const CCusMessageBox& box) { return (box.*(&BoxIcon::m_nType)) & 0xF0; }
};

// The icon bits of the boxes the last AnswerEachBox (CollectBoxes,
// AnswerBoxes) answered, in order: an error must show the error icon.
inline std::vector<UINT>& AnsweredBoxIcons() {
  static std::vector<UINT> icons;
  return icons;
}

// The shown top-level window of the process whose window object is a T (the
// last the window list names, when several are), or null.
template <class T>
T* ShownWindow() {
  T* found = nullptr;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        if (!::IsWindowVisible(hwnd)) return TRUE;
        if (auto* window = dynamic_cast<T*>(CWnd::FromHandlePermanent(hwnd))) *reinterpret_cast<T**>(lParam) = window;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs step once the modal loop entered next has taken everything queued
// before it.
inline void LaterWhenTaken(std::function<void()> step) {
  QTimer::singleShot(5, [step = std::move(step)]() mutable {
    if (HIWORD(::GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE)) != 0) {
      LaterWhenTaken(std::move(step));
      return;
    }
    step();
  });
}

// Runs step with the shown window of class T once it is up and its modal
// loop has taken everything queued before it (null when none came within
// ten seconds).
template <class T>
void WhenShown(std::function<void(T*)> step, int triesLeft = 2000) {
  LaterWhenTaken([step = std::move(step), triesLeft]() mutable {
    T* window = ShownWindow<T>();
    if (!window && triesLeft > 0) {
      WhenShown<T>(std::move(step), triesLeft - 1);
      return;
    }
    step(window);
  });
}

// The program message box that is up, if any.
inline CCusMessageBox* OpenBox() { return ShownWindow<CCusMessageBox>(); }

// Runs action; every program message box that opens meanwhile is handed to
// answer once (which ends it). Returns the boxes' texts in order.
inline std::vector<std::wstring> AnswerEachBox(const std::function<void(CCusMessageBox*)>& answer,
                                               const std::function<void()>& action) {
  struct State {
    bool running = true;
    HWND answered = nullptr;  // a box that was answered and may not be gone yet
    std::vector<std::wstring> texts;
  };
  auto state = std::make_shared<State>();
  AnsweredBoxIcons().clear();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [state, answer, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (!state->running) return;
    if (state->answered && !::IsWindow(state->answered)) state->answered = nullptr;
    CCusMessageBox* box = state->answered ? nullptr : OpenBox();
    if (box) {
      state->texts.push_back(BoxText::Of(*box));
      AnsweredBoxIcons().push_back(BoxIcon::Of(*box));
      state->answered = box->m_hWnd;
      answer(box);
    }
    if (auto again = weak.lock()) QTimer::singleShot(15, *again);
  };
  QTimer::singleShot(15, *poll);
  action();
  kit::RunUntilIdle();
  state->running = false;
  return state->texts;
}

// Runs action; every program message box that opens meanwhile is answered
// with Escape. Returns the boxes' texts in order.
inline std::vector<std::wstring> CollectBoxes(const std::function<void()>& action) {
  return AnswerEachBox([](CCusMessageBox* box) { kit::Key(box->m_hWnd, Qt::Key_Escape); }, action);
}

// Runs action; every program message box that opens meanwhile is ended with
// `result`. Returns the boxes' texts in order.
inline std::vector<std::wstring> AnswerBoxes(int result, const std::function<void()>& action) {
  return AnswerEachBox([result](CCusMessageBox* box) { box->EndDialog(result); }, action);
}

}  // namespace uitest
