// ShellExecuteEx's "properties" verb: the file's URI goes to the desktop's
// file manager over the session bus. The tests run a bus of their own and a
// file manager of their own on it; without either, the request fails at
// once and says why.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "UserFixture.h"
#include "kernel/Kernel.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"

using namespace usertest;

namespace {

enum class Answer { Shown, Refused, Silent };

// The file manager's object: records what it was asked and answers as told.
class FileManagerObject : public QDBusVirtualObject {
 public:
  explicit FileManagerObject(Answer answer) : answer_(answer) {}
  QString introspect(const QString&) const override { return QString(); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
        message.member() != QLatin1String("ShowItemProperties"))
      return false;
    {
      std::lock_guard<std::mutex> lock(mu);
      for (const QVariant& arg : message.arguments()) asked.push_back(arg);
    }
    if (answer_ == Answer::Shown) connection.send(message.createReply());
    if (answer_ == Answer::Refused)
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                QStringLiteral("no such item")));
    return true;  // Silent: never answers
  }
  std::mutex mu;
  QVariantList asked;

 private:
  Answer answer_;
};

// A file manager on the bus, in a thread of its own so that it answers while
// the test waits for it.
class FakeFileManager : public QThread {
 public:
  FakeFileManager(QString address, Answer answer) : object(answer), address_(std::move(address)) {
    object.moveToThread(this);  // the bus delivers to it there
  }
  ~FakeFileManager() override {
    quit();
    wait();
  }
  bool Start() {
    start();
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return state_ != 0; });
    return state_ > 0;
  }
  FileManagerObject object;

 protected:
  void run() override {
    const QString name = QStringLiteral("fake-file-manager");
    bool ok = false;
    {
      QDBusConnection bus = QDBusConnection::connectToBus(address_, name);
      ok = bus.isConnected() &&
           bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &object) &&
           bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      state_ = ok ? 1 : -1;
    }
    cv_.notify_all();
    if (ok) exec();
    QDBusConnection::disconnectFromBus(name);
  }

 private:
  QString address_;
  std::mutex mu_;
  std::condition_variable cv_;
  int state_ = 0;
};

class ShellPropertiesTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    daemon_ = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    picture_ = dir_.Write("Photos/Baby #1.jpg", "jpeg");
  }
  void TearDown() override {
    if (bus_.state() != QProcess::NotRunning) {
      bus_.kill();
      bus_.waitForFinished(5000);
    }
    UserTest::TearDown();
  }

  // Starts a bus of the test's own; its address, or empty.
  QString StartBus() {
    const std::string config = dir_.Write(
        "bus.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:tmpdir=" + dir_.path() + "</listen>"
        "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    bus_.start(daemon_, {QStringLiteral("--config-file=") + QString::fromStdString(config), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address")});
    if (!bus_.waitForStarted(5000)) return QString();
    while (!bus_.canReadLine() && bus_.waitForReadyRead(10000)) {
    }
    return QString::fromUtf8(bus_.readLine()).trimmed();
  }

  // Asks for the picture's properties; the error, 0 when shown.
  DWORD Properties(const std::string& file) {
    const std::wstring path = platform::FromUtf8(file);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"properties";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOW;
    SetLastError(0);
    if (ShellExecuteExW(&info)) return 0;
    const DWORD error = GetLastError();
    EXPECT_NE(error, 0u);
    return error;
  }

  testkit::TempDir dir_;
  std::string picture_;
  QString daemon_;
  QProcess bus_;
};

TEST_F(ShellPropertiesTest, TheFileManagerIsAskedForTheFilesUri) {
  if (daemon_.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no bus to run the file manager on";
  const QString address = StartBus();
  ASSERT_FALSE(address.isEmpty());
  testkit::ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData());

  struct Case {
    Answer answer;
    DWORD error;
  };
  for (Case c : {Case{Answer::Shown, 0}, Case{Answer::Refused, ERROR_NO_ASSOCIATION}}) {
    FakeFileManager manager(address, c.answer);
    ASSERT_TRUE(manager.Start());
    EXPECT_EQ(Properties(picture_), c.error);
    std::lock_guard<std::mutex> lock(manager.object.mu);
    ASSERT_EQ(manager.object.asked.size(), 2);
    const QString uri = QStringLiteral("file://") + QString::fromStdString(dir_.path()) +
                        QStringLiteral("/Photos/Baby%20%231.jpg");
    EXPECT_EQ(manager.object.asked[0].toStringList(), QStringList{uri});
    EXPECT_EQ(manager.object.asked[1].toString(), QString());  // no start-up id
  }

  // A missing file asks nobody.
  FakeFileManager manager(address, Answer::Shown);
  ASSERT_TRUE(manager.Start());
  EXPECT_EQ(Properties(dir_.path() + "/Photos/none.jpg"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  std::lock_guard<std::mutex> lock(manager.object.mu);
  EXPECT_TRUE(manager.object.asked.isEmpty());
}

TEST_F(ShellPropertiesTest, WithoutAFileManagerOrABusItFailsWithoutHanging) {
  // No bus at all: neither an address nor the per-user socket.
  {
    testkit::ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", nullptr);
    testkit::ScopedEnv runtime("XDG_RUNTIME_DIR", dir_.path().c_str());
    EXPECT_EQ(Properties(picture_), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  }
  {
    const std::string gone = "unix:path=" + dir_.path() + "/no-bus-here";
    testkit::ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", gone.c_str());
    EXPECT_EQ(Properties(picture_), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  }
  if (daemon_.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed: no bus to leave without a file manager";
  const QString address = StartBus();
  ASSERT_FALSE(address.isEmpty());
  testkit::ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData());
  // A bus with no file manager on it answers for it.
  EXPECT_EQ(Properties(picture_), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  // A file manager that never answers is given up on.
  FakeFileManager silent(address, Answer::Silent);
  ASSERT_TRUE(silent.Start());
  EXPECT_EQ(Properties(picture_), static_cast<DWORD>(ERROR_TIMEOUT));
}

}  // namespace
