// The notification-area icon over the desktop's status-notifier icon
// (QSystemTrayIcon). The icon's record (callback, icon, tip) is kept here so
// that any thread may add, change or remove it; the Qt icon itself lives on
// the GUI thread and is brought up to date there. Without a notification
// area the record is still kept, so the calls succeed and nothing shows.
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

#include "ShellInternal.h"
#include "UserInternal.h"
#include "gdi/ImageDC.h"

namespace platform::user {
namespace {

struct TrayIcon {
  UINT callback = 0;  // 0: no callback message
  QImage image;
  QString tip;
  QPointer<QSystemTrayIcon> shown;  // GUI thread only
};

using Key = std::pair<HWND, UINT>;
std::mutex g_trayMu;
std::map<Key, TrayIcon> g_icons;

// Text of a fixed field, never past its end even without a terminator.
QString FieldText(const WCHAR* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) ++n;
  return QString::fromWCharArray(field, static_cast<qsizetype>(n));
}

void RunOnGui(std::function<void()> fn) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no desktop to show it on
  if (QThread::currentThread() == qApp->thread()) fn();
  else QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
}

// Brings the Qt icon of (hwnd, id) in line with its record. GUI thread.
void Refresh(Key key, bool balloon, QString infoTitle, QString info, DWORD infoFlags) {
  QSystemTrayIcon* tray = nullptr;
  QImage image;
  QString tip;
  {
    std::lock_guard<std::mutex> lock(g_trayMu);
    auto it = g_icons.find(key);
    if (it == g_icons.end()) return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (!it->second.shown) {
      auto* made = new QSystemTrayIcon(qApp);
      QObject::connect(made, &QSystemTrayIcon::activated, made, [key](QSystemTrayIcon::ActivationReason reason) {
        ActivateTrayIcon(key.first, key.second, static_cast<int>(reason));
      });
      it->second.shown = made;
    }
    tray = it->second.shown;
    image = it->second.image;
    tip = it->second.tip;
  }
  if (!image.isNull()) tray->setIcon(QIcon(QPixmap::fromImage(image)));
  tray->setToolTip(tip);
  tray->show();
  if (balloon) {
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
    if ((infoFlags & 0x0F) == NIIF_INFO) icon = QSystemTrayIcon::Information;
    if ((infoFlags & 0x0F) == NIIF_WARNING) icon = QSystemTrayIcon::Warning;
    if ((infoFlags & 0x0F) == NIIF_ERROR) icon = QSystemTrayIcon::Critical;
    tray->showMessage(infoTitle, info, icon);
  }
}

void Remove(QPointer<QSystemTrayIcon> shown) {
  if (shown) {
    shown->hide();
    shown->deleteLater();
  }
}

}  // namespace

void ActivateTrayIcon(HWND hwnd, UINT id, int reason) {
  UINT callback = 0;
  {
    std::lock_guard<std::mutex> lock(g_trayMu);
    auto it = g_icons.find(Key{hwnd, id});
    if (it == g_icons.end()) return;
    callback = it->second.callback;
  }
  if (!callback) return;
  // The click was on the icon, outside every window of the program: what
  // the icon's owner asks of GetCursorPos (to open its menu there) is where
  // the pointer is now, not where it last was over a window.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QThread::currentThread() == qApp->thread())
    NotePointerAt(QCursor::pos());
  // The mouse messages a click on the icon gives, in order.
  std::vector<UINT> mouse;
  switch (static_cast<QSystemTrayIcon::ActivationReason>(reason)) {
    case QSystemTrayIcon::Trigger: mouse = {WM_LBUTTONDOWN, WM_LBUTTONUP}; break;
    case QSystemTrayIcon::DoubleClick: mouse = {WM_LBUTTONDBLCLK, WM_LBUTTONUP}; break;
    case QSystemTrayIcon::Context: mouse = {WM_RBUTTONDOWN, WM_RBUTTONUP}; break;
    case QSystemTrayIcon::MiddleClick: mouse = {WM_MBUTTONDOWN, WM_MBUTTONUP}; break;
    default: return;
  }
  for (UINT m : mouse) PostMessageW(hwnd, callback, id, static_cast<LPARAM>(m));
}

namespace {
std::atomic<int> g_areaOverride{-1};
std::atomic<int> g_areaSeen{0};  // the UI thread's last answer
}  // namespace

void SetNotificationAreaOverride(int available) { g_areaOverride = available < 0 ? -1 : (available ? 1 : 0); }

}  // namespace platform::user

using namespace platform::user;

BOOL IsNotificationAreaAvailable() {
  const int forced = g_areaOverride;
  if (forced >= 0) return forced;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return FALSE;  // no desktop at all
  if (QThread::currentThread() != qApp->thread()) return g_areaSeen;
  g_areaSeen = QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0;
  return g_areaSeen;
}

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Key key{data->hWnd, data->uID};
  if (message == NIM_DELETE) {
    QPointer<QSystemTrayIcon> shown;
    {
      std::lock_guard<std::mutex> lock(g_trayMu);
      auto it = g_icons.find(key);
      if (it == g_icons.end()) return FALSE;
      shown = it->second.shown;
      g_icons.erase(it);
    }
    RunOnGui([shown] { Remove(shown); });
    return TRUE;
  }
  if (message != NIM_ADD && message != NIM_MODIFY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UINT flags = data->uFlags;
  {
    std::lock_guard<std::mutex> lock(g_trayMu);
    auto it = g_icons.find(key);
    if ((message == NIM_ADD) != (it == g_icons.end())) return FALSE;  // added twice, or changed unknown
    TrayIcon& icon = g_icons[key];
    if (flags & NIF_MESSAGE) icon.callback = data->uCallbackMessage;
    if (flags & NIF_ICON) {
      const QImage* image = platform::gdi::IconImage(data->hIcon);
      icon.image = image ? *image : QImage();
    }
    if (flags & NIF_TIP) icon.tip = FieldText(data->szTip, std::size(data->szTip));
  }
  const bool balloon = (flags & NIF_INFO) && data->szInfo[0];
  const QString infoTitle = FieldText(data->szInfoTitle, std::size(data->szInfoTitle));
  const QString info = FieldText(data->szInfo, std::size(data->szInfo));
  const DWORD infoFlags = data->dwInfoFlags;
  RunOnGui([key, balloon, infoTitle, info, infoFlags] { Refresh(key, balloon, infoTitle, info, infoFlags); });
  return TRUE;
}
