// For tests of a request to the cloud disk that a person waits for: what the
// desktop's thread saw meanwhile (its own timer running, the wait's window
// and the cursor over it), with the wait's 取消 pressed once the window shows
// when asked; and a cloud disk that never answers. Header only: for test
// programs that run Qt widgets.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <string>

#include "kernel/ServiceSettings.h"
#include "testkit/HttpServer.h"

namespace testkit {

// The cloud disk's window of that name ("xliveWait" the wait, "xliveSignIn"
// the sign-in) while it shows, else null.
inline QDialog* CloudDiskWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible()) return static_cast<QDialog*>(w);
  }
  return nullptr;
}

// The cloud disk's wait window while it shows, else null.
inline QDialog* CloudWaitWindow() { return CloudDiskWindow("xliveWait"); }

// A cloud disk that takes every request and never finishes an answer (its
// body never comes). The program's cloud-disk settings start empty and go
// with it.
class SilentCloudDisk {
 public:
  SilentCloudDisk() {
    HttpServer::Response never{207, {}, ""};
    never.withLength = false;
    never.stall = true;
    http_.Serve("/disk/", never);
    Forget();
  }
  ~SilentCloudDisk() { Forget(); }
  std::string Url() const { return http_.Root() + "/disk"; }

 private:
  static void Forget() {
    for (const wchar_t* key : {L"Url", L"User", L"Password"}) platform::SaveServiceSetting(L"CloudDisk", key, L"");
  }
  HttpServer http_;
};

class CloudWaitWatch {
 public:
  explicit CloudWaitWatch(bool pressCancel = false) : pressCancel_(pressCancel) {
    timer_.setInterval(25);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      ++ticks;
      QDialog* window = CloudWaitWindow();
      if (!window || shown) return;
      shown = true;
      if (QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
      if (pressCancel_) {
        pressed = std::chrono::steady_clock::now();
        window->findChild<QPushButton*>("cancel")->click();
      }
    });
    timer_.start();
  }

  int ticks = 0;                                  // runs of the watch's own timer
  bool shown = false;                             // the wait's window showed
  Qt::CursorShape cursor = Qt::ArrowCursor;       // the cursor when it showed
  std::chrono::steady_clock::time_point pressed;  // when 取消 was pressed

 private:
  bool pressCancel_;
  QTimer timer_;
};

}  // namespace testkit
