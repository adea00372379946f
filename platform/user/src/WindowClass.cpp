// Window classes: registered by name (and atom) for the whole process.
// Names compare without case, as class names do on Windows. The system's
// own control classes are in the table before anything else looks at it.
#include <QString>

#include <map>

#include "CtlCommon.h"
#include "UserInternal.h"

namespace platform::user {
namespace {

// Not recursive, so the functions ending in Locked expect it held and must not be replaced by
// FindClass inside a locked section.
std::mutex g_classMu;
std::map<QString, std::shared_ptr<WindowClass>> g_classesStore;  // key: folded name; use Classes()
bool g_systemClassesIn = false;
// Counts up from 0xC000, the start of the range Windows uses for string atoms: the first class
// added gets 0xC000, the next 0xC001. Unregistering does not hand a number back.
ATOM g_nextAtom = 0xC000;

// "Button" and "BUTTON" give the same key; the spelling used at registration stays in the record's
// name.
QString Key(const std::wstring& name) { return QString::fromStdWString(name).toCaseFolded(); }

// Needs g_classMu held and does not look for duplicates: an equal key would replace the earlier
// record, so RegisterClassExW checks first.
ATOM AddLocked(const WNDCLASSEXW& wc) {
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc.lpszClassName;
  cls->wc = wc;
  cls->wc.lpszClassName = nullptr;  // the caller's text may not outlive the call
  cls->wc.lpszMenuName = nullptr;
  cls->atom = g_nextAtom++;
  g_classesStore[Key(cls->name)] = cls;
  return cls->atom;
}

// The table, with g_classMu held. Its first use puts the system classes in,
// whatever a program does first: register, look up or create a window.
std::map<QString, std::shared_ptr<WindowClass>>& Classes() {
  if (!g_systemClassesIn) {
    // AddLocked writes to the store directly and not through Classes(), so filling the table does
    // not come back here.
    g_systemClassesIn = true;
    for (const ctl::BuiltinClass& c : ctl::SystemClasses()) AddLocked(ctl::ClassRecord(c));
  }
  return g_classesStore;
}

std::shared_ptr<WindowClass> FindLocked(LPCWSTR name) {
  if (!name) return nullptr;
  auto& classes = Classes();
  // Must come before Key(name): a value below 0x10000 is an atom in pointer form, and reading it
  // as text would crash. The map is ordered by name, so an atom needs a scan.
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& [key, cls] : classes)
      if (cls->atom == atom) return cls;
    return nullptr;
  }
  auto it = classes.find(Key(name));
  return it == classes.end() ? nullptr : it->second;
}

}  // namespace

// The shared pointer keeps the record alive after the lock is released, even if the class is
// unregistered meanwhile.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
  std::lock_guard<std::mutex> lock(g_classMu);
  return FindLocked(name);
}

}  // namespace platform::user

using namespace platform::user;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName ||
      !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // One lock covers the check and the insertion, so two threads registering the same name cannot
  // both pass the check.
  std::lock_guard<std::mutex> lock(g_classMu);
  if (FindLocked(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  return AddLocked(*wc);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The values go in by position: the size comes first, and the small icon, which WNDCLASSW lacks,
  // is null at the end.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                 wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                 wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::lock_guard<std::mutex> lock(g_classMu);
  std::shared_ptr<WindowClass> cls = FindLocked(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The key is built from the stored name because className may be an atom.
  Classes().erase(Key(cls->name));  // windows of the class keep their copy
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  std::shared_ptr<WindowClass> cls = FindClass(className);
  if (!cls || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = cls->wc;
  // The stored pointer was cleared on registration, so the caller gets the record's own text,
  // valid while the record lives.
  wc->lpszClassName = cls->name.c_str();
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wc) {
  WNDCLASSEXW ex{};
  if (!wc || !GetClassInfoExW(instance, className, &ex)) return FALSE;
  *wc = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance,
                  ex.hIcon, ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  std::wstring name;
  ForeignWindow f;
  if (IsForeignWindow(hwnd)) {
    if (!LookupForeign(hwnd, &f)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    name = f.className;
  } else {
    std::shared_ptr<Window> w = GetWin(hwnd);
    if (!w) return 0;
    name = w->cls->name;
  }
  // One place is kept for the terminator: "Button" with maxCount 4 gives "But" and returns 3.
  int n = std::min<int>(static_cast<int>(name.size()), maxCount - 1);
  wmemcpy(buffer, name.c_str(), n);
  buffer[n] = L'\0';
  return n;
}

// Zero can mean an unset value as well as a failure.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;
  std::lock_guard<std::mutex> lock(g_classMu);
  switch (index) {
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(w->cls->wc.hCursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(w->cls->wc.hIcon);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(w->cls->wc.hbrBackground);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;
  std::lock_guard<std::mutex> lock(g_classMu);
  // The change goes into the class record, not the window, so other windows holding the same
  // record see it too.
  WNDCLASSEXW& wc = w->cls->wc;
  ULONG_PTR old = 0;
  switch (index) {
    case GCLP_HCURSOR:
      old = reinterpret_cast<ULONG_PTR>(wc.hCursor);
      wc.hCursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCLP_HICON:
      old = reinterpret_cast<ULONG_PTR>(wc.hIcon);
      wc.hIcon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HBRBACKGROUND:
      old = reinterpret_cast<ULONG_PTR>(wc.hbrBackground);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(value);
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  return old;
}
