// The desktop around the program: the taskbar's state, the wallpaper through
// the active-desktop object, and the COM creation calls that reach it. The
// wallpaper is set through the desktop's settings service (gsettings, as
// GNOME-family desktops read it); elsewhere ApplyChanges fails and the
// caller reports that the wallpaper was not set.
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QUrl>

#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "ShellInternal.h"
#include "UserInternal.h"
#include "kernel/Paths.h"

// Answers the program's desktop and COM creation calls. CoCreateInstance looks a class up in a
// table guarded by a mutex and filled by RegisterComClass, then falls back to the built-in
// wallpaper object. That object's setters only store a path and a style; ApplyChanges checks the
// file and runs the settings tool, so it has to be called after them. The taskbar query and the id
// generator stand apart from this.
const CLSID CLSID_ActiveDesktop = {0x6c3a1e52, 0x8b0f, 0x4d7e, {0x9a, 0x31, 0x52, 0x0e, 0x7c, 0x44, 0x19, 0xd6}};
const IID IID_IActiveDesktop = {0x6c3a1e53, 0x8b0f, 0x4d7e, {0x9a, 0x31, 0x52, 0x0e, 0x7c, 0x44, 0x19, 0xd6}};

namespace {

// Runs the settings tool; true when it ran and succeeded in time.
bool SetDesktopSetting(const QString& key, const QString& value) {
  QProcess tool;
  tool.start(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"), key, value});
  // The waits block the calling thread: up to two seconds to start, five to finish, and one more
  // after a kill.
  if (!tool.waitForStarted(2000)) return false;
  if (!tool.waitForFinished(5000)) {
    tool.kill();
    tool.waitForFinished(1000);
    return false;
  }
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

class ActiveDesktop : public platform::user::SingleInterfaceObject<IActiveDesktop, IID_IActiveDesktop> {
 public:
  HRESULT SetWallpaper(LPCWSTR path, DWORD) override {
    if (!path) return E_INVALIDARG;
    // Nothing is looked up on disk yet; a missing file shows only in ApplyChanges.
    path_ = platform::ResolvePath(path);
    return S_OK;
  }
  HRESULT SetWallpaperOptions(LPCWALLPAPEROPT options, DWORD) override {
    // The upper bound keeps style_ a valid index into kOptions; dwStyle is unsigned, so it needs
    // no lower one.
    if (!options || options->dwStyle > WPSTYLE_STRETCH) return E_INVALIDARG;
    style_ = options->dwStyle;
    return S_OK;
  }
  HRESULT ApplyChanges(DWORD) override {
    const QString file = QString::fromStdString(platform::NativePath(path_));
    if (path_.empty() || !QFileInfo(file).isFile()) return E_FAIL;
    // Indexed by style_, in the order centre (0), tile (1), stretch (2); "wallpaper" is the
    // desktop's word for tiled.
    static const char* const kOptions[] = {"centered", "wallpaper", "stretched"};
    const QString uri = QUrl::fromLocalFile(file).toString();
    if (!SetDesktopSetting(QStringLiteral("picture-options"), QString::fromLatin1(kOptions[style_])) ||
        !SetDesktopSetting(QStringLiteral("picture-uri"), uri))
      return E_FAIL;
    SetDesktopSetting(QStringLiteral("picture-uri-dark"), uri);  // absent on older desktops
    return S_OK;
  }

 private:
  ~ActiveDesktop() override = default;
  std::wstring path_;
  DWORD style_ = WPSTYLE_CENTER;
};

}  // namespace

UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA) {
  if (message != ABM_GETSTATE) return 0;
  UINT_PTR state = ABS_ALWAYSONTOP;
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  // A panel that reserves no room counts as hidden. On a 1920x1080 screen with a 40 pixel panel
  // the available height is 1040, so the flag stays off; with no screen at all it is set.
  if (!screen || screen->availableGeometry() == screen->geometry()) state |= ABS_AUTOHIDE;
  return state;
}

namespace {
struct ComClassEntry {
  CLSID clsid;
  platform::ComClassMaker maker;
};
// Built on first use, so a registration made from another file's static initialiser finds it
// constructed.
std::mutex& ComClassMutex() {
  static std::mutex mu;
  return mu;
}
std::vector<ComClassEntry>& ComClasses() {
  static std::vector<ComClassEntry> classes;
  return classes;
}
}  // namespace

void platform::RegisterComClass(const CLSID& clsid, ComClassMaker maker) {
  std::lock_guard<std::mutex> lock(ComClassMutex());
  for (ComClassEntry& entry : ComClasses()) {
    if (IsEqualGUID(entry.clsid, clsid)) {
      entry.maker = maker;
      return;
    }
  }
  ComClasses().push_back({clsid, maker});
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  platform::ComClassMaker maker = nullptr;
  {
    // The maker is only copied under the lock and runs after it: one that creates or registers
    // another class would otherwise deadlock.
    std::lock_guard<std::mutex> lock(ComClassMutex());
    for (const ComClassEntry& entry : ComClasses())
      if (IsEqualGUID(entry.clsid, clsid)) maker = entry.maker;
  }
  if (maker) return maker(outer, iid, out);
  if (!IsEqualGUID(clsid, CLSID_ActiveDesktop)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* made = new ActiveDesktop;
  const HRESULT hr = made->QueryInterface(iid, out);
  // Drops the creator's reference: the caller's own remains, or the object goes if the interface
  // was refused.
  made->Release();
  return hr;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  static std::mutex mu;
  static std::mt19937_64 gen{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mu);
  const uint64_t a = gen(), b = gen();
  std::memcpy(guid, &a, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(guid) + 8, &b, 8);
  // Only the top four bits change: 0xABCD becomes 0x4BCD.
  guid->Data3 = static_cast<WORD>((guid->Data3 & 0x0FFF) | 0x4000);  // a random (version 4) id
  // The top two bits become 10, the standard variant: 0xFF becomes 0xBF.
  guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80);
  return S_OK;
}
