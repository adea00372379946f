// Shared fixture of the window-layer tests: the Qt application, a window
// class whose procedure records every message and lets a test answer some.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "user/MessageLoop.h"
#include "user/TestKit.h"
#include "user/WinUser.h"

namespace usertest {

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;
};

// Answers a message instead of DefWindowProc; return true when handled.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;

class UserTest : public ::testing::Test {
 public:
  static constexpr const wchar_t* kClass = L"RecordingWindow";

 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Make(DWORD style, HWND parent = nullptr, RECT r = {0, 0, 200, 100}, DWORD exStyle = 0, UINT id = 0,
            const wchar_t* cls = kClass);
  // Messages of these numbers, in order, as the procedures saw them.
  static std::vector<Seen> Log(std::initializer_list<UINT> msgs);
  static std::vector<UINT> Numbers(std::initializer_list<UINT> msgs, HWND only = nullptr);
  static void ClearLog();
  static void On(HWND hwnd, Handler h);

  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static std::mutex mu_;
  static std::vector<Seen> log_;
  static std::map<HWND, Handler> handlers_;
  std::vector<HWND> made_;
};

}  // namespace usertest
