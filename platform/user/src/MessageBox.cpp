// The system message box: a Qt message box, modal to the owner's top-level
// window. While it is up, the thread's messages keep being delivered, as in
// a Windows message box's own loop.
#include <QMessageBox>

#include <vector>

#include "UserInternal.h"
#include "user/MessageLoop.h"
#include "user/WindowBridge.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (!platform::user::IsGuiThread()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // A box without an owner disables nothing, but stays above the thread's
  // active window, which it stands in front of.
  platform::user::UseDesktopTranslations();
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  QMessageBox box(platform::user::WidgetOf(root ? root : GetActiveWindow()));
  box.setWindowTitle(QString::fromWCharArray(caption ? caption : L"错误"));
  box.setText(QString::fromWCharArray(text ? text : L""));
  switch (type & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int id;
  };
  std::vector<Choice> choices;
  switch (type & 0x0F) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
  }
  // The keeping answer where no one can see the box or answer it: without
  // the display, at the session's end.
  std::vector<int> answers;
  for (const Choice& c : choices) answers.push_back(c.id);
  const int unseen = platform::KeepingAnswer(type, answers.data(), answers.size());
  if (platform::user::SessionEnding()) return unseen;
  QMessageBox::StandardButtons buttons;
  for (const Choice& c : choices) buttons |= c.button;
  box.setStandardButtons(buttons);
  box.setEscapeButton(choices.back().button);

  const bool disable = root && IsWindowEnabled(root);
  if (disable) EnableWindow(root, FALSE);
  bool ended = false;
  int pressed = 0;
  {
    // A box on screen when the session ends answers as one opened after.
    platform::user::PromptScope prompt([&] {
      ended = true;
      box.reject();
    });
    pressed = box.exec();
  }
  if (disable) EnableWindow(root, TRUE);
  if (ended) return unseen;
  for (const Choice& c : choices)
    if (c.button == pressed) return c.id;
  // Closed without a button: the box's Cancel (or its only button).
  return choices.size() == 1 ? choices.front().id : IDCANCEL;
}

namespace platform {

int KeepingAnswer(UINT type, const int* answers, size_t count) {
  if (count == 0) return IDCANCEL;
  const int named = static_cast<int>((type & MB_KEEPMASK) >> 24);
  for (size_t i = 0; named && i < count; ++i)
    if (answers[i] == named) return named;
  return answers[count - 1];
}

}  // namespace platform
