// Menus: menu objects behind HMENU handles, and pop-up menus shown with a
// Qt menu while the thread's messages keep being delivered.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <map>

#include "UserInternal.h"
#include "user/WindowBridge.h"

namespace platform::user {
namespace {

// Keeps menus as plain item lists in a map keyed by invented handles, and builds a Qt menu from
// them only when one is shown. The menu calls take g_menuMu, find the menu or item through MenuOf
// and FindItem, and read or change it in place. TrackPopupMenu copies the tree into a QMenu, runs
// a message loop until that closes, then returns or posts the chosen command. A window's system
// menu is an ordinary menu, built at the first request and remembered in g_systemMenus.
struct MenuItem {
  UINT flags = 0;
  // The command number, or for a pop-up item the same handle value as in sub.
  UINT_PTR id = 0;
  std::wstring text;
  HMENU sub = nullptr;
};

struct MenuObject {
  bool popup = false;
  std::vector<MenuItem> items;
};

// Recursive because locked code calls the public functions again: GetSystemMenu holds it while
// NewMenu and AppendMenuW lock it once more.
std::recursive_mutex g_menuMu;
std::map<HMENU, MenuObject> g_menus;
std::map<HWND, HMENU> g_systemMenus;  // each window's own copy
// Handles run 0x40000, 0x40004 and so on and are not handed out again, so a destroyed menu's
// handle fails the lookup instead of naming a newer menu.
uintptr_t g_nextMenu = 0x40000;

const UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// The caller must hold g_menuMu for as long as it uses the pointer. Adding other menus leaves it
// valid, as map entries do not move; erasing this menu ends it.
MenuObject* MenuOf(HMENU menu) {
  auto it = g_menus.find(menu);
  if (it == g_menus.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &it->second;
}

HMENU NewMenu(bool popup) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  HMENU h = reinterpret_cast<HMENU>(g_nextMenu);
  g_nextMenu += 4;
  g_menus[h].popup = popup;
  return h;
}

// The item a position or command names; by command the search goes into
// sub-menus, as Windows' does.
MenuItem* FindItem(HMENU menu, UINT which, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr) {
  MenuObject* m = MenuOf(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (which >= m->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = which;
    return &m->items[which];
  }
  // This whole level is searched before any sub-menu, so a direct item wins over a deeper one with
  // the same number. Pop-up items and separators cannot be found by command.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& item = m->items[i];
    if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == which) {
      if (owner) *owner = menu;
      if (index) *index = i;
      return &item;
    }
  }
  // The call that finds the item fills owner and index, so owner may come back as a sub-menu
  // rather than the menu asked about.
  for (MenuItem& item : m->items)
    if (item.sub)
      if (MenuItem* found = FindItem(item.sub, which, flags, owner, index)) return found;
  return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCWSTR text) {
  MenuItem item;
  // MF_BYPOSITION says how the caller addresses an item and is no property of the item, so it is
  // not stored.
  item.flags = flags & ~static_cast<UINT>(MF_BYPOSITION);
  if (flags & MF_POPUP) {
    item.sub = reinterpret_cast<HMENU>(id);
    item.id = id;
  } else {
    item.id = id;
  }
  // Bitmap and owner-drawn items carry data, not text, in the last argument.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
  return item;
}

void DestroyTree(HMENU menu) {
  auto it = g_menus.find(menu);
  if (it == g_menus.end()) return;
  // The items are moved out and the entry erased before going deeper: nested calls erase from the
  // same map, and a menu that contains itself finds its entry gone and stops there.
  std::vector<MenuItem> items = std::move(it->second.items);
  g_menus.erase(it);
  for (const MenuItem& item : items)
    if (item.sub) DestroyTree(item.sub);
}

// Builds the Qt menu of a menu object; each command action carries its id.
void Fill(QMenu* q, HMENU menu) {
  // Runs with g_menuMu held. A sub-menu destroyed in the meantime has no object and simply shows
  // empty.
  MenuObject* m = MenuOf(menu);
  if (!m) return;
  for (const MenuItem& item : m->items) {
    if (item.flags & MF_SEPARATOR) {
      q->addSeparator();
      continue;
    }
    const QString text = QString::fromStdWString(item.text);
    QAction* action;
    if (item.sub) {
      QMenu* sub = q->addMenu(text);
      Fill(sub, item.sub);
      // The action that opens a sub-menu gets no data, which is how TrackPopupMenu tells it from a
      // command.
      action = sub->menuAction();
    } else {
      action = q->addAction(text);
      action->setData(QVariant::fromValue<qulonglong>(item.id));
    }
    action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    if (item.flags & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    if (item.flags & MF_DEFAULT) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
  }
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  if (!MenuOf(menu)) return FALSE;
  DestroyTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  return g_menus.count(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  MenuObject* m = MenuOf(menu);
  if (!m) return FALSE;
  // A pop-up item must name an existing menu; otherwise the list stays as it was.
  if ((flags & MF_POPUP) && !MenuOf(reinterpret_cast<HMENU>(idNewItem))) return FALSE;
  m->items.push_back(MakeItem(flags, idNewItem, newItem));
  return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  MenuObject* m = MenuOf(menu);
  if (!m) return FALSE;
  if ((flags & MF_POPUP) && !MenuOf(reinterpret_cast<HMENU>(idNewItem))) return FALSE;
  HMENU owner = menu;
  size_t index = m->items.size();
  if (flags & MF_BYPOSITION) {
    index = std::min<size_t>(position, m->items.size());  // past the end (or -1) appends
  } else if (!FindItem(menu, position, flags, &owner, &index)) {
    return FALSE;
  }
  // By command, the new item goes in front of the one found, in the menu that holds it: if command
  // 7 is second in a sub-menu, owner is that sub-menu and index is 1.
  MenuObject* target = MenuOf(owner);
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags, idNewItem, newItem));
  return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  // The item is replaced whole, so a check mark or greyed state survives only if the caller passes
  // it again in flags.
  MenuItem* item = FindItem(menu, position, flags);
  if (!item) return FALSE;
  *item = MakeItem(flags, idNewItem, newItem);
  return TRUE;
}

// Takes out just the entry. The menu of a pop-up item lives on under its handle, unlike with
// DeleteMenu.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  HMENU owner = nullptr;
  size_t index = 0;
  if (!FindItem(menu, position, flags, &owner, &index)) return FALSE;
  auto& items = MenuOf(owner)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  HMENU owner = nullptr;
  size_t index = 0;
  MenuItem* item = FindItem(menu, position, flags, &owner, &index);
  if (!item) return FALSE;
  // Copied first, because the erase below leaves item pointing at something else or past the end.
  HMENU sub = item->sub;
  auto& items = MenuOf(owner)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub) DestroyTree(sub);  // a deleted pop-up item takes its menu with it
  return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  MenuItem* item = FindItem(menu, idEnableItem, enable);
  // Tells a missing item from an old state of 0, which means enabled.
  if (!item) return static_cast<BOOL>(-1);
  const UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
  // Just the two enabling bits change. An item with MF_CHECKED | MF_GRAYED (9) given MF_ENABLED
  // (0) keeps 8, and the call returns the old 1.
  item->flags = (item->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  MenuItem* item = FindItem(menu, idCheckItem, check);
  if (!item) return static_cast<DWORD>(-1);
  const DWORD old = item->flags & MF_CHECKED;
  // The other bits of check, such as MF_BYPOSITION, are masked off so they do not leak into the
  // item.
  item->flags = (item->flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  MenuObject* m = MenuOf(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  if (pos < 0) return static_cast<UINT>(-1);
  MenuItem* item = FindItem(menu, static_cast<UINT>(pos), MF_BYPOSITION);
  // A pop-up item has no command number and answers like a missing one, while a separator answers
  // 0.
  if (!item || item->sub) return static_cast<UINT>(-1);
  return (item->flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(item->id);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  MenuItem* item = FindItem(menu, id, flags);
  if (!item) return static_cast<UINT>(-1);
  // A pop-up item (0x10) whose menu has 3 items gives 0x310. The count stops at 255 so that it
  // fits its byte.
  UINT state = item->flags & (kStateBits | MF_SEPARATOR | MF_POPUP | MF_BITMAP | MF_OWNERDRAW);
  // A pop-up item's high byte is the number of items of its menu.
  if (item->sub)
    if (MenuObject* sub = MenuOf(item->sub)) state |= static_cast<UINT>(std::min<size_t>(sub->items.size(), 255)) << 8;
  return state;
}

int GetMenuStringW(HMENU menu, UINT idItem, LPWSTR text, int maxCount, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  MenuItem* item = FindItem(menu, idItem, flags);
  if (!item) return 0;
  // Without a buffer the answer is the full length, not counting the terminator.
  if (!text || maxCount <= 0) return static_cast<int>(item->text.size());
  // One place is kept for the terminator: a five-letter text with maxCount 5 copies 4 letters and
  // returns 4.
  const int n = std::min(static_cast<int>(item->text.size()), maxCount - 1);
  wmemcpy(text, item->text.c_str(), n);
  text[n] = L'\0';
  return n;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  if (pos < 0) return nullptr;
  MenuItem* item = FindItem(menu, static_cast<UINT>(pos), MF_BYPOSITION);
  return item ? item->sub : nullptr;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  // The GUI thread is required as a Qt widget is built and shown here. A null hwnd is accepted;
  // then nobody is notified.
  if (!IsMenu(menu) || (hwnd && !IsWindow(hwnd)) || !IsGuiThread()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // At the session's end nobody would choose: nothing is chosen.
  if (SessionEnding()) return FALSE;
  const bool notify = hwnd && !(flags & TPM_NONOTIFY);
  if (notify) {
    // Sent before the Qt menu is built, so items the window changes while handling
    // WM_INITMENUPOPUP appear as changed.
    SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  QMenu q(WidgetOf(hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr));
  {
    // Held just for the copying: the loop below can run for long, and other threads must be able
    // to use menus meanwhile.
    std::lock_guard<std::recursive_mutex> lock(g_menuMu);
    Fill(&q, menu);
  }
  UINT_PTR chosen = 0;
  bool closed = false;
  const DWORD thread = GetCurrentThreadId();
  QObject::connect(&q, &QMenu::triggered, [&](QAction* a) {
    if (a->data().isValid()) chosen = static_cast<UINT_PTR>(a->data().toULongLong());
  });
  QObject::connect(&q, &QMenu::aboutToHide, [&] {
    closed = true;
    PostThreadMessageW(thread, WM_NULL, 0, 0);  // wakes the loop below
  });
  QSize size = q.sizeHint();
  QPoint at(x, y);
  // The point names the edge or middle that flags ask for: a menu 200 wide at x = 500 starts at
  // 300 when right-aligned and at 400 when centred.
  if (flags & TPM_RIGHTALIGN) at.rx() -= size.width();
  if (flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
  if (flags & TPM_BOTTOMALIGN) at.ry() -= size.height();
  if (flags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
  q.popup(at);
  // The menu's own loop: the thread's messages go on meanwhile.
  PromptScope prompt([&] { q.hide(); });
  MSG m;
  while (!closed && q.isVisible()) {
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      // This loop has swallowed the quit message, so it is posted again for the loop outside to
      // end too.
      PostQuitMessage(static_cast<int>(m.wParam));
      q.hide();
      break;
    }
    if (!m.hwnd && m.message == WM_NULL) continue;
    DeliverMessage(&m);
  }
  QCoreApplication::sendPostedEvents(&q);  // a choice made as the menu closed
  if (notify) SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
  // Zero here means that nothing was chosen. The number goes to the caller alone, with no
  // WM_COMMAND posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Posted rather than sent, so the window handles the command after this call has returned.
  // MAKEWPARAM keeps the low 16 bits of the number.
  if (chosen && hwnd) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

// ---- the system menu -----------------------------------------------------------

namespace {

// The window's style at this moment decides the items: with no size boxes and no thick frame, just
// Move, a separator and Close remain.
HMENU StandardSystemMenu(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  HMENU menu = NewMenu(true);
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) AppendMenuW(menu, MF_STRING, SC_RESTORE, L"还原(&R)");
  AppendMenuW(menu, MF_STRING, SC_MOVE, L"移动(&M)");
  if (style & WS_THICKFRAME) AppendMenuW(menu, MF_STRING, SC_SIZE, L"大小(&S)");
  if (style & WS_MINIMIZEBOX) AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"最小化(&N)");
  if (style & WS_MAXIMIZEBOX) AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, L"最大化(&X)");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, SC_CLOSE, L"关闭(&C)\tAlt+F4");
  return menu;
}

}  // namespace

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  auto it = g_systemMenus.find(hwnd);
  if (revert) {
    // Reverting discards the window's copy; the next call without revert builds a new one from the
    // style the window has then.
    if (it != g_systemMenus.end()) {
      DestroyTree(it->second);
      g_systemMenus.erase(it);
    }
    return nullptr;
  }
  // DestroyMenu does not touch g_systemMenus, so a remembered handle may be dead; the count
  // catches that and a new menu replaces it.
  if (it != g_systemMenus.end() && g_menus.count(it->second)) return it->second;
  HMENU menu = StandardSystemMenu(hwnd);
  g_systemMenus[hwnd] = menu;
  return menu;
}

namespace platform::user {

void ShowSystemMenu(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  HMENU menu = GetSystemMenu(root, FALSE);
  if (!menu) return;
  // Restore only means something for a minimised or maximised window.
  const bool placed = IsIconic(root) || IsZoomed(root);
  // If the window's style left one of these items out, the call finds nothing and changes nothing.
  EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | (placed ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | (IsZoomed(root) ? MF_GRAYED : MF_ENABLED));
  RECT rc{};
  GetWindowRect(root, &rc);
  // TPM_RETURNCMD brings the choice back here, so that it can go out as WM_SYSCOMMAND instead of
  // WM_COMMAND.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, rc.left, rc.top, 0, root, nullptr));
  // Checked again because messages delivered while the menu was open may have destroyed the
  // window.
  if (chosen && IsWindow(root)) PostMessageW(root, WM_SYSCOMMAND, chosen, 0);
}

// Frees the window's copy together with its map entry; a window whose system menu was never asked
// for has none, and nothing happens.
void DropSystemMenu(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(g_menuMu);
  auto it = g_systemMenus.find(hwnd);
  if (it == g_systemMenus.end()) return;
  DestroyTree(it->second);
  g_systemMenus.erase(it);
}

}  // namespace platform::user
