// The clipboard over the desktop's clipboard (QClipboard). Each format maps
// to a MIME type: text to text/plain, dropped files to text/uri-list,
// registered formats to their own type, so another program of the system
// sees them too. Data set while the clipboard is open reaches the desktop
// when it is closed. Threads other than the GUI thread keep a copy of what
// the process put last.
#include <QApplication>
#include <QClipboard>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <mutex>

#include "ShellInternal.h"
#include "UserInternal.h"

namespace platform::user {
namespace {

// PutFormat writes registered formats under this prefix, and FormatsOfMime recognises them by it
// and strips it again, so both sides must share it. A format named "My Data" travels as
// application/x-ovelle-My%20Data.
const QString kFormatPrefix = QStringLiteral("application/x-ovelle-");
constexpr UINT kFirstRegistered = 0xC000;

std::mutex g_formatMu;
// Names are only ever appended, so a number handed out stays valid as long as the process runs:
// index 2 is always 0xC002.
std::vector<std::wstring> g_formatNames;  // index = number - kFirstRegistered

std::wstring Lower(const std::wstring& s) {
  std::wstring out = s;
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

// Returns a copy, since the vector may reallocate once the lock is released. An empty result means
// the number was never registered; the lower bound is tested first so that the unsigned
// subtraction cannot wrap.
std::wstring RegisteredName(UINT format) {
  std::lock_guard<std::mutex> lock(g_formatMu);
  if (format < kFirstRegistered || format - kFirstRegistered >= g_formatNames.size()) return {};
  return g_formatNames[format - kFirstRegistered];
}

// Wide text of a block, up to its terminator or its end.
QString WideText(const std::vector<unsigned char>& bytes) {
  // The division drops trailing bytes that do not fill a whole character; a block without a
  // terminator ends at its last full one.
  const size_t n = bytes.size() / sizeof(wchar_t);
  const auto* chars = reinterpret_cast<const wchar_t*>(bytes.data());
  size_t len = 0;
  while (len < n && chars[len]) ++len;
  return QString::fromWCharArray(chars, static_cast<qsizetype>(len));
}

QByteArray NarrowText(const std::vector<unsigned char>& bytes) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  const void* end = std::memchr(begin, 0, bytes.size());
  return QByteArray(begin, end ? static_cast<const char*>(end) - begin : static_cast<qsizetype>(bytes.size()));
}

// The caller owns the block. A size of zero skips the lock and the copy, as there is nothing to
// write.
HGLOBAL BlockOfBytes(const void* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (size) std::memcpy(GlobalLock(block), data, size);
  if (size) GlobalUnlock(block);
  return block;
}

std::vector<std::wstring> LocalFiles(const QMimeData& mime) {
  std::vector<std::wstring> files;
  for (const QUrl& url : mime.urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdWString());
  return files;
}

}  // namespace

// Percent-encoding keeps spaces and non-ASCII characters of the name out of the MIME type.
// SetClipboardData relies on the empty result to reject unknown numbers.
QString MimeOfRegisteredFormat(UINT format) {
  const std::wstring name = RegisteredName(format);
  if (name.empty()) return {};
  return kFormatPrefix + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdWString(name)));
}

void PutFormat(MimeMap* mime, UINT format, const std::vector<unsigned char>& bytes) {
  switch (format) {
    case CF_UNICODETEXT:
      (*mime)[QStringLiteral("text/plain")] = WideText(bytes).toUtf8();
      break;
    case CF_TEXT:
      // The wide text wins when both are set, as it carries every character.
      if (!mime->count(QStringLiteral("text/plain"))) (*mime)[QStringLiteral("text/plain")] = NarrowText(bytes);
      break;
    case CF_HDROP: {
      QByteArray list;
      // DragQueryFileW reads from a block handle, so the bytes go into a temporary one that is
      // freed after the loop.
      HGLOBAL block = BlockOfBytes(bytes.data(), bytes.size());
      const UINT count = DragQueryFileW(block, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // The returned length leaves out the terminator. For "/a b" it is 4, so the buffer gets 5
        // characters and pop_back removes the terminator afterwards.
        std::wstring name(DragQueryFileW(block, i, nullptr, 0) + 1, L'\0');
        DragQueryFileW(block, i, name.data(), static_cast<UINT>(name.size()));
        name.pop_back();
        list += QUrl::fromLocalFile(QString::fromStdWString(name)).toEncoded() + "\r\n";
      }
      GlobalFree(block);
      (*mime)[QStringLiteral("text/uri-list")] = list;
      break;
    }
    default: {
      const QString type = MimeOfRegisteredFormat(format);
      if (!type.isEmpty())
        (*mime)[type] = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
  }
}

// Either text format is offered whenever there is text, whichever of them was set. A list of URLs
// counts as dropped files only if at least one is local, so web links alone do not.
bool MimeOffers(const QMimeData& mime, UINT format) {
  switch (format) {
    case CF_UNICODETEXT:
    case CF_TEXT:
      return mime.hasText();
    case CF_HDROP:
      return !LocalFiles(mime).empty();
    default: {
      const QString type = MimeOfRegisteredFormat(format);
      return !type.isEmpty() && mime.hasFormat(type);
    }
  }
}

// The caller owns the returned block; null means the format is not offered. The drop point matters
// only for CF_HDROP.
HGLOBAL BlockFromMime(const QMimeData& mime, UINT format, POINT dropPoint) {
  if (!MimeOffers(mime, format)) return nullptr;
  switch (format) {
    case CF_UNICODETEXT: {
      std::wstring text = mime.text().toStdWString();
      // The extra character is the terminator that readers of the block look for: "abc" takes 4
      // characters, not 3. Registered formats below get their exact bytes, with nothing added.
      return BlockOfBytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }
    case CF_TEXT: {
      QByteArray text = mime.text().toUtf8();
      return BlockOfBytes(text.constData(), static_cast<size_t>(text.size()) + 1);
    }
    case CF_HDROP:
      return MakeDropBlock(LocalFiles(mime), dropPoint, false);
    default: {
      QByteArray bytes = mime.data(MimeOfRegisteredFormat(format));
      return BlockOfBytes(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
  }
}

std::vector<UINT> FormatsOfMime(const QMimeData& mime) {
  std::vector<UINT> formats;
  if (mime.hasText()) {
    formats.push_back(CF_UNICODETEXT);
    formats.push_back(CF_TEXT);
  }
  if (MimeOffers(mime, CF_HDROP)) formats.push_back(CF_HDROP);
  for (const QString& type : mime.formats()) {
    if (!type.startsWith(kFormatPrefix)) continue;
    const QString name = QUrl::fromPercentEncoding(type.mid(kFormatPrefix.size()).toUtf8());
    // Registering the decoded name gives a format put there by another process a number in this
    // one; a name already known here keeps its number.
    formats.push_back(RegisterClipboardFormatW(name.toStdWString().c_str()));
  }
  return formats;
}

void FillMime(QMimeData* target, const MimeMap& mime) {
  for (const auto& [type, bytes] : mime) target->setData(type, bytes);
}

MimeMap MimeMapOf(const QMimeData& mime) {
  MimeMap out;
  for (const QString& type : mime.formats()) out[type] = mime.data(type);
  return out;
}

namespace {

// One instance serves the whole process. The helpers taking a Clipboard& do not lock, so their
// callers must already hold mu. An openThread of 0 means closed.
struct Clipboard {
  std::mutex mu;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  // Set by EmptyClipboard: the old contents are then dropped on closing, instead of being merged
  // with pending.
  bool emptied = false;
  MimeMap pending;             // set since it was opened
  MimeMap local;               // what the process put last
  // Holds at most one block per format; replacing an entry or emptying the clipboard frees the
  // block, so callers must not free it themselves.
  std::map<UINT, HGLOBAL> given;  // blocks taken over or handed out
};

Clipboard& Clip() {
  static Clipboard c;
  return c;
}

bool OpenedHere(Clipboard& c) {
  if (c.openThread != GetCurrentThreadId()) {
    SetLastError(1418);  // ERROR_CLIPBOARD_NOT_OPEN
    return false;
  }
  return true;
}

void Forget(Clipboard& c, UINT format) {
  auto it = c.given.find(format);
  if (it == c.given.end()) return;
  GlobalFree(it->second);
  c.given.erase(it);
}

void ForgetAll(Clipboard& c) {
  for (auto& [format, block] : c.given) GlobalFree(block);
  c.given.clear();
}

// Hands the contents to the desktop's clipboard on the GUI thread.
void Publish(const MimeMap& mime) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  // Captures the map by value, because a queued call runs after the caller's map may be gone.
  auto apply = [mime] {
    if (QClipboard* board = QGuiApplication::clipboard()) {
      auto* data = new QMimeData;
      FillMime(data, mime);
      // The desktop clipboard takes ownership of data.
      board->setMimeData(data);
    }
  };
  // Other threads queue the call without waiting for it: CloseClipboard still holds mu here, and
  // the GUI thread could be blocked on that same lock.
  if (IsGuiThread()) apply();
  else QMetaObject::invokeMethod(qApp, apply, Qt::QueuedConnection);
}

// What the clipboard holds now, as seen from the calling thread.
MimeMap Current(Clipboard& c) {
  // QClipboard is used on the GUI thread only. Other threads get the local copy, which does not
  // show what other programs have copied since.
  if (IsGuiThread()) {
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) return MimeMapOf(*data);
    return {};
  }
  return c.local;
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

// Names are compared without regard to case, so "Rich" and "RICH" share one number, while the
// spelling registered first is the one stored.
UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::wstring key = Lower(name);
  std::lock_guard<std::mutex> lock(g_formatMu);
  for (size_t i = 0; i < g_formatNames.size(); ++i)
    if (Lower(g_formatNames[i]) == key) return static_cast<UINT>(kFirstRegistered + i);
  // With 0x3FFF names the last number given out is 0xFFFE, which keeps the numbers within 16 bits.
  if (g_formatNames.size() >= 0x3FFF) return 0;
  g_formatNames.emplace_back(name);
  return static_cast<UINT>(kFirstRegistered + g_formatNames.size() - 1);
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int maxCount) {
  const std::wstring text = RegisteredName(format);
  if (text.empty() || !name || maxCount <= 0) return 0;
  // One place is reserved for the terminator: "Link" with maxCount 3 yields "Li" and returns 2.
  const size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
  std::wmemcpy(name, text.c_str(), n);
  name[n] = L'\0';
  return static_cast<int>(n);
}

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> lock(c.mu);
  const DWORD me = GetCurrentThreadId();
  if (c.openThread && c.openThread != me) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Opening again from the same thread keeps what was already set and only changes the window.
  // Another thread is refused at once rather than made to wait.
  if (c.openThread != me) {
    c.emptied = false;
    c.pending.clear();
  }
  c.openThread = me;
  c.openWindow = owner;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> lock(c.mu);
  if (!OpenedHere(c)) return FALSE;
  c.emptied = true;
  c.pending.clear();
  // Blocks from earlier GetClipboardData calls are freed here too, so their handles must not be
  // used after this.
  ForgetAll(c);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> lock(c.mu);
  if (!OpenedHere(c)) return nullptr;
  const std::vector<unsigned char>* bytes = platform::GlobalBytes(block);
  if (!bytes || (format != CF_UNICODETEXT && format != CF_TEXT && format != CF_HDROP &&
                 MimeOfRegisteredFormat(format).isEmpty())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PutFormat(&c.pending, format, *bytes);
  // The clipboard owns the block from now on; it is freed with the contents.
  Forget(c, format);
  c.given[format] = block;
  return block;
}

BOOL CloseClipboard() {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> lock(c.mu);
  if (!OpenedHere(c)) return FALSE;
  // A clipboard opened only for reading leaves the desktop's contents untouched.
  if (c.emptied || !c.pending.empty()) {
    // Without EmptyClipboard the new data is laid over the present contents: if those hold text
    // and a registered format was set, both are published.
    MimeMap next = c.emptied ? MimeMap{} : Current(c);
    for (const auto& [type, bytes] : c.pending) next[type] = bytes;
    c.local = next;
    Publish(next);
  }
  c.openThread = 0;
  c.openWindow = nullptr;
  c.emptied = false;
  c.pending.clear();
  return TRUE;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> lock(c.mu);
  if (!OpenedHere(c)) return nullptr;
  // Builds the same merged view that CloseClipboard would publish, so a thread can read back its
  // own data before closing.
  MimeMap now = c.emptied ? MimeMap{} : Current(c);
  for (const auto& [type, bytes] : c.pending) now[type] = bytes;
  QMimeData data;
  FillMime(&data, now);
  HGLOBAL block = BlockFromMime(data, format);
  if (!block) {
    SetLastError(1168);  // ERROR_NOT_FOUND
    return nullptr;
  }
  // Kept until the format is read again or the clipboard is emptied.
  Forget(c, format);
  c.given[format] = block;
  return block;
}

// Needs no prior OpenClipboard. It answers through the same MimeOffers test that BlockFromMime
// applies before making a block.
BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> lock(c.mu);
  QMimeData data;
  FillMime(&data, Current(c));
  return MimeOffers(data, format);
}
