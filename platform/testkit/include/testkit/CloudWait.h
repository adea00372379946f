// For tests of a request to the cloud disk that a person waits for: what the
// desktop's thread saw meanwhile (its own timer running, the wait's window
// and the cursor over it), with the wait's 取消 pressed once the window shows
// when asked. Header only: for test programs that run Qt widgets.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>

namespace testkit {

// The cloud disk's wait window while it shows, else null.
inline QDialog* CloudWaitWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "xliveWait" && w->isVisible()) return static_cast<QDialog*>(w);
  }
  return nullptr;
}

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
