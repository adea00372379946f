// The desktop's side of a request a person waits for (the wait hook of
// WebDav.h): the request runs on a thread of its own while the desktop's
// thread goes on answering its windows; past a moment a small window says
// that the disk is being reached, under a busy cursor, and its 取消 abandons
// the request at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

class QWidget;

namespace xlive {

// For its time, the person's input (mouse, keys, touch, drops) goes only to
// `own` and the windows it opens; input to the program's other windows is
// dropped, as under a modal window. Unlike a modal window it leaves the
// window manager's close of those windows to them: the program holds that
// close as it holds any other that comes while it waits (Qt drops such a
// close for a window blocked by a modal one). Windows shown after it began
// (a notice over it) take their input; a press on one that was there before
// brings `own` to the front. The innermost one decides.
class InputOnlyTo : public QObject {
 public:
  explicit InputOnlyTo(QWidget* own);
  ~InputOnlyTo() override;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  QWidget* own_;
  InputOnlyTo* outer_;
  std::vector<QPointer<QWidget>> before_;  // the windows showing when it began
};

// The wait hook for the library: false, running nothing, off the desktop's
// thread, with no desktop at all, or while no window shows (nobody waits).
bool WaitOnDesktop(const std::function<void()>& perform, std::atomic<bool>* abandon);

// How long a request runs before the wait's window shows; a request
// answered sooner shows none.
constexpr int kQuietWaitMs = 300;

}  // namespace xlive
