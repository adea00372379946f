// The properties of a file: the desktop's file manager shows them when asked
// over the session bus (org.freedesktop.FileManager1.ShowItemProperties with
// the file's URI). Each request opens its own connection to the bus named
// in the environment, so a bus that is gone or was never there fails the
// request at once, and a file manager that does not answer fails it after a
// bounded wait.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <atomic>

#include "UserInternal.h"
#include "kernel/Process.h"

namespace platform::user {
namespace {

constexpr int kAnswerMs = 5000;

// The session bus's address: the environment's, else the per-user socket.
QString SessionBusAddress() {
  QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
    return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
  return QString();
}

}  // namespace

DWORD ShowItemProperties(const std::string& path) {
  const QString address = SessionBusAddress();
  if (address.isEmpty()) return ERROR_NO_ASSOCIATION;
  static std::atomic<unsigned> serial{0};
  const QString name = QStringLiteral("ovelle-item-properties-%1").arg(++serial);
  DWORD result = ERROR_NO_ASSOCIATION;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    if (bus.isConnected()) {
      QDBusMessage call = QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
          QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
      const QString uri = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
      call << QStringList{uri} << QString();
      const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerMs);
      if (reply.type() == QDBusMessage::ReplyMessage) {
        result = ERROR_SUCCESS;
      } else if (reply.errorName() == QDBusError::errorString(QDBusError::NoReply) ||
                 reply.errorName() == QDBusError::errorString(QDBusError::Timeout)) {
        result = ERROR_TIMEOUT;
      }
    }
  }
  QDBusConnection::disconnectFromBus(name);
  return result;
}

}  // namespace platform::user
