// The sign-in dialog of the cloud disk.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "SignIn.h"

namespace xlive {

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string U(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

Asked AskAccount(Account* account) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return Asked::NoDesktop;

  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("xliveSignIn");
  dialog.setWindowTitle(QString::fromUtf8("登录网盘"));
  dialog.setModal(true);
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
    typed.url = CleanUrl(U(address->text()));
    typed.user = U(user->text());
    typed.pass = U(password->text());
    SignIn result = SignIn::Rejected;
    if (typed.url.empty()) {
      result = SignIn::CannotConnect;
    } else if (!typed.user.empty()) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      std::string error;
      result = CheckAccount(connection, typed, &error);
      QApplication::restoreOverrideCursor();
    }
    if (result == SignIn::Ok) {
      dialog.accept();
      return;
    }
    message->setText(QString::fromUtf8(result == SignIn::CannotConnect ? "无法连接服务器" : "账号或密码不正确"));
    message->show();
  });
  if (dialog.exec() != QDialog::Accepted) return Asked::Cancelled;
  *account = typed;
  return Asked::SignedIn;
}

}  // namespace xlive
