/*
 * Keeps the files of pages and templates in step with the rows that name them. Path checks compare
 * normalized text and then walk the folders, and the functions that read names or delete by root
 * rest on them. A copy group is filled, then prepared, and then either committed at once or turned
 * into moves that the caller records, releases and later makes with FinishMove. Names for new
 * files come from an allocator that avoids those in use.
 */
#include "PageFiles.h"

#include <cwctype>

#include "foundation/Tools.h"
#include "kernel/Kernel.h"
#include "kernel/Paths.h"

namespace pagefiles {

namespace {

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::wstring FileName(const std::wstring& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Extension(const std::wstring& path) {
  const std::wstring name = FileName(path);
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// Only the last dot splits the name: "a.b.jpg" gives "a.b", and a name whose only dot comes first
// gives an empty string.
std::wstring BareName(const std::wstring& path) {
  const std::wstring name = FileName(path);
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring NameKey(const std::wstring& name) {
  std::wstring key = name;
  for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return key;
}

// The path must go on with a separator after root, so with root "C:/a" the path "C:/ab/x" fails,
// and so does root itself. The last part is not tested for being a link; ReadsInside adds that
// test.
bool IsInside(const std::wstring& root, const std::wstring& path) {
  std::wstring base = platform::NormalizePath(root);
  while (!base.empty() && base.back() == L'/') base.pop_back();
  const std::wstring full = platform::NormalizePath(path);
  if (base.empty() || full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0 ||
      full[base.size()] != L'/')
    return false;
  // Walk down from the root: no "..", and no folder on the way that is a link.
  std::wstring walked = base;
  size_t start = base.size() + 1;
  while (start < full.size()) {
    size_t end = full.find(L'/', start);
    const bool last = end == std::wstring::npos;
    if (last) end = full.size();
    const std::wstring part = full.substr(start, end - start);
    if (part.empty() || part == L"..") return false;
    walked += L"/" + part;
    // A folder that does not exist is not seen as a link, so a path can be checked before it is
    // made.
    if (!last && IsLink(walked)) return false;
    start = end + 1;
  }
  return true;
}

bool DeleteInside(const std::wstring& root, const std::wstring& path) {
  if (!IsInside(root, path)) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return DeleteFileW(path.c_str()) != FALSE;
}

void DeleteFolderInside(const std::wstring& root, const std::wstring& folder) {
  if (!IsInside(root, folder)) return;
  // A link is kept from DeleteFolder, so that the files it leads to are not deleted with it.
  if (IsLink(folder)) {
    DeleteFileW(folder.c_str());
    return;
  }
  CTools::DeleteFolder(folder.c_str());
}

bool ReadsInside(const std::wstring& root, const std::wstring& path) {
  return IsInside(root, path) && !IsLink(path);
}

std::wstring FileInside(const std::wstring& folder, const std::wstring& name) {
  if (name.empty()) return std::wstring();
  const std::wstring path = platform::JoinPath(folder, name);
  return ReadsInside(folder, path) ? path : std::wstring();
}

// The first check starts below folder and cannot see that folder itself is a link; the second
// walks down from root and does.
bool ReadsInside(const std::wstring& root, const std::wstring& folder, const std::wstring& path) {
  return ReadsInside(folder, path) && IsInside(root, path);
}

std::wstring FileInside(const std::wstring& root, const std::wstring& folder, const std::wstring& name) {
  const std::wstring path = FileInside(folder, name);
  return !path.empty() && IsInside(root, path) ? path : std::wstring();
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
  if (!Exists(a) || !Exists(b)) return false;
  return platform::ResolvePath(a) == platform::ResolvePath(b);
}

// Unlike IsInside, this does not look for links or "..". Root itself gives an empty result just as
// an outside path does, and CommitWithFiles then moves the files without recording them.
std::wstring PathBelow(const std::wstring& root, const std::wstring& path) {
  std::wstring base = platform::NormalizePath(root);
  while (!base.empty() && base.back() == L'/') base.pop_back();
  std::wstring full = platform::NormalizePath(path);
  while (!full.empty() && full.back() == L'/') full.pop_back();
  if (base.empty() || full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0 ||
      full[base.size()] != L'/')
    return std::wstring();
  return full.substr(base.size() + 1);
}

bool IsTemporaryName(const std::wstring& name, const std::wstring& of) {
  static const std::wstring kTail = L".tmp";
  if (name.find_first_of(L"\\/") != std::wstring::npos || name.size() <= kTail.size() ||
      name.compare(name.size() - kTail.size(), kTail.size(), kTail) != 0)
    return false;
  const std::wstring rest = name.substr(0, name.size() - kTail.size());
  // For "a.jpg.0.tmp" the rest is "a.jpg.0", and its last dot parts "a.jpg" from the number.
  // "a.tmp" has no number and fails, so an ordinary .tmp file is not taken for a group's own.
  const size_t dot = rest.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0 || dot + 1 == rest.size()) return false;
  for (size_t i = dot + 1; i < rest.size(); ++i)
    if (rest[i] < L'0' || rest[i] > L'9') return false;
  return of.empty() || (dot == of.size() && rest.compare(0, dot, of) == 0);
}

void FinishMove(const std::wstring& root, const std::wstring& folder, const FileMove& move) {
  const auto bare = [](const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(L"\\/") == std::wstring::npos;
  };
  if (!bare(move.name)) return;
  const std::wstring destination = platform::JoinPath(folder, move.name);
  if (!IsInside(root, destination)) return;
  if (move.temporary.empty()) {
    DeleteInside(root, destination);
    return;
  }
  if (!IsTemporaryName(move.temporary, move.name)) return;
  const std::wstring temporary = platform::JoinPath(folder, move.temporary);
  // A temporary that is gone is taken as moved already, as when an earlier run stopped before its
  // record was deleted.
  if (!IsInside(root, temporary) || !Exists(temporary)) return;
  // A temporary that cannot take its name goes, as Commit lets it go.
  if (!MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING))
    DeleteInside(root, temporary);
}

void RemoveTemporaries(const std::wstring& root, const std::wstring& folder) {
  // IsInside does not test the last part for being a link. Adding a name below folder makes folder
  // a part on the way, so it is tested too.
  if (!IsInside(root, platform::JoinPath(folder, L"x"))) return;
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(platform::JoinPath(folder, L"*.tmp").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryName(data.cFileName))
      found.push_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  for (const std::wstring& name : found) DeleteInside(root, platform::JoinPath(folder, name));
}

CFileCopyGroup::~CFileCopyGroup() {
  // A path still set in temporary means that the group owns the file. Commit clears it after a
  // move and Release clears it on handing over, so what remains here has no other owner.
  for (const Item& item : m_items)
    if (!item.temporary.empty()) DeleteFileW(item.temporary.c_str());
}

void CFileCopyGroup::AddCopy(const std::wstring& source, const std::wstring& destination) {
  Item item;
  item.source = source;
  item.destination = destination;
  m_items.push_back(std::move(item));
}

void CFileCopyGroup::AddWrite(Writer writer, const std::wstring& destination) {
  Item item;
  item.writer = std::move(writer);
  item.destination = destination;
  m_items.push_back(std::move(item));
}

// Since destinations stay untouched here, two pictures can trade names: a.jpg is read into
// b.jpg.0.tmp and b.jpg into a.jpg.0.tmp before Commit replaces either.
void CFileCopyGroup::Prepare() {
  for (Item& item : m_items) {
    if (!item.writer && SameFile(item.source, item.destination)) {
      item.unchanged = true;
      continue;
    }
    // A fresh name beside the destination; a name that turns up meanwhile
    // is passed over.
    for (int n = 0; n < 1000 && item.temporary.empty(); ++n) {
      const std::wstring candidate = item.destination + L"." + std::to_wstring(n) + L".tmp";
      if (Exists(candidate)) continue;
      if (item.writer) {
        // CREATE_NEW claims the name in one step and fails if another program took it first. The
        // temporary is noted before the writer runs, so a half-written file is still cleaned up
        // when the writer fails.
        HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        CloseHandle(file);
        item.temporary = candidate;
        item.ready = item.writer(candidate);
      } else {
        if (item.source.empty() || !Exists(item.source)) break;
        if (CopyFileW(item.source.c_str(), candidate.c_str(), TRUE)) {
          item.temporary = candidate;
          item.ready = true;
        } else if (!Exists(item.source)) {
          break;
        }
      }
    }
  }
}

bool CFileCopyGroup::Ready() const {
  for (const Item& item : m_items)
    if (!item.unchanged && !item.ready) return false;
  return true;
}

bool CFileCopyGroup::Commit() {
  bool moved = true;
  for (Item& item : m_items) {
    if (item.unchanged) continue;
    if (item.ready) {
      // A failed move leaves the temporary's path set for the destructor to delete, and the loop
      // still goes on to the other items.
      if (MoveFileExW(item.temporary.c_str(), item.destination.c_str(), MOVEFILE_REPLACE_EXISTING))
        item.temporary.clear();
      else
        moved = false;
      continue;
    }
    if (!item.temporary.empty()) DeleteFileW(item.temporary.c_str());
    item.temporary.clear();
    DeleteFileW(item.destination.c_str());
  }
  return moved;
}

std::vector<FileMove> CFileCopyGroup::Moves() const {
  std::vector<FileMove> moves;
  for (const Item& item : m_items) {
    if (item.unchanged) continue;
    FileMove move;
    // An item that is not ready gets no temporary name, which tells FinishMove to delete the
    // destination. Release clears the paths used here, so Moves has to be called first.
    if (item.ready) move.temporary = FileName(item.temporary);
    move.name = FileName(item.destination);
    moves.push_back(std::move(move));
  }
  return moves;
}

void CFileCopyGroup::Release() {
  for (Item& item : m_items) {
    // A temporary nothing will move was never recorded.
    if (!item.ready && !item.temporary.empty()) DeleteFileW(item.temporary.c_str());
    item.temporary.clear();
  }
}

// Names of other pages block every source, while a name taken in this save blocks only a different
// source.
bool CNameAllocator::Free(const std::wstring& name, const std::wstring& source) const {
  const std::wstring key = NameKey(name);
  if (m_others.count(key)) return false;
  for (const auto& taken : m_taken)
    if (taken.first == key && taken.second != source) return false;
  return true;
}

std::wstring CNameAllocator::Allocate(const std::wstring& base, const std::wstring& extension,
                                      const std::wstring& source,
                                      const std::wstring& companionSuffix) {
  std::wstring stem = base;
  for (int n = 1;; ++n) {
    const std::wstring name = stem + extension;
    // The name and its companion must be free under the same stem. With base "n", if either is
    // taken both move on to "n_1", then "n_2"; the number is added to the base, not to the last
    // try.
    if (Free(name, source) && (companionSuffix.empty() || Free(stem + companionSuffix, source))) {
      m_taken.emplace_back(NameKey(name), source);
      if (!companionSuffix.empty()) m_taken.emplace_back(NameKey(stem + companionSuffix), source);
      return name;
    }
    stem = base + L"_" + std::to_wstring(n);
  }
}

}  // namespace pagefiles
