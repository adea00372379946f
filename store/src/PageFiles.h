// Private to the store: the files of diary pages and templates. Names are
// compared as Windows compares them (case ignored); deletions stay inside the
// folder that owns the files and never pass through a link; a group of copies
// reads every source before it writes any destination.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "store/FolderBounds.h"

namespace pagefiles {

// The file-name part of a path (after its last separator).
std::wstring FileName(const std::wstring& path);
// The extension of the file-name part from its last "." on; empty when the
// name has none (a "." in a folder name does not count).
std::wstring Extension(const std::wstring& path);
// The file name without its folder and its extension.
std::wstring BareName(const std::wstring& path);
// The name as a key for sets of names: lower case.
std::wstring NameKey(const std::wstring& name);

// True when both paths name one existing file.
bool SameFile(const std::wstring& a, const std::wstring& b);

// The part of path below root, with "/" between its parts ("y_2011/m_3/d_13"
// for a date folder); empty when path does not lie below root.
std::wstring PathBelow(const std::wstring& root, const std::wstring& path);

// One rename a group of copies leaves for after the rows that name its
// destination are stored: bare names in the destination's folder. No
// temporary means the destination is to go (its source could not be read).
struct FileMove {
  std::wstring temporary;
  std::wstring name;
};

// True when name is a temporary a group of copies makes: "<name>.<n>.tmp";
// of the given destination name when that is not empty.
bool IsTemporaryName(const std::wstring& name, const std::wstring& of = std::wstring());
// Makes one recorded move in folder, which must lie below root: the
// temporary, while it is still there, takes the name; a move without one
// deletes the named file. Running it again does nothing more, and a move whose
// names are not of that form, or that would reach past root or through a link,
// touches nothing.
void FinishMove(const std::wstring& root, const std::wstring& folder, const FileMove& move);
// Deletes every temporary of a group of copies in folder (below root).
void RemoveTemporaries(const std::wstring& root, const std::wstring& folder);

// Copies (and pictures written from memory) into their destinations so that
// no destination is written before every source has been read: each one goes
// to a temporary file beside its destination first (Prepare), and the
// temporaries take their names only at Commit. A copy of a file onto itself
// does nothing. A destination whose source cannot be read is removed at
// Commit, so no row keeps naming an older picture under that name.
// Temporaries left by a group that never commits are deleted.
class CFileCopyGroup {
 public:
  // Writes the destination's content into the temporary path given.
  using Writer = std::function<bool(const std::wstring& temporary)>;

  CFileCopyGroup() = default;
  ~CFileCopyGroup();
  CFileCopyGroup(const CFileCopyGroup&) = delete;
  CFileCopyGroup& operator=(const CFileCopyGroup&) = delete;

  void AddCopy(const std::wstring& source, const std::wstring& destination);
  void AddWrite(Writer writer, const std::wstring& destination);
  // Reads every source into its temporary file.
  void Prepare();
  // After Prepare: true when every destination has its new content ready
  // (or is its own source).
  bool Ready() const;
  // Moves the temporaries onto their destinations; false when one of them
  // could not take its destination's name.
  bool Commit();
  // Instead of Commit, for destinations of one folder: the moves Commit would
  // make, for the caller to record with its rows and make with FinishMove
  // once they are stored; then Release, after which the temporaries are the
  // record's and this group deletes none of them.
  std::vector<FileMove> Moves() const;
  void Release();

 private:
  struct Item {
    std::wstring source;
    std::wstring destination;
    Writer writer;
    std::wstring temporary;
    bool unchanged = false;  // the source is the destination itself
    bool ready = false;
  };
  std::vector<Item> m_items;
};

// Hands out file names in one folder: a name already used by another page's
// rows, or taken in this save by another source, gets a suffix before its
// extension ("n_1.jpg", "n_2.jpg" …).
class CNameAllocator {
 public:
  explicit CNameAllocator(std::set<std::wstring> namesOfOthers)
      : m_others(std::move(namesOfOthers)) {}
  // A free name for base + extension. The same source asking again for the
  // same base gets the same name (one copy of a shared shape).
  std::wstring Allocate(const std::wstring& base, const std::wstring& extension,
                        const std::wstring& source,
                        const std::wstring& companionSuffix = std::wstring());

 private:
  bool Free(const std::wstring& name, const std::wstring& source) const;
  std::set<std::wstring> m_others;                      // keys of names other pages use
  std::vector<std::pair<std::wstring, std::wstring>> m_taken;  // key, source
};

}  // namespace pagefiles
