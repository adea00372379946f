// Drag and drop: files dropped from the desktop (WM_DROPFILES and CF_HDROP),
// OLE drop targets registered on windows, and drags the program runs itself
// (DoDragDrop). A drag inside the program never leaves the process: the
// loop follows the cursor over the windows and hands the data object to the
// target under it. Drags from other programs arrive as Qt drag events on the
// window's widget and are turned into the same target calls.
#include <QApplication>
#include <QDropEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <cstring>
#include <mutex>
#include <thread>

#include "ShellInternal.h"
#include "UserInternal.h"
#include "user/WindowBridge.h"

// Keeps one table of drop sites, keyed by window, and serves it from two sides. DropWatcher
// filters the Qt drag events of watched widgets and calls the window's registered target, or posts
// WM_DROPFILES where only files are accepted. DoDragDrop polls the cursor and the keys itself and
// calls the targets directly with the caller's data object. The table changes only under g_siteMu,
// and targets are called after it is let go. File names travel in drop blocks, which MakeDropBlock
// writes and DragQueryFileW reads back.
const IID IID_IDataObject = {0x0000010e, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace platform::user {
namespace {

// ---- the process's data object ------------------------------------------------

class DataObject : public SingleInterfaceObject<IDataObject, IID_IDataObject> {
 public:
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mu_);
    // The format is checked before the medium, in the same order as QueryGetData, so both give the
    // same error for the same request.
    auto it = data_.find(format->cfFormat);
    if (it == data_.end()) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    // The receiver gets its own copy and frees it with ReleaseStgMedium.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, it->second.size());
    // An empty entry has no bytes to copy, and its data pointer may be null.
    if (!it->second.empty()) {
      std::memcpy(GlobalLock(copy), it->second.data(), it->second.size());
      GlobalUnlock(copy);
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    // Null here tells ReleaseStgMedium to free the block itself.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mu_);
    if (!data_.count(format->cfFormat)) return DV_E_FORMATETC;
    return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
  }
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    if (!format || !medium || medium->tymed != TYMED_HGLOBAL) return DV_E_TYMED;
    const std::vector<unsigned char>* bytes = platform::GlobalBytes(medium->hGlobal);
    if (!bytes) return E_INVALIDARG;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Entries are keyed by format alone, so offering a format again replaces the earlier bytes.
      data_[format->cfFormat] = *bytes;
    }
    // Comes after the copy, because bytes points at the block's own storage. The early returns
    // above leave the medium with the caller.
    if (release) ReleaseStgMedium(medium);
    return S_OK;
  }

 private:
  ~DataObject() override = default;
  std::mutex mu_;
  std::map<CLIPFORMAT, std::vector<unsigned char>> data_;
};

// Takes over the block: SetData is told to release it once the bytes are copied. A null block
// means the format could not be produced and is skipped.
void Offer(IDataObject* data, UINT format, HGLOBAL block) {
  if (!block) return;
  FORMATETC fe{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{TYMED_HGLOBAL, block, nullptr};
  data->SetData(&fe, &medium, TRUE);
}

// ---- registrations ----------------------------------------------------------------

struct DropSite {
  IDropTarget* target = nullptr;  // RegisterDragDrop, one reference held
  bool acceptFiles = false;       // DragAcceptFiles
};

// Guards g_sites. It is not recursive, so no target may be called while it is held: a target that
// registers or revokes from its callback would lock it again.
std::mutex g_siteMu;
std::map<HWND, DropSite> g_sites;

// Returns a copy, so callers work without the lock; an unknown window reads as one with no target
// that accepts no files.
DropSite SiteOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_siteMu);
  auto it = g_sites.find(hwnd);
  return it == g_sites.end() ? DropSite{} : it->second;
}

// The window itself or its nearest ancestor with a drop target.
HWND TargetWindowAt(POINT screen, IDropTarget** target) {
  // A button without a target inside a frame that has one gives the frame, and the caller compares
  // that window, not the button, between rounds.
  for (HWND h = WindowFromPoint(screen); h; h = GetParent(h)) {
    DropSite site = SiteOf(h);
    if (site.target) {
      *target = site.target;
      return h;
    }
  }
  *target = nullptr;
  return nullptr;
}

DWORD KeyState() {
  DWORD keys = 0;
  // A negative value means the key's high bit is set: it is down.
  if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

// ---- drags from other programs (Qt drag events) ----------------------------------

DWORD EffectsOf(Qt::DropActions actions) {
  DWORD e = DROPEFFECT_NONE;
  if (actions & Qt::CopyAction) e |= DROPEFFECT_COPY;
  if (actions & Qt::MoveAction) e |= DROPEFFECT_MOVE;
  if (actions & Qt::LinkAction) e |= DROPEFFECT_LINK;
  return e;
}

Qt::DropAction ActionOf(DWORD effect) {
  // Qt wants a single action while an effect may hold several bits, so move wins over copy and
  // copy over link: copy with link gives CopyAction.
  if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
  if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

class DropWatcher : public QObject {
 public:
  // One filter serves every watched widget and is never deleted, so it outlasts widgets destroyed
  // late at exit.
  static DropWatcher& Get() {
    static DropWatcher* w = new DropWatcher;
    return *w;
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    const QEvent::Type t = e->type();
    // Other events pass through untouched. Returning true further down ends the event here, so the
    // widget's own drag handlers do not see it.
    if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::DragLeave && t != QEvent::Drop)
      return false;
    auto* widget = qobject_cast<QWidget*>(obj);
    HWND hwnd = widget ? WindowOf(widget) : nullptr;
    if (!hwnd) return false;
    DropSite site = SiteOf(hwnd);
    // Handled before the cast below: a leave event is not a QDropEvent, while the enter and move
    // events derive from it.
    if (t == QEvent::DragLeave) {
      // data_ exists only once an enter or a drop has built it, so a target that was never entered
      // is not told of a leave.
      if (site.target && data_) site.target->DragLeave();
      ReleaseData();
      return true;
    }
    auto* drop = static_cast<QDropEvent*>(e);
    const QPoint global = widget->mapToGlobal(drop->position().toPoint());
    const POINTL pt{global.x(), global.y()};
    const DWORD keys = KeyState();
    if (site.target) {
      // Goes in as what the source allows and comes back as what the target chose.
      DWORD effect = EffectsOf(drop->possibleActions());
      HRESULT hr = S_OK;
      if (t == QEvent::DragEnter) {
        // Clears what an earlier drag may have left behind if its leave never arrived.
        ReleaseData();
        data_ = MakeData(*drop->mimeData(), hwnd, global);
        hr = site.target->DragEnter(data_, keys, pt, &effect);
      } else if (t == QEvent::DragMove) {
        hr = site.target->DragOver(keys, pt, &effect);
      } else {
        // A drop with no enter before it still gets its data.
        if (!data_) data_ = MakeData(*drop->mimeData(), hwnd, global);
        hr = site.target->Drop(data_, keys, pt, &effect);
        ReleaseData();
      }
      // A target cannot pick what the source did not offer: with copy (1) offered and move (2)
      // answered, nothing is left and the event is refused.
      effect &= EffectsOf(drop->possibleActions());
      if (SUCCEEDED(hr) && effect != DROPEFFECT_NONE) {
        drop->setDropAction(ActionOf(effect));
        drop->accept();
      } else {
        drop->ignore();
      }
      return true;
    }
    // Reached only without a registered target, which takes precedence. Enter and move just
    // accept; the block is built on the drop itself.
    if (site.acceptFiles && MimeOffers(*drop->mimeData(), CF_HDROP)) {
      drop->acceptProposedAction();
      if (t == QEvent::Drop) {
        POINT client{global.x(), global.y()};
        ScreenToClient(hwnd, &client);
        HGLOBAL block = BlockFromMime(*drop->mimeData(), CF_HDROP, client);
        // A posted block belongs to the window procedure, which ends it with DragFinish; if the
        // post fails nobody else will free it.
        if (!PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) DragFinish(block);
      }
      return true;
    }
    // The filter stays installed after a window revokes its target or stops accepting files, so
    // such a window ends up here and refuses.
    drop->ignore();
    return true;
  }

 private:
  static IDataObject* MakeData(const QMimeData& mime, HWND hwnd, const QPoint& global) {
    IDataObject* data = nullptr;
    platform::CreateDataObject(&data);
    POINT client{global.x(), global.y()};
    ScreenToClient(hwnd, &client);
    // Each format is copied out now, so the object does not depend on Qt's mime data after the
    // event is over.
    for (UINT format : FormatsOfMime(mime)) Offer(data, format, BlockFromMime(mime, format, client));
    return data;
  }
  void ReleaseData() {
    if (data_) data_->Release();
    data_ = nullptr;
  }

  IDataObject* data_ = nullptr;  // the drag now over one of our windows
};

}  // namespace

void WatchDrops(HWND hwnd) {
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return;
  // Qt sends no drag events to a widget that does not accept drops, so the filter would see
  // nothing without this.
  widget->setAcceptDrops(true);
  static const char* kWatched = "ovelleDropsWatched";
  // The mark lives on the widget, so a window that both registers a target and accepts files gets
  // the filter once.
  if (widget->property(kWatched).toBool()) return;
  widget->setProperty(kWatched, true);
  widget->installEventFilter(&DropWatcher::Get());
}

// A window that goes away without revoking gives its target back, as soon
// as the window layer lets the window go (its widget is deleted later).
void DropSiteGone(HWND hwnd) {
  IDropTarget* target = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_siteMu);
    auto it = g_sites.find(hwnd);
    if (it == g_sites.end()) return;
    target = it->second.target;
    g_sites.erase(it);
  }
  // Outside the lock, since the last Release may run the target's destructor.
  if (target) target->Release();
}

HDROP MakeDropBlock(const std::vector<std::wstring>& files, POINT point, bool nonClient) {
  // Starts at 1 for the empty name that ends the list. "/a" and "/bc" need 1 + 3 + 4 = 8
  // characters.
  size_t chars = 1;
  for (const std::wstring& f : files) chars += f.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* head = static_cast<DROPFILES*>(GlobalLock(block));
  head->pFiles = sizeof(DROPFILES);
  head->pt = point;
  head->fNC = nonClient;
  head->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<unsigned char*>(head) + sizeof(DROPFILES));
  for (const std::wstring& f : files) {
    // Copies each name with its terminator. The final zero is never written: it comes from
    // GMEM_ZEROINIT.
    std::wmemcpy(out, f.c_str(), f.size() + 1);
    out += f.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

}  // namespace platform::user

using namespace platform::user;

namespace {

// The names of a drop block, read defensively: a block that does not hold
// what its header says gives no names.
std::vector<std::wstring> DropNames(HDROP drop) {
  std::vector<std::wstring> names;
  const std::vector<unsigned char>* bytes = platform::GlobalBytes(drop);
  if (!bytes || bytes->size() < sizeof(DROPFILES)) return names;
  DROPFILES head;
  std::memcpy(&head, bytes->data(), sizeof head);
  // An offset equal to the size passes, but leaves nothing to read, so the loops below end at
  // once.
  if (head.pFiles > bytes->size()) return names;
  const unsigned char* at = bytes->data() + head.pFiles;
  const unsigned char* end = bytes->data() + bytes->size();
  if (head.fWide) {
    std::wstring name;
    for (; at + sizeof(wchar_t) <= end; at += sizeof(wchar_t)) {
      wchar_t c;
      // The header may put the names at any byte offset, so characters are copied out rather than
      // read through a possibly misaligned pointer.
      std::memcpy(&c, at, sizeof c);
      // A zero ends a name, and a second zero in a row ends the list. A last name cut off by the
      // block's end, with no zero after it, is dropped.
      if (c) {
        name += c;
      } else if (name.empty()) {
        break;
      } else {
        names.push_back(std::move(name));
        name.clear();
      }
    }
  } else {
    std::string name;
    for (; at < end; ++at) {
      if (*at) {
        name += static_cast<char>(*at);
      } else if (name.empty()) {
        break;
      } else {
        // Narrow names are read as UTF-8, not in a system code page.
        names.push_back(QString::fromUtf8(name.c_str()).toStdWString());
        name.clear();
      }
    }
  }
  return names;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  {
    std::lock_guard<std::mutex> lock(g_siteMu);
    // Creates the entry if the window has none, and leaves a registered target as it is.
    g_sites[hwnd].acceptFiles = accept != FALSE;
  }
  // The style bit is kept in step with the table for code that reads the window's extended style.
  const LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
  SetWindowLongW(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
  if (accept) WatchDrops(hwnd);
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT count) {
  const std::vector<std::wstring> names = DropNames(drop);
  // This index asks for the number of names; a null buffer asks for one name's length without its
  // terminator. The block is parsed anew on each call.
  if (index == 0xFFFFFFFF) return static_cast<UINT>(names.size());
  if (index >= names.size()) return 0;
  const std::wstring& name = names[index];
  if (!file) return static_cast<UINT>(name.size());
  if (count == 0) return 0;
  // One place is kept for the terminator: a 10 character name with a count of 5 copies 4
  // characters and returns 4.
  const size_t n = std::min<size_t>(name.size(), count - 1);
  std::wmemcpy(file, name.c_str(), n);
  file[n] = L'\0';
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
  const std::vector<unsigned char>* bytes = platform::GlobalBytes(drop);
  if (!bytes || bytes->size() < sizeof(DROPFILES) || !point) return FALSE;
  DROPFILES head;
  std::memcpy(&head, bytes->data(), sizeof head);
  *point = head.pt;
  // True when the point lies in the client area, false when it is on the frame.
  return !head.fNC;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }

BOOL ChangeWindowMessageFilter(UINT, DWORD) { return TRUE; }

// These four keep no state: registering targets, creating objects and dragging work whether or not
// they were called.
HRESULT CoInitialize(LPVOID) { return S_OK; }
void CoUninitialize() {}
HRESULT OleInitialize(LPVOID) { return S_OK; }
void OleUninitialize() {}

HRESULT platform::CreateDataObject(IDataObject** out) {
  if (!out) return E_POINTER;
  *out = new DataObject;
  return S_OK;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  // When an owner object is given, the block is its to free, so only the owner is released.
  if (medium->pUnkForRelease) medium->pUnkForRelease->Release();
  else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) GlobalFree(medium->hGlobal);
  // Emptying the medium makes a second release do nothing.
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  if (!target) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> lock(g_siteMu);
    DropSite& site = g_sites[hwnd];
    // One target per window; a replacement has to be preceded by RevokeDragDrop.
    if (site.target) return DRAGDROP_E_ALREADYREGISTERED;
    site.target = target;
  }
  // This reference is given back by RevokeDragDrop or, if the window goes first, by DropSiteGone.
  target->AddRef();
  WatchDrops(hwnd);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  IDropTarget* target = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_siteMu);
    auto it = g_sites.find(hwnd);
    if (it == g_sites.end() || !it->second.target) return DRAGDROP_E_NOTREGISTERED;
    target = it->second.target;
    // Only the target is cleared: the entry stays because it also holds acceptFiles.
    it->second.target = nullptr;
  }
  target->Release();
  return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  // The drag follows the cursor over the windows: the GUI thread's business.
  if (!IsGuiThread()) return E_UNEXPECTED;
  // The target last entered. The loop holds its own reference, so a target revoked in the middle
  // of the drag lives until the loop leaves it.
  IDropTarget* current = nullptr;
  HWND currentWnd = nullptr;
  DWORD answer = DROPEFFECT_NONE;
  for (;;) {
    const DWORD keys = KeyState();
    const HRESULT go = source->QueryContinueDrag(GetKeyState(VK_ESCAPE) < 0, keys);
    POINT cursor{};
    GetCursorPos(&cursor);
    const POINTL pt{cursor.x, cursor.y};
    IDropTarget* under = nullptr;
    HWND underWnd = TargetWindowAt(cursor, &under);
    // Checked before the move to a new window, so the leave goes to the target that was entered,
    // not to the one now under the cursor.
    if (go == DRAGDROP_S_CANCEL || FAILED(go)) {
      if (current) current->DragLeave();
      if (current) current->Release();
      return go;
    }
    // Windows are compared, not targets: two windows sharing one target still get a leave and a
    // new enter.
    if (underWnd != currentWnd) {
      if (current) {
        current->DragLeave();
        current->Release();
      }
      current = under;
      currentWnd = underWnd;
      answer = DROPEFFECT_NONE;
      if (current) {
        current->AddRef();
        answer = okEffects;
        if (FAILED(current->DragEnter(data, keys, pt, &answer))) answer = DROPEFFECT_NONE;
      }
    } else if (current) {
      answer = okEffects;
      if (FAILED(current->DragOver(keys, pt, &answer))) answer = DROPEFFECT_NONE;
    }
    // With only copy (1) allowed, a target answering move (2) ends up with none. The scroll bit
    // survives, as it reports scrolling and not a choice of effect.
    answer &= okEffects | DROPEFFECT_SCROLL;
    source->GiveFeedback(answer);
    // Comes after the enter or over call of the same round, so a target has seen DragEnter before
    // its Drop.
    if (go == DRAGDROP_S_DROP) {
      HRESULT result = DRAGDROP_S_CANCEL;
      // Scrolling alone is no consent to a drop; such a target gets a leave and the call reports a
      // cancel.
      if (current && (answer & ~DROPEFFECT_SCROLL) != DROPEFFECT_NONE) {
        DWORD dropped = okEffects;
        if (SUCCEEDED(current->Drop(data, keys, pt, &dropped))) {
          *effect = dropped & okEffects;
          result = DRAGDROP_S_DROP;
        }
      } else if (current) {
        current->DragLeave();
      }
      if (current) current->Release();
      return result;
    }
    // Let the cursor and the buttons move on: run the thread's messages.
    PumpPending();
    // The pause limits the loop to about a hundred rounds a second instead of keeping a processor
    // busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
