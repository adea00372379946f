// The shell namespace: the desktop folder at the root holding its own
// sub-folders and files, the home folder and the virtual computer; the
// computer holding "/" and the volumes mounted for the user; below them the
// file system. Items carry full native paths (see ShlObj.h), so any folder
// object can name, compare and open an item of any level. Hidden entries
// (names starting with '.') are left out unless asked for; a folder that
// cannot be read lists nothing.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStorageInfo>
#include <QString>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ShellInternal.h"
#include "UserInternal.h"
#include "gdi/ImageDC.h"
#include "kernel/Paths.h"
#include "user/ShlObj.h"

const IID IID_IMalloc = {0x7a51c0e1, 0x3f2d, 0x4b8e, {0x91, 0x0c, 0x5e, 0x2a, 0x6d, 0x13, 0x47, 0xb0}};
const IID IID_IEnumIDList = {0x7a51c0e2, 0x3f2d, 0x4b8e, {0x91, 0x0c, 0x5e, 0x2a, 0x6d, 0x13, 0x47, 0xb0}};
const IID IID_IShellFolder = {0x7a51c0e3, 0x3f2d, 0x4b8e, {0x91, 0x0c, 0x5e, 0x2a, 0x6d, 0x13, 0x47, 0xb0}};

namespace {

using platform::user::SingleInterfaceObject;

// The computer's item holds these bytes instead of a path. They do not start with '/', so they can
// never equal a file system item, and KindOf can tell the two apart by content alone.
constexpr char kComputer[] = "::computer";
const wchar_t kDesktopName[] = L"桌面";
const wchar_t kComputerName[] = L"计算机";

// ---- id lists ------------------------------------------------------------------------

const SHITEMID* First(LPCITEMIDLIST pidl) { return pidl ? &pidl->mkid : nullptr; }
// A count below 2 cannot be an item: it ends the list.
bool AtEnd(const SHITEMID* item) { return !item || item->cb < 2; }
// The caller must have checked AtEnd first: a count of 0 would leave the pointer where it is, and
// a walk over the list would never finish.
const SHITEMID* Next(const SHITEMID* item) {
  return reinterpret_cast<const SHITEMID*>(reinterpret_cast<const BYTE*>(item) + item->cb);
}
// The item's count includes its own two bytes, so the payload is cb - 2 bytes long. It needs a
// count of at least 2, which AtEnd guarantees, or the subtraction would wrap.
std::string BytesOf(const SHITEMID* item) {
  return std::string(reinterpret_cast<const char*>(item) + 2, item->cb - 2u);
}
// The last item's bytes; false for an empty (desktop) list.
bool LastBytes(LPCITEMIDLIST pidl, std::string* bytes) {
  const SHITEMID* last = nullptr;
  // The walk keeps the item before the terminator. Because an item holds its whole path, these
  // bytes are enough to identify the target without looking at its parents.
  for (const SHITEMID* i = First(pidl); !AtEnd(i); i = Next(i)) last = i;
  if (!last) return false;
  *bytes = BytesOf(last);
  return true;
}

// One item and the terminator, from the shell's allocator.
LPITEMIDLIST MakeItem(const std::string& bytes) {
  // The count field has 16 bits and covers itself, so at most 65533 bytes fit. A longer payload is
  // refused, since the cast below would cut the count and break the walk.
  if (bytes.size() > 0xFFFFu - 2u) return nullptr;
  // For "/" the item is 3 bytes: a count of 3 in two bytes, then the slash. The two zero bytes of
  // the terminator bring the block to 5.
  const size_t item = 2 + bytes.size();
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(item + 2));
  if (!block) return nullptr;
  const USHORT cb = static_cast<USHORT>(item);
  std::memcpy(block, &cb, 2);
  std::memcpy(block + 2, bytes.data(), bytes.size());
  block[item] = block[item + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(block);
}

// ---- items ---------------------------------------------------------------------------

enum class Kind { Desktop, Home, Computer, Root, Volume, Folder, File, Missing };

// HOME wins when it is set and not empty, then the user database, then "/". Trailing slashes go,
// because KindOf compares this string with item paths exactly: "/home/u/" becomes "/home/u", while
// "/" stays whole.
std::string HomeFolder() {
  const char* home = getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    const passwd* pw = getpwuid(getuid());
    h = pw && pw->pw_dir ? pw->pw_dir : "/";
  }
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  return h;
}

// When the special folder lookup fails, the home folder stands in, so the desktop then lists the
// home folder's entries.
std::string DesktopFolder() {
  WCHAR path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, FALSE)) return HomeFolder();
  return platform::NativePath(path);
}

// stat follows links, so a link to a folder counts as a folder. A path that cannot be examined
// counts as none.
bool IsDir(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool Exists(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0;
}

std::string LastComponent(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

// The prefixes end in a slash, so "/mnt/disk" matches but "/mnt" itself and "/mnt2" do not.
bool UnderVolumeParent(const std::string& native) {
  for (const char* prefix : {"/media/", "/run/media/", "/mnt/"})
    if (native.compare(0, std::strlen(prefix), prefix) == 0) return true;
  return false;
}

// The volumes mounted for the user (removable drives, cameras, other
// disks), as the desktop's file managers show them; system mounts stay out.
std::vector<std::string> Volumes() {
  std::vector<std::string> out;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    const std::string root = v.rootPath().toStdString();
    // A path with a component starting with '.' is left out, in keeping with the rule for hidden
    // entries.
    if (UnderVolumeParent(root) && root.find("/.") == std::string::npos) out.push_back(root);
  }
  // std::unique drops only neighbouring duplicates, so the sort must come first. A root mounted
  // more than once is then listed once.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Classifies an item by asking the disk each time, so the answer can change between calls. The
// order of the tests decides overlaps: when the home folder is "/", it counts as Root. Desktop is
// never returned from here; callers set that kind themselves.
Kind KindOf(const std::string& bytes) {
  if (bytes == kComputer) return Kind::Computer;
  if (bytes.empty() || bytes[0] != '/') return Kind::Missing;
  if (!IsDir(bytes)) return Exists(bytes) ? Kind::File : Kind::Missing;
  if (bytes == "/") return Kind::Root;
  if (bytes == HomeFolder()) return Kind::Home;
  // The storage query gives the root of the volume that contains the path, so only the mount point
  // itself matches: "/media/u/disk" is a Volume, "/media/u/disk/docs" a plain Folder. The prefix
  // test comes first and spares other folders the query.
  if (UnderVolumeParent(bytes) && QStorageInfo(QString::fromStdString(bytes)).rootPath().toStdString() == bytes)
    return Kind::Volume;
  return Kind::Folder;
}

bool IsFolderKind(Kind k) { return k != Kind::File && k != Kind::Missing; }
// This differs from IsFolderKind in two kinds: the computer is a folder without a path, and a file
// has a path without being a folder.
bool OnFileSystem(Kind k) { return k != Kind::Computer && k != Kind::Missing; }

bool Hidden(const char* name) { return name[0] == '.'; }

std::wstring Wide(const std::string& native) { return platform::FromNativePath(native); }

// The entries of a folder as full native paths, with their kinds asked of
// the disk: folders and/or other entries, hidden ones only when asked.
std::vector<std::string> ListFolder(const std::string& folder, SHCONTF flags) {
  std::vector<std::string> out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  // The root already ends in a slash. Without this case its entries would become "//usr" instead
  // of "/usr" and would no longer match paths built elsewhere.
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  while (const dirent* e = readdir(dir)) {
    // A name the layer would read as a path (one holding '\\') is no item:
    // its path would open another file, maybe in another folder.
    if (!platform::IsPlainName(Wide(e->d_name))) continue;
    if (!(flags & SHCONTF_INCLUDEHIDDEN) && Hidden(e->d_name)) continue;
    const std::string full = prefix + e->d_name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0) continue;  // a dangling link names nothing
    // stat has followed any link, so a link to a folder is listed under the folders flag. With
    // neither flag set, nothing is listed.
    if (S_ISDIR(st.st_mode) ? (flags & SHCONTF_FOLDERS) : (flags & SHCONTF_NONFOLDERS)) out.push_back(full);
  }
  closedir(dir);
  // readdir gives no useful order, so the names are put in byte order, which makes a listing
  // repeatable. This is not the order CompareItems defines; a caller wanting that one sorts with
  // CompareIDs.
  std::sort(out.begin(), out.end());
  return out;
}

// Whether a folder holds at least one folder that its listing would show.
bool HasSubFolder(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  bool found = false;
  while (const dirent* e = readdir(dir)) {
    if (Hidden(e->d_name) || !platform::IsPlainName(Wide(e->d_name))) continue;  // also "." and ".."
    // The directory entry's own type usually settles the question without a stat. Links and file
    // systems that report no type need IsDir, and the loop stops at the first hit, which keeps the
    // check cheap in large folders.
    if (e->d_type == DT_DIR || ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && IsDir(prefix + e->d_name))) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Parsing names must lead back to the item, so they use the path: "/home/u/a.txt" gives itself, or
// "a.txt" when the in-folder flag is set too. Other requests get a name to show, such as a
// volume's label.
std::wstring NameOf(const std::string& bytes, Kind kind, SHGDNF flags) {
  if (kind == Kind::Computer) return (flags & SHGDN_FORPARSING) ? Wide(kComputer) : kComputerName;
  if (flags & SHGDN_FORPARSING) return (flags & SHGDN_INFOLDER) ? Wide(LastComponent(bytes)) : Wide(bytes);
  // The text after the last slash of "/" is empty, so the root needs a display name of its own.
  if (kind == Kind::Root) return L"/";
  if (kind == Kind::Volume) {
    const QString label = QStorageInfo(QString::fromStdString(bytes)).name();
    if (!label.isEmpty()) return label.toStdWString();
  }
  // Also reached by a volume without a label, which then shows the last part of its mount path.
  return Wide(LastComponent(bytes));
}

// The shell's order of kinds within a folder.
int Rank(Kind k) {
  switch (k) {
    case Kind::Desktop: return 0;
    case Kind::Home: return 1;
    case Kind::Computer: return 2;
    case Kind::Root: return 3;
    case Kind::Volume: return 4;
    case Kind::Folder: return 5;
    case Kind::File: return 6;
    case Kind::Missing: return 7;
  }
  return 7;
}

// Orders by rank first, so a folder "zeta" precedes a file "alpha" (5 against 6). Within a rank,
// names compare without case, then with case, then by raw bytes. The last step keeps two different
// items with the same name from comparing equal, so only identical bytes give 0.
int CompareItems(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  const Kind ka = KindOf(a), kb = KindOf(b);
  if (Rank(ka) != Rank(kb)) return Rank(ka) < Rank(kb) ? -1 : 1;
  const QString na = QString::fromStdWString(NameOf(a, ka, SHGDN_NORMAL));
  const QString nb = QString::fromStdWString(NameOf(b, kb, SHGDN_NORMAL));
  int r = na.compare(nb, Qt::CaseInsensitive);
  if (!r) r = na.compare(nb, Qt::CaseSensitive);
  if (!r) r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The order travels in the low 16 bits of a success code, to be read back as a signed short. An
// order of -1 becomes 0x0000FFFF, which still passes a success test.
HRESULT ResultOf(int order) { return MAKE_HRESULT(SEVERITY_SUCCESS, 0, static_cast<USHORT>(static_cast<short>(order))); }

// The text is allocated with its terminator and handed over to the caller, who must free it as
// task memory. StrRetToBufW does so when it converts the result.
HRESULT NameOut(const std::wstring& name, STRRET* out) {
  auto* text = static_cast<LPWSTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(WCHAR)));
  if (!text) return E_OUTOFMEMORY;
  std::wmemcpy(text, name.c_str(), name.size() + 1);
  out->uType = STRRET_WSTR;
  out->pOleStr = text;
  return S_OK;
}

// ---- objects -------------------------------------------------------------------------

class Malloc : public SingleInterfaceObject<IMalloc, IID_IMalloc> {
 public:
  void* Alloc(SIZE_T bytes) override { return CoTaskMemAlloc(bytes); }
  void* Realloc(void* block, SIZE_T bytes) override {
    if (!block) return CoTaskMemAlloc(bytes);
    // A size of zero frees the block and returns null, so here a null result does not mean
    // failure. For a nonzero size, null means that the old block is unchanged and still the
    // caller's.
    if (!bytes) {
      CoTaskMemFree(block);
      return nullptr;
    }
    return std::realloc(block, bytes);  // task memory is the C heap
  }
  void Free(void* block) override { CoTaskMemFree(block); }
};

// Works on a list captured when the enumeration began, so later changes on disk do not shift the
// position. An item may therefore name something that is gone by the time it is used.
class EnumItems : public SingleInterfaceObject<IEnumIDList, IID_IEnumIDList> {
 public:
  explicit EnumItems(std::vector<std::string> items, size_t at = 0) : items_(std::move(items)), at_(at) {}
  HRESULT Next(ULONG count, PITEMID_CHILD* out, ULONG* fetched) override {
    // Without a fetched count the caller could not tell how many slots were filled, so leaving it
    // out is accepted only when asking for a single item.
    if (!out || (!fetched && count != 1)) return E_INVALIDARG;
    ULONG n = 0;
    while (n < count && at_ < items_.size()) {
      PITEMID_CHILD item = MakeItem(items_[at_++]);
      // An item that cannot be built is passed over and the loop goes on to the next one. The
      // position has already moved, so it is not tried again.
      if (!item) continue;
      out[n++] = item;
    }
    if (fetched) *fetched = n;
    // S_FALSE marks a short batch, not an empty one. With three items and batches of two, the
    // first call returns S_OK with 2 and the second S_FALSE with 1, whose item the caller must
    // still free.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const size_t left = items_.size() - at_;
    // The step is capped at what is left, so the position never passes the end and the subtraction
    // above cannot wrap.
    at_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumIDList** copy) override {
    if (!copy) return E_POINTER;
    *copy = new EnumItems(items_, at_);
    return S_OK;
  }

 private:
  std::vector<std::string> items_;
  size_t at_;
};

// The place matters only to EnumObjects. The other methods work from the item they are given,
// which holds a full path, so they give the same answer on any folder object.
class Folder : public SingleInterfaceObject<IShellFolder, IID_IShellFolder> {
 public:
  // `place`: empty for the desktop, kComputer, or a folder's native path.
  explicit Folder(std::string place) : place_(std::move(place)) {}

  HRESULT EnumObjects(HWND, SHCONTF flags, IEnumIDList** items) override {
    if (!items) return E_POINTER;
    std::vector<std::string> list;
    if (place_.empty()) {
      if (flags & SHCONTF_FOLDERS) {
        // The virtual entries come first and only when folders are asked for. The home folder is
        // dropped if it does not exist, but the computer is listed regardless because it needs no
        // disk.
        const std::string home = HomeFolder();
        if (IsDir(home)) list.push_back(home);
        list.push_back(kComputer);
      }
      const std::string desktop = DesktopFolder();
      if (IsDir(desktop)) {
        for (std::string& entry : ListFolder(desktop, flags)) list.push_back(std::move(entry));
      }
    } else if (place_ == kComputer) {
      if (flags & SHCONTF_FOLDERS) {
        list.push_back("/");
        for (std::string& v : Volumes()) list.push_back(std::move(v));
      }
    } else {
      list = ListFolder(place_, flags);
    }
    *items = new EnumItems(std::move(list));
    return S_OK;
  }

  HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx*, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the last item is looked at, so a list of several levels binds straight to the deepest
    // one. An empty list is refused; the desktop comes from SHGetDesktopFolder.
    std::string bytes;
    if (!LastBytes(pidl, &bytes)) return E_INVALIDARG;
    if (!IsEqualIID(iid, IID_IShellFolder)) return E_NOINTERFACE;
    const Kind kind = KindOf(bytes);
    if (!IsFolderKind(kind)) return E_FAIL;
    *out = static_cast<IShellFolder*>(new Folder(bytes));
    return S_OK;
  }

  HRESULT CompareIDs(LPARAM, PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) override {
    if (!first || !second) return E_INVALIDARG;
    const SHITEMID* a = First(first);
    const SHITEMID* b = First(second);
    // Walks both lists in step and lets the first unequal pair decide. If one list ends first, it
    // sorts before the longer one, so a parent precedes its descendants; two lists ending together
    // are equal.
    for (;; a = Next(a), b = Next(b)) {
      if (AtEnd(a) || AtEnd(b)) return ResultOf(AtEnd(a) == AtEnd(b) ? 0 : (AtEnd(a) ? -1 : 1));
      if (const int r = CompareItems(BytesOf(a), BytesOf(b))) return ResultOf(r);
    }
  }

  HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items, SFGAOF* attributes) override {
    if (!attributes || (count && !items)) return E_INVALIDARG;
    // The parameter is both question and answer. The result keeps the asked bits that every item
    // has, so a folder and a file together lose the folder bit. With no items the request comes
    // back unchanged.
    const SFGAOF asked = *attributes;
    SFGAOF common = asked;
    for (UINT i = 0; i < count; ++i) {
      std::string bytes;
      if (!LastBytes(items[i], &bytes)) return E_INVALIDARG;
      const Kind kind = KindOf(bytes);
      SFGAOF have = 0;
      if (IsFolderKind(kind)) have |= SFGAO_FOLDER;
      if (OnFileSystem(kind)) have |= SFGAO_FILESYSTEM;
      if (IsFolderKind(kind)) have |= SFGAO_FILESYSANCESTOR;
      // This bit can mean reading a directory, so it is worked out only when asked for. The
      // computer always has it, since its folder listing always includes "/".
      if ((asked & SFGAO_HASSUBFOLDER) && (kind == Kind::Computer || (IsFolderKind(kind) && HasSubFolder(bytes))))
        have |= SFGAO_HASSUBFOLDER;
      common &= have;
    }
    *attributes = common;
    return S_OK;
  }

  HRESULT GetDisplayNameOf(PCUITEMID_CHILD item, SHGDNF flags, STRRET* name) override {
    if (!name) return E_POINTER;
    std::string bytes;
    if (!LastBytes(item, &bytes)) return E_INVALIDARG;
    const Kind kind = KindOf(bytes);
    // The item may outlive its file. Once the path no longer exists there is no name to give, even
    // though the bytes are still there.
    if (kind == Kind::Missing) return E_FAIL;
    return NameOut(NameOf(bytes, kind, flags), name);
  }

 private:
  ~Folder() override = default;
  std::string place_;
};

// ---- the system icon lists ---------------------------------------------------------

enum IconIndex { kIconFile, kIconFolder, kIconFolderOpen, kIconDesktop, kIconComputer, kIconDrive, kIconHome, kIconCount };

// The icons drawn on a 16-unit grid, in the program's warm colours.
QImage PaintIcon(int which, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawing coordinates stay in the 16-unit grid for both sizes; at 32 pixels the factor is 2, so
  // pen widths double as well.
  p.scale(size / 16.0, size / 16.0);
  const QColor outline(0x8a, 0x5a, 0x3c), peach(0xf6, 0xb8, 0x8a), cream(0xfd, 0xf3, 0xe1), green(0x8c, 0xc0, 0x7a),
      screen(0xbf, 0xdf, 0xe8), grey(0xb9, 0xb1, 0xa6);
  p.setPen(QPen(outline, 0.9));
  auto folder = [&](bool open) {
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setBrush(peach.darker(112));
    p.drawPath(back);
    p.setBrush(peach);
    if (open) {
      p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    } else {
      p.drawRoundedRect(QRectF(1.5, 6.5, 13, 7), 1, 1);
    }
  };
  switch (which) {
    case kIconFile:
      p.setBrush(cream);
      p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(10, 1.5), QPointF(12.5, 4), QPointF(12.5, 14.5), QPointF(3.5, 14.5)}));
      p.drawLine(QPointF(10, 1.5), QPointF(10, 4));
      p.drawLine(QPointF(10, 4), QPointF(12.5, 4));
      break;
    case kIconFolder: folder(false); break;
    case kIconFolderOpen: folder(true); break;
    case kIconDesktop:
    case kIconComputer:
      p.setBrush(cream);
      p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 1.2, 1.2);
      p.setBrush(which == kIconDesktop ? green : screen);
      p.drawRect(QRectF(3, 4, 10, 6));
      p.setBrush(grey);
      p.drawRect(QRectF(6.5, 11.5, 3, 1.5));
      p.drawRoundedRect(QRectF(4, 13, 8, 1.5), 0.7, 0.7);
      break;
    case kIconDrive:
      p.setBrush(grey.lighter(115));
      p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
      // The outline is turned off for the small light only. The pen stays off afterwards, so
      // anything added to this case that needs an outline must set it again.
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawEllipse(QRectF(11, 8, 2, 2));
      break;
    case kIconHome:
      p.setBrush(cream);
      p.drawRect(QRectF(3.5, 7.5, 9, 7));
      p.setBrush(peach);
      p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(8, 1.5), QPointF(15, 8)}));
      p.setBrush(green);
      p.drawRect(QRectF(7, 10.5, 2.5, 4));
      break;
    default: break;
  }
  return image;
}

// Made on first use. A list that a caller destroyed after all (it belongs
// to the system) is made again rather than handed out dead.
HIMAGELIST SystemList(bool small) {
  // One lock covers both sizes, so two threads asking at once cannot both build a list.
  static std::mutex mu;
  static HIMAGELIST lists[2] = {nullptr, nullptr};
  std::lock_guard<std::mutex> lock(mu);
  HIMAGELIST& list = lists[small ? 1 : 0];
  // The image count serves as the sign of a usable list: anything other than the full set leads to
  // a rebuild.
  if (!list || ImageList_GetImageCount(list) != kIconCount) {
    const int size = small ? 16 : 32;
    list = ImageList_Create(size, size, ILC_COLOR32, kIconCount, 1);
    // Images are appended in enum order, which makes each IconIndex value its position in the
    // list. IconOf relies on this, so a new icon needs its enum value before kIconCount and a case
    // in PaintIcon.
    for (int i = 0; i < kIconCount; ++i) {
      HICON icon = platform::gdi::MakeIcon(PaintIcon(i, size));
      ImageList_ReplaceIcon(list, -1, icon);
      DestroyIcon(icon);
    }
  }
  return list;
}

int IconOf(Kind kind, bool open) {
  switch (kind) {
    case Kind::Desktop: return kIconDesktop;
    case Kind::Home: return kIconHome;
    case Kind::Computer: return kIconComputer;
    case Kind::Root:
    case Kind::Volume: return kIconDrive;
    case Kind::Folder: return open ? kIconFolderOpen : kIconFolder;
    case Kind::File:
    case Kind::Missing: return kIconFile;
  }
  return kIconFile;
}

}  // namespace

// ---- id lists ----------------------------------------------------------------------

UINT ILGetSize(LPCITEMIDLIST pidl) {
  if (!pidl) return 0;
  // Starts at 2 for the terminator, so an empty list measures 2 and the single item "/" 5. Null
  // measures 0, which callers must tell apart before subtracting the terminator.
  UINT size = 2;
  for (const SHITEMID* i = First(pidl); !AtEnd(i); i = Next(i)) size += i->cb;
  return size;
}

// Returns a pointer into the same block, not a copy, so it must not be freed. After the last item
// it points at the terminator, an empty list; null comes only when the given list is already at
// its end.
LPITEMIDLIST ILGetNext(LPCITEMIDLIST pidl) {
  if (AtEnd(First(pidl))) return nullptr;
  return reinterpret_cast<LPITEMIDLIST>(const_cast<SHITEMID*>(Next(First(pidl))));
}

LPITEMIDLIST ILFindLastID(LPCITEMIDLIST pidl) {
  if (!pidl) return nullptr;
  // An empty list yields its own terminator. Otherwise the result is the last item followed by the
  // terminator, which is itself a valid one-item list inside the caller's block.
  const SHITEMID* last = First(pidl);
  for (const SHITEMID* i = First(pidl); !AtEnd(i); i = Next(i)) last = i;
  return reinterpret_cast<LPITEMIDLIST>(const_cast<SHITEMID*>(last));
}

LPITEMIDLIST ILClone(LPCITEMIDLIST pidl) { return pidl ? ILCombine(pidl, nullptr) : nullptr; }

LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  // The terminators are left out of both lengths and one is written at the end. Joining "/" (5
  // bytes) and "/home" (9 bytes) copies 3 and 7 bytes and allocates 12. Null counts as an empty
  // list.
  const UINT a = first ? ILGetSize(first) - 2 : 0;
  const UINT b = second ? ILGetSize(second) - 2 : 0;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(a + b + 2));
  if (!block) return nullptr;
  if (a) std::memcpy(block, first, a);
  if (b) std::memcpy(block + a, second, b);
  block[a + b] = block[a + b + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(block);
}

// Makes one item holding the whole path, not one per component, and does not check that it exists.
// The trailing slash is dropped so that the bytes match those a listing produces.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path) {
  if (!path) return nullptr;
  std::wstring full = platform::NormalizePath(path);
  if (full.empty() || full[0] != L'/') return nullptr;
  if (full.size() > 1 && full.back() == L'/') full.pop_back();
  return MakeItem(platform::NativePath(full));
}

void ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path) {
  if (!pidl || !path) return FALSE;
  // Cleared before anything can fail, so after a failed lookup the caller's buffer holds an empty
  // string.
  path[0] = L'\0';
  std::string bytes;
  std::wstring text;
  // An empty list stands for the desktop, so its path is looked up instead of being read from an
  // item.
  if (!LastBytes(pidl, &bytes)) {
    WCHAR desktop[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOP, FALSE)) return FALSE;
    text = desktop;
  } else {
    if (bytes.empty() || bytes[0] != '/') return FALSE;  // a virtual folder has no path
    text = Wide(bytes);
  }
  // The buffer is taken to hold MAX_PATH characters. A path that does not fit with its terminator
  // is refused, because a shortened one would name something else.
  if (text.size() >= MAX_PATH) return FALSE;
  std::wmemcpy(path, text.c_str(), text.size() + 1);
  return TRUE;
}

// ---- allocator, names, folders ------------------------------------------------------

HRESULT SHGetMalloc(IMalloc** malloc) {
  if (!malloc) return E_POINTER;
  static Malloc* shared = new Malloc;  // never released: one for the process
  // Each caller gets a reference of its own and should release it; the one held here keeps the
  // object alive.
  shared->AddRef();
  *malloc = shared;
  return S_OK;
}

HRESULT StrRetToBufW(STRRET* name, LPCITEMIDLIST item, LPWSTR buffer, UINT count) {
  if (!name || !buffer || !count) return E_INVALIDARG;
  std::wstring text;
  switch (name->uType) {
    case STRRET_WSTR:
      if (name->pOleStr) text = name->pOleStr;
      // The conversion uses up the string: it is freed and the pointer cleared, so a second call
      // on the same structure yields empty text instead of freeing twice.
      CoTaskMemFree(name->pOleStr);
      name->pOleStr = nullptr;
      break;
    case STRRET_CSTR: text = platform::FromNativePath(std::string(name->cStr, strnlen(name->cStr, MAX_PATH))); break;
    case STRRET_OFFSET: {
      if (!item) return E_INVALIDARG;
      // The offset counts bytes from the start of the item, so this form cannot be resolved
      // without the item it came from.
      const char* s = reinterpret_cast<const char*>(item) + name->uOffset;
      text = platform::FromNativePath(s);
      break;
    }
    default: return E_INVALIDARG;
  }
  // Text that is too long is cut, not refused: with room for 4, "hello" becomes "hel" and the
  // terminator. The check for a zero count above keeps count - 1 from wrapping.
  if (text.size() >= count) text.resize(count - 1);
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return S_OK;
}

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
  if (!folder) return E_POINTER;
  *folder = new Folder(std::string());
  return S_OK;
}

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD, SHFILEINFOW* info, UINT, UINT flags) {
  if (!path) return 0;
  std::string bytes;
  Kind kind = Kind::Missing;
  bool onlyList = false;
  // With this flag the path argument is really an id list and must not be read as text. An empty
  // list means the desktop.
  if (flags & SHGFI_PIDL) {
    if (!LastBytes(reinterpret_cast<LPCITEMIDLIST>(path), &bytes)) {
      kind = Kind::Desktop;
    } else {
      kind = KindOf(bytes);
    }
  } else if (platform::IsDrivePath(path)) {
    onlyList = true;  // no drive exists here: the caller wants the list
    kind = Kind::Root;
  } else {
    std::wstring wide = platform::NormalizePath(path);
    if (wide.size() > 1 && wide.back() == L'/') wide.pop_back();
    bytes = platform::NativePath(wide);
    // The desktop's folder is tested first, because KindOf would report it as an ordinary folder
    // and it would lose its own icon and name.
    kind = bytes == DesktopFolder() ? Kind::Desktop : KindOf(bytes);
  }
  if (kind == Kind::Missing && !onlyList) return 0;
  if (info) {
    if (flags & SHGFI_SYSICONINDEX) info->iIcon = IconOf(kind, (flags & SHGFI_OPENICON) != 0);
    if (flags & SHGFI_DISPLAYNAME) {
      std::wstring name = kind == Kind::Desktop ? kDesktopName : NameOf(bytes, kind, SHGDN_NORMAL);
      if (onlyList) name = path;
      // A display name is only shown, so it is shortened to fit the MAX_PATH buffer instead of
      // making the call fail.
      if (name.size() >= MAX_PATH) name.resize(MAX_PATH - 1);
      std::wmemcpy(info->szDisplayName, name.c_str(), name.size() + 1);
    }
  }
  // When the icon index is asked for, the return value is the shared image list that the index
  // refers to. The system owns that list, so the caller must not destroy it. Otherwise the result
  // is just 1 for success.
  if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(SystemList((flags & SHGFI_SMALLICON) != 0));
  return 1;
}
