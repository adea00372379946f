// The widget that shows one window: it draws the window's backing image and
// turns Qt's input, focus, activation and geometry events into the window's
// messages.
#pragma once

#include <QWidget>

#include "user/WinUser.h"

namespace platform::user {

class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  HWND hwnd() const { return hwnd_; }
  void Detach() { hwnd_ = nullptr; }
  // Moves the window with the mouse until the left button goes up (the
  // fallback of a caption drag where the platform cannot move windows).
  void BeginManualMove(const QPoint& globalPos);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  bool MouseEvent(QMouseEvent* e);
  bool WheelEvent(QWheelEvent* e);
  bool KeyEvent(QKeyEvent* e);
  bool InputMethodEvent(QInputMethodEvent* e);

  HWND hwnd_;
  bool moving_ = false;
  QPoint moveOffset_;
};

}  // namespace platform::user
