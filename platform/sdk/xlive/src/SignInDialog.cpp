// The sign-in dialog of the cloud disk.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "PersonWait.h"
#include "SignIn.h"
#include "sdk/XLiveSdk.h"

namespace xlive {

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string U(const QString& text) { return text.toUtf8().toStdString(); }

// Why the account did not sign in, for the line under the fields; empty
// when the person stopped waiting.
QString Problem(int failure) {
  switch (failure) {
    case XLIVE_FAILURE_CANCELLED: return QString();
    case XLIVE_FAILURE_TIMEOUT: return QString::fromUtf8("服务器没有及时回应，请稍后再试");
    case XLIVE_FAILURE_CONNECT: return QString::fromUtf8("无法连接服务器");
    case XLIVE_FAILURE_OTHER: return QString::fromUtf8("服务器地址应以 http:// 或 https:// 开头");
    case 401:
    case 403: return QString::fromUtf8("账号或密码不正确");
    default: return QString::fromUtf8("服务器出错（%1），请稍后再试").arg(failure);
  }
}

}  // namespace

Asked AskAccount(Account* account) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return Asked::NoDesktop;

  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("xliveSignIn");
  dialog.setWindowTitle(QString::fromUtf8("登录网盘"));
  auto* address = new QLineEdit(Q(account->url), &dialog);
  address->setObjectName("address");
  address->setPlaceholderText("http://");
  auto* user = new QLineEdit(Q(account->user), &dialog);
  user->setObjectName("account");
  auto* password = new QLineEdit(&dialog);
  password->setObjectName("password");
  password->setEchoMode(QLineEdit::Password);
  auto* message = new QLabel(&dialog);
  message->setObjectName("message");
  message->setStyleSheet("color: #c00000;");
  message->hide();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("登录"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));

  auto* form = new QFormLayout;
  form->addRow(QString::fromUtf8("服务器地址："), address);
  form->addRow(QString::fromUtf8("账号："), user);
  form->addRow(QString::fromUtf8("密码："), password);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(message);
  layout->addWidget(buttons);
  dialog.setMinimumWidth(360);
  if (!account->url.empty() && !account->user.empty()) password->setFocus();

  Connection connection;
  Account typed;
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (!buttons->isEnabled()) return;  // a check is under way
    typed.url = CleanUrl(U(address->text()));
    typed.user = U(user->text());
    typed.pass = U(password->text());
    int result = 401;  // no account typed: as a refused one
    if (typed.url.empty()) {
      result = XLIVE_FAILURE_OTHER;
    } else if (!typed.user.empty()) {
      // The check runs while the dialog goes on answering, with the wait's
      // own 取消 (see WaitOnDesktop).
      buttons->setEnabled(false);
      std::string error;
      result = CheckAccount(connection, typed, &error);
      buttons->setEnabled(true);
    }
    if (result == 0) {
      dialog.accept();
      return;
    }
    const QString problem = Problem(result);
    message->setText(problem);
    message->setVisible(!problem.isEmpty());
  });
  // Run as a modal dialog runs, but the window manager's close of the
  // program's window is left to the program (see InputOnlyTo). The loop
  // takes events one batch at a time, as the wait does.
  int outcome = -1;
  QObject::connect(&dialog, &QDialog::finished, &dialog, [&](int result) { outcome = result; });
  {
    InputOnlyTo onlyHere(&dialog);
    dialog.show();
    while (outcome < 0) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  dialog.hide();
  if (outcome != QDialog::Accepted) return Asked::Cancelled;
  *account = typed;
  return Asked::SignedIn;
}

}  // namespace xlive
