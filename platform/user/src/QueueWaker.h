// The GUI thread's link between its message queue and the Qt event loop: a
// posted wake event makes the loop look at the queue; Qt timers stand for the
// thread's SetTimer timers.
#pragma once

#include <QEvent>
#include <QObject>

namespace platform::user {

struct ThreadQueue;

class QueueWaker : public QObject {
 public:
  static const QEvent::Type kWake;
  explicit QueueWaker(ThreadQueue* queue) : queue_(queue) {}

 protected:
  bool event(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  ThreadQueue* queue_;
};

}  // namespace platform::user
